#include "platform/report/GlyphRunPainter.h"

#include "platform/report/ColourFaceTables.h"

#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QPainter>
#include <QRawFont>
#include <QRectF>
#include <QPaintEngine>
#include <QTextLayout>
#include <QtMath>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace glyph_runs {

namespace {

// The faces met, told apart by their engine; a face kept here keeps its engine, so no other
// engine takes its place.
struct Known {
    QRawFont face;
    FaceKind kind;
    bool bitmaps;   // colour bitmaps (CBDT, sbix): drawn as they are, whatever the pen
    QByteArray head;   // the face's header table: its file's checksum and dates, to know it again
};
QMutex guard;
std::vector<Known> known;
struct KeptPicture {
    QImage image;
    QRectF box;   // from the first glyph's place
};
QHash<QByteArray, KeptPicture> pictures;   // of colour runs
constexpr qsizetype kMostPictures = 1024;
struct KeptGlyph {
    QImage image;
    QPoint offset;   // of its top left from the glyph's place, in pixels
};
QHash<QString, KeptGlyph> glyphPictures;   // of colour bitmap glyphs, by face, size, glyph and scale
QHash<QString, QRectF> glyphBoxes;         // theirs at the face's size

// Where the face stands among the faces met (the guard held).
std::size_t IndexOf(const QRawFont& face) {
    const auto found = std::find_if(known.begin(), known.end(), [&face](const Known& seen) { return seen.face == face; });
    if (found != known.end()) return static_cast<std::size_t>(found - known.begin());
    // The small tables first: a colour face's bitmaps run to megabytes, and a table is read whole.
    const QByteArray head = face.fontTable("head");
    FaceKind kind = head.isEmpty() ? FaceKind::None : FaceKind::Outlines;
    bool bitmaps = false;
    for (const char* table : {"CBLC", "sbix", "COLR", "SVG "})
        if (kind == FaceKind::Outlines && !face.fontTable(table).isEmpty()) {
            kind = FaceKind::Pictures;
            bitmaps = qstrcmp(table, "CBLC") == 0 || qstrcmp(table, "sbix") == 0;
        }
    known.push_back({face, kind, bitmaps, head});
    return known.size() - 1;
}

// How many image pixels to a unit of the painter: the device's, but at most `most`.
double PictureScale(const QPainter& painter, double most) {
    return std::min(most, std::sqrt(std::abs(painter.combinedTransform().determinant())));
}

QImage Picture(const QRectF& box, double scale, const QColor& pen, const std::function<void(QPainter&)>& draw) {
    const QSize size = (box.size() * scale).toSize() + QSize(1, 1);
    if (box.isEmpty() || size.width() > 1 << 14 || size.height() > 1 << 14) return {};
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter onPicture(&picture);
    onPicture.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    onPicture.scale(scale, scale);
    onPicture.translate(-box.topLeft());
    onPicture.setPen(pen);
    draw(onPicture);
    onPicture.end();
    return picture;
}

void Place(QPainter& painter, const QRectF& box, double scale, const QImage& picture) {
    if (picture.isNull()) return;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(box.topLeft(), QSizeF(picture.size()) / scale), picture);
    painter.restore();
}

// A colour bitmap glyph as the painter's glyph cache draws it, decoded once per scale. Its box
// at the face's size is kept apart for a later scale and for glyphs of the same metrics: the
// face decodes the bitmap to tell it.
QString FaceKey(std::size_t faceIndex, const QRawFont& face) {
    return QString::number(faceIndex) + QLatin1Char(' ') + QString::number(face.pixelSize(), 'g', 6) + QLatin1Char(' ');
}

QString GlyphKey(std::size_t faceIndex, const QRawFont& face, quint32 glyph) {
    return FaceKey(faceIndex, face) + QString::number(glyph);
}

QRectF GlyphBoxAtFaceSize(std::size_t faceIndex, const QRawFont& face, quint32 glyph) {
    const std::shared_ptr<const ColourFaceTables> tables = ColourFaceTables::Of(face);
    const std::optional<QByteArray> metrics = tables ? tables->GlyphMetrics(glyph) : std::nullopt;
    const QString alike = FaceKey(faceIndex, face) +
                          (metrics ? QLatin1String("m") + QLatin1String(metrics->toHex()) : QString::number(glyph));
    {
        const QMutexLocker lock(&guard);
        const auto found = glyphBoxes.constFind(alike);
        if (found != glyphBoxes.cend()) return *found;
    }
    const QRectF box = face.boundingRect(glyph);
    const QMutexLocker lock(&guard);
    if (glyphBoxes.size() >= kMostPictures) glyphBoxes.clear();
    glyphBoxes.insert(alike, box);
    return box;
}

