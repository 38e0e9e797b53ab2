// Readers of the approximate-map building blocks on hand-made bytes: the
// memory reader, container header, value tables, arrays, hashes, tables,
// table sets and structured maps.
#include <string>

#include "gtest/gtest.h"
#include "nlp/approx_map/internal/approx_builder_util_loader.h"
#include "nlp/approx_map/internal/approx_container.h"
#include "nlp/approx_map/internal/mem_reader.h"
#include "nlp/approx_map/internal/test_table.h"
#include "nlp/approx_map/internal/unary_bloom_filter.h"
#include "nlp/approx_map/public/bloomier_filter.h"
#include "nlp/approx_map/public/offline_ngram_hash.h"
#include "nlp/approx_map/public/structured_map.h"
#include "nlp/approx_map/public/value_table.h"
#include "nlp/approx_map/public/varwidtharray.h"
#include "nlp/approx_map/testing/aligned_buffer.h"
#include "nlp/approx_map/testing/segment_writer.h"
#include "nlp/approx_map/testing/table_builder.h"

namespace nlp {
namespace {

using approx_map::MemReader;
using nlp::fixtures::SegmentWriter;
using fixtures::AlignedBuffer;

TEST(MemReaderTest, ShortReadsLeaveThePosition) {
  const char bytes[5] = {1, 2, 3, 4, 5};
  MemReader reader(bytes, 5);
  uint64_t word;
  // Eight bytes are asked of five, so the read fails and consumes nothing.
  EXPECT_FALSE(reader.Read(&word, 8));
  EXPECT_EQ(reader.remaining(), 5u);
  std::string s;
  EXPECT_FALSE(reader.ReadToString(&s, 6));
  // Advancing by exactly what remains succeeds; one byte more then fails.
  EXPECT_TRUE(reader.Advance(5));
  EXPECT_EQ(reader.consumed(), 5u);
  EXPECT_FALSE(reader.Advance(1));
  // A null pointer with a nonzero length reads as empty.
  MemReader null_reader(nullptr, 100);
  EXPECT_EQ(null_reader.remaining(), 0u);
}

TEST(ApproxContainerTest, FileCodeAndParameterBlocks) {
  // Differs from the code "APPROX00" that MapFile::Bytes writes only in its last byte, so it is
  // refused; the six-byte source below is too short to hold a code at all.
  AlignedBuffer near("APPROX01");
  MemReader near_reader(near.data(), near.size());
  EXPECT_FALSE(approx_map::ReadFileCode(&near_reader, 8));
  MemReader short_reader("APPROX", 6);
  EXPECT_FALSE(approx_map::ReadFileCode(&short_reader, 8));

  StructuredParams params;
  params.set_max_key_len(3);
  params.add_approx_params();
  const std::string serialized = params.SerializeAsString();
  // With padding factor 1 no pad bytes follow the message; with 8 the block is rounded up. In both
  // cases only the trailing 0xABCD word may remain, so ReadParams must consume the padding too.
  for (int padding : {1, 8}) {
    SegmentWriter out(padding);
    out.U32(serialized.size());
    out.Bytes(serialized);
    out.Pad(4 + serialized.size());
    out.U32(0xABCD);
    AlignedBuffer buffer(out.bytes());
    MemReader reader(buffer.data(), buffer.size());
    StructuredParams read;
    ASSERT_TRUE(approx_map::ReadParams(&reader, padding, &read));
    EXPECT_EQ(read.max_key_len(), 3);
    EXPECT_EQ(reader.remaining(), 4u);
  }
  // A block without the required max_key_len does not parse.
  SegmentWriter out(8);
  out.U32(2);
  out.Bytes(std::string("\x10\x01", 2));  // field 2 only
  // The 4-byte length plus the 2-byte message.
  out.Pad(6);
  AlignedBuffer buffer(out.bytes());
  MemReader reader(buffer.data(), buffer.size());
  StructuredParams read;
  EXPECT_FALSE(approx_map::ReadParams(&reader, 8, &read));
}

TEST(ApproxContainerTest, Validity) {
  ApproxParams approx;
  EXPECT_TRUE(approx_map::IsValid(approx));
  // A negative error_rate_2 with a max_approximation_factor below 1 is refused, and error_rate_2
  // of 1 is still refused.
  approx.set_error_rate_2(-1);
  approx.set_max_approximation_factor(0.5);
  EXPECT_FALSE(approx_map::IsValid(approx));
  approx.set_error_rate_2(1);
  EXPECT_FALSE(approx_map::IsValid(approx));
  StructuredParams params;
  params.set_max_key_len(3);
  // Four parameter blocks for max_key_len 3 are refused and three are accepted; with three blocks
  // kept, lengths 33 and 0 are then refused.
  for (int i = 0; i < 4; ++i) params.add_approx_params();
  EXPECT_FALSE(approx_map::IsValid(params));
  params.mutable_approx_params()->RemoveLast();
  EXPECT_TRUE(approx_map::IsValid(params));
  params.set_max_key_len(33);
  EXPECT_FALSE(approx_map::IsValid(params));
  params.set_max_key_len(0);
  EXPECT_FALSE(approx_map::IsValid(params));
}

template <typename T>
std::unique_ptr<ValueTable<T>> LoadValues(const std::string& bytes, int padding,
                                         uint64_t* consumed = nullptr) {
  // Copies the bytes into an aligned buffer first; `consumed` reports how far the loader read,
  // padding included.
  AlignedBuffer buffer(bytes);
  MemReader reader(buffer.data(), buffer.size());
  auto table = LoadValueTable<T>(&reader, padding);
  if (consumed != nullptr) *consumed = reader.consumed();
  return table;
}

// An implicit record is type 2, a count and a minimum, and it stands for min .. min + n - 1; its
// 20 bytes are padded to a multiple of 8.
std::string Implicit(uint64_t n, int64_t min) {
  SegmentWriter out(8);
  out.I32(2);
  out.U64(n);
  out.U64(static_cast<uint64_t>(min));
  out.Pad(20);
  return out.bytes();
}

// An explicit record is type 1, a count, then each value as 8 bytes: 12 + 8 × count bytes before
// padding.
std::string Explicit(std::initializer_list<int64_t> values, int padding = 8) {
  SegmentWriter out(padding);
  out.I32(1);
  out.U64(values.size());
  for (int64_t v : values) out.U64(static_cast<uint64_t>(v));
  out.Pad(12 + 8 * values.size());
  return out.bytes();
}

TEST(ValueTableTest, ImplicitAndExplicitTables) {
  // Values 5, 6 and 7 take codes 0, 1 and 2; 8 lies past the end and 4 lies below the minimum.
  auto implicit = LoadValues<unsigned long long>(Implicit(3, 5), 8);
  ASSERT_NE(implicit, nullptr);
  unsigned long long value;
  uint64_t code;
  for (uint64_t c = 0; c < 3; ++c) {
    ASSERT_TRUE(implicit->Decode(c, &value));
    EXPECT_EQ(value, 5 + c);
  }
  EXPECT_FALSE(implicit->Decode(3, &value));
  ASSERT_TRUE(implicit->Encode(7, &code));
  EXPECT_EQ(code, 2u);
  EXPECT_FALSE(implicit->Encode(8, &code));
  EXPECT_FALSE(implicit->Encode(4, &code));
  EXPECT_EQ(implicit->SizeInBytes(), 16u);

  // Minimum -2 and count 4 cover -2..1, so 1 encodes and 2 does not.
  auto signed_table = LoadValues<long long>(Implicit(4, -2), 8);
  ASSERT_NE(signed_table, nullptr);
  EXPECT_TRUE(signed_table->Encode(-2, &code));
  EXPECT_EQ(code, 0u);
  EXPECT_TRUE(signed_table->Encode(1, &code));
  EXPECT_FALSE(signed_table->Encode(2, &code));
  auto unsigned_table = LoadValues<unsigned long long>(Implicit(4, -2), 8);
  ASSERT_NE(unsigned_table, nullptr);
  EXPECT_FALSE(unsigned_table->Encode(1, &code));  // wraps: min is 2^64 - 2

  uint64_t consumed = 0;
  auto explicit_table = LoadValues<long long>(Explicit({-4, 10, 20}), 8, &consumed);
  ASSERT_NE(explicit_table, nullptr);
  EXPECT_EQ(consumed, 40u);  // 36 bytes and 4 of padding
  long long signed_value;
  ASSERT_TRUE(explicit_table->Decode(0, &signed_value));
  EXPECT_EQ(signed_value, -4);
  ASSERT_TRUE(explicit_table->Encode(20, &code));
  EXPECT_EQ(code, 2u);
  // 15 falls between stored values; -5 and 21 fall outside them.
  EXPECT_FALSE(explicit_table->Encode(15, &code));
  ASSERT_TRUE(explicit_table->Encode(-4, &code));
  EXPECT_EQ(code, 0u);
  EXPECT_FALSE(explicit_table->Encode(-5, &code));
  EXPECT_FALSE(explicit_table->Encode(21, &code));
  // Build orders the values, so 10 takes code 1 between -4 and 20.
  ExplicitValueTable<long long> built;
  ASSERT_TRUE(built.Build({10, -4, 20}));
  ASSERT_TRUE(built.Encode(10, &code));
  EXPECT_EQ(code, 1u);
  EXPECT_FALSE(built.Encode(11, &code));
  std::string written;
  ASSERT_TRUE(explicit_table->Write(&written));
  // Write emits the 36 record bytes without the trailing padding.
  EXPECT_EQ(written, Explicit({-4, 10, 20}).substr(0, 36));
}

TEST(ValueTableTest, MalformedTablesFailTheLoad) {
  // A repeated value, an empty explicit list, an implicit count of zero and the unknown type 3
  // each make the load return null.
  EXPECT_EQ(LoadValues<long long>(Explicit({10, 20, 20}), 8), nullptr);
  EXPECT_EQ(LoadValues<long long>(Explicit({}), 8), nullptr);
  EXPECT_EQ(LoadValues<long long>(Implicit(0, 1), 8), nullptr);
  SegmentWriter unknown(8);
  unknown.I32(3);
  unknown.U64(1);
  unknown.U64(1);
  EXPECT_EQ(LoadValues<long long>(unknown.bytes(), 8), nullptr);
  // A count far beyond the bytes present fails without reading past them.
  SegmentWriter huge(8);
  huge.I32(1);
  // 2^61 eight-byte values is 2^64 bytes, which wraps to 0 in 64-bit arithmetic; the load must
  // still fail against the few bytes present.
  huge.U64(uint64_t{1} << 61);
  huge.U64(1);
  EXPECT_EQ(LoadValues<long long>(huge.bytes(), 8), nullptr);
}

TEST(ValueTableTest, Build) {
  ExplicitValueTable<long long> table;
  // A second Build on a filled explicit table fails; the implicit Build({4, 9}) covers 4..9, six
  // values, and building it again aborts.
  ASSERT_TRUE(table.Build({3, 9, 27}));
  EXPECT_EQ(table.num_values(), 3u);
  EXPECT_FALSE(table.Build({1}));
  ImplicitValueTable<long long> range;
  ASSERT_TRUE(range.Build({4, 9}));
  EXPECT_EQ(range.num_values(), 6u);
  EXPECT_DEATH(range.Build({1}), "Already encoded values.");
}

// Writes an array record: type, address count, element width, cell count (the number of words
// unless `cells` is given), cell width and its log2, the words, then a zero word, a mask of
// `width` low bits and a zero. Each Pad call gets the byte length written since the previous one,
// so the writer can round it up to the padding factor; with factor 1 the words are still aligned
// to 8.
void WriteArrayRecord(SegmentWriter* out, int32_t type, uint64_t addresses, uint32_t width,
                      const std::vector<uint64_t>& words, uint32_t cell_width = 64,
                      uint32_t log_cell_width = 6, uint64_t cells = ~uint64_t{0}) {
  out->I32(type);
  out->Pad(4);
  out->U64(addresses);
  out->U32(width);
  out->U64(cells == ~uint64_t{0} ? words.size() : cells);
  out->U32(cell_width);
  out->U32(log_cell_width);
  out->Pad(28);
  if (out->padding_factor() == 1) out->AlignTo8();
  for (uint64_t w : words) out->U64(w);
  out->U32(0);
  // Shifting by 64 is undefined in C++, so a width of 64 or more takes the all-ones mask directly.
  out->U64(width >= 64 ? ~uint64_t{0} : (uint64_t{1} << width) - 1);
  out->U64(0);
  out->Pad(8 * words.size() + 20);
}

std::unique_ptr<ApproxArray> LoadArray(const std::string& bytes, int padding,
                                       uint64_t* consumed = nullptr) {
  AlignedBuffer buffer(bytes);
  // Buffers live for the whole test binary, because the returned array reads its words in place.
  static std::vector<std::unique_ptr<AlignedBuffer>> keep;  // arrays stay in place
  keep.push_back(std::make_unique<AlignedBuffer>(bytes));
  MemReader reader(keep.back()->data(), keep.back()->size());
  auto array = ReadApproxArray(&reader, padding);
  if (consumed != nullptr) *consumed = reader.consumed();
  return array;
}

TEST(VarWidthArrayTest, ElementsSpanWords) {
  // Ten-bit elements; element 6 takes bits 60..69.
  const uint64_t word0 = 0xA000000000000000ULL, word1 = 0x2BULL;
  SegmentWriter out(8);
  WriteArrayRecord(&out, 2, 12, 10, {word0, word1});
  auto array = LoadArray(out.bytes(), 8);
  ASSERT_NE(array, nullptr);
  EXPECT_EQ(array->array_type(), 2);
  EXPECT_EQ(array->Get(6), (0xAULL | (0x2BULL << 4)) & 0x3FF);
  // The last element ends in the last word and reads only that word.
  EXPECT_EQ(array->Get(11), 0u);
  // word0's top nibble is 1010, so bit 63 is set and bit 62 is clear.
  EXPECT_TRUE(array->TestBit(63));
  EXPECT_FALSE(array->TestBit(62));
}

TEST(VarWidthArrayTest, PaddingFactorOneAlignsTheWords) {
  SegmentWriter out(1);
  // The record starts 4 bytes into the buffer; the reader skips those 4, and the array must end
  // exactly at the buffer's end.
  out.U32(0xFFFFFFFF);  // the array starts 4 bytes into the buffer
  WriteArrayRecord(&out, 1, 1, 64, {0x1122334455667788ULL});
  AlignedBuffer buffer(out.bytes());
  MemReader reader(buffer.data(), buffer.size());
  reader.Advance(4);
  auto array = ReadApproxArray(&reader, 1);
  ASSERT_NE(array, nullptr);
  EXPECT_EQ(array->Get(0), 0x1122334455667788ULL);
  EXPECT_EQ(reader.remaining(), 0u);
}

TEST(VarWidthArrayTest, MalformedArraysFailTheLoad) {
  SegmentWriter type4(8);
  // Type 4 is unknown, and width 57 is refused for type 2 while type 1 accepts it.
  WriteArrayRecord(&type4, 4, 1, 8, {0});
  EXPECT_EQ(LoadArray(type4.bytes(), 8), nullptr);
  SegmentWriter wide(8);
  WriteArrayRecord(&wide, 2, 1, 57, {0});
  EXPECT_EQ(LoadArray(wide.bytes(), 8), nullptr);
  SegmentWriter slow_wide(8);
  WriteArrayRecord(&slow_wide, 1, 1, 57, {0});
  EXPECT_NE(LoadArray(slow_wide.bytes(), 8), nullptr);
  SegmentWriter cell32(8);
  // Cells of 32 bits are refused, and so is a cell count of 2^62 when one word is present.
  WriteArrayRecord(&cell32, 1, 1, 8, {0}, 32, 5);
  EXPECT_EQ(LoadArray(cell32.bytes(), 8), nullptr);
  SegmentWriter too_many_cells(8);
  WriteArrayRecord(&too_many_cells, 1, 1, 8, {0}, 64, 6, uint64_t{1} << 62);
  EXPECT_EQ(LoadArray(too_many_cells.bytes(), 8), nullptr);
  SegmentWriter no_storage(8);
  // Four zero-width elements with no words at all are refused.
  WriteArrayRecord(&no_storage, 1, 4, 0, {});
  EXPECT_EQ(LoadArray(no_storage.bytes(), 8), nullptr);
  // Elements of no width need only the first word, and read as 0.
  SegmentWriter no_width(8);
  WriteArrayRecord(&no_width, 1, 4, 0, {~uint64_t{0}});
  auto zero_width = LoadArray(no_width.bytes(), 8);
  ASSERT_NE(zero_width, nullptr);
  EXPECT_EQ(zero_width->Get(3), 0u);
  SegmentWriter too_many_elements(8);
  // Nine 8-bit elements need 72 bits, more than the single 64-bit word.
  WriteArrayRecord(&too_many_elements, 1, 9, 8, {0});
  EXPECT_EQ(LoadArray(too_many_elements.bytes(), 8), nullptr);
}

TEST(UniversalHashTest, ValuesAndRecords) {
  // The expected 0 matches 35 mod 7, where 35 = 3 × 10 + 5.
  EXPECT_EQ(UniversalHash(3, 5, 7)(10), 0u);
  SegmentWriter out(8);
  out.U64(3);
  out.U64(5);
  out.U64(0);
  MemReader reader(out.bytes().data(), out.size());
  UniversalHash hash;
  // A modulus of 0 is refused at load.
  EXPECT_FALSE(hash.Load(&reader, 8));  // modulus 0
}

TEST(OfflineNGramHashTest, Vectors) {
  OfflineNGramHash hash(7);
  EXPECT_EQ(OfflineNGramHash::Mix(5, 7), 0x06c758c0941d5a97ULL);
  EXPECT_EQ(OfflineNGramHash::Mix(0, 0), 0x66007fe9d1689e74ULL);
  // A first step from state 0 at position 0 equals Mix of the id with the seed 7.
  EXPECT_EQ(hash.Step(0, 5, 0), 0x06c758c0941d5a97ULL);
  EXPECT_EQ(hash.Step(hash.Step(0, 5, 0), 9, 1), 0xe067b21a28d1a227ULL);
  // Sums from 2^64 - 59 up wrap by 59; the one just below stays.
  EXPECT_EQ(hash.Step(0xf938a73f6be2a52eULL, 5, 0), 0u);
  EXPECT_EQ(hash.Step(0xf938a73f6be2a52eULL + 58, 5, 0), 58u);
  EXPECT_EQ(hash.Step(0xf938a73f6be2a52eULL - 1, 5, 0), 0xffffffffffffffc4ULL);
}

// ---- Tables -----------------------------------------------------------------

void WriteHeader(SegmentWriter* out, int32_t fpr, int32_t mis, uint64_t keys,
                 uint64_t max_code) {
  // Writes fpr, a zero word, mis, the key count and max_code: 28 bytes before padding.
  out->I32(fpr);
  out->I32(0);
  out->I32(mis);
  out->U64(keys);
  out->U64(max_code);
  out->Pad(28);
}

// The three words a, b and modulus of a universal hash record.
void WriteHash(SegmentWriter* out, uint64_t a, uint64_t b, uint64_t m) {
  out->U64(a);
  out->U64(b);
  out->U64(m);
  out->Pad(24);
}

// A Bloomier filter of subtype 2 over `words` (8-bit elements), its three
// hashes all (0, slot_b, m) so that every key reads the same three slots.
std::string Bloomier(uint64_t max_code, uint64_t fingerprint_mask,
                     const std::vector<uint64_t>& words, uint64_t m, uint64_t hash_m = 0) {
  // By default the slot hashes share the array's size, so every slot falls inside it.
  if (hash_m == 0) hash_m = m;
  SegmentWriter out(8);
  // Byte 0 holds the table type and byte 4 the subtype; the rejection test patches exactly these
  // bytes.
  out.I32(0);
  out.I32(2);
  WriteHeader(&out, 3, 0, 1, max_code);
  WriteArrayRecord(&out, 2, m, 8, words);
  out.I32(3);
  out.Pad(4);
  WriteHash(&out, 0, 0, hash_m);
  WriteHash(&out, 0, 1, hash_m);
  WriteHash(&out, 0, 2, hash_m);
  WriteHash(&out, 0, 0, 1);  // fingerprint 0
  out.U64(fingerprint_mask);
  return out.bytes();
}

std::unique_ptr<ApproxTable> Table(const std::string& bytes) {
  static std::vector<std::unique_ptr<AlignedBuffer>> keep;
  keep.push_back(std::make_unique<AlignedBuffer>(bytes));
  MemReader reader(keep.back()->data(), keep.back()->size());
  return LoadTable(&reader, 8);
}

TEST(BloomierFilterTest, CodesAboveMaxCodeAreAbsent) {
  // Slots 0, 1, 2 hold 3, 5, 12: 3 ^ 5 ^ 12 = 10.
  auto table = Table(Bloomier(9, 0xFF, {0x0C0503}, 8));
  ASSERT_NE(table, nullptr);
  uint64_t code = 0;
  EXPECT_FALSE(table->Lookup(1234, &code));
  EXPECT_EQ(code, 10u);
  auto zero_mask = Table(Bloomier(9, 0, {0x0C0503}, 8));
  ASSERT_NE(zero_mask, nullptr);
  EXPECT_TRUE(zero_mask->Lookup(1234, &code));
  EXPECT_EQ(code, 0u);
}

TEST(BloomierFilterTest, IncreaseFalsePositiveRate) {
  auto table = Table(Bloomier(9, 0xFF, {0}, 8));
  ASSERT_NE(table, nullptr);
  EXPECT_FALSE(table->IncreaseFalsePositiveRate(4));  // only 3 fingerprint bits
  // Dropping two of the three fingerprint bits turns mask 0xFF into 0x3F; dropping the last bit is
  // then refused.
  EXPECT_TRUE(table->IncreaseFalsePositiveRate(2));
  EXPECT_EQ(static_cast<BloomierFilter*>(table.get())->fingerprint_mask(), 0x3Fu);
  EXPECT_FALSE(table->IncreaseFalsePositiveRate(1));
}

TEST(BloomierFilterTest, RejectsHashesOutsideTheArrayAndUnknownKinds) {
  // Hash modulus 9 over an array of 8 elements.
  EXPECT_EQ(Table(Bloomier(9, 0xFF, {0}, 8, 9)), nullptr);
  std::string subtype5 = Bloomier(9, 0xFF, {0}, 8);
  subtype5[4] = 5;
  EXPECT_EQ(Table(subtype5), nullptr);
  std::string type1 = Bloomier(9, 0xFF, {0}, 8);
  type1[0] = 1;
  EXPECT_EQ(Table(type1), nullptr);
}

// A one-hash Bloomier filter (subtype 3 or 4) over 16 elements of 8 bits,
// elements 5, 7 and 8 holding 0x11, 0x22 and 0x40; its slot hash is
// (1, 0, modulus) and its fingerprint hash gives 0.
std::string OneHashBloomier(int subtype, uint64_t max_code, uint64_t modulus = 8) {
  SegmentWriter out(8);
  out.I32(0);
  out.I32(subtype);
  WriteHeader(&out, 3, 0, 1, max_code);
  // Word 0 puts 0x11 at byte 5 and 0x22 at byte 7; word 1 puts 0x40 at element 8.
  WriteArrayRecord(&out, 2, 16, 8, {0x2200110000000000ULL, 0x40});
  out.I32(1);
  out.Pad(4);
  WriteHash(&out, 1, 0, modulus);
  WriteHash(&out, 0, 0, 1);
  out.U64(0xFF);
  if (subtype == 4) {
    out.U32(0);
    out.Pad(4);
  }
  return out.bytes();
}

TEST(BloomierFilterTest, OneHashSlotsAndHighBitFingerprint) {
  // u = key: t = 5 mod 8 = 5, then 5 + 0x0002 = 7 and 5 + 0x0003 = 8.
  const uint64_t key = (uint64_t{5} << 32) | (uint64_t{2} << 16) | 3;
  uint64_t code = 0;
  auto subtype3 = Table(OneHashBloomier(3, 250));
  ASSERT_NE(subtype3, nullptr);
  ASSERT_TRUE(subtype3->Lookup(key, &code));
  // 0x11 ^ 0x22 ^ 0x40 = 0x73.
  EXPECT_EQ(code, 0x11u ^ 0x22u ^ 0x40u);
  // Subtype 4 takes key >> 10 = 0x1400080 as the fingerprint: 0x80 ^ 0x73.
  auto subtype4 = Table(OneHashBloomier(4, 250));
  ASSERT_NE(subtype4, nullptr);
  ASSERT_TRUE(subtype4->Lookup(key, &code));
  EXPECT_EQ(code, 0xF3u);
  // 0xF3 is 243, above max_code 200 but within 250, so only this table reports absent.
  auto subtype4_small = Table(OneHashBloomier(4, 200));
  ASSERT_NE(subtype4_small, nullptr);
  EXPECT_FALSE(subtype4_small->Lookup(key, &code));
  // A second slot 5 + 0x100 lies past the 16 elements: absent.
  EXPECT_FALSE(subtype3->Lookup((uint64_t{5} << 32) | (uint64_t{0x100} << 16) | 3, &code));
  // A slot modulus beyond the array is refused at load.
  EXPECT_EQ(Table(OneHashBloomier(3, 250, 17)), nullptr);
}

// A type 2 table over one 64-bit word of 1-bit elements; with (0, i, 64), hash i always reads bit
// i.
std::string Unary(int32_t fpr, int32_t mis, uint64_t max_code, uint64_t bits,
                  int num_hashes) {
  SegmentWriter out(8);
  out.I32(2);
  out.I32(0);
  WriteHeader(&out, fpr, mis, 1, max_code);
  WriteArrayRecord(&out, 3, 64, 1, {bits});
  out.I32(num_hashes);
  out.Pad(4);
  for (int i = 0; i < num_hashes; ++i) WriteHash(&out, 0, i, 64);  // hash i = bit i
  return out.bytes();
}

TEST(UnaryBloomFilterTest, RunsOfSetBitsGiveCodes) {
  // Three proving bits, two bits per code step: set x5 then clear -> code 1.
  auto table = Table(Unary(3, 2, 3, 0x1F, 9));
  ASSERT_NE(table, nullptr);
  uint64_t code = 0;
  ASSERT_TRUE(table->Lookup(77, &code));
  EXPECT_EQ(code, 1u);
  auto bounded = static_cast<const BoundedTable*>(table.get());
  // A bound of 0 stops before any code step and returns 0.
  ASSERT_TRUE(bounded->BoundedLookup(77, 0, &code));
  EXPECT_EQ(code, 0u);
  // Bits 0 and 1 alone fall short of the three proving bits, so the key is absent.
  auto two_bits = Table(Unary(3, 2, 3, 0x3, 9));
  EXPECT_FALSE(two_bits->Lookup(77, &code));
  // A bound larger than the hash count stops at the hash count.
  auto all_set = Table(Unary(1, 1, 100, ~uint64_t{0}, 4));
  ASSERT_NE(all_set, nullptr);
  ASSERT_TRUE(static_cast<const BoundedTable*>(all_set.get())->BoundedLookup(1, 90, &code));
  EXPECT_EQ(code, 3u);
  EXPECT_FALSE(table->IncreaseFalsePositiveRate(1));
  EXPECT_EQ(Table(Unary(3, 0, 3, 0, 9)), nullptr);  // misassignment rate 0
}

TEST(TestTableTest, RepeatedKeyKeepsTheLaterCode) {
  SegmentWriter out(8);
  // A test table of type 4 with two (key, code) pairs for the same key 42.
  out.I32(4);
  out.I32(0);
  WriteHeader(&out, 0, 0, 2, 9);
  out.U64(42);
  out.U64(1);
  out.U64(42);
  out.U64(7);
  auto table = Table(out.bytes());
  ASSERT_NE(table, nullptr);
  uint64_t code = 0;
  ASSERT_TRUE(table->Lookup(42, &code));
  EXPECT_EQ(code, 7u);
  EXPECT_FALSE(table->Lookup(43, &code));
}

// A one-key test table with max code 100, used as one member of a table set.
std::string ExactTable(uint64_t key, uint64_t code) {
  SegmentWriter out(8);
  out.I32(4);
  out.I32(0);
  WriteHeader(&out, 0, 0, 1, 100);
  out.U64(key);
  out.U64(code);
  return out.bytes();
}

TEST(TableSetTest, IndexesInAnyOrderOnce) {
  SegmentWriter out(8);
  // Four tables written in the order 2, 0, 3, 1. The returned mask is 3, one less than the count,
  // and key & mask selects the table whose index matches.
  out.U32(4);
  out.Pad(4);
  for (uint32_t index : {2u, 0u, 3u, 1u}) {
    out.U32(index);
    out.Pad(4);
    out.Bytes(ExactTable(index, index + 10));
  }
  AlignedBuffer buffer(out.bytes());
  MemReader reader(buffer.data(), buffer.size());
  uint32_t mask = 0;
  ApproxTableSet set = LoadTableSet(&reader, 8, &mask);
  ASSERT_EQ(set.size(), 4u);
  EXPECT_EQ(mask, 3u);
  for (uint64_t key = 0; key < 4; ++key) {
    uint64_t code;
    ASSERT_TRUE(set[mask & key]->Lookup(key, &code));
    EXPECT_EQ(code, key + 10);
  }
  // Index 2 written twice, with only two tables for a count of four, loads as an empty set.
  SegmentWriter repeated(8);
  repeated.U32(4);
  repeated.Pad(4);
  for (uint32_t index : {2u, 2u}) {
    repeated.U32(index);
    repeated.Pad(4);
    repeated.Bytes(ExactTable(index, 1));
  }
  AlignedBuffer repeated_buffer(repeated.bytes());
  MemReader repeated_reader(repeated_buffer.data(), repeated_buffer.size());
  EXPECT_TRUE(LoadTableSet(&repeated_reader, 8, &mask).empty());
}

// ---- Structured maps ----------------------------------------------------------

struct MapFile {
  // max_key_len 3 admits sets 0..2, one per n-gram length.
  int max_key_len = 3;
  int direction = 0;
  int constraint = 1;
  // With 1, a single value table is written before the first set only and shared by all; other
  // counts write one per set.
  int num_value_tables = 3;
  // Per set: set index and its (n-gram, code) pairs.
  std::vector<std::pair<int, std::vector<std::pair<std::vector<uint32_t>, uint64_t>>>> sets;
  // Seeds the n-gram hash here and is also written at the end of the file.
  uint64_t seed = 7;

