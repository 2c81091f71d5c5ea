/*
 * Builds test archives with minizip's writer, then patches bytes in the finished file to make
 * damaged or unusual archives. WriteZip writes each ZipEntrySpec in order through WriteEntry.
 * WriteEntry either lets minizip compress and checksum the data or, when a CRC is given, writes
 * the bytes raw under the stated size and CRC. The patch helpers each read the whole file, find
 * ZIP signatures by searching, overwrite little-endian fields in place and write the file back, so
 * they must run after WriteZip has closed the archive. They answer false when the file can't be
 * read, a signature isn't found or a field would lie past the end.
 */
#include "tests/companion/ZipBuilder.h"

#include <fstream>
#include <iterator>

#include <zip.h>
#include <zlib.h>

namespace {

// Writes count zero bytes in slices of at most 1 MiB from one buffer, so 40 MiB takes 40 calls and
// no full-size buffer is built; stops at the first failed write.
bool WriteZeros(zipFile zip, uint64_t count) {
  const std::string chunk(1 << 20, '\0');
  while (count > 0) {
    const unsigned n = static_cast<unsigned>(count < chunk.size() ? count : chunk.size());
    if (zipWriteInFileInZip(zip, chunk.data(), n) != ZIP_OK) return false;
    count -= n;
  }
  return true;
}

// With no crc, minizip deflates or stores the data and computes its CRC and sizes. With a crc, the
// entry is opened raw: the bytes go in unchanged, and the close states that CRC and statedSize, or
// the data's length when statedSize is absent. The raw path writes pre-deflated data or headers
// that disagree with the data.
bool WriteEntry(zipFile zip, const ZipEntrySpec& entry) {
  zip_fileinfo info = {};
  info.dosDate = entry.dosDateTime;
  const bool raw = entry.crc.has_value();
  const int method = entry.stored ? 0 : Z_DEFLATED;
  // Empty comment and extra field become null pointers, so minizip writes none.
  const char* comment = entry.comment.empty() ? nullptr : entry.comment.c_str();
  const char* extra = entry.centralExtra.empty() ? nullptr : entry.centralExtra.data();
  if (zipOpenNewFileInZip2(zip, entry.name.c_str(), &info, nullptr, 0, extra,
                           static_cast<uInt>(entry.centralExtra.size()), comment, method, Z_BEST_COMPRESSION,
                           raw ? 1 : 0) != ZIP_OK)
    return false;
  // zeros takes priority over data; empty data skips the write call altogether.
  bool ok = entry.zeros > 0 ? WriteZeros(zip, entry.zeros)
                            : entry.data.empty() ||
                                  zipWriteInFileInZip(zip, entry.data.data(),
                                                      static_cast<unsigned>(entry.data.size())) == ZIP_OK;
  if (raw) {
    const uint64_t size = entry.statedSize.value_or(entry.data.size());
    // The close comes before && ok, so it still runs after a failed write.
    ok = zipCloseFileInZipRaw64(zip, size, *entry.crc) == ZIP_OK && ok;
  } else {
    ok = zipCloseFileInZip(zip) == ZIP_OK && ok;
  }
  return ok;
}

}  // namespace

// Entries are written in order, and the first failure stops further entries, but zipClose still
// runs. The result is true only if every step succeeded.
bool WriteZip(const std::string& path, const std::vector<ZipEntrySpec>& entries, const std::string& archiveComment) {
  zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  if (!zip) return false;
  bool ok = true;
  for (const ZipEntrySpec& entry : entries) ok = ok && WriteEntry(zip, entry);
  return zipClose(zip, archiveComment.empty() ? nullptr : archiveComment.c_str()) == ZIP_OK && ok;
}

std::string Zip64SizeExtra(uint64_t size) {
  // A four-byte field header, then the size as eight little-endian bytes: 300 gives 2C 01 followed
  // by six zero bytes.
  std::string extra("\x01\x00\x08\x00", 4);
  for (int i = 0; i < 8; ++i) extra += static_cast<char>(size >> (8 * i) & 0xff);
  return extra;
}

uint32_t DosDateTime(int year, int month, int day, int hour, int minute, int second) {
  // Years count from 1980 in the top seven bits of the date, with month and day below. The time
  // keeps hour, minute and second / 2, so 14:30:21 and 14:30:20 pack alike. The date goes in the
  // high 16 bits.
  const uint32_t date = static_cast<uint32_t>(((year - 1980) << 9) | (month << 5) | day);
  const uint32_t time = static_cast<uint32_t>((hour << 11) | (minute << 5) | (second / 2));
  return (date << 16) | time;
}

namespace {

bool ReadBytes(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  // Reads the whole file as bytes; an empty file gives an empty string and true.
  bytes.assign(std::istreambuf_iterator<char>(in), {});
  return true;
}

bool WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  // trunc drops any old content, so a shorter result leaves no tail; true only if both write and
  // flush succeed.
  return static_cast<bool>(out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()))) && out.flush();
}

}  // namespace

bool SetCommentLengthPastEnd(const std::string& path, uint16_t length) {
  std::string bytes;
  if (!ReadBytes(path, bytes)) return false;
  // Offset 32 in a central record holds the file comment length. The last record is found by
  // searching backwards, and the new value is written low byte first.
  const size_t header = bytes.rfind(std::string("PK\x01\x02", 4));
  constexpr size_t kCommentLengthOffset = 32;
  if (header == std::string::npos || header + kCommentLengthOffset + 2 > bytes.size()) return false;
  bytes[header + kCommentLengthOffset] = static_cast<char>(length & 0xff);
  bytes[header + kCommentLengthOffset + 1] = static_cast<char>(length >> 8);
  return WriteBytes(path, bytes);
}

