/*
 * Hand-serialises a word-piece model in protocol buffer wire format from WordPieceModelParts,
 * without generated message code. Tests can therefore add unknown entries, raw trailing bytes or a
 * missing separator. Fields are written in a fixed order: the reserved int, units, symbols,
 * merges, opaque entries, separator, exceptions, regexes, then the trailing bytes. AddSymbol,
 * AddMerge and MarkedModel build the parts. AddMerge looks ids up by symbol text, so symbols must
 * exist before a merge names them.
 */
#include "nlp/lexmora/vesk/nmt_decoder/testing/wordpiece_model_writer.h"

#include <cstdlib>

namespace morva_nmt::fixtures {
namespace {

constexpr int kVarint = 0;
constexpr int kLengthDelimited = 2;

void AppendTag(int field, int wire_type, std::string* out) {
  // A tag is the field number shifted left 3 bits, ORed with the wire type; for example, field 3
  // length-delimited gives 26.
  AppendVarint((static_cast<uint64_t>(field) << 3) | wire_type, out);
}

// int32 values are written sign-extended to 64 bits, as the format asks.
uint64_t Int32Bits(int32_t value) { return static_cast<uint64_t>(static_cast<int64_t>(value)); }

// A linear search by text; when texts repeat, the first matching symbol wins.
const WordPieceSymbol* FindSymbol(const WordPieceModelParts& parts, absl::string_view text) {
  for (const WordPieceSymbol& symbol : parts.symbols) {
    if (symbol.text == text) return &symbol;
  }
  return nullptr;
}

}  // namespace

void AppendVarint(uint64_t value, std::string* out) {
  // Base-128 varint: the low 7 bits go first, and every byte but the last has its high bit set.
  // For example, 300 gives 0xAC 0x02.
  while (value >= 0x80) {
    out->push_back(static_cast<char>((value & 0x7F) | 0x80));
    value >>= 7;
  }
  out->push_back(static_cast<char>(value));
}

void AppendVarintField(int field, uint64_t value, std::string* out) {
  AppendTag(field, kVarint, out);
  AppendVarint(value, out);
}

void AppendBytesField(int field, absl::string_view bytes, std::string* out) {
  AppendTag(field, kLengthDelimited, out);
  AppendVarint(bytes.size(), out);
  out->append(bytes.data(), bytes.size());
}

std::string SerializeWordPieceModel(const WordPieceModelParts& parts) {
  std::string out;
  // Top-level field 1 is written only when reserved_int is set.
  if (parts.reserved_int) AppendVarintField(1, Int32Bits(*parts.reserved_int), &out);
  // Each unit becomes a nested field 2 message, with its text as field 1 and its id as field 2.
  for (const auto& [text, id] : parts.units) {
    std::string entry;
    AppendBytesField(1, text, &entry);
    AppendVarintField(2, Int32Bits(id), &entry);
    AppendBytesField(2, entry, &out);
  }
  // Each symbol becomes a field 3 entry holding its id and a nested message of its text and value.
  for (const WordPieceSymbol& symbol : parts.symbols) {
    std::string value;
    AppendBytesField(1, symbol.text, &value);
    AppendVarintField(2, static_cast<uint64_t>(symbol.value), &value);
    std::string entry;
    AppendVarintField(1, Int32Bits(symbol.id), &entry);
    AppendBytesField(2, value, &entry);
    AppendBytesField(3, entry, &out);
  }
  // Each merge becomes a field 4 rule: a nested pair of left and right ids, followed by the merged
  // id.
  for (const WordPieceMerge& merge : parts.merges) {
    std::string pair;
    AppendVarintField(1, Int32Bits(merge.left), &pair);
    AppendVarintField(2, Int32Bits(merge.right), &pair);
    std::string rule;
    AppendBytesField(1, pair, &rule);
    AppendVarintField(2, Int32Bits(merge.merged), &rule);
    AppendBytesField(4, rule, &out);
  }
  for (const std::string& entry : parts.opaque_entries) AppendBytesField(5, entry, &out);
  if (parts.unit_separator) AppendBytesField(6, *parts.unit_separator, &out);
  for (const std::string& word : parts.exceptions) AppendBytesField(7, word, &out);
  for (const std::string& pattern : parts.exception_regexes) AppendBytesField(8, pattern, &out);
  // The trailing bytes are appended raw after all fields.
  out += parts.trailing_bytes;
  return out;
}

void AddSymbol(WordPieceModelParts* parts, absl::string_view text, int32_t id, bool as_unit) {
  // Ids are not checked for duplicates. With as_unit set, the symbol is also listed as a unit with
  // the same id.
  parts->symbols.push_back({id, std::string(text)});
  if (as_unit) parts->units.emplace_back(std::string(text), id);
}

void AddMerge(WordPieceModelParts* parts, absl::string_view left, absl::string_view right,
              int32_t merged_id) {
  const WordPieceSymbol* l = FindSymbol(*parts, left);
  const WordPieceSymbol* r = FindSymbol(*parts, right);
  if (l == nullptr || r == nullptr) std::abort();  // a broken fixture
  parts->merges.push_back({l->id, r->id, merged_id});
  // When merged_id already names a symbol, no symbol is added, so the existing symbol's text is
  // kept even if it differs from left plus right.
  for (const WordPieceSymbol& symbol : parts->symbols) {
    if (symbol.id == merged_id) return;
  }
  // The joined symbol is never a unit.
  AddSymbol(parts, std::string(left) + std::string(right), merged_id, /*as_unit=*/false);
}

WordPieceModelParts MarkedModel(const std::vector<std::string>& symbols) {
  WordPieceModelParts parts;
  // The two marker symbols get ids 0 and 1, and the given symbols follow from 2 in order; for
  // example, {"a", "b"} gives a id 2 and b id 3.
  AddSymbol(&parts, "\xE2\x96\x81", 0);
  AddSymbol(&parts, "\xE2\x96\x85", 1);
  int32_t id = 2;
  for (const std::string& symbol : symbols) AddSymbol(&parts, symbol, id++);
  return parts;
}

}  // namespace morva_nmt::fixtures
