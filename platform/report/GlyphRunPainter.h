#pragma once
// Draws the glyph runs of a laid-out line. A run whose face has no outlines (Noto Color Emoji's
// bitmaps, colour layers, SVG) is drawn as a picture at the device's resolution: a printer and a
// PDF writer draw glyphs as outlines, so such a face would come out blank there, and Qt's PDF
// writer, embedding it, changes its advances for every later layout of the process. The check is
// made on the very runs drawn, whatever put them in the line.

#include <QRectF>
#include <cstddef>
#include <memory>
#include <thread>
#include <vector>

class QGlyphRun;
class QPainter;
class QPointF;
class QRawFont;
class QTextLine;

namespace glyph_runs {

// How a face draws its glyphs: as outlines, as pictures (CBDT, sbix, COLR or SVG tables), or not
// at all (Qt's stand-in where no installed face has a character: boxes). Known faces are
// remembered for the process.
enum class FaceKind { Outlines, Pictures, None };
FaceKind KindOf(const QRawFont& face);

// A glyph's box at its face's size, as Qt's engine gives it; kept for the process, for every
// glyph of equal metrics in a colour face's tables, as such a face decodes the bitmap to tell it.
QRectF GlyphInk(const QRawFont& face, quint32 glyph);

// The run drawn on an image at the device's resolution, its positions relative to `origin`.
void DrawAsPicture(QPainter& painter, const QGlyphRun& run, const QPointF& origin);

// The pictures of the runs' colour bitmap glyphs, as DrawAsPicture makes them for this painter,
// made on all cores while a document's pages are drawn: a colour face decodes each glyph's
// bitmap anew, and a page of different emoji would wait for one after the other. The runs come
// in the order the pages meet them; a picture wanted before it is made is waited for. What is
// made is kept as any picture; the workers are done when this is gone.
class PicturesAhead {
public:
    PicturesAhead(const std::vector<QGlyphRun>& runs, const QPainter& painter);
    ~PicturesAhead();
    PicturesAhead(const PicturesAhead&) = delete;
    PicturesAhead& operator=(const PicturesAhead&) = delete;

    // How many glyphs went to the workers: none where a few are made faster where drawn.
    std::size_t Glyphs() const;

    struct Work;

private:
    std::shared_ptr<Work> work_;
    std::vector<std::thread> threads_;
};

// A run of the line without a face (characters that no installed face has) as the hollow boxes
// Qt draws on the screen: on paper as a picture of them, where a PDF writer would fill them.
void DrawBoxes(QPainter& painter, const QTextLine& line, const QGlyphRun& run, const QPointF& origin);

}  // namespace glyph_runs
