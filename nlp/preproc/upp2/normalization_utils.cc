/*
 * Rewrites text in place while keeping an OffsetMap that leads from the original source to the new
 * text. ReplaceAllWithOffsetMap builds the result and a diff map of its own edits in one
 * left-to-right scan. It then composes that diff after the caller's map. NormalizeMalayalamChillus
 * runs it once per entry of kChillus.
 */
#include "nlp/preproc/upp2/normalization_utils.h"

#include <cstdint>

#include "base/logging.h"
#include "nlp/preproc/upp2/check_text.h"
#include "util/utf8/internal/unilib.h"

namespace nlp {
namespace universal_preprocessor {
namespace {

// Old sequence -> atomic chillu letter, applied in this order.
constexpr struct {
  const char* old_sequence;
  const char* chillu;
} kChillus[] = {
    {"\u0D23\u0D4D\u200D", "\u0D7A"},  // chillu nn
    {"\u0D28\u0D4D\u200D", "\u0D7B"},  // chillu n
    {"\u0D30\u0D4D\u200D", "\u0D7C"},  // chillu rr
    {"\u0D32\u0D4D\u200D", "\u0D7D"},  // chillu l
    {"\u0D33\u0D4D\u200D", "\u0D7E"},  // chillu ll
};

}  // namespace

void ReplaceAllWithOffsetMap(absl::string_view from, absl::string_view to, std::string* s,
                             OffsetMap* offsetmap) {
  CHECK(s != nullptr) << "'s' Must be non-null";
  // An empty pattern would be found at the same position forever, so it changes nothing.
  if (from.empty()) return;
  const absl::string_view text(*s);
  size_t found = text.find(from);
  // With no occurrence, both the string and the map stay exactly as they were.
  if (found == absl::string_view::npos) return;
  std::string result;
  result.reserve(text.size());
  OffsetMap diff_offsetmap;
  size_t position = 0;
  while (found != absl::string_view::npos) {
    const size_t kept = found - position;
    result.append(text.data() + position, kept);
    // Each occurrence adds copy(kept), insert(to) and delete(from). For example, "xAAyAA" with
    // AA->b gives C1 I1 D2 C1 I1 D2, followed by Copy(0) for the empty tail.
    diff_offsetmap.Copy(static_cast<int32_t>(kept));
    diff_offsetmap.Insert(static_cast<int32_t>(to.size()));
    diff_offsetmap.Delete(static_cast<int32_t>(from.size()));
    result.append(to.data(), to.size());
    position = found + from.size();
    found = text.find(from, position);
  }
  result.append(text.data() + position, text.size() - position);
  diff_offsetmap.Copy(static_cast<int32_t>(text.size() - position));
  if (offsetmap != nullptr) {
    // ComposeOffsetMap writes into offsetmap, so the old map is copied first to act as the base.
    const OffsetMap base_offsetmap(*offsetmap);
    CHECK(OffsetMap::ComposeOffsetMap(&diff_offsetmap, &base_offsetmap, offsetmap));
  }
  s->swap(result);
}

void NormalizeMalayalamChillus(std::string* s, OffsetMap* offsetmap) {
  CHECK_WITH_TEXT(UniLib::IsStructurallyValid(s->data(), static_cast<int32_t>(s->size())),
                  "UniLib::IsStructurallyValid(*s)")
      << "Invalid UTF-8";
  for (const auto& chillu : kChillus) {
    ReplaceAllWithOffsetMap(chillu.old_sequence, chillu.chillu, s, offsetmap);
  }
}

}  // namespace universal_preprocessor
}  // namespace nlp
