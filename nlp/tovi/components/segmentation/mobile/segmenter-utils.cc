#include "nlp/tovi/components/segmentation/mobile/segmenter-utils.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>

#include "absl/container/flat_hash_set.h"
#include "base/logging.h"
#include "util/gtl/presized_hash_table.h"

namespace nlp_tovi {
namespace mobile {
namespace segmenter {
namespace {

bool IsContinuationByte(char c) { return (static_cast<uint8_t>(c) & 0xC0) == 0x80; }

// The space characters (UTF-8 of at most three bytes, which std::string
// holds without allocating), in a table with slots for all of them from its
// construction (presized_hash_table.h): building it throws only where the
// table itself cannot be had, and leaves nothing behind.
constexpr uint32_t kSpaceRuns[][2] = {
    {0x20, 0x20},     {0xA0, 0xA0},     {0x1680, 0x1680}, {0x180E, 0x180E}, {0x2000, 0x200A},
    {0x2028, 0x2029}, {0x202F, 0x202F}, {0x205F, 0x205F}, {0x3000, 0x3000}, {0xE5E5, 0xE5E5}};

using SpaceTable = absl::flat_hash_set<std::string>;

const SpaceTable& SpaceSet() {
  static const SpaceTable* const spaces = [] {
    size_t count = 0;
    for (const auto& run : kSpaceRuns) count += run[1] - run[0] + 1;
    auto set = std::make_unique<SpaceTable>(gtl::PresizedHashTable<SpaceTable>(count));
    for (const auto& run : kSpaceRuns) {
      for (uint32_t cp = run[0]; cp <= run[1]; ++cp) set->insert(CodepointToUTF8(cp));
    }
    return set.release();
  }();
  return *spaces;
}

// Built at load so that no thread races the first use; where memory is
// short at load, on the first use instead (a function-local static whose
// initialiser threw is built again), rather than ending the process from a
// static initialiser.
[[maybe_unused]] const bool kSpaceSetBuilt = [] {
  try {
    SpaceSet();
  } catch (const std::bad_alloc&) {
  }
  return true;
}();

}  // namespace

std::vector<absl::string_view> SplitUTF8Chars(absl::string_view text) {
  std::vector<absl::string_view> chars;
  chars.reserve(text.size());
  size_t pos = 0;
  while (pos < text.size()) {
    const uint8_t lead = static_cast<uint8_t>(text[pos]);
    const int high = lead >> 4;
    const size_t length = high <= 0xB ? 1 : high <= 0xD ? 2 : high == 0xE ? 3 : 4;
    if (lead == 0 || length > text.size() - pos) {
      LOG_EVERY_N_SEC(ERROR, 60) << "Input text not valid utf8 (" << text.size() << " bytes)";
      return {};
    }
    chars.push_back(text.substr(pos, length));
    pos += length;
  }
  return chars;
}

void FillSentenceFromChars(absl::string_view text, const std::vector<absl::string_view>& chars,
                           Sentence* sentence) {
  sentence->clear_token();
  sentence->set_text(text.data(), text.size());
  sentence->mutable_token()->Reserve(static_cast<int>(chars.size()));
  const char* base = text.data();
  for (const absl::string_view c : chars) {
    Token* token = sentence->add_token();
    token->set_word(c.data(), c.size());
    const bool inside = !c.empty() && c.data() >= base && c.data() + c.size() <= base + text.size();
    const int32_t start = inside ? static_cast<int32_t>(c.data() - base) : 0;
    token->set_start(start);
    token->set_end(inside ? start + static_cast<int32_t>(c.size()) - 1 : 0);
  }
}

void BuildCharSentence(absl::string_view text, Sentence* sentence) {
  FillSentenceFromChars(text, SplitUTF8Chars(text), sentence);
}

bool IsSpaceChar(absl::string_view s) {
  if (!s.empty() && (s[0] == '\t' || s[0] == '\n')) return true;
  return SpaceSet().contains(s);
}

bool TokenHasValidOffsets(const Sentence& sentence, const Token& token) {
  const std::string& text = sentence.text();
  const int64_t size = static_cast<int64_t>(text.size());
  const int64_t start = token.start();
  const int64_t end = token.end();
  if (token.word().empty() || start < 0 || start > end || end >= size) return false;
  if (IsContinuationByte(text[start])) return false;
  return end + 1 == size || !IsContinuationByte(text[end + 1]);
}

std::string CodepointToUTF8(uint32_t u) {
  std::string out;
  if (u < 0x80) {
    out.push_back(static_cast<char>(u));
  } else if (u < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (u >> 6)));
    out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
  } else if (u < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (u >> 12)));
    out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | ((u >> 18) & 7)));
    out.push_back(static_cast<char>(0x80 | ((u >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
  }
  return out;
}

}  // namespace segmenter
}  // namespace mobile
}  // namespace nlp_tovi
