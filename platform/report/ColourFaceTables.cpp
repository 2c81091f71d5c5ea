/*
 * Reads a font file's own tables to tell whether a face draws only PNG bitmaps from CBLC and CBDT
 * in one strike, with no outlines, other colour tables or positioning, and then gives one glyph's
 * metrics as bytes. Of finds the face's file through fontconfig by family, keeps the one whose
 * 'head' table matches byte for byte, maps it and caches the result per family and 'head' for the
 * process. Numbers are read through a Reader that fails past the end or after too many reads, so a
 * damaged font gives none. LoneGlyphMetrics adds a GSUB walk ruling out a glyph that a
 * substitution could change alone; the two character queries ask fontconfig what installed faces
 * cover, each cached under its own mutex.
 */
#include "platform/report/ColourFaceTables.h"

#include <fontconfig/fontconfig.h>

#include <QByteArrayView>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QRawFont>

namespace {

// The big-endian numbers of a font's bytes; one read past the end reads 0 and spoils the reader,
// and so does one read too many: tables that send it round the same offsets again and again
// would keep it busy for hours.
struct Reader {
    QByteArrayView data;
    bool ok = true;
    // The budget, 1,048,576 reads, counts every read of one Reader; each method builds its own,
    // and once ok is false it stays false.
    qint64 readsLeft = 1 << 20;

    quint32 Read(qsizetype at, int size) {
        // With 10 bytes, a U32 at 6 reads bytes 6 to 9 while one at 7 fails; a negative offset
        // fails too.
        if (at < 0 || at > data.size() - size || --readsLeft < 0) {
            ok = false;
            return 0;
        }
        quint32 value = 0;
        for (int i = 0; i < size; ++i) value = value << 8 | static_cast<quint8>(data[at + i]);
        return value;
    }
    quint32 U16(qsizetype at) { return Read(at, 2); }
    quint32 U32(qsizetype at) { return Read(at, 4); }
};

constexpr quint32 Tag(const char* tag) {
    return quint32(quint8(tag[0])) << 24 | quint32(quint8(tag[1])) << 16 | quint32(quint8(tag[2])) << 8 | quint8(tag[3]);
}

// The glyph's index in a coverage table, or -1.
qint64 CoverageIndex(Reader& r, qsizetype coverage, quint32 glyph) {
    // Format 1 lists glyphs and the index is the position; format 2 holds 6-byte ranges of first,
    // last and start index, so a range 10 to 20 starting at 3 gives glyph 12 the index 5. Any
    // other format finds nothing.
    const quint32 format = r.U16(coverage), count = r.U16(coverage + 2);
    for (quint32 i = 0; i < count && r.ok; ++i) {
        if (format == 1 && r.U16(coverage + 4 + 2 * i) == glyph) return i;
        if (format != 2) continue;
        const qsizetype range = coverage + 4 + 6 * i;
        const quint32 first = r.U16(range), last = r.U16(range + 2);
        if (glyph >= first && glyph <= last) return r.U16(range + 4) + (glyph - first);
    }
    return -1;
}

// Whether a substitution subtable may change the glyph when it is shaped alone: a ligature of
// one component, or any other kind of substitution whose (first) coverage holds it.
bool MayChange(Reader& r, quint32 type, qsizetype subtable, quint32 glyph) {
    const quint32 format = r.U16(subtable);
    // A ligature subtable: a glyph outside its coverage is untouched. A format other than 1, or a
    // coverage index past the count of ligature sets, counts as a possible change.
    if (type == 4) {
        const qint64 covered = CoverageIndex(r, subtable + r.U16(subtable + 2), glyph);
        if (covered < 0) return false;
        if (format != 1 || covered >= r.U16(subtable + 4)) return true;
        const qsizetype set = subtable + r.U16(subtable + 6 + 2 * covered);
        for (quint32 i = 0, count = r.U16(set); i < count && r.ok; ++i)
            if (r.U16(set + r.U16(set + 2 + 2 * i) + 2) < 2) return true;
        return false;
    }
    qsizetype coverage = subtable + 2;   // single, multiple, alternate, reverse, contexts of format 1 and 2
    // Contexts of format 3 use their first input coverage: type 5 keeps the glyph count at +2 and
    // coverages from +6; type 6 first passes the backtrack count and its offsets, then reads the
    // input count and the coverages after it. No inputs counts as no change.
    if ((type == 5 || type == 6) && format == 3) {
        const qsizetype inputs = type == 5 ? subtable + 2 : subtable + 4 + 2 * r.U16(subtable + 2);
        if (r.U16(inputs) == 0) return false;
        coverage = inputs + (type == 5 ? 4 : 2);
    } else if (type < 1 || type > 8 || type == 7 || ((type == 5 || type == 6) && format > 3)) {
        return true;
    }
    return CoverageIndex(r, subtable + r.U16(coverage), glyph) >= 0;
}

}  // namespace