bool ReplaceInZip(const std::string& path, const std::string& from, const std::string& to) {
  std::string bytes;
  // from and to must be the same nonempty length so every offset in the archive stays valid. Each
  // match is replaced and the search resumes after it, so a name appearing in both local header
  // and central record changes in both.
  if (from.empty() || from.size() != to.size() || !ReadBytes(path, bytes)) return false;
  bool found = false;
  for (size_t at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + to.size())) {
    bytes.replace(at, from.size(), to);
    found = true;
  }
  return found && WriteBytes(path, bytes);
}

std::string RawDeflate(const std::string& data) {
  z_stream stream = {};
  // Negative window bits give a raw deflate stream with no zlib header or trailer, the form a ZIP
  // entry holds.
  if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
  // deflateBound sizes the buffer so one Z_FINISH call can finish the stream; anything short of
  // Z_STREAM_END returns an empty string.
  std::string out(deflateBound(&stream, data.size()), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const bool done = deflate(&stream, Z_FINISH) == Z_STREAM_END;
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return done ? out : std::string();
}

uint32_t Crc32(const std::string& bytes) {
  return static_cast<uint32_t>(
      crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

namespace {

// The ZIP signatures of a local file header and a central directory record.
const std::string kLocalHeader("PK\x03\x04", 4);
const std::string kCentralRecord("PK\x01\x02", 4);

// Fields are little-endian: 0x1234 is written as 34 then 12.
void PutShort(std::string& bytes, size_t at, uint16_t value) {
  bytes[at] = static_cast<char>(value & 0xff);
  bytes[at + 1] = static_cast<char>(value >> 8);
}

unsigned GetShort(const std::string& bytes, size_t at) {
  return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8;
}

// Sets the field at its offset in every block of the signature.
bool PutInEvery(std::string& bytes, const std::string& signature, size_t offset, uint16_t value) {
  bool found = false;
  // The search resumes four bytes on, past the signature just found. A field running past the end
  // fails the whole call, and no match also answers false.
  for (size_t at = bytes.find(signature); at != std::string::npos; at = bytes.find(signature, at + 4)) {
    if (at + offset + 2 > bytes.size()) return false;
    PutShort(bytes, at + offset, value);
    found = true;
  }
  return found;
}

}  // namespace

bool SetEntryField(const std::string& path, EntryField field, uint16_t value) {
  std::string bytes;
  if (!ReadBytes(path, bytes)) return false;
  // Flags sit at offset 6 and method at 8 in a local header; a central record has one more
  // two-byte field before them, hence local + 2. Both copies are set so local and central headers
  // agree.
  const size_t local = field == EntryField::kFlags ? 6 : 8;
  return PutInEvery(bytes, kLocalHeader, local, value) && PutInEvery(bytes, kCentralRecord, local + 2, value) &&
         WriteBytes(path, bytes);
}

bool MarkSizesZip64(const std::string& path) {
  std::string bytes;
  if (!ReadBytes(path, bytes)) return false;
  // Offset 22 in a local header and 24 in a central record hold the 32-bit uncompressed size. Two
  // 0xffff writes set it to 0xffffffff, the Zip64 marker, and the compressed size is left as
  // written.
  constexpr size_t kLocalOffset = 22, kCentralOffset = 24;
  return PutInEvery(bytes, kLocalHeader, kLocalOffset, 0xffff) &&
         PutInEvery(bytes, kLocalHeader, kLocalOffset + 2, 0xffff) &&
         PutInEvery(bytes, kCentralRecord, kCentralOffset, 0xffff) &&
         PutInEvery(bytes, kCentralRecord, kCentralOffset + 2, 0xffff) && WriteBytes(path, bytes);
}

bool BreakCentralRecord(const std::string& path, int index) {
  std::string bytes;
  if (!ReadBytes(path, bytes)) return false;
  size_t at = bytes.find(kCentralRecord);
  // index counts from 0, so 2 finds the third record; fewer records than that answers false.
  for (int i = 0; i < index && at != std::string::npos; ++i) at = bytes.find(kCentralRecord, at + 4);
  if (at == std::string::npos) return false;
  // Changing the fourth signature byte stops the record from reading as a central record.
  bytes[at + 3] = '\x09';
  return WriteBytes(path, bytes);
}

bool SetEndRecordCount(const std::string& path, uint16_t count) {
  std::string bytes;
  if (!ReadBytes(path, bytes)) return false;
  const size_t end = bytes.rfind(std::string("PK\x05\x06", 4));
  // 22 bytes is the fixed part of the end record. Offsets 8 and 10 hold the entry count on this
  // disk and in total, and both are set so they agree.
  if (end == std::string::npos || end + 22 > bytes.size()) return false;
  PutShort(bytes, end + 8, count);
  PutShort(bytes, end + 10, count);
  return WriteBytes(path, bytes);
}

bool FirstEntryData(const std::string& path, size_t& offset, size_t& length) {
  std::string bytes;
  if (!ReadBytes(path, bytes) || bytes.compare(0, 4, kLocalHeader) != 0 || bytes.size() < 30) return false;
  // The data follows the 30-byte fixed local header, its name and its extra field. length is the
  // 32-bit compressed size at offset 18, read as two shorts. Only the first entry is read, and it
  // must start the file.
  offset = 30 + GetShort(bytes, 26) + GetShort(bytes, 28);
  length = GetShort(bytes, 18) | static_cast<size_t>(GetShort(bytes, 20)) << 16;
  return offset + length <= bytes.size();
}
