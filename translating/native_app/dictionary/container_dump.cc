/*
 * Writes text dumps of a file header and of segment headers. DumpFileHeader prints the signature
 * bytes, the version, the length, the raw checksum and the two language fields escaped for logs.
 * DumpSegmentHeader prints the common header and, for types that carry one, the dependency and
 * numbering header. In the long form it then prints up to four more rows of header and payload
 * words. Each row is printed only when both the caller's byte count and the segment's own length
 * reach the bytes that row needs.
 */
#include "translating/native_app/dictionary/container_dump.h"

#include <cstring>
#include <string>

#include "absl/strings/str_format.h"
#include "base/log_escape.h"
#include "translating/native_app/dictionary/container_format.h"

namespace translating::native_app::mergeddict {
namespace {

// The text of a NUL-padded language field up to its first NUL, never past
// the field's own bytes.
std::string LangField(const uint8_t* header, size_t offset) {
  const uint8_t* p = header + offset;
  const size_t max = kLangSize;
  // memchr is bounded by the field size, so a field with no NUL gives all 16 bytes.
  const void* nul = memchr(p, 0, max);
  const size_t n = nul ? static_cast<const uint8_t*>(nul) - p : max;
  return std::string(reinterpret_cast<const char*>(p), n);
}

// Gives a signed view of a little-endian word for the %d fields of the dump.
int32_t ReadI32(const uint8_t* p) { return static_cast<int32_t>(ReadU32(p)); }

}  // namespace

void DumpFileHeader(std::ostream& out, const uint8_t* h) {
  out << absl::StrFormat("signature=%02x%02x%02x%02x%02x%02x ", h[0], h[1], h[2], h[3],
                         h[4], h[5]);
  out << absl::StrFormat("file_version=%02d.%02d length=%-7d rawchecksum=%08x\n",
                         h[kFileMajorOffset], h[kFileMinorOffset],
                         ReadI32(h + kFileLengthOffset), ReadU32(h + kFileChecksumOffset));
  out << absl::StrFormat("    langA=%s    langB=%s\n",
                         base::EscapeForLog(LangField(h, kLangAOffset)),
                         base::EscapeForLog(LangField(h, kLangBOffset)));
}

void DumpSegmentHeader(std::ostream& out, const uint8_t* s, size_t available, int index,
                       bool short_form) {
  // Fewer than 16 bytes cannot hold the common header, so nothing at all is printed.
  if (available < kCommonHeaderSize) return;
  const uint32_t type = ReadU16(s + kSegmentTypeOffset);
  const uint32_t length = ReadU32(s + kSegmentLengthOffset);
  out << absl::StrFormat("[%d] segment=[%04x] %-20s version=%02d.%02d length=%-7d "
                         "rawchecksum=%08x\n",
                         index, type, SegmentTypeName(type), s[kSegmentMajorOffset],
                         s[kSegmentMinorOffset], static_cast<int32_t>(length),
                         ReadU32(s + kSegmentChecksumOffset));
  // Bytes that both the caller's buffer and the segment itself cover.
  const size_t readable = length < available ? length : available;
  if (!IsEndOrEncoding(type) && available >= kFullHeaderSize) {
    const int32_t first = ReadI32(s + kFirstNumOffset);
    const int32_t next = ReadI32(s + kNextNumOffset);
    // The parenthesised count is nextnum minus firstnum, subtracted as unsigned so it wraps
    // instead of overflowing; e.g. firstnum 10 and nextnum 25 print (15).
    out << absl::StrFormat(
        "     depend_src=%08x, depend_targ=%08x, firstnum=%d, nextnum=%d (%d)\n",
        ReadU32(s + kDependSrcOffset), ReadU32(s + kDependTargOffset), first, next,
        static_cast<int32_t>(static_cast<uint32_t>(next) - static_cast<uint32_t>(first)));
    if (!short_form) {
      if (readable >= 48) {
        // The word at byte 40 is also split into six 5-bit fields, lowest bits first; e.g. w =
        // 0x441 prints (1 2 1 0 0 0).
        const uint32_t w = ReadU32(s + 40);
        out << absl::StrFormat("     %08x %08x %08x %08x (%d %d %d %d %d %d)\n",
                               ReadU32(s + 32), ReadU32(s + 36), w, ReadU32(s + 44),
                               w & 31, (w >> 5) & 31, (w >> 10) & 31, (w >> 15) & 31,
                               (w >> 20) & 31, (w >> 25) & 31);
      }
      const size_t line_starts[] = {48, 64, 80};
      const size_t needed[] = {64, 96, 96};
      for (int k = 0; k < 3; ++k) {
        // Printing stops at the first row the readable bytes do not cover, so a later row never
        // appears without the earlier ones.
        if (readable < needed[k]) break;
        const uint8_t* p = s + line_starts[k];
        out << absl::StrFormat("     %08x %08x %08x %08x\n", ReadU32(p), ReadU32(p + 4),
                               ReadU32(p + 8), ReadU32(p + 12));
      }
    }
  }
  // A blank line after the End segment closes one file's dump.
  if (type == kEnd) out << "\n";
}

}  // namespace translating::native_app::mergeddict