ColourFaceTables::ColourFaceTables(const QByteArray& file, int index) : bytes_(file) {
    Reader r{bytes_};
    qsizetype directory = 0;
    // A collection: its count at 8 bounds the index and its list from 12 gives the face's
    // directory; a single face accepts only index 0.
    if (r.U32(0) == Tag("ttcf")) {
        if (index < 0 || static_cast<quint32>(index) >= r.U32(8)) return;
        directory = r.U32(12 + 4 * static_cast<qsizetype>(index));
    } else if (index != 0) {
        return;
    }
    // Probes that the directory's table count can be read before directory_ is set and any table
    // is looked up.
    r.U16(directory + 4);
    if (!r.ok) return;
    directory_ = directory;
    cblc_ = Find("CBLC");
    cbdt_ = Find("CBDT");
    gsub_ = Find("GSUB");
    hhea_ = Find("hhea");
    hmtx_ = Find("hmtx");
    // Bitmaps alone, in one strike, whose advance only the glyph's own metrics give.
    bool usable = cblc_.length > 0 && cbdt_.length > 0 && hhea_.length > 0 && hmtx_.length > 0 &&
                  r.U32(cblc_.offset + 4) == 1 && r.ok;
    // Any table of outlines, of another colour format or of positioning makes the face unusable;
    // directory_ is then -1 and every later answer is none.
    for (const char* other : {"glyf", "CFF ", "CFF2", "sbix", "COLR", "SVG ", "GPOS", "morx", "mort", "kerx"})
        usable = usable && Find(other).length == 0;
    if (!usable) directory_ = -1;
}

ColourFaceTables::Table ColourFaceTables::Find(const char* tag) const {
    Reader r{bytes_};
    if (directory_ < 0) return {};
    const quint32 count = r.U16(directory_ + 4);
    for (quint32 i = 0; i < count && r.ok; ++i) {
        const qsizetype record = directory_ + 12 + 16 * static_cast<qsizetype>(i);
        if (r.U32(record) != Tag(tag)) continue;
        const Table table{r.U32(record + 8), r.U32(record + 12)};
        if (!r.ok || table.offset + table.length > bytes_.size()) return {};
        return table;
    }
    return {};
}

std::optional<QByteArray> ColourFaceTables::LoneGlyphMetrics(quint32 glyph) const {
    if (directory_ < 0 || !StaysAlone(glyph)) return std::nullopt;
    return GlyphMetrics(glyph);
}

std::optional<QByteArray> ColourFaceTables::GlyphMetrics(quint32 glyph) const {
    if (directory_ < 0) return std::nullopt;
    const std::optional<QByteArray> strike = StrikeMetrics(glyph);
    const QByteArray horizontal = HorizontalMetrics(glyph);
    if (!strike || horizontal.isEmpty()) return std::nullopt;
    return *strike + horizontal;
}

