#pragma once
// Pictures of a report's page: as poppler draws the saved PDF, and as the preview draws it.

#include <QImage>
#include <QPainter>
#include <filesystem>
#include <string>

#include "platform/report/ReportLayout.h"
#include "tests/platform/report/PdfText.h"

namespace page_images {

// The page's picture as poppler draws it from the PDF.
inline QImage PdfPage(const std::filesystem::path& pdf, int page, int dpi, const std::filesystem::path& stem) {
    const std::string command = "pdftoppm -r " + std::to_string(dpi) + " -png -f " + std::to_string(page + 1) +
                                " -l " + std::to_string(page + 1) + " -singlefile '" + pdf.string() + "' '" +
                                stem.string() + "'";
    pdf_text::Run(command);
    return QImage(QString::fromStdString(stem.string() + ".png"));
}

// The sheet as the preview draws it: white paper, the page drawn at the printable area's
// top left, scaled to the resolution.
inline QImage PreviewPage(const ReportLayout& layout, int page, int dpi) {
    const double scale = dpi / static_cast<double>(ReportLayout::kUnitsPerInch);
    QImage sheet((layout.PaperRect().size() * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(scale, scale);
    painter.translate(layout.PrintableRect().topLeft());
    layout.DrawPage(painter, page);
    painter.end();
    return sheet;
}

inline bool IsInk(QRgb pixel) { return qGray(pixel) < 160; }

// Dark or coloured: the ink of a glyph or of an emoji's picture.
inline bool IsInkOrColour(const QImage& picture, int x, int y) {
    const QColor c = picture.pixelColor(x, y);
    return qGray(c.rgb()) < 160 || (c.saturation() > 60 && c.value() < 250);
}

}  // namespace page_images
