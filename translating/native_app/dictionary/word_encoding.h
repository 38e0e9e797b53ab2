// Character coding of dictionary words, defined by the Encoding segment.
//
// Layout from the segment start: u32 charactersize (1 or 2) at 16, u32
// count of index entries at 20, byte tables T1-T4 at 32, 288, 544 and 800,
// u16 decode table[256] at 1088, u16 index keys at 1600 (sorted ascending)
// and u8 index codes at 2112. An Encoding view exists only for a segment
// that holds all of these (kMinEncodingLength bytes); the index count is
// clamped to the 256 entries the tables have room for. A null view (no
// Encoding segment) codes nothing: words decode and encode to the
// "-BOGUS_charactersize-" marker and the byte tables act as for codes
// above 255.
//
// UTF-8 decoding trusts the lead byte's class but never reads past the end
// of the text: a cut-off sequence is one character of the bytes present.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_WORD_ENCODING_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_WORD_ENCODING_H_

#include <cstdint>
#include <string>

#include "absl/strings/string_view.h"
#include "translating/native_app/dictionary/container_format.h"

namespace translating::native_app::mergeddict {

inline constexpr uint32_t kMinEncodingLength = 2368;

class Encoding {
 public:
  Encoding() = default;
  // The view of an Encoding segment; null when it is too short.
  static Encoding FromSegment(const SegmentEntry& seg);

  bool is_null() const { return seg_ == nullptr; }
  // The Encoding segment's first byte (null for a null view).
  const uint8_t* segment() const { return seg_; }
  uint32_t charactersize() const;
  uint32_t index_count() const;
  uint8_t table(int which, int code) const { return seg_[32 + 256 * (which - 1) + code]; }
  uint16_t decode(int code) const { return ReadU16(seg_ + 1088 + 2 * code); }
  uint16_t key(int i) const { return ReadU16(seg_ + 1600 + 2 * i); }
  uint8_t code(int i) const { return seg_[2112 + i]; }

 private:
  const uint8_t* seg_ = nullptr;
};

// ch above 255 (or negative) -> ch; else T1 / T2 at ch.
int EncodingByteTable1(const Encoding& enc, int ch);
int EncodingByteTable2(const Encoding& enc, int ch);
// ch above 255 (or negative) -> -1; else T3 at ch.
int EncodingByteTable3(const Encoding& enc, int ch);
// ch above 255 (or negative), or a T4 entry of 128 or more -> 0; else T4 at ch.
int EncodingByteTable4(const Encoding& enc, int ch);

// One UTF-8 character at *pos (< end); advances *pos past it.
uint32_t DecodeUtf8Char(const char** pos, const char* end);
// Appends the UTF-8 form of cp; U+1E9E is appended as "SS".
void AppendCodepointUtf8(uint32_t cp, std::string* out);

std::string DecodeWord(const Encoding& enc, absl::string_view coded);
std::string EncodeWord(const Encoding& enc, absl::string_view utf8);

inline constexpr char kBogusWord[] = "-BOGUS-";
inline constexpr char kBogusCharacterSize[] = "-BOGUS_charactersize-";

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_WORD_ENCODING_H_