QString PictureKeyOf(const QString& glyphKey, double scale) {
    return glyphKey + QLatin1Char(' ') + QString::number(scale, 'g', 17);
}

// The glyph decoded at the scale, as the face's engine scales its bitmap for the glyph cache.
QImage Decoded(const QRawFont& face, quint32 glyph, double scale) {
    QImage image = scale == 1 ? face.alphaMapForGlyph(glyph, QRawFont::PixelAntialiasing)
                              : face.alphaMapForGlyph(glyph, QRawFont::PixelAntialiasing, QTransform::fromScale(scale, scale));
    return image.format() == QImage::Format_ARGB32_Premultiplied ? image : QImage();
}

// Placed from its box at the face's size as the glyph cache places it.
KeptGlyph Placed(const QImage& image, const QRectF& box, double scale) {
    return {image, QPoint(qFloor(box.x() * scale), qFloor(box.y() * scale))};
}

// Kept for the process (the guard held).
void Keep(const QString& key, const KeptGlyph& kept) {
    if (glyphPictures.size() >= kMostPictures) glyphPictures.clear();
    glyphPictures.insert(key, kept);
}

// A glyph to make ahead, on a worker thread: Qt's faces belong to the thread that made them, so
// a worker finds the same face (its family, style and header table) in a font of its own.
struct FaceToFind {
    QString family, style;
    double pixelSize = 0;
    QByteArray head;
};
struct Ahead {
    std::size_t face;   // in the faces to find
    quint32 glyph;
    QString key;
    QImage image;   // and its box at the face's size, once made
    QRectF box;
};

QRawFont FindInThisThread(const FaceToFind& wanted) {
    QFont font(wanted.family);
    font.setStyleName(wanted.style);
    font.setStyleStrategy(QFont::NoFontMerging);
    QRawFont face = QRawFont::fromFont(font);
    face.setPixelSize(wanted.pixelSize);
    if (!face.isValid() || face.familyName() != wanted.family || face.fontTable("head") != wanted.head) return {};
    return face;
}

}  // namespace

// The glyphs to make, in the order the pages meet them; each worker takes the next one.
struct PicturesAhead::Work {
    double scale = 1;
    std::vector<FaceToFind> faces;
    std::vector<Ahead> glyphs;
    QHash<QString, std::size_t> byKey;   // as it was when the workers started
    std::atomic<std::size_t> next{0};
    std::mutex mutex;
    std::condition_variable made;
    std::vector<bool> done;   // the mutex held
};

