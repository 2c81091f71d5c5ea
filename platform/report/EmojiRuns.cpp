#include "platform/report/EmojiRuns.h"

#include <QTextLayout>
#include <QTextOption>
#include <algorithm>

#include "platform/report/ColourFaceTables.h"
#include "platform/report/GlyphRunPainter.h"

namespace {

constexpr double kUnboundedWidth = 1e7;

// The run's one code point where it is a lone emoji of no sequence.
std::optional<char32_t> LoneCodePoint(const QString& run) {
    const QList<uint> codes = run.toUcs4();
    if (codes.size() != 1 || EmojiRuns::Joins(codes.front())) return std::nullopt;
    return codes.front();
}

}  // namespace

bool EmojiRuns::Joins(char32_t c) {
    return c == 0x200d || c == 0x20e3 || c == 0xfe0e || c == 0xfe0f || (c >= 0x1f1e6 && c <= 0x1f1ff) ||
           (c >= 0xe0020 && c <= 0xe007f);
}

// A lone emoji that Qt took from a colour bitmap face is the model for the others alike.
std::shared_ptr<const EmojiRuns::Run> EmojiRuns::Of(const QString& run, bool afterALetter) {
    const std::pair<bool, QString> key{afterALetter, run};
    if (const auto found = known_.constFind(key); found != known_.cend()) return *found;
    std::optional<LoneModel>& model = models_[afterALetter ? 1 : 0];
    std::shared_ptr<const Run> emoji = model ? LoneAlike(run, *model) : nullptr;
    if (!emoji) {
        emoji = LaidOutByQt(run, afterALetter);
        if (!model) model = ModelOf(run, emoji);
    }
    met_.push_back(emoji);
    return *known_.insert(key, emoji);
}

std::vector<QGlyphRun> EmojiRuns::GlyphRuns() const {
    std::vector<QGlyphRun> runs;
    for (const std::shared_ptr<const Run>& emoji : met_) runs.insert(runs.end(), emoji->glyphs.begin(), emoji->glyphs.end());
    return runs;
}

// Its width and faces' extent, its glyphs, and how far its glyphs ink past their advances.
std::shared_ptr<const EmojiRuns::Run> EmojiRuns::LaidOutByQt(const QString& run, bool afterALetter) const {
    // A letter after the run too: the layout asks the last glyph of the line how far its ink
    // reaches, and a colour face decodes its bitmap again to tell.
    const QString letter = afterALetter ? QStringLiteral("a") : QString();
    QTextLayout layout(letter + run + letter, font_, device_);
    QTextOption option(Qt::AlignLeft | Qt::AlignAbsolute);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(Qt::LayoutDirectionAuto);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);   // its glyph runs are asked for after the layout
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(kUnboundedWidth);
    layout.endLayout();
    auto emoji = std::make_shared<Run>();
    const double start = line.cursorToX(static_cast<int>(letter.size()));
    const double end = line.cursorToX(static_cast<int>(letter.size() + run.size()));
    emoji->extent = {end - start, line.ascent(), line.descent(), line.leading()};
    emoji->drawable = true;
    std::vector<std::pair<double, double>> inks;   // each glyph's place and how far right it inks, on the line
    for (QGlyphRun glyphs : line.glyphRuns(static_cast<int>(letter.size()), static_cast<int>(run.size()))) {
        const QRawFont face = glyphs.rawFont();
        QList<QPointF> positions = glyphs.positions();
        for (qsizetype g = 0; g < positions.size(); ++g)
            inks.emplace_back(positions[g].x(), positions[g].x() + glyph_runs::GlyphInk(face, glyphs.glyphIndexes()[g]).right());
        for (QPointF& at : positions) at -= QPointF(start, line.ascent());
        glyphs.setPositions(positions);
        emoji->drawable = emoji->drawable && glyph_runs::KindOf(face) != glyph_runs::FaceKind::None;
        emoji->glyphs.push_back(glyphs);
    }
    // A glyph's advance reaches the next glyph's place, the last one's the run's end.
    std::sort(inks.begin(), inks.end());
    for (std::size_t g = 0; g < inks.size(); ++g) {
        const double advanceEnd = g + 1 < inks.size() ? inks[g + 1].first : end;
        emoji->extent.overhang = std::max(emoji->extent.overhang, inks[g].second - advanceEnd);
    }
    return emoji;
}

// The lone emoji that Qt laid out from a colour bitmap face whose tables tell its glyph's metrics.
std::optional<EmojiRuns::LoneModel> EmojiRuns::ModelOf(const QString& run, const std::shared_ptr<const Run>& emoji) {
    if (!LoneCodePoint(run) || emoji->glyphs.size() != 1 || emoji->glyphs.front().glyphIndexes().size() != 1)
        return std::nullopt;
    const QRawFont face = emoji->glyphs.front().rawFont();
    const quint32 glyph = emoji->glyphs.front().glyphIndexes().front();
    if (glyph_runs::KindOf(face) != glyph_runs::FaceKind::Pictures || face.glyphIndexesForString(run) != QList<quint32>{glyph})
        return std::nullopt;
    const std::shared_ptr<const ColourFaceTables> tables = ColourFaceTables::Of(face);
    const std::optional<QByteArray> metrics = tables ? tables->LoneGlyphMetrics(glyph) : std::nullopt;
    if (!metrics) return std::nullopt;
    return LoneModel{emoji, tables, *metrics};
}

// A lone emoji laid out as the model was, without asking Qt, where that is what Qt would give:
// only the model's face has the character, so Qt's fallback takes it from there as it took the
// model's; shaped alone its glyph stays its own; and the tables give it the model's metrics, from
// which alone Qt's engine takes its advance and its box. The line's extent is that of the same
// two faces.
std::shared_ptr<const EmojiRuns::Run> EmojiRuns::LoneAlike(const QString& run, const LoneModel& model) {
    const std::optional<char32_t> code = LoneCodePoint(run);
    if (!model.emoji || !code) return nullptr;
    const QRawFont face = model.emoji->glyphs.front().rawFont();
    const QList<quint32> glyph = face.glyphIndexesForString(run);
    if (glyph.size() != 1 || glyph.front() == 0 || ColourFaceTables::OtherFamilyHas(*code, face.familyName()) ||
        model.tables->LoneGlyphMetrics(glyph.front()) != model.metrics)
        return nullptr;
    auto alike = std::make_shared<Run>(*model.emoji);
    alike->glyphs.front().setGlyphIndexes(glyph);
    return alike;
}
