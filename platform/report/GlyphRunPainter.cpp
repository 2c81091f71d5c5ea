#include "platform/report/GlyphRunPainter.h"

#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QPainter>
#include <QRawFont>
#include <QRectF>
#include <algorithm>
#include <cmath>

namespace glyph_runs {

// Drawn on an image at the device's resolution, but at most the layout's: a colour face's
// bitmaps hold no more, and Qt does not scale them up.
void DrawAsPicture(QPainter& painter, const QGlyphRun& run, const QPointF& origin) {
    const QRectF box = GlyphBox(run).translated(origin);
    const double scale = std::min(1.0, std::sqrt(std::abs(painter.combinedTransform().determinant())));
    const QSize size = (box.size() * scale).toSize() + QSize(1, 1);
    if (box.isEmpty() || size.width() > 1 << 14 || size.height() > 1 << 14) return;
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter onPicture(&picture);
    onPicture.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    onPicture.scale(scale, scale);
    onPicture.translate(-box.topLeft());
    onPicture.setPen(painter.pen());
    onPicture.drawGlyphRun(origin, run);
    onPicture.end();
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(box.topLeft(), QSizeF(size) / scale), picture);
    painter.restore();
}


bool IsColourFace(const QRawFont& face) {
    static QMutex guard;
    static QHash<QString, bool> known;
    const QString key = face.familyName() + QLatin1Char('\n') + face.styleName();
    const QMutexLocker lock(&guard);
    if (const auto found = known.constFind(key); found != known.cend()) return *found;
    bool colour = false;
    for (const char* table : {"CBDT", "sbix", "COLR", "SVG "}) colour = colour || !face.fontTable(table).isEmpty();
    known.insert(key, colour);
    return colour;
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
