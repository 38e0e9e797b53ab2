/*
 * Builds an OCR cache file from two source word lists by mapping every word to its
 * EncodingByteTable4 form. The merged, length-ordered forms are written as a block index, a
 * character area, a word table of id-plus-count entries and a prefix table. BlockCursor walks one
 * block of one list, and WriteOcrCache merges the two cursors of each length in form order,
 * collapsing consecutive equal forms into one entry and filling prefix keys as they rise.
 * FileHeader, the segment and EndSegment are concatenated, and FinishFile must run last because it
 * stamps the file length and checksum.
 */
#include "translating/native_app/dictionary/ocr_cache.h"

#include <algorithm>
#include <vector>

#include "absl/strings/str_cat.h"
#include "translating/native_app/dictionary/segment_fields.h"
#include "translating/native_app/dictionary/word_lists.h"

namespace translating::native_app::mergeddict {
namespace {

// Each word length owns 1024 prefix keys, room for two 5-bit classes (32 * 32).
constexpr uint32_t kKeysPerLength = 1024;
// Ids occupy the low 24 bits of a word-table entry.
constexpr uint32_t kMaxWordId = (1u << 24) - 1;
// The count in an entry's high 8 bits saturates at this value.
constexpr uint32_t kMaxCount = 255;

// The words of one block of one list, walked in order.
struct Cursor {
  const uint8_t* next = nullptr;
  const uint8_t* end = nullptr;
  uint32_t id = 0;
  bool active() const { return next < end; }
};

// Returns an inactive cursor for an invalid index, a block past the count, a last block without an
// end record, or a byte range the segment does not hold. Block i holds words of i + 1 bytes.
Cursor BlockCursor(const SegmentEntry& list, uint32_t i) {
  Cursor cursor;
  const BlockIndex index = BlockIndex::OfSegment(list);
  if (!index.valid() || i >= index.count()) return cursor;
  const std::optional<BlockRecord> end_record = index.end_record();
  if (i + 1 == index.count() && !end_record.has_value()) return cursor;
  const BlockRecord block = index.block(i);
  const uint32_t end_bits = i + 1 < index.count() ? index.block(i + 1).bit_offset
                                                  : end_record->bit_offset;
  const uint64_t area = SegmentU32(list, kParam36Offset);
  const uint64_t start = area + block.bit_offset / 8;
  uint64_t stop = area + end_bits / 8;
  if (stop < start || !SegmentHas(list, start, stop - start)) return cursor;
  // Whole words only.
  stop = start + (stop - start) / (i + 1) * (i + 1);
  cursor.next = list.segment + start;
  cursor.end = list.segment + stop;
  cursor.id = block.first_id;
  return cursor;
}

uint32_t BlockCount(const SegmentEntry& list) {
  const BlockIndex index = BlockIndex::OfSegment(list);
  // An invalid index counts as zero blocks, so that list does not raise M.
  return index.valid() ? index.count() : 0;
}

void Append32(std::string* out, uint32_t v) {
  uint8_t b[4];
  WriteU32(b, v);
  out->append(reinterpret_cast<const char*>(b), 4);
}

// Copies at most kLangSize - 1 bytes and zero-fills the rest, so the field always ends in a NUL
// and longer codes are cut.
void PutLang(const std::string& code, uint8_t* field) {
  std::memset(field, 0, kLangSize);
  std::memcpy(field, code.data(), std::min<size_t>(code.size(), kLangSize - 1));
}

std::string FileHeader(const std::string& lang_a, const std::string& lang_b) {
  std::string header(kFileHeaderSize, '\0');
  uint8_t* p = reinterpret_cast<uint8_t*>(&header[0]);
  std::memcpy(p, kFileSignature, sizeof(kFileSignature));
  p[kFileMajorOffset] = 1;
  p[kFileMinorOffset] = 0;
  PutLang(lang_a, p + kLangAOffset);
  PutLang(lang_b, p + kLangBOffset);
  return header;
}

std::string EndSegment() {
  std::string end(kEndSegmentLength, '\0');
  uint8_t* p = reinterpret_cast<uint8_t*>(&end[0]);
  WriteU16(p + kSegmentTypeOffset, kEnd);
  p[kSegmentMajorOffset] = 1;
  WriteU32(p + kSegmentLengthOffset, kEndSegmentLength);
  // The string starts zero-filled, so the checksum is summed while its own field is still 0.
  WriteU32(p + kSegmentChecksumOffset, ComplementedWordSum(p, kEndSegmentLength));
  return end;
}

void FinishFile(std::string* file) {
  uint8_t* p = reinterpret_cast<uint8_t*>(&(*file)[0]);
  WriteU32(p + kFileLengthOffset, static_cast<uint32_t>(file->size()));
  // Zeroes the checksum field before summing. The length is written first because it is part of
  // the sum.
  WriteU32(p + kFileChecksumOffset, 0);
  WriteU32(p + kFileChecksumOffset, ComplementedWordSum(p, file->size()));
}

}  // namespace

bool WriteOcrCache(const std::string& lang_a, const std::string& lang_b, int side,
                   const Encoding& encoding, const SegmentEntry& w1, const SegmentEntry& w2,
                   std::string* file, std::string* error) {
  // *file stays empty on every false return; only the final steps assign it.
  file->clear();
  if (encoding.is_null()) {
    *error = "no source Encoding";
    return false;
  }
  // Two-byte encodings get no OCR segment, only the header and End.
  if (encoding.charactersize() == 2) {
    *file = FileHeader(lang_a, lang_b) + EndSegment();
    FinishFile(file);
    return true;
  }
  // w2's nextnum bounds the ids taken from both lists.
  const uint32_t w2_nextnum = SegmentNextNum(w2);
  const uint32_t m = std::max(BlockCount(w1), BlockCount(w2));
  // The segment's size without its characters and words follows from M
  // alone (about 4 KiB a word length); a file's longest word must not decide
  // an allocation past what a segment can hold.
  const uint64_t fixed_length = uint64_t{kFullHeaderSize} + 16 + (16 * uint64_t{m} + 16) +
                                4 * (uint64_t{kKeysPerLength} * m + 1);
  if (fixed_length > kMaxSegmentLength) {
    *error = absl::StrCat("OCR index too large (words of up to ", m, " bytes)");
    return false;
  }
  // Four u32 per block plus the closing pair, padded to a multiple of four; only the first 4 * M +
  // 2 are written.
  std::vector<uint32_t> index(16 / 4 * m + 4, 0);  // block entries + closing pair
  std::string chars;
  std::vector<uint32_t> words;
  std::vector<uint32_t> prefix(static_cast<size_t>(kKeysPerLength) * m + 1, 0);
  // The highest prefix key filled so far; starting at -1 makes the first fill begin at key 0.
  int64_t last_key = -1;
  std::string forms[2];
  std::string last_form;

  for (uint32_t i = 0; i < m; ++i) {
    const uint32_t length = i + 1;
    // Block entry: the index of the first word-table entry, the character offset in bits, and the
    // bits per word; the fourth field stays 0.
    index[4 * i] = static_cast<uint32_t>(words.size());
    index[4 * i + 1] = static_cast<uint32_t>(8 * chars.size());
    index[4 * i + 2] = 8 * length;
    Cursor cursors[2] = {BlockCursor(w1, i), BlockCursor(w2, i)};
    // Reset for each length, so an entry never absorbs a form from another block.
    bool have_last = false;
    while (cursors[0].active() || cursors[1].active()) {
      int chosen = -1;
      // Both current forms are recomputed on each step. Only a strictly smaller form replaces the
      // first candidate, so on equal forms w1 (l = 0) wins. Output is in form order only as far as
      // each input block is.
      for (int l = 0; l < 2; ++l) {
        if (!cursors[l].active()) continue;
        forms[l].resize(length);
        for (uint32_t b = 0; b < length; ++b) {
          forms[l][b] = static_cast<char>(EncodingByteTable4(encoding, cursors[l].next[b]));
        }
        if (chosen < 0 || forms[l] < forms[chosen]) chosen = l;
      }
      Cursor& cursor = cursors[chosen];
      const std::string& form = forms[chosen];
      if (cursor.id >= w2_nextnum || cursor.id > kMaxWordId) {
        *error = absl::StrCat("word id ", cursor.id, " is outside the word table");
        return false;
      }
      // A repeated form only adds to the count in the last entry's high byte and keeps that
      // entry's first id; at 255 the count stops growing.
      if (have_last && form == last_form) {
        uint32_t& entry = words.back();
        if ((entry >> 24) < kMaxCount) entry += 1u << 24;
      } else {
        const uint32_t m0 = static_cast<uint8_t>(form[0]);
        const uint32_t m1 = length > 1 ? static_cast<uint8_t>(form[1]) : 0;
        // Keys pack the first two classes as m0 * 32 + m1, so a class above 31 would spill into
        // another key.
        if (m0 >= 32 || m1 >= 32) {
          *error = absl::StrCat("letter class ", std::max(m0, m1), " does not fit a prefix key");
          return false;
        }
        // Characters and words grow only while the segment still fits.
        if (fixed_length + chars.size() + length + 3 + 4 * (uint64_t{words.size()} + 1) >
            kMaxSegmentLength) {
          *error = "OCR index too large";
          return false;
        }
        chars += form;
        const uint32_t n = static_cast<uint32_t>(words.size());
        words.push_back(cursor.id + (1u << 24));
        // Example: form bytes 5 and 7 in block i = 2 give key 2048 + 160 + 7 = 2215.
        const int64_t key = int64_t{i} * kKeysPerLength + m0 * 32 + m1;
        // Every unfilled key up to this one points at this word, so prefix[k] becomes the first
        // word whose key is at least k.
        for (int64_t k = last_key + 1; k <= key; ++k) prefix[k] = n;
        last_key = std::max(last_key, key);
        last_form = form;
        have_last = true;
      }
      cursor.next += length;
      cursor.id += 1;
    }
  }
  const uint32_t n = static_cast<uint32_t>(words.size());
  // The closing pair records the total number of words and the unpadded character bits.
  index[4 * m] = n;
  index[4 * m + 1] = static_cast<uint32_t>(8 * chars.size());
  // Pads the characters to a 4-byte boundary so the word table after them is aligned.
  chars.resize((chars.size() + 3) / 4 * 4, '\0');
  // Any keys left, through 1024 * M, point one past the last word.
  for (int64_t k = last_key + 1; k <= int64_t{kKeysPerLength} * m; ++k) prefix[k] = n;

  // Block index: u32 M, u32 0, the entries, the closing pair.
  std::string tables;
  tables.reserve(16 * uint64_t{m} + 16 + chars.size() + 4 * (words.size() + prefix.size()));
  Append32(&tables, m);
  Append32(&tables, 0);
  for (uint32_t i = 0; i < 4 * m + 2; ++i) Append32(&tables, index[i]);
  // Offsets count from the segment start: the header, 16 parameter bytes, then the tables.
  const uint32_t chars_at = kFullHeaderSize + 16 + static_cast<uint32_t>(tables.size());
  tables += chars;
  const uint32_t words_at = chars_at + static_cast<uint32_t>(chars.size());
  for (uint32_t w : words) Append32(&tables, w);
  const uint32_t prefix_at = kFullHeaderSize + 16 + static_cast<uint32_t>(tables.size());
  for (uint32_t p : prefix) Append32(&tables, p);

  const uint64_t seg_length = kFullHeaderSize + 16 + uint64_t{tables.size()};
  if (seg_length > kMaxSegmentLength) {
    *error = "OCR index too large";
    return false;
  }
  std::string segment(kFullHeaderSize + 16, '\0');
  uint8_t* s = reinterpret_cast<uint8_t*>(&segment[0]);
  // The low bit of side picks the LangA or the LangB segment type.
  WriteU16(s + kSegmentTypeOffset, static_cast<uint16_t>(kSourceOcrWordsLangA + (side & 1)));
  s[kSegmentMajorOffset] = 1;
  WriteU16(s + kDependSrcTypeOffset, static_cast<uint16_t>(SegmentTypeOf(w2)));
  WriteU32(s + kSegmentLengthOffset, static_cast<uint32_t>(seg_length));
  // The depend fields record w2's type and checksum, tying the cache to that exact list.
  WriteU32(s + kDependSrcOffset, SegmentU32(w2, kSegmentChecksumOffset));
  WriteU32(s + kFirstNumOffset, w2_nextnum);
  WriteU32(s + kNextNumOffset, w2_nextnum);
  // The four parameters are the offsets of the block index, the characters, the word table and the
  // prefix table.
  WriteU32(s + 32, kFullHeaderSize + 16);
  WriteU32(s + 36, chars_at);
  WriteU32(s + 40, words_at);
  WriteU32(s + 44, prefix_at);
  segment += tables;
  // The pointer is taken again because += may have reallocated the string.
  s = reinterpret_cast<uint8_t*>(&segment[0]);
  WriteU32(s + kSegmentChecksumOffset, ComplementedWordSum(s, segment.size()));

  *file = FileHeader(lang_a, lang_b) + segment + EndSegment();
  FinishFile(file);
  return true;
}

}  // namespace translating::native_app::mergeddict
