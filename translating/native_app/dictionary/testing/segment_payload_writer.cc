/*
 * Builds the byte payloads of dictionary segments for test fixtures, all little-endian. BitWriter
 * packs bit fields least-significant first into 32-bit words. The encoding builders fill an
 * EncodingSpec that EncodingPayload serializes and CodeLatin uses to turn UTF-8 into one-byte
 * codes. Word lists, bit lists and transliterations all end in ListPayload, which writes a header,
 * an optional score table, a block index and a data area, then patches the header with offsets
 * that add 32 to the payload position, the segment header that precedes such payloads. The
 * remaining helpers write translation entries, score tables, character tables and length-prefixed
 * blobs.
 */
#include "translating/native_app/dictionary/testing/segment_payload_writer.h"

#include <algorithm>
#include <cstring>

#include "base/logging.h"

namespace translating::native_app::mergeddict::fixtures {
namespace {

// Low byte first.
void PutU16(std::string* out, uint16_t v) {
  out->push_back(static_cast<char>(v & 0xFF));
  out->push_back(static_cast<char>(v >> 8));
}
void PutU32(std::string* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
// Overwrites four bytes in place; `at + 4` must not exceed the current size.
void SetU32(std::string* out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) (*out)[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
// Rounds the size up to a multiple of 4 with zero bytes: 5 becomes 8, 8 stays 8.
void PadTo4(std::string* out) { out->resize((out->size() + 3) / 4 * 4, '\0'); }

// Decodes one UTF-8 character (test input is valid UTF-8).
uint32_t NextCodepoint(const std::string& text, size_t* i) {
  const uint8_t lead = text[*i];
  // The lead byte gives the number of continuation bytes: below 0x80 none, below 0xE0 one, below
  // 0xF0 two, otherwise three.
  int trail = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
  // The mask keeps the lead's payload bits: 0x1F, 0x0F or 0x07 for one, two or three trail bytes.
  uint32_t cp = trail == 0 ? lead : lead & (0x3F >> trail);
  ++*i;
  // Each trail byte adds six bits and *i ends past the character: C3 A9 gives (0x03 << 6) | 0x29 =
  // 0xE9.
  for (; trail > 0; --trail, ++*i) cp = (cp << 6) | (static_cast<uint8_t>(text[*i]) & 0x3F);
  return cp;
}

}  // namespace

void BitWriter::Put(uint32_t value, int width) {
  for (int b = 0; b < width; ++b, ++nbits_) {
    // A new word starts at every multiple of 32 bits, so a field may straddle two words; Put(5, 3)
    // then Put(1, 2) on an empty writer gives 0xD.
    if (nbits_ % 32 == 0) words_.push_back(0);
    // The 64-bit shift turns bits of positions 32 and above into zeros instead of an undefined
    // shift.
    if ((static_cast<uint64_t>(value) >> b) & 1) words_.back() |= 1u << (nbits_ % 32);
  }
}

std::string BitWriter::Finish() const {
  std::string out;
  // The bit count is written first, then the words; 5 bits give the count 5 and one word.
  PutU32(&out, static_cast<uint32_t>(nbits_));
  for (uint32_t w : words_) PutU32(&out, w);
  return out;
}

uint32_t PackFieldWidths(int w0, int w1, int w2, int w3, int w4, int w5) {
  const int w[6] = {w0, w1, w2, w3, w4, w5};
  uint32_t word = 0;
  // Each width is masked to 0-31 and placed at bit 5*i: w0 in bits 0-4 up to w5 in bits 25-29,
  // which TranslatesPayload reads back.
  for (int i = 0; i < 6; ++i) word |= static_cast<uint32_t>(w[i] & 31) << (5 * i);
  return word;
}

EncodingSpec LatinEncoding(const std::vector<uint16_t>& extra,
                           const std::map<uint16_t, char>& variants) {
  // Extra characters take codes 128 upward, so at most 128 fit.
  CHECK_LE(extra.size(), 128u);
  EncodingSpec spec;
  spec.charactersize = 1;
  for (int c = 0; c < 256; ++c) {
    const bool upper = c >= 'A' && c <= 'Z';
    const bool lower = c >= 'a' && c <= 'z';
    // t1 uppercases ASCII letters, t2 lowercases them, t3 is identity, and t4 lowercases ASCII
    // while sending every code of 128 and up to 0x7F; decode is identity below 128 and 0 above
    // until extras are added.
    spec.t1[c] = static_cast<uint8_t>(lower ? c - 32 : c);
    spec.t2[c] = static_cast<uint8_t>(upper ? c + 32 : c);
    spec.t3[c] = static_cast<uint8_t>(c);
    spec.t4[c] = static_cast<uint8_t>(c < 128 ? (upper ? c + 32 : c) : 0x7F);
    spec.decode[c] = static_cast<uint16_t>(c < 128 ? c : 0);
  }
  for (size_t i = 0; i < extra.size(); ++i) {
    const int code = static_cast<int>(128 + i);
    spec.decode[code] = extra[i];
    spec.index.emplace_back(extra[i], static_cast<uint8_t>(code));
    // A variant replaces the extra code's t3 and t4 entry: extra {0xE9} with variant 'e' makes
    // code 128 decode to U+00E9 with t3 and t4 equal to 'e'.
    const auto v = variants.find(extra[i]);
    if (v != variants.end()) {
      spec.t3[code] = static_cast<uint8_t>(v->second);
      spec.t4[code] = static_cast<uint8_t>(v->second);
    }
  }
  // The index is sorted by codepoint, then code.
  std::sort(spec.index.begin(), spec.index.end());
  return spec;
}

EncodingSpec ClassLatinEncoding(const std::vector<uint16_t>& extra,
                                const std::map<uint16_t, char>& variants) {
  EncodingSpec spec = LatinEncoding(extra, variants);
  auto letter_class = [](int c) -> uint8_t {
    if (c >= 'a' && c <= 'z') return static_cast<uint8_t>(c - 'a' + 1);
    if (c >= 'A' && c <= 'Z') return static_cast<uint8_t>(c - 'A' + 1);
    if (c >= '0' && c <= '9') return 27;
    return 0;
  };
  // t4 becomes a letter class: a and A give 1, z and Z give 26, digits 27, everything else 0;
  // extras take their variant's class or 0.
  for (int c = 0; c < 128; ++c) spec.t4[c] = letter_class(c);
  for (size_t i = 0; i < extra.size(); ++i) {
    const auto v = variants.find(extra[i]);
    spec.t4[128 + i] = v != variants.end() ? letter_class(v->second) : 0;
  }
  return spec;
}

EncodingSpec TwoByteEncoding(const std::vector<uint8_t>& high_bytes) {
  EncodingSpec spec;
  spec.charactersize = 2;
  // Every table is identity over the 256 byte values.
  for (int c = 0; c < 256; ++c) spec.t1[c] = spec.t2[c] = spec.t3[c] = spec.t4[c] = c;
  for (size_t i = 0; i < high_bytes.size(); ++i) {
    // Codes start at 1: high_bytes[i] is decoded by code i + 1, and code 0 is left unassigned.
    const uint8_t code = static_cast<uint8_t>(i + 1);
    spec.decode[code] = high_bytes[i];
    spec.index.emplace_back(high_bytes[i], code);
  }
  std::sort(spec.index.begin(), spec.index.end());
  return spec;
}

std::string EncodingPayload(const EncodingSpec& spec) {
  // Segment offsets 16-31: charactersize, index count, flags, unread.
  std::string out;
  PutU32(&out, spec.charactersize);
  PutU32(&out, static_cast<uint32_t>(spec.index.size()));
  PutU32(&out, 0);
  PutU32(&out, 0);
  for (const uint8_t* table : {spec.t1, spec.t2, spec.t3, spec.t4}) {
    out.append(reinterpret_cast<const char*>(table), 256);
  }
  out.resize(1088 - 16, '\0');
  for (uint16_t v : spec.decode) PutU16(&out, v);
  std::string keys, codes;
  for (const auto& [key, code] : spec.index) {
    PutU16(&keys, key);
    codes.push_back(static_cast<char>(code));
  }
  // Keys are padded to 512 bytes and codes to 256, giving both index arrays a fixed size.
  keys.resize(512, '\0');
  codes.resize(256, '\0');
  return out + keys + codes;
}

std::string CodeLatin(const EncodingSpec& spec, const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    const uint32_t cp = NextCodepoint(text, &i);
    // ASCII codes itself; other characters take the first code of 128 and up whose decode value
    // matches, so "café" with extra {0xE9} codes to "caf" plus byte 0x80.
    int code = cp < 128 ? static_cast<int>(cp) : -1;
    for (int c = 128; c < 256 && code < 0; ++c) {
      if (spec.decode[c] == cp) code = c;
    }
    // A character with no code aborts instead of writing a wrong byte.
    CHECK_GE(code, 0) << "no code for U+" << std::hex << cp;
    out.push_back(static_cast<char>(code));
  }
  return out;
}

std::string ListPayload(const ListLayout& layout) {
  // The first 16 bytes are header slots filled in at the end once the offsets are known.
  std::string out(16, '\0');
  if (!layout.score_table.empty()) {
    // A score table must be exactly 32 bytes, the size both score-table builders produce.
    CHECK_EQ(layout.score_table.size(), 32u);
    out += layout.score_table;
  }
  const uint32_t index_offset = static_cast<uint32_t>(32 + out.size());
  PutU32(&out, static_cast<uint32_t>(layout.blocks.size()));
  PutU32(&out, 0);
  for (const ListBlock& b : layout.blocks) {
    PutU32(&out, b.first_id);
    PutU32(&out, b.bit_offset);
    PutU32(&out, b.bits);
    PutU32(&out, b.fourth);
  }
  // A closing entry carries the end offset after the real blocks; with no score table and one
  // block the index starts at 48 and the area at 88.
  for (uint32_t v : {0u, layout.end_bit_offset, 0u, 0u}) PutU32(&out, v);
  const uint32_t area_offset = static_cast<uint32_t>(32 + out.size());
  out += layout.area;
  SetU32(&out, 0, index_offset);
  SetU32(&out, 4, area_offset);
  // param40 fills the third header word; BuildTransliteration later overwrites this slot.
  SetU32(&out, 8, layout.param40);
  return out;
}

namespace {

// Words grouped by length into blocks; `less` orders a block's words.
template <typename Less>
WordListBuild BuildList(const std::vector<std::string>& words, uint32_t first_id, Less less) {
  size_t longest = 0;
  for (const std::string& w : words) longest = std::max(longest, w.size());
  // One bucket per length: words of length k+1 go to bucket k.
  std::vector<std::vector<std::string>> by_length(longest);
  for (const std::string& w : words) {
    // An empty word would index bucket -1, so it aborts.
    CHECK(!w.empty());
    by_length[w.size() - 1].push_back(w);
  }
  WordListBuild build;
  ListLayout layout;
  uint32_t id = first_id;
  // Every length up to the longest gets a block, even with no words, and ids run on across blocks:
  // {"ab","c","de"} gives "c" first_id, "ab" first_id+1, "de" first_id+2 and the area "cabde".
  for (size_t k = 0; k < longest; ++k) {
    std::stable_sort(by_length[k].begin(), by_length[k].end(), less);
    // The block's bit offset is its byte position in the area times 8, and its item size is 8 bits
    // per character.
    layout.blocks.push_back({id, static_cast<uint32_t>(layout.area.size() * 8),
                             static_cast<uint32_t>(8 * (k + 1)), 0});
    for (const std::string& w : by_length[k]) {
      build.ids[w] = id++;
      layout.area += w;
    }
  }
  layout.end_bit_offset = static_cast<uint32_t>(layout.area.size() * 8);
  build.payload = ListPayload(layout);
  // nextnum is the first unused id; an empty word list yields no blocks and nextnum equal to
  // first_id.
  build.nextnum = id;
  return build;
}

}  // namespace

WordListBuild BuildWordList(const std::vector<std::string>& coded_words, uint32_t first_id,
                            const EncodingSpec* spec) {
  // Without a one-byte encoding, words sort by raw bytes.
  if (spec == nullptr || spec->charactersize != 1) {
    return BuildList(coded_words, first_id, std::less<std::string>());
  }
  return BuildList(coded_words, first_id, [spec](const std::string& a, const std::string& b) {
    return std::lexicographical_compare(
        a.begin(), a.end(), b.begin(), b.end(), [spec](char x, char y) {
          auto key = [spec](char c) {
            const int k = spec->t4[static_cast<uint8_t>(c)];
            // Otherwise characters compare by their t4 key, with keys of 128 and up counted as 0,
            // so with LatinEncoding "Cat" and "cat" tie and stable_sort keeps their input order.
            return k >= 128 ? 0 : k;
          };
          return key(x) < key(y);
        });
  });
}

WordListBuild BuildTransliteration(const std::vector<std::string>& words, uint32_t first_id,
                                   const std::vector<uint32_t>& table) {
  WordListBuild build = BuildList(words, first_id, std::less<std::string>());
  // The table must start 4-aligned; its offset replaces param40 in header slot 8, and its words
  // follow the list.
  PadTo4(&build.payload);
  SetU32(&build.payload, 8, static_cast<uint32_t>(32 + build.payload.size()));
  for (uint32_t v : table) PutU32(&build.payload, v);
  return build;
}

std::string BitListPayload(uint32_t widths, const std::vector<BitBlock>& blocks,
                           const std::string& score_table) {
  BitWriter bits;
  ListLayout layout;
  layout.param40 = widths;
  layout.score_table = score_table;
  for (const BitBlock& block : blocks) {
    layout.blocks.push_back({block.first_id, static_cast<uint32_t>(bits.size()),
                             block.bits_per_item, block.fourth});
    for (const std::vector<Field>& item : block.items) {
      const uint64_t start = bits.size();
      for (const Field& f : item) bits.Put(f.first, f.second);
      // An item longer than its block's item size aborts; shorter items are padded with zero bits
      // so every item has the same size.
      CHECK_LE(bits.size() - start, block.bits_per_item);
      while (bits.size() - start < block.bits_per_item) bits.Put(0, 1);
    }
  }
  // Block offsets and the end offset are bit positions in the packed stream.
  layout.end_bit_offset = static_cast<uint32_t>(bits.size());
  layout.area = bits.Finish();
  return ListPayload(layout);
}

std::string TranslatesPayload(uint32_t widths, const std::vector<uint32_t>& entries) {
  // Each entry uses the widths in bits 5-9 and 10-14; with w1 10 and w2 6 every entry takes 16
  // bits.
  const int w1 = (widths >> 5) & 31, w2 = (widths >> 10) & 31;
  BitWriter bits;
  for (uint32_t e : entries) bits.Put(e, w1 + w2);
  std::string out;
  PutU32(&out, 0);
  // 48 is the 32-byte segment header plus this 16-byte header, where the bit stream begins.
  PutU32(&out, 48);
  PutU32(&out, widths);
  PutU32(&out, 0);
  return out + bits.Finish();
}

std::string IntegerScoreTable(const std::vector<uint16_t>& slope,
                              const std::vector<uint16_t>& base) {
  // Eight slopes then eight bases, 16 bits each: 32 bytes, the score-table size ListPayload
  // requires.
  CHECK_EQ(slope.size(), 8u);
  CHECK_EQ(base.size(), 8u);
  std::string out;
  for (uint16_t v : slope) PutU16(&out, v);
  for (uint16_t v : base) PutU16(&out, v);
  return out;
}

std::string FloatScoreTable(const std::vector<float>& scale, const std::vector<float>& offset) {
  CHECK_EQ(scale.size(), 4u);
  CHECK_EQ(offset.size(), 4u);
  std::string out;
  for (const std::vector<float>* part : {&scale, &offset}) {
    for (float f : *part) {
      uint32_t bits;
      // memcpy copies the float's bits unchanged, so four scales and four offsets also make 32
      // bytes.
      memcpy(&bits, &f, 4);
      PutU32(&out, bits);
    }
  }
  return out;
}

std::string C2CPayload(const C2CSingles& t0, const C2CSingles& t1, const C2CPairs& t2,
                       const C2CPairs& t3) {
  std::string out;
  for (size_t n : {t0.size(), t1.size(), t2.size(), t3.size()}) PutU32(&out, static_cast<uint32_t>(n));
  // s0 is 32, just past the four counts and four starts; each later start adds 4 bytes per single
  // or 8 per pair, so counts 2, 1 and 3 give 32, 40, 44 and 68.
  const uint32_t s0 = 32;
  const uint32_t s1 = s0 + 4 * static_cast<uint32_t>(t0.size());
  const uint32_t s2 = s1 + 4 * static_cast<uint32_t>(t1.size());
  const uint32_t s3 = s2 + 8 * static_cast<uint32_t>(t2.size());
  for (uint32_t s : {s0, s1, s2, s3}) PutU32(&out, s);
  for (const C2CSingles* t : {&t0, &t1}) {
    for (const auto& [from, to] : *t) {
      PutU16(&out, from);
      PutU16(&out, to);
    }
  }
  for (const C2CPairs* t : {&t2, &t3}) {
    for (const auto& [key, value] : *t) {
      PutU32(&out, key);
      PutU32(&out, value);
    }
  }
  return out;
}

SegmentEntry SegmentSet::Add(const SegmentSpec& spec) {
  bytes_.push_back(BuildSegment(spec));
  const std::string& seg = bytes_.back();
  entries_.push_back({reinterpret_cast<const uint8_t*>(seg.data()),
                      static_cast<uint32_t>(seg.size()), 0});
  return entries_.back();
}

std::string SizedPayload(const std::string& data) {
  std::string out;
  const uint64_t size = data.size();
  // An 8-byte little-endian size precedes the data.
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>(size >> (8 * i)));
  return out + data;
}

std::string CompoundSplitterPayload(const std::string& model) {
  // A four-byte model gives "length=4:" followed by the model.
  return "length=" + std::to_string(model.size()) + ":" + model;
}

std::string PaddedCompoundSplitterPayload(const std::string& model) {
  CHECK(PaddedCompoundSplitterPayloadFits(model.size()));
  std::string digits = std::to_string(model.size());
  // The size is zero-filled to 12 digits, so the prefix is always 20 bytes; the CHECK above keeps
  // the size within what fits.
  digits.insert(0, 12 - digits.size(), '0');
  return "length=" + digits + ":" + model;
}

std::string CountedBlob(const std::string& bytes) {
  // For example "abc" gives "3:abc".
  return std::to_string(bytes.size()) + ":" + bytes;
}

std::string U32Payload(uint32_t value) {
  std::string out;
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
  return out;
}

}  // namespace translating::native_app::mergeddict::fixtures
