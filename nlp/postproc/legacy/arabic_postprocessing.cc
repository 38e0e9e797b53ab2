/*
 * Finish walks each unit's tokens and strips the '@' glue markers, clearing space_before on tokens
 * glued to the previous one. It then sends each token's remaining text through MapCharacters.
 * MapCharacters copies the text one UTF-8 character at a time and swaps in the Arabic form of each
 * of four ASCII punctuation marks.
 */
#include "nlp/postproc/legacy/arabic_postprocessing.h"

#include "absl/strings/strip.h"
#include "util/utf8/internal/unilib.h"

namespace nlp {
namespace legacy_postproc {

ArabicPostProcessor::ArabicPostProcessor(int lang)
    : BasePostProcessor(lang),
      punctuation_map_({{",", "\u060C"}, {";", "\u061B"}, {"?", "\u061F"}, {"%", "\u066A"}}) {}

bool ArabicPostProcessor::MapCharacters(absl::string_view text, std::string* out) const {
  const size_t start = out->size();
  size_t pos = 0;
  while (pos < text.size()) {
    // One character at a time; a truncated or malformed sequence is one byte.
    char32 c;
    int used = DecodeRuneN(&c, text.data() + pos, static_cast<int32_t>(text.size() - pos));
    // A zero or negative length would never advance pos and the loop would not end, so at least
    // one byte is consumed.
    if (used <= 0) used = 1;
    const std::string piece(text.substr(pos, used));
    auto it = punctuation_map_.find(piece);
    out->append(it == punctuation_map_.end() ? piece : it->second);
    pos += used;
  }
  // Only the part appended in this call is compared, so earlier contents of *out do not affect the
  // result.
  return absl::string_view(*out).substr(start) != text;
}

bool ArabicPostProcessor::Finish(PreprocText* text) {
  for (int u = 0; u < text->NUnits(); ++u) {
    PreprocTextUnit* unit = text->GetMutableUnit(u);
    // glue_next carries a trailing '@' to the next token, and it resets at each unit.
    bool glue_next = false;
    for (int i = 0; i < unit->NTokens(); ++i) {
      PreprocTextToken* token = unit->GetMutableToken(i);
      absl::string_view s = token->surface();
      if (s != "@") {
        if (absl::ConsumePrefix(&s, "@")) {
          token->set_space_before(false);
        } else if (glue_next) {
          token->set_space_before(false);
        }
        // For example, "@ab@" loses both markers: it glues to the token before it, and the token
        // after it glues to it.
        glue_next = absl::ConsumeSuffix(&s, "@");
      }
      std::string out;
      MapCharacters(s, &out);
      token->SetText(out);
    }
  }
  return true;
}

}  // namespace legacy_postproc

REGISTER_POSTPROC_COMPONENT(ArabicPostprocessor);

}  // namespace nlp