// The glyph's record in the strike: index formats 1 and 3 (offsets), image formats 17 and 18
// (small or big metrics before the PNG), and its picture's size.
std::optional<QByteArray> ColourFaceTables::StrikeMetrics(quint32 glyph) const {
    Reader r{bytes_};
    // The one strike's record follows the CBLC header: the offset of its index subtable array,
    // from CBLC's start, and at +8 their count, each entry 8 bytes of first glyph, last glyph and
    // offset.
    const qsizetype strike = cblc_.offset + 8;
    const qsizetype subtables = cblc_.offset + r.U32(strike);
    for (quint32 s = 0, count = r.U32(strike + 8); s < count && r.ok; ++s) {
        const qsizetype entry = subtables + 8 * static_cast<qsizetype>(s);
        const quint32 first = r.U16(entry), last = r.U16(entry + 2);
        if (glyph < first || glyph > last) continue;
        const qsizetype subtable = subtables + r.U32(entry + 4);
        const quint32 indexFormat = r.U16(subtable), imageFormat = r.U16(subtable + 2);
        const qsizetype images = cbdt_.offset + r.U32(subtable + 4);
        const qsizetype i = glyph - first;
        qsizetype from = 0, to = 0;
        // Format 1 holds 4-byte offsets and format 3 2-byte ones, the glyph's image running from
        // offset i to offset i+1 within CBDT's image data. For glyph 12 in a range from 10, format
        // 1 reads subtable+16 and subtable+20.
        if (indexFormat == 1) {
            from = r.U32(subtable + 8 + 4 * i);
            to = r.U32(subtable + 12 + 4 * i);
        } else if (indexFormat == 3) {
            from = r.U16(subtable + 8 + 2 * i);
            to = r.U16(subtable + 10 + 2 * i);
        } else {
            return std::nullopt;
        }
        // Format 17 has 5 bytes of metrics before the PNG and 18 has 8; any other leaves 0 and is
        // refused below.
        const int metrics = imageFormat == 17 ? 5 : imageFormat == 18 ? 8 : 0;
        const qsizetype record = images + from;
        // After the metrics, the PNG's length, signature and header chunk: its width and height
        // are what FreeType gives the bitmap.
        const qsizetype png = record + metrics + 4, size = png + 16;
        // The image must hold the metrics, the 4-byte length and 24 bytes of PNG up to the
        // header's height, and lie inside CBDT; the bytes are then copied without the Reader, so
        // these checks come first.
        if (!r.ok || metrics == 0 || to - from < metrics + 4 + 24 || record + (to - from) > cbdt_.offset + cbdt_.length ||
            QByteArrayView(bytes_).sliced(png + 12, 4) != "IHDR")
            return std::nullopt;
        // The result: 2 bytes of image format, the 5 or 8 metric bytes, then 8 bytes of PNG width
        // and height: 15 bytes for format 17, 18 for format 18.
        return QByteArray(bytes_.constData() + subtable + 2, 2) + QByteArray(bytes_.constData() + record, metrics) +
               QByteArray(bytes_.constData() + size, 8);
    }
    return std::nullopt;
}

// The glyph's advance and left side bearing, as four bytes; none where the table lacks them.
QByteArray ColourFaceTables::HorizontalMetrics(quint32 glyph) const {
    Reader r{bytes_};
    // The count of full records in hmtx, as hhea holds it; with none there are no metrics.
    const qsizetype metrics = r.U16(hhea_.offset + 34);
    if (!r.ok || metrics == 0) return {};
    const qsizetype g = glyph;
    const qsizetype advance = hmtx_.offset + 4 * std::min(g, metrics - 1);
    // A glyph past the full records takes the last record's advance and a lone bearing after them.
    // With 3 records, glyph 1 reads advance at +4 and bearing at +6; glyph 5 reads advance at +8
    // and bearing at +12 + 4 = +16.
    const qsizetype bearing = g < metrics ? advance + 2 : hmtx_.offset + 4 * metrics + 2 * (g - metrics);
    // The advance always lies before the bearing, so this one check bounds both copies.
    if (bearing + 2 > hmtx_.offset + hmtx_.length) return {};
    return QByteArray(bytes_.constData() + advance, 2) + QByteArray(bytes_.constData() + bearing, 2);
}

bool ColourFaceTables::StaysAlone(quint32 glyph) const {
    if (gsub_.length == 0) return true;
    Reader r{bytes_};
    const qsizetype lookups = gsub_.offset + r.U16(gsub_.offset + 8);
    for (quint32 l = 0, count = r.U16(lookups); l < count && r.ok; ++l) {
        const qsizetype lookup = lookups + r.U16(lookups + 2 + 2 * l);
        const quint32 type = r.U16(lookup);
        for (quint32 s = 0, subtables = r.U16(lookup + 4); s < subtables && r.ok; ++s) {
            qsizetype subtable = lookup + r.U16(lookup + 6 + 2 * s);
            quint32 subtype = type;
            if (type == 7) {   // an extension: the real subtable further on
                subtype = r.U16(subtable + 2);
                subtable += r.U32(subtable + 4);
            }
            if (MayChange(r, subtype, subtable, glyph)) return false;
        }
    }
    // A read that failed partway answers false, so a GSUB that cannot be read through leaves the
    // glyph not alone.
    return r.ok;
}

