#pragma once
// The emoji runs among a document's Latin words in one font, each measured once for the
// document as Qt lays it out, and drawn from the glyphs that layout gives. Qt decodes a colour
// emoji's bitmap each time it measures it: a lone emoji like one Qt has laid out from a colour
// bitmap face is laid out alike from that face's tables (see ColourFaceTables.h), without Qt.

#include <QByteArray>
#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class ColourFaceTables;
class QPaintDevice;

// The advance of a text on one line, and the extent of the faces it uses.
struct TextExtent {
    double width = 0, ascent = 0, descent = 0, leading = 0;
    double overhang = 0;   // the most any of its glyphs inks past its advance
};

class EmojiRuns {
public:
    struct Run {
        TextExtent extent;
        QList<QGlyphRun> glyphs;   // from the run's start on the baseline
        bool drawable = false;     // every glyph has a face
    };

    EmojiRuns(const QFont& font, QPaintDevice* device) : font_(font), device_(device) {}

    // The run as Qt lays it out after a Latin letter (where the line has one: Qt picks the face
    // for the script around it) or alone.
    std::shared_ptr<const Run> Of(const QString& run, bool afterALetter);

    // The glyph runs of the emoji met so far, each once, in the order met: what a document laid
    // out with this font has to make pictures of, page by page.
    std::vector<QGlyphRun> GlyphRuns() const;

    // Characters that join an emoji sequence or select its presentation.
    static bool Joins(char32_t c);

private:
    struct LoneModel {
        std::shared_ptr<const Run> emoji;
        std::shared_ptr<const ColourFaceTables> tables;
        QByteArray metrics;   // of its glyph, as the tables hold them
    };
    std::shared_ptr<const Run> LaidOutByQt(const QString& run, bool afterALetter) const;
    static std::optional<LoneModel> ModelOf(const QString& run, const std::shared_ptr<const Run>& emoji);
    static std::shared_ptr<const Run> LoneAlike(const QString& run, const LoneModel& model);

    QFont font_;
    QPaintDevice* device_;
    QHash<std::pair<bool, QString>, std::shared_ptr<const Run>> known_;   // after a letter or not
    std::vector<std::shared_ptr<const Run>> met_;                          // in the order met
    std::optional<LoneModel> models_[2];                                  // likewise
};
