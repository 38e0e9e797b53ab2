/*
 * Looks up coded words in the sorted blocks of word-list segments and returns a word id, allowing
 * bytes that differ but share a sort key. LookupEncodedNearby takes the block for the word's
 * length from the block index and binary-searches it: byte order for two-byte encodings,
 * EncodingByteTable4 order otherwise. For one-byte encodings it then widens to the run of equal
 * keys and ranks each candidate with NearbyDifference. FirstNearby tries word-list segments in
 * order and keeps the first nonzero id. LookupSourceTokens and LookupTargetWordId encode with
 * their side's Encoding and search through it, with 0 meaning not found.
 */
#include "translating/native_app/dictionary/nearby_lookup.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "absl/strings/str_format.h"
#include "base/logging.h"
#include "translating/native_app/dictionary/diagnostics.h"
#include "translating/native_app/dictionary/segment_fields.h"
#include "translating/native_app/dictionary/word_lists.h"
#include "translating/native_app/dictionary/word_text.h"

namespace translating::native_app::mergeddict {

// ORs one flag per differing position, so the result records the kinds of difference seen rather
// than how many positions differ. Example: raw differences at positions 0 and 3 give 2 | 1 = 3,
// which still ranks below a single 4. n must not exceed either buffer.
int NearbyDifference(const Encoding& enc, const uint8_t* a, const uint8_t* b, size_t n) {
  int flags = 0;
  for (size_t i = 0; i < n; ++i) {
    const int x = a[i], y = b[i];
    const int lx = EncodingByteTable2(enc, x), ly = EncodingByteTable2(enc, y);
    if (EncodingByteTable3(enc, lx) != EncodingByteTable3(enc, ly)) {
      flags |= 8;
    } else if (lx != ly) {
      flags |= 4;
    } else if (x != y) {
      // A raw difference only at the first position weighs 2, so a word that differs there ranks
      // after one that differs only later.
      flags |= i == 0 ? 2 : 1;
    }
  }
  return flags;
}

namespace {

// The words of one block, each `width` bytes, inside the segment.
struct WordBlock {
  const uint8_t* words = nullptr;
  uint64_t width = 0;
  uint64_t count = 0;
  // m must be below count; the pointer is computed without a bounds check.
  const uint8_t* word(uint64_t m) const { return words + m * width; }
};

// Compares the T4 keys of `a` (na bytes) and `b` (nb bytes) position by
// position; the shorter sequence sorts first when one is a prefix.
int CompareKeys(const Encoding& enc, const uint8_t* a, size_t na, const uint8_t* b, size_t nb) {
  const size_t n = std::min(na, nb);
  for (size_t i = 0; i < n; ++i) {
    const int ka = EncodingByteTable4(enc, a[i]), kb = EncodingByteTable4(enc, b[i]);
    if (ka != kb) return ka < kb ? -1 : 1;
  }
  return na == nb ? 0 : (na < nb ? -1 : 1);
}

// Orders by memcmp over the common prefix, then puts the shorter sequence first, and normalizes
// the result to -1, 0 or 1.
int CompareBytes(const uint8_t* a, size_t na, const uint8_t* b, size_t nb) {
  const int c = memcmp(a, b, std::min(na, nb));
  if (c != 0) return c < 0 ? -1 : 1;
  return na == nb ? 0 : (na < nb ? -1 : 1);
}

}  // namespace

uint32_t LookupEncodedNearby(absl::string_view coded, const SegmentEntry& list,
                             const Encoding& enc) {
  const size_t length = coded.size();
  const BlockIndex index = BlockIndex::OfSegment(list);
  // Block k holds words of k + 1 bytes, so a word of length L is searched only in block L - 1, and
  // lengths past the block count return 0.
  if (length == 0 || length > index.count()) return 0;
  const uint32_t k = static_cast<uint32_t>(length - 1);
  const BlockRecord block = index.block(k);
  // A bits field that is not 8 times the length is only logged; the search goes on with the
  // block's own width, and comparisons handle the unequal lengths.
  if (block.bits / 8 != length) {
    DiagnosticErr() << absl::StrFormat(
        "LookupEncodedNearby FAIL. length = %d, sidetable entry[%d] = %d %d %d %d\n",
        static_cast<int>(length), static_cast<int>(k), static_cast<int>(block.first_id),
        static_cast<int>(block.bit_offset), static_cast<int>(block.bits),
        static_cast<int>(block.fourth));
  }
  // The block after this one (or the end record) ends its words.
  const std::optional<BlockRecord> next =
      k + 1 < index.count() ? std::optional<BlockRecord>(index.block(k + 1)) : index.end_record();
  // The next record's bit offset marks where this block's words end; a zero-width block, a missing
  // next record or an offset that goes backwards returns 0.
  if (block.bits == 0 || !next || next->bit_offset < block.bit_offset) return 0;
  WordBlock words;
  words.width = block.bits / 8;
  if (words.width == 0) return 0;
  // Bit offsets are relative to the character area, whose byte offset is stored at kParam36Offset;
  // the sum is formed in 64 bits so it cannot wrap.
  const uint64_t start = uint64_t{SegmentU32(list, kParam36Offset)} + block.bit_offset / 8;
  if (start > list.length) return 0;
  words.words = list.segment + start;
  // Takes the smaller of what the index claims and what fits before the segment end. Example:
  // offsets 0 and 96 with 24 bits claim 4 three-byte words, cut to 2 if only 6 bytes remain.
  words.count = std::min<uint64_t>((next->bit_offset - block.bit_offset) / block.bits,
                                   (list.length - start) / words.width);
  const uint8_t* key = reinterpret_cast<const uint8_t*>(coded.data());
  const bool two_byte = enc.charactersize() == 2;

  // Binary search for any word comparing equal.
  uint64_t lo = 0, hi = words.count;
  uint64_t found = words.count;
  while (lo < hi) {
    const uint64_t mid = lo + (hi - lo) / 2;
    const int c = two_byte ? CompareBytes(words.word(mid), words.width, key, length)
                           : CompareKeys(enc, words.word(mid), words.width, key, length);
    // Any equal word ends the search, even if it is not the first of its run; the widening below
    // covers the rest of the run.
    if (c == 0) {
      found = mid;
      break;
    }
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  if (found == words.count) return 0;
  // A block's words have consecutive ids from first_id, so the position within the block is added
  // to it.
  if (two_byte) return block.first_id + static_cast<uint32_t>(found);

  // Widen to the run of equal key sequences and pick the nearest word.
  uint64_t first = found, last = found + 1;
  while (first > 0 && CompareKeys(enc, words.word(first - 1), words.width, key, length) == 0) --first;
  while (last < words.count && CompareKeys(enc, words.word(last), words.width, key, length) == 0) ++last;
  // Only the common prefix is ranked, because the width can differ from the key length when the
  // block's bits disagreed.
  const size_t n = std::min<uint64_t>(length, words.width);
  // best starts at 8, so a candidate carrying flag 8 is never chosen. An exact match returns at
  // once; otherwise the lowest flag value wins, and ties keep the earliest word.
  int best = 8;
  uint64_t best_index = 0;
  for (uint64_t m = first; m < last; ++m) {
    const int diff = NearbyDifference(enc, key, words.word(m), n);
    if (diff == 0) return block.first_id + static_cast<uint32_t>(m);
    if (diff < best) {
      best = diff;
      best_index = m;
    }
  }
  if (best >= 8) return 0;
  return block.first_id + static_cast<uint32_t>(best_index);
}

namespace {

uint32_t FirstNearby(const std::vector<SegmentEntry>& lists, const std::string& coded,
                     const Encoding& enc) {
  for (const SegmentEntry& list : lists) {
    // Skips segments that are not word lists; list order decides which id wins when several lists
    // hold the word.
    if (!IsWordListType(SegmentTypeOf(list))) continue;
    const uint32_t id = LookupEncodedNearby(coded, list, enc);
    if (id != 0) return id;
  }
  return 0;
}

}  // namespace

void LookupSourceTokens(const DictSegments& state, const std::vector<std::string>& tokens,
                        std::vector<std::string>* internal_tokens,
                        std::vector<int32_t>* internal_ids) {
  CHECK(internal_tokens != nullptr);
  CHECK(internal_ids != nullptr);
  // Outputs are refilled with one entry per token, in token order. A token with an empty encoding,
  // or one that no list holds, keeps its own text and gets id 0.
  internal_tokens->clear();
  internal_ids->clear();
  for (const std::string& token : tokens) {
    const std::string coded = EncodeWord(state.src_encoding, token);
    const uint32_t id = coded.empty() ? 0 : FirstNearby(state.src_word_lists, coded,
                                                        state.src_encoding);
    internal_tokens->push_back(id != 0 ? SourceWordText(state, id) : token);
    internal_ids->push_back(static_cast<int32_t>(id));
  }
}

uint32_t LookupTargetWordId(const DictSegments& state, absl::string_view word) {
  const std::string coded = EncodeWord(state.trg_encoding, word);
  // An empty encoding means the word cannot be coded, so no list is searched.
  if (coded.empty()) return 0;
  return FirstNearby(state.trg_word_lists, coded, state.trg_encoding);
}

}  // namespace translating::native_app::mergeddict