std::shared_ptr<const ColourFaceTables> ColourFaceTables::Of(const QRawFont& face) {
    static QMutex guard;
    static QHash<QByteArray, std::shared_ptr<const ColourFaceTables>> known;
    const QByteArray head = face.fontTable("head");
    const QByteArray family = face.familyName().toUtf8();
    // The NUL keeps the family's end apart from the table's bytes in the key.
    const QByteArray key = family + '\0' + head;
    const QMutexLocker lock(&guard);
    if (const auto found = known.constFind(key); found != known.cend()) return *found;
    std::shared_ptr<const ColourFaceTables> tables;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.constData()));
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
    for (int f = 0; fonts && f < fonts->nfont && !tables && !head.isEmpty(); ++f) {
        FcChar8* path = nullptr;
        int index = 0;
        if (FcPatternGetString(fonts->fonts[f], FC_FILE, 0, &path) != FcResultMatch) continue;
        FcPatternGetInteger(fonts->fonts[f], FC_INDEX, 0, &index);
        auto file = std::make_shared<QFile>(QString::fromUtf8(reinterpret_cast<const char*>(path)));
        const uchar* bytes = file->open(QIODevice::ReadOnly) ? file->map(0, file->size()) : nullptr;
        if (!bytes) continue;
        auto candidate = std::make_shared<ColourFaceTables>(
            QByteArray::fromRawData(reinterpret_cast<const char*>(bytes), file->size()), index & 0xffff);
        const Table own = candidate->Find("head");
        // A file whose face is unusable, or whose 'head' differs in any byte, is passed over: an
        // unusable face's Find gives an empty table, which never equals a non-empty head.
        if (QByteArrayView(candidate->bytes_).sliced(own.offset, own.length) != head) continue;
        // bytes_ is raw data over the mapping, not a copy, so the QFile stays with the tables to
        // keep the mapping alive as long as they are.
        candidate->mapped_ = file;
        tables = candidate;
    }
    if (fonts) FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    // A face not found is cached too, as a null pointer, so fontconfig is not asked again for it.
    known.insert(key, tables);
    return tables;
}

bool ColourFaceTables::OtherFamilyHas(char32_t code, const QString& family) {
    static QMutex guard;
    struct Others {
        FcCharSet* characters = nullptr;
        bool any = false;   // a face whose characters fontconfig does not know
    };
    static QHash<QString, Others> othersOf;   // all faces' characters but the family's, for the process
    const QMutexLocker lock(&guard);
    // Built once per family for the process: every listed face whose first family name is not
    // exactly this family adds its characters, and one with no character set makes every answer
    // for this family true.
    Others& others = othersOf[family];
    if (!others.characters) {
        others.characters = FcCharSetCreate();
        FcPattern* all = FcPatternCreate();
        FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_CHARSET, nullptr);
        FcFontSet* fonts = FcFontList(nullptr, all, objects);
        for (int f = 0; fonts && f < fonts->nfont; ++f) {
            FcChar8* name = nullptr;
            FcCharSet* characters = nullptr;
            if (FcPatternGetString(fonts->fonts[f], FC_FAMILY, 0, &name) == FcResultMatch &&
                QString::fromUtf8(reinterpret_cast<const char*>(name)) == family)
                continue;
            if (FcPatternGetCharSet(fonts->fonts[f], FC_CHARSET, 0, &characters) == FcResultMatch)
                FcCharSetMerge(others.characters, characters, nullptr);
            else
                others.any = true;
        }
        if (fonts) FcFontSetDestroy(fonts);
        FcObjectSetDestroy(objects);
        FcPatternDestroy(all);
    }
    return others.any || FcCharSetHasChar(others.characters, code);
}

bool ColourFaceTables::OnlyAColourFaceHas(char32_t code) {
    static QMutex guard;
    static QHash<char32_t, bool> known;   // for the process: what the installed faces have
    const QMutexLocker lock(&guard);
    if (const auto found = known.constFind(code); found != known.cend()) return *found;
    FcPattern* pattern = FcPatternCreate();
    FcCharSet* characters = FcCharSetCreate();
    FcCharSetAddChar(characters, code);
    FcPatternAddCharSet(pattern, FC_CHARSET, characters);
    FcObjectSet* objects = FcObjectSetBuild(FC_COLOR, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
    // True only when some face has the character and each reports FC_COLOR true; a face without
    // the property, or no face at all, gives false, and either answer is cached.
    bool colourOnly = fonts && fonts->nfont > 0;
    for (int f = 0; colourOnly && f < fonts->nfont; ++f) {
        FcBool colour = FcFalse;
        colourOnly = FcPatternGetBool(fonts->fonts[f], FC_COLOR, 0, &colour) == FcResultMatch && colour;
    }
    if (fonts) FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcCharSetDestroy(characters);
    FcPatternDestroy(pattern);
    return *known.insert(code, colourOnly);
}
