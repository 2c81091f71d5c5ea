#include "platform/report/GlyphRunPainter.h"

#include <QGlyphRun>
#include <QImage>
#include <QMutex>
#include <QPainter>
#include <QRawFont>
#include <QRectF>
#include <QPaintEngine>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

namespace glyph_runs {

namespace {

// Drawn on an image at the device's resolution, but at most `most` image pixels to a unit of the
// painter.
void DrawPicture(QPainter& painter, const QRectF& box, double most, const std::function<void(QPainter&)>& draw) {
    const double scale = std::min(most, std::sqrt(std::abs(painter.combinedTransform().determinant())));
    const QSize size = (box.size() * scale).toSize() + QSize(1, 1);
    if (box.isEmpty() || size.width() > 1 << 14 || size.height() > 1 << 14) return;
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter onPicture(&picture);
    onPicture.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    onPicture.scale(scale, scale);
    onPicture.translate(-box.topLeft());
    onPicture.setPen(painter.pen());
    draw(onPicture);
    onPicture.end();
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(box.topLeft(), QSizeF(size) / scale), picture);
    painter.restore();
}

}  // namespace

void DrawAsPicture(QPainter& painter, const QGlyphRun& run, const QPointF& origin) {
    // At most the layout's resolution: a colour face's bitmaps hold no more, and Qt does not
    // scale them up.
    DrawPicture(painter, GlyphBox(run).translated(origin), 1.0, [&](QPainter& on) { on.drawGlyphRun(origin, run); });
}

void DrawBoxes(QPainter& painter, const QTextLine& line, const QGlyphRun& run, const QPointF& origin) {
    const QRectF box = run.boundingRect().translated(origin);
    const auto draw = [&](QPainter& on) {
        on.setClipRect(box, Qt::IntersectClip);
        line.draw(&on, origin);
    };
    if (painter.paintEngine()->type() != QPaintEngine::Raster) {
        DrawPicture(painter, box, 1.0, draw);
        return;
    }
    painter.save();
    draw(painter);
    painter.restore();
}

FaceKind KindOf(const QRawFont& face) {
    if (!face.isValid()) return FaceKind::None;
    // Faces are told apart by their engine; a face kept here keeps its engine, so no other
    // engine takes its place.
    static QMutex guard;
    static std::vector<std::pair<QRawFont, FaceKind>> known;
    const QMutexLocker lock(&guard);
    const auto found = std::find_if(known.begin(), known.end(), [&face](const auto& seen) { return seen.first == face; });
    if (found != known.end()) return found->second;
    FaceKind kind = face.fontTable("cmap").isEmpty() ? FaceKind::None : FaceKind::Outlines;
    for (const char* table : {"CBDT", "sbix", "COLR", "SVG "})
        if (kind == FaceKind::Outlines && !face.fontTable(table).isEmpty()) kind = FaceKind::Pictures;
    known.emplace_back(face, kind);
    return kind;
}

QRectF GlyphBox(const QGlyphRun& run) {
    const QRawFont face = run.rawFont();
    const QList<QPointF> positions = run.positions();
    if (positions.isEmpty()) return {};
    const QList<QPointF> advances = face.advancesForGlyphIndexes(run.glyphIndexes());
    double left = positions.front().x(), right = left;
    for (qsizetype g = 0; g < positions.size(); ++g) {
        left = std::min(left, positions[g].x());
        right = std::max(right, positions[g].x() + (g < advances.size() ? advances[g].x() : 0));
    }
    const double baseline = positions.front().y();
    return QRectF(left, baseline - face.ascent(), right - left, face.ascent() + face.descent());
}

}  // namespace glyph_runs
