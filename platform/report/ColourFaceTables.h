#pragma once
// What a colour bitmap face's own tables (CBLC and CBDT, as Noto Color Emoji has) say of a glyph,
// read from its font file without decoding the glyph's picture. Qt's FreeType engine decodes a
// colour glyph's PNG each time it is asked for an advance, so the layout of many different emoji
// waits on one decode after the other; a glyph whose metrics equal those of a glyph Qt has laid
// out is laid out alike (see FontMeasure::EmojiRunOf).
//
// Only what can be told for sure is told: a face of one strike without outlines, whose bitmap
// index and glyph records are of the usual formats; a glyph that no substitution can change
// when shaped alone (only ligatures of two glyphs or more cover it) in a face without
// positioning tables. Anything else answers nothing, and the layout asks Qt.

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

class QFile;
class QRawFont;

class ColourFaceTables {
public:
    // The tables of the face in a font file's bytes (of a collection, its `index`th face).
    ColourFaceTables(const QByteArray& file, int index);

    // The tables of the installed file that the face was loaded from (found through fontconfig by
    // its family and its "head" table), kept for the process; nothing where no file matches.
    static std::shared_ptr<const ColourFaceTables> Of(const QRawFont& face);

    // The glyph's metrics as the tables hold them: its record's format and metrics in the strike,
    // its picture's width and height, its horizontal metrics. Two glyphs of equal metrics have
    // equal advances and boxes in Qt's engine.
    std::optional<QByteArray> GlyphMetrics(quint32 glyph) const;
    // Its metrics where shaping it alone leaves it as it is; else nothing.
    std::optional<QByteArray> LoneGlyphMetrics(quint32 glyph) const;

    // Whether an installed face of a family other than this one has the character.
    static bool OtherFamilyHas(char32_t code, const QString& family);
    // Whether an installed face has the character and only colour faces have it: the face that
    // Qt's fallback gives it, where the report's own faces lack it, is a colour face.
    static bool OnlyAColourFaceHas(char32_t code);

private:
    struct Table {
        qsizetype offset = 0, length = 0;
    };
    Table Find(const char* tag) const;
    std::optional<QByteArray> StrikeMetrics(quint32 glyph) const;
    QByteArray HorizontalMetrics(quint32 glyph) const;
    bool StaysAlone(quint32 glyph) const;

    std::shared_ptr<QFile> mapped_;   // where the bytes live, for a face found installed
    QByteArray bytes_;
    qsizetype directory_ = -1;        // the face's table directory; -1: not a usable face
    Table cblc_, cbdt_, gsub_, hhea_, hmtx_;
};