  std::string Bytes() const {
    SegmentWriter out(8);
    out.Bytes("APPROX00");
    StructuredParams params;
    params.set_max_key_len(max_key_len);
    params.set_direction(direction);
    params.set_constraint_type(constraint);
    params.add_approx_params();
    const std::string serialized = params.SerializeAsString();
    out.U32(serialized.size());
    out.Bytes(serialized);
    out.Pad(4 + serialized.size());
    // The set count, then the value-table count, each as a 32-bit word.
    out.I32(sets.size());
    out.I32(num_value_tables);
    for (size_t s = 0; s < sets.size(); ++s) {
      out.I32(sets[s].first);
      out.Pad(4);
      if (num_value_tables != 1 || s == 0) {
        out.I32(2);  // implicit 100 .. 109
        out.U64(10);
        out.U64(100);
        out.Pad(20);
      }
      nlp::fixtures::KeyCodes keys;
      OfflineNGramHash hash(seed);
      for (const auto& [ids, code] : sets[s].second) {
        uint64_t key = 0;
        for (size_t i = 0; i < ids.size(); ++i) {
          // Direction 1 feeds the ids last to first.
          key = hash.Step(key, direction == 1 ? ids[ids.size() - 1 - i] : ids[i], i);
        }
        keys.emplace_back(key, code);
      }
      nlp::fixtures::TableOptions options;
      options.kind = nlp::fixtures::TableKind::kTest;
      nlp::fixtures::TableStats stats;
      // Codes 0..9 decode through the implicit table to 100..109; code 4 of [1, 2] reads back as
      // 104.
      nlp::fixtures::WriteTableSet(keys, 9, options, &out, &stats);
    }
    out.U64(seed);
    return out.bytes();
  }
};

std::unique_ptr<StructuredMap> LoadMap(const MapFile& file, bool force = false,
                                       int constraint = 1) {
  // Buffers outlive each map, because maps read tables in place.
  static std::vector<std::unique_ptr<AlignedBuffer>> keep;
  keep.push_back(std::make_unique<AlignedBuffer>(file.Bytes()));
  MemReader reader(keep.back()->data(), keep.back()->size());
  return StructuredMap::Load(&reader, 8, constraint, force);
}

MapFile Trigrams() {
  MapFile file;
  // Set index k holds n-grams of length k + 1.
  file.sets = {{0, {{{1}, 1}, {{2}, 2}, {{3}, 3}}},
               {1, {{{1, 2}, 4}, {{5, 6}, 5}}},
               {2, {{{1, 2, 3}, 6}, {{5, 6, 7}, 7}}}};
  return file;
}

TEST(StructuredMapTest, VariantsFromParameters) {
  MapFile file = Trigrams();
  file.direction = 1;
  file.constraint = 2;
  // Direction 1 with constraint 2 gives a bounded suffix map. With `force`, the constraint
  // argument 1 overrides the file's and gives a plain suffix map. Constraint 0 gives a reverse
  // map. Direction 2 and constraint 3 are refused.
  EXPECT_NE(dynamic_cast<BoundedSuffixMap*>(LoadMap(file).get()), nullptr);
  EXPECT_NE(dynamic_cast<SuffixMap*>(LoadMap(file, true, 1).get()), nullptr);
  file.constraint = 0;
  EXPECT_NE(dynamic_cast<ReverseMap*>(LoadMap(file).get()), nullptr);
  file.direction = 2;
  EXPECT_EQ(LoadMap(file), nullptr);
  file.direction = 0;
  file.constraint = 3;
  EXPECT_EQ(LoadMap(file), nullptr);
}

TEST(StructuredMapTest, PrefixMapLookups) {
  auto map = LoadMap(Trigrams());
  ASSERT_NE(map, nullptr);
  const uint32_t ids[] = {1, 2, 9};
  uint64_t value = 0;
  int nfound = -1;
  // [1] and [1, 2] match and [1, 2, 9] does not, so the longest is 2 with code 4, which reads 104;
  // a minimum of 2 then fails because no match is longer.
  ASSERT_TRUE(map->FindLongestAtLeast(ids, 3, 0, &value, &nfound));
  EXPECT_EQ(nfound, 2);
  EXPECT_EQ(value, 104u);
  EXPECT_FALSE(map->FindLongestAtLeast(ids, 3, 2, &value, &nfound));
  const uint32_t full[] = {1, 2, 3};
  ASSERT_TRUE(map->Find(full, 3, &value));
  EXPECT_EQ(value, 106u);
  // [5, 6, 7] is stored, but [5] is not: the affix map never reaches it.
  const uint32_t orphan[] = {5, 6, 7};
  EXPECT_FALSE(map->Find(orphan, 3, &value));
  EXPECT_FALSE(map->FindLongest(orphan, 3, &value, &nfound));
  uint64_t values[3] = {0, 0, 0};
  // One value per length: 101, 104, 106.
  ASSERT_TRUE(map->FindAll(full, 3, values, &nfound));
  EXPECT_EQ(nfound, 3);
  EXPECT_EQ(values[0], 101u);
  EXPECT_EQ(values[2], 106u);
  // Four ids exceed max_key_len 3, and zero ids find nothing.
  EXPECT_FALSE(map->Find(full, 4, &value));
  EXPECT_FALSE(map->FindLongest(full, 0, &value, &nfound));
}

TEST(StructuredMapTest, PlainAndBoundedMaps) {
  MapFile file = Trigrams();
  file.constraint = 0;
  auto plain = LoadMap(file);
  ASSERT_NE(plain, nullptr);
  const uint32_t orphan[] = {5, 6, 7};
  uint64_t value = 0;
  int nfound = 0;
  // With no affix constraint the trigram is probed directly.
  ASSERT_TRUE(plain->FindLongest(orphan, 3, &value, &nfound));
  EXPECT_EQ(nfound, 3);
  EXPECT_EQ(value, 107u);
  // Bounded: codes must not grow with length; [1, 2] has code 4 > [1]'s 1.
  file.constraint = 2;
  auto bounded = LoadMap(file);
  ASSERT_NE(bounded, nullptr);
  const uint32_t ids[] = {1, 2, 3};
  ASSERT_TRUE(bounded->FindLongest(ids, 3, &value, &nfound));
  EXPECT_EQ(nfound, 1);
  EXPECT_EQ(value, 101u);
}

TEST(StructuredMapTest, BoundedMinimumLengthsAreProbed) {
  // Codes: [1] 9, [2] 2, [1, 2] 5, [2, 3] 4, [1, 2, 3] 6, [1, 2, 4] 1.
  MapFile file;
  file.constraint = 2;
  file.sets = {{0, {{{1}, 9}, {{2}, 2}}},
               {1, {{{1, 2}, 5}, {{2, 3}, 4}}},
               {2, {{{1, 2, 3}, 6}, {{1, 2, 4}, 1}}}};
  auto map = LoadMap(file);
  auto* bounded = dynamic_cast<BoundedPrefixMap*>(map.get());
  ASSERT_NE(bounded, nullptr);
  const uint32_t grows[] = {1, 2, 3};
  const uint32_t shrinks[] = {1, 2, 4};
  uint64_t value = 0;
  int nfound = 0;
  // FindAtLeast probes from min_len itself on: alone, length 3 passes; from
  // 2, the bound 5 of [1, 2] refuses [1, 2, 3]'s code 6.
  ASSERT_TRUE(bounded->FindAtLeast(grows, 3, 3, &value));
  EXPECT_EQ(value, 106u);
  EXPECT_FALSE(bounded->FindAtLeast(grows, 3, 2, &value));
  ASSERT_TRUE(bounded->FindAtLeast(shrinks, 3, 2, &value));
  EXPECT_EQ(value, 101u);
  // The bounded longest match probes lengths from min_len on and needs a
  // match longer than min_len.
  EXPECT_FALSE(bounded->FindLongestBoundedAtLeast(grows, 3, 2, &value, &nfound));
  EXPECT_EQ(nfound, 2);
  // With a minimum of 1, [1, 2] at length 2 qualifies with code 5, which reads 105; [1, 2, 3]'s
  // code 6 is still refused by the bound 5.
  ASSERT_TRUE(bounded->FindLongestBoundedAtLeast(grows, 3, 1, &value, &nfound));
  EXPECT_EQ(nfound, 2);
  EXPECT_EQ(value, 105u);
  // Codes fall 9, 5, 1 along [1], [1, 2], [1, 2, 4], so all three lengths pass.
  ASSERT_TRUE(bounded->FindLongestBoundedAtLeast(shrinks, 3, 2, &value, &nfound));
  EXPECT_EQ(nfound, 3);
  EXPECT_EQ(value, 101u);
  // [2, 3]'s code 4 exceeds [2]'s 2; unbounded, the longest match sees it.
  const uint32_t two_three[] = {2, 3};
  // Bounded, FindLongest stops at [2], since [2, 3]'s code 4 exceeds 2.
  ASSERT_TRUE(bounded->FindLongest(two_three, 2, &value, &nfound));
  EXPECT_EQ(nfound, 1);
  ASSERT_TRUE(bounded->FindLongestAtLeast(two_three, 2, 0, &value, &nfound));
  EXPECT_EQ(nfound, 2);
  EXPECT_EQ(value, 104u);
}

TEST(StructuredMapTest, SharedValueTableAndBadCounts) {
  MapFile shared = Trigrams();
  shared.num_value_tables = 1;
  // One shared value table decodes every length.
  auto map = LoadMap(shared);
  ASSERT_NE(map, nullptr);
  const uint32_t ids[] = {1, 2, 3};
  uint64_t value = 0;
  ASSERT_TRUE(map->Find(ids, 3, &value));
  EXPECT_EQ(value, 106u);
  MapFile two = Trigrams();
  two.num_value_tables = 2;
  // Two value tables for three sets, or none, are refused; set index 3 lies past max_key_len 3,
  // and index 1 given twice is refused.
  EXPECT_EQ(LoadMap(two), nullptr);
  MapFile zero = Trigrams();
  zero.num_value_tables = 0;
  EXPECT_EQ(LoadMap(zero), nullptr);
  MapFile bad_index = Trigrams();
  bad_index.sets[2].first = 3;
  EXPECT_EQ(LoadMap(bad_index), nullptr);
  MapFile twice = Trigrams();
  twice.sets[2].first = 1;
  EXPECT_EQ(LoadMap(twice), nullptr);
  // A length without a set is absent for every key.
  MapFile gap = Trigrams();
  gap.sets.erase(gap.sets.begin() + 1);
  // Two sets now take two value tables, and the map loads with no set for length 2.
  gap.num_value_tables = 2;
  auto gapped = LoadMap(gap);
  ASSERT_NE(gapped, nullptr);
  int nfound = 0;
  // Length 2 is missing for every key, so the walk stops at [1].
  ASSERT_TRUE(gapped->FindLongest(ids, 3, &value, &nfound));
  EXPECT_EQ(nfound, 1);
  // Length 2 has no value table either; look-ups that decode there without
  // probing (min_len at or above n) miss instead of calling through it.
  EXPECT_FALSE(gapped->FindAtLeast(ids, 2, 2, &value));
  EXPECT_FALSE(gapped->FindAtLeast(ids, 2, 5, &value));
  for (int constraint : {0, 2}) {
    // `force` lets the plain and bounded variants load the same gapped file.
    auto other = LoadMap(gap, true, constraint);
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(other->FindAtLeast(ids, 2, 3, &value));
    EXPECT_FALSE(other->FindLongestAtLeast(ids, 2, 2, &value, &nfound));
  }
}

TEST(StructuredMapTest, IncreaseFalsePosRateSetting) {
  // The setting is process-wide; two entries for three lengths are refused.
  SetIncreaseFalsePosRate("1,2");
  EXPECT_EQ(LoadMap(Trigrams()), nullptr);  // two entries for three lengths
  SetIncreaseFalsePosRate("1,1,1");
  // Test tables refuse to raise their rate, so the load fails.
  EXPECT_EQ(LoadMap(Trigrams()), nullptr);  // exact tables refuse
  // Clearing the setting restores normal loading for the tests that run afterwards.
  SetIncreaseFalsePosRate("");
  EXPECT_NE(LoadMap(Trigrams()), nullptr);
}

}  // namespace
}  // namespace nlp