namespace {

std::shared_ptr<PicturesAhead::Work> underWay;   // the guard held

void MakeInTurn(PicturesAhead::Work& work) {
    std::map<std::size_t, QRawFont> found;   // the worker's faces, gone when it ends
    for (std::size_t i = work.next++; i < work.glyphs.size(); i = work.next++) {
        Ahead& glyph = work.glyphs[i];
        auto face = found.find(glyph.face);
        if (face == found.end()) face = found.emplace(glyph.face, FindInThisThread(work.faces[glyph.face])).first;
        if (face->second.isValid()) {
            glyph.image = Decoded(face->second, glyph.glyph, work.scale);
            glyph.box = face->second.boundingRect(glyph.glyph);
        }
        {
            const std::lock_guard<std::mutex> lock(work.mutex);
            work.done[i] = true;
        }
        work.made.notify_all();
    }
}

// The glyph's picture from the workers, when it is theirs to make: waited for if need be.
std::optional<KeptGlyph> FromAhead(const QString& key) {
    std::shared_ptr<PicturesAhead::Work> work;
    {
        const QMutexLocker lock(&guard);
        work = underWay;
    }
    if (!work) return std::nullopt;
    const auto found = work->byKey.constFind(key);
    if (found == work->byKey.cend()) return std::nullopt;
    const std::size_t i = *found;
    {
        std::unique_lock<std::mutex> lock(work->mutex);
        work->made.wait(lock, [&] { return bool(work->done[i]); });
    }
    const Ahead& glyph = work->glyphs[i];
    if (glyph.image.isNull()) return std::nullopt;   // the worker did not find the face
    return Placed(glyph.image, glyph.box, work->scale);
}

KeptGlyph GlyphPicture(const QRawFont& face, std::size_t faceIndex, quint32 glyph, double scale) {
    const QString glyphKey = GlyphKey(faceIndex, face, glyph);
    const QString key = PictureKeyOf(glyphKey, scale);
    {
        const QMutexLocker lock(&guard);
        const auto found = glyphPictures.constFind(key);
        if (found != glyphPictures.cend()) return *found;
    }
    if (const std::optional<KeptGlyph> ahead = FromAhead(key)) {
        const QMutexLocker lock(&guard);
        Keep(key, *ahead);
        return *ahead;
    }
    const KeptGlyph kept = Placed(Decoded(face, glyph, scale), GlyphBoxAtFaceSize(faceIndex, face, glyph), scale);
    const QMutexLocker lock(&guard);
    Keep(key, kept);
    return kept;
}

// The run on a picture painter that scales alike both ways: a bitmap face's glyphs placed as the
// glyph cache places them, the left edge from the place rounded down, the baseline rounded.
void DrawGlyphs(QPainter& on, const QGlyphRun& run) {
    const QRawFont face = run.rawFont();
    std::size_t faceIndex = 0;
    bool bitmaps = false;
    {
        const QMutexLocker lock(&guard);
        faceIndex = IndexOf(face);
        bitmaps = known[faceIndex].bitmaps;
    }
    const QTransform moved = on.transform();
    if (!bitmaps || moved.type() > QTransform::TxScale || moved.m11() != moved.m22() || moved.m11() <= 0) {
        on.drawGlyphRun(QPointF(), run);
        return;
    }
    const QList<quint32> glyphs = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    std::vector<std::pair<QPoint, KeptGlyph>> placed;
    for (qsizetype g = 0; g < glyphs.size() && g < positions.size(); ++g) {
        const KeptGlyph kept = GlyphPicture(face, faceIndex, glyphs[g], moved.m11());
        if (kept.image.isNull()) {
            on.drawGlyphRun(QPointF(), run);
            return;
        }
        const QPointF at = moved.map(positions[g]);
        placed.emplace_back(QPoint(qFloor(at.x()), qRound(at.y())) + kept.offset, kept);
    }
    on.save();
    on.resetTransform();
    for (const auto& [at, kept] : placed) on.drawImage(at, kept.image);
    on.restore();
}

// The same run met again (an emoji on every row) is drawn once: its picture is kept with its box
// from the first glyph's place, by face, glyphs, their places from the first, scale and colour.
QByteArray PictureKey(const QGlyphRun& run, double scale, const QColor& pen) {
    const auto add = [](QByteArray& key, auto value) { key.append(reinterpret_cast<const char*>(&value), sizeof value); };
    QByteArray key;
    {
        const QMutexLocker lock(&guard);
        add(key, IndexOf(run.rawFont()));
    }
    add(key, scale);
    add(key, pen.rgba());
    const QList<quint32> glyphs = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    for (qsizetype g = 0; g < glyphs.size() && g < positions.size(); ++g) {
        const QPointF at = (positions[g] - positions.front()) * 64;
        add(key, glyphs[g]);
        add(key, std::lround(at.x()));
        add(key, std::lround(at.y()));
    }
    return key;
}

// The glyphs' box: from the first glyph's place to the widest advance of the face past the last,
// the face's ascent and descent down. The face's widest advance, not each glyph's: a colour face
// decodes a glyph's bitmap to tell its advance, and the picture decodes it again.
QRectF GlyphBox(const QGlyphRun& run) {
    const QRawFont face = run.rawFont();
    const QList<QPointF> positions = run.positions();
    if (positions.isEmpty()) return {};
    constexpr double kWidestOfInterest = 4;   // em: a wider advance would blow up the picture
    const double widest = face.maxCharWidth() <= kWidestOfInterest * face.pixelSize() ? face.maxCharWidth() : 0;
    const QList<QPointF> advances = widest > 0 ? QList<QPointF>() : face.advancesForGlyphIndexes(run.glyphIndexes());
    double left = positions.front().x(), right = left;
    for (qsizetype g = 0; g < positions.size(); ++g) {
        left = std::min(left, positions[g].x());
        right = std::max(right, positions[g].x() + (widest > 0 ? widest : g < advances.size() ? advances[g].x() : 0));
    }
    const double baseline = positions.front().y();
    return QRectF(left, baseline - face.ascent(), right - left, face.ascent() + face.descent());
}

}  // namespace

