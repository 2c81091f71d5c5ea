#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Builds test archives with minizip's zip half, including the damaged and hostile ones that no
// honest zip tool would write.
struct ZipEntrySpec {
  std::string name;
  std::string data;
  uint32_t dosDateTime = 0x56cf7000;    // 2023-06-15 14:00:00
  bool stored = false;                  // else deflated
  uint64_t zeros = 0;                   // when set, the data is this many zero bytes, streamed
  std::optional<uint32_t> crc;          // when set, the data goes in raw with this CRC ...
  std::optional<uint64_t> statedSize;   // ... and this uncompressed size
  std::string comment;
  std::string centralExtra;             // the extra field of its central-directory record
};

bool WriteZip(const std::string& path, const std::vector<ZipEntrySpec>& entries, const std::string& archiveComment = {});

// A Zip64 extra field (id 1) that holds the uncompressed size alone.
std::string Zip64SizeExtra(uint64_t size);

// Marks the uncompressed size of every local header and central-directory record as Zip64
// (0xFFFFFFFF), as Info-ZIP's zip -fz writes them, leaving the true size to the extra field.
bool MarkSizesZip64(const std::string& path);

// DOS date and time as a zip entry stores them.
uint32_t DosDateTime(int year, int month, int day, int hour, int minute, int second);

// Makes the last central-directory entry of the archive give a file-comment length (0xFFFF unless
// told) that runs past the end of the file, as a broken or hostile archive may.
bool SetCommentLengthPastEnd(const std::string& path, uint16_t length = 0xffff);

// Replaces every run of `from` in the archive's bytes by `to`, of the same length: a name with a
// byte that the zip writer cannot take (a NUL).
bool ReplaceInZip(const std::string& path, const std::string& from, const std::string& to);

// The data as a raw deflate stream, as a zip entry holds it.
std::string RawDeflate(const std::string& data);

// zlib's CRC-32 of the bytes.
uint32_t Crc32(const std::string& bytes);

// A 16-bit field of every entry's local header and central-directory record.
enum class EntryField { kFlags, kMethod };
bool SetEntryField(const std::string& path, EntryField field, uint16_t value);

// Spoils the signature of the central directory's record of the entry at the index (from 0).
bool BreakCentralRecord(const std::string& path, int index);

// Makes the end record count this many entries, on this disk and in all.
bool SetEndRecordCount(const std::string& path, uint16_t count);

// Where the first entry's data lies in the archive: its offset and length.
bool FirstEntryData(const std::string& path, size_t& offset, size_t& length);
