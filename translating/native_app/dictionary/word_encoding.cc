/*
 * Reads the Encoding segment's fields and converts words between UTF-8 and the dictionary's coded
 * bytes. FromSegment admits only segments long enough for every table, so the accessors read
 * without bounds checks afterwards. A null view reports character size 0, which makes DecodeWord
 * and EncodeWord return the bogus-size marker. Decoding maps each coded byte, or the high byte of
 * a pair, through the decode table. Encoding goes the other way through a binary search of the
 * sorted index.
 */
#include "translating/native_app/dictionary/word_encoding.h"

#include <algorithm>

namespace translating::native_app::mergeddict {

Encoding Encoding::FromSegment(const SegmentEntry& seg) {
  Encoding enc;
  if (seg.segment != nullptr && seg.length >= kMinEncodingLength) enc.seg_ = seg.segment;
  return enc;
}

uint32_t Encoding::charactersize() const { return seg_ == nullptr ? 0 : ReadU32(seg_ + 16); }

uint32_t Encoding::index_count() const {
  // The cap is 256 because the key table at 1600 and the code table at 2112 each hold 256 entries
  // inside kMinEncodingLength.
  return seg_ == nullptr ? 0 : std::min<uint32_t>(ReadU32(seg_ + 20), 256);
}

namespace {
bool InByteRange(const Encoding& enc, int ch) { return !enc.is_null() && ch >= 0 && ch <= 255; }
}  // namespace

int EncodingByteTable1(const Encoding& enc, int ch) {
  return InByteRange(enc, ch) ? enc.table(1, ch) : ch;
}
int EncodingByteTable2(const Encoding& enc, int ch) {
  return InByteRange(enc, ch) ? enc.table(2, ch) : ch;
}
int EncodingByteTable3(const Encoding& enc, int ch) {
  // Unlike T1 and T2, an out-of-range ch gives -1 here, not ch itself.
  return InByteRange(enc, ch) ? enc.table(3, ch) : -1;
}
int EncodingByteTable4(const Encoding& enc, int ch) {
  if (!InByteRange(enc, ch)) return 0;
  const int key = enc.table(4, ch);
  // T4 entries of 128 or more count as no key, the same result as an out-of-range ch.
  return key >= 128 ? 0 : key;
}

uint32_t DecodeUtf8Char(const char** pos, const char* end) {
  const uint8_t lead = static_cast<uint8_t>(*(*pos)++);
  int trail;
  uint32_t cp;
  // Bytes 0x80 to 0xBF and bytes above 0xF7 fall into the last branch and are read as four-byte
  // leads.
  if (lead < 0x80) {
    return lead;
  } else if (lead >= 0xC0 && lead <= 0xDF) {
    trail = 1;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    trail = 2;
    cp = lead & 0x0F;
  } else {
    trail = 3;
    cp = lead & 0x07;
  }
  // The loop stops at end, so a cut-off sequence yields the bits gathered so far: a lone trailing
  // 0xC3 gives cp 0x03.
  for (; trail > 0 && *pos < end; --trail) {
    cp = (cp << 6) | (static_cast<uint8_t>(*(*pos)++) & 0x3F);
  }
  return cp;
}

void AppendCodepointUtf8(uint32_t cp, std::string* out) {
  // U+1E9E is written as two ASCII letters instead of its three-byte UTF-8 form.
  if (cp == 0x1E9E) {
    out->append("SS");
  } else if (cp < 0x80) {
    out->push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | ((cp >> 18) & 0x07)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string DecodeWord(const Encoding& enc, absl::string_view coded) {
  std::string out;
  const uint32_t size = enc.charactersize();
  if (size == 1) {
    for (char c : coded) AppendCodepointUtf8(enc.decode(static_cast<uint8_t>(c)), &out);
  } else if (size == 2) {
    // Two bytes make one character: the first byte is decoded to the high byte and the second is
    // used raw as the low byte, so a decoded 0x30 followed by 0x42 gives U+3042. An odd trailing
    // byte is dropped.
    for (size_t i = 0; i + 1 < coded.size(); i += 2) {
      const uint32_t high = enc.decode(static_cast<uint8_t>(coded[i]));
      AppendCodepointUtf8(high * 256 + static_cast<uint8_t>(coded[i + 1]), &out);
    }
  } else {
    out = kBogusCharacterSize;
  }
  return out;
}

namespace {

// Binary search of the encoding index; -1 when `key` is absent.
int FindIndexCode(const Encoding& enc, uint32_t key) {
  // The search relies on the keys being sorted ascending; index_count's cap keeps every read
  // inside the tables.
  int lo = 0, hi = static_cast<int>(enc.index_count());
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    const uint32_t k = enc.key(mid);
    if (k == key) return enc.code(mid);
    if (k < key) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return -1;
}

}  // namespace

std::string EncodeWord(const Encoding& enc, absl::string_view utf8) {
  const uint32_t size = enc.charactersize();
  if (size != 1 && size != 2) return kBogusCharacterSize;
  std::string out;
  bool failed = false;
  const char* pos = utf8.data();
  const char* end = pos + utf8.size();
  while (pos < end) {
    const uint32_t ch = DecodeUtf8Char(&pos, end);
    if (size == 1) {
      int code = static_cast<int>(ch);
      // Code points 32 to 127 code as themselves; every other character must be found in the
      // index.
      if (ch < 32 || ch > 127) code = FindIndexCode(enc, ch);
      if (code < 0) {
        failed = true;
        // A character without a code does not stop the loop, but the whole word then comes back as
        // -BOGUS-.
        continue;
      }
      out.push_back(static_cast<char>(code & 0xFF));
    } else {
      // In two-byte coding the index is keyed by the code point's high byte and the low byte is
      // written raw, which mirrors DecodeWord's high * 256 + low.
      const int code = FindIndexCode(enc, ch >> 8);
      if (code < 0) {
        failed = true;
        continue;
      }
      out.push_back(static_cast<char>(code));
      out.push_back(static_cast<char>(ch & 0xFF));
    }
  }
  if (failed) return kBogusWord;
  return out;
}

}  // namespace translating::native_app::mergeddict
