/*
 * Decides, for each token of a Korean translation, whether a blank goes before it. A compiled-in
 * list of endings is loaded into a set at construction. PostProcess only calls SetSpace.
 * SetSpaceInUnit walks one unit once and carries two things: `pending` (whether this token may get
 * a blank) and the previous token, which is marked to attach forward whenever the current token
 * gets no blank. The straight-quote counters come from the caller, so pairing can span units.
 */
#include "nlp/postproc/legacy/korean_postprocessing.h"

#include "absl/strings/str_split.h"
#include "util/utf8/internal/encodingutils.h"

namespace nlp {
namespace legacy_postproc {
namespace {

#include "nlp/postproc/legacy/korean_endings_data.inc"

bool InSet(const CodepointSet& set, char32 c) { return set.contains(c); }

}  // namespace

absl::string_view KoreanEndingsText() {
  // Subtracting one drops the character array's terminating NUL, so the view ends at the list's
  // last newline.
  return absl::string_view(kKoreanEndings, sizeof(kKoreanEndings) - 1);
}

KoreanPostProcessor::KoreanPostProcessor(int lang) : BasePostProcessor(lang) {
  // The leading and trailing newlines yield empty entries, so "" is in the set. An empty surface
  // therefore counts as an ending.
  for (absl::string_view entry : absl::StrSplit(KoreanEndingsText(), '\n')) {
    endings_.emplace(entry);
  }
}

bool KoreanPostProcessor::PostProcess(int language, absl::string_view source_sentence,
                                      bool skip_capitalization, bool title_case,
                                      PreprocText* text) {
  SetSpace(text);
  return true;
}

void KoreanPostProcessor::SetSpaceInUnit(PreprocTextUnit* unit, int* apostrophes, int* quotes) {
  PreprocTextToken* prev = nullptr;
  bool pending = false;
  for (int i = 0; i < unit->NTokens(); ++i) {
    PreprocTextToken* token = unit->GetMutableToken(i);
    bool next = true;
    // A lone hyphen gets no blank before it (pending cleared) and none after it (next false): "나 -
    // 그" becomes "나-그".
    if (token->surface() == "-") {
      next = false;
      pending = false;
    } else if (token->surface() == "--") {
      // The check above has already passed, so the new "-" keeps next true and is spaced on both
      // sides: "나 -- 그" becomes "나 - 그".
      token->SetText("-");
    }
    const std::string& surface = token->surface();
    bool space_before = false;
    bool general_rule = true;
    bool skip_flags = false;
    char32 ch;
    // Only a surface that is exactly one code point goes through the punctuation checks. Longer
    // surfaces use the general rule.
    if (!surface.empty() &&
        EncodingUtils::UTF8FirstCharLength(surface.c_str()) ==
            static_cast<int32_t>(surface.size())) {
      EncodingUtils::DecodeUTF8Char(surface.c_str(), &ch);
      general_rule = false;
      // An odd count opens and takes a blank regardless of pending. An even count closes with
      // none. Either way the next token attaches. For example, "나 \" 그 \" 집" becomes "나 \"그\"집".
      if (ch == '"' || ch == '\'') {
        int* counter = ch == '"' ? quotes : apostrophes;
        ++*counter;
        space_before = *counter % 2 == 1;
        next = false;
      } else if (InSet(ClosingQuoteChars(), ch)) {
        space_before = false;
        next = false;
      } else if (InSet(OpeningQuoteChars(), ch)) {
        // Keeps its blank; the previous token is left alone.
        token->set_space_before(true);
        next = false;
        skip_flags = true;
      } else if (InSet(SentenceFinalChars(), ch) || InSet(ClosingBracketChars(), ch) ||
                 surface == "," || surface == ";") {
        space_before = false;
      } else if (InSet(OpeningBracketChars(), ch)) {
        space_before = pending;
        next = false;
      } else {
        general_rule = true;
      }
    }
    // Endings attach to the word before them ("그 는" becomes "그는"). Every other token follows
    // pending.
    if (general_rule) space_before = IsEnding(surface) ? false : pending;
    if (!skip_flags) {
      token->set_space_before(space_before);
      if (!space_before && prev != nullptr) prev->set_attach_to_next_token(true);
    }
    pending = next;
    prev = token;
  }
  // Overrides any blank the rules set, including the forced one of an opening quote, on the first
  // token.
  if (unit->NTokens() > 0) unit->GetMutableToken(0)->set_space_before(false);
}

}  // namespace legacy_postproc

REGISTER_POSTPROC_COMPONENT(KoreanPostprocessor);

}  // namespace nlp