void DrawAsPicture(QPainter& painter, const QGlyphRun& run, const QPointF& origin) {
    if (run.positions().isEmpty()) return;
    // At most the layout's resolution: a colour face's bitmaps hold no more, and Qt does not
    // scale them up.
    const double scale = PictureScale(painter, 1.0);
    const QByteArray key = PictureKey(run, scale, painter.pen().color());
    const QPointF first = run.positions().front();
    KeptPicture kept;
    {
        const QMutexLocker lock(&guard);
        kept = pictures.value(key);
    }
    if (kept.image.isNull()) {
        const QRectF box = GlyphBox(run);
        kept = {Picture(box, scale, painter.pen().color(), [&](QPainter& on) { DrawGlyphs(on, run); }),
                box.translated(-first)};
        const QMutexLocker lock(&guard);
        if (pictures.size() >= kMostPictures) pictures.clear();
        pictures.insert(key, kept);
    }
    Place(painter, kept.box.translated(origin + first), scale, kept.image);
}

void DrawBoxes(QPainter& painter, const QTextLine& line, const QGlyphRun& run, const QPointF& origin) {
    const QRectF box = run.boundingRect().translated(origin);
    const auto draw = [&](QPainter& on) {
        on.setClipRect(box, Qt::IntersectClip);
        line.draw(&on, origin);
    };
    if (painter.paintEngine()->type() != QPaintEngine::Raster) {
        const double scale = PictureScale(painter, 1.0);
        Place(painter, box, scale, Picture(box, scale, painter.pen().color(), draw));
        return;
    }
    painter.save();
    draw(painter);
    painter.restore();
}

PicturesAhead::PicturesAhead(const std::vector<QGlyphRun>& runs, const QPainter& painter)
    : work_(std::make_shared<Work>()) {
    Work& work = *work_;
    work.scale = PictureScale(painter, 1.0);
    {
        const QMutexLocker lock(&guard);
        std::map<std::size_t, std::size_t> faceOf;   // known face to face to find
        // The pictures of the documents drawn before give way to those of the pages to come.
        if (glyphPictures.size() > kMostPictures / 2) glyphPictures.clear();
        const qsizetype room = kMostPictures - glyphPictures.size();
        for (const QGlyphRun& run : runs) {
            const QRawFont face = run.rawFont();
            const std::size_t index = IndexOf(face);
            if (!known[index].bitmaps) continue;
            for (const quint32 glyph : run.glyphIndexes()) {
                const QString glyphKey = GlyphKey(index, face, glyph), key = PictureKeyOf(glyphKey, work.scale);
                if (glyphPictures.contains(key) || work.byKey.contains(key) || work.byKey.size() >= room) continue;
                if (!faceOf.count(index)) {
                    faceOf[index] = work.faces.size();
                    work.faces.push_back({face.familyName(), face.styleName(), face.pixelSize(), known[index].head});
                }
                work.byKey.insert(key, work.glyphs.size());
                work.glyphs.push_back({faceOf[index], glyph, key, {}, {}});
            }
        }
    }
    work.done.assign(work.glyphs.size(), false);
    // A worker costs a millisecond or two to find its faces: a few glyphs are made where drawn.
    constexpr std::size_t kGlyphsPerWorker = 16;
    const std::size_t workers = std::min<std::size_t>(std::max(1U, std::thread::hardware_concurrency()),
                                                      work.glyphs.size() / kGlyphsPerWorker);
    for (std::size_t w = 0; w < workers && workers >= 2; ++w) {
        try {
            threads_.emplace_back([work = work_] { MakeInTurn(*work); });
        } catch (const std::system_error&) {
            break;   // the threads started make them all
        }
    }
    if (threads_.empty()) {
        work.glyphs.clear();
        work.byKey.clear();
        return;
    }
    const QMutexLocker lock(&guard);
    underWay = work_;
}

PicturesAhead::~PicturesAhead() {
    for (std::thread& thread : threads_) thread.join();
    const QMutexLocker lock(&guard);
    if (underWay == work_) underWay.reset();
    for (const Ahead& glyph : work_->glyphs)
        if (!glyph.image.isNull() && !glyphPictures.contains(glyph.key)) Keep(glyph.key, Placed(glyph.image, glyph.box, work_->scale));
}

std::size_t PicturesAhead::Glyphs() const { return work_->glyphs.size(); }

QRectF GlyphInk(const QRawFont& face, quint32 glyph) {
    std::size_t index = 0;
    {
        const QMutexLocker lock(&guard);
        index = IndexOf(face);
    }
    return GlyphBoxAtFaceSize(index, face, glyph);
}

FaceKind KindOf(const QRawFont& face) {
    if (!face.isValid()) return FaceKind::None;
    const QMutexLocker lock(&guard);
    return known[IndexOf(face)].kind;
}

}  // namespace glyph_runs
