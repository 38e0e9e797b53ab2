#include "nlp/preproc/upp2/universal_preprocessor2.h"

#include <set>
#include <utility>

#include "absl/strings/ascii.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "base/logging.h"
#include "i18n/icu/helpers/markup_normalizer.h"
#include "i18n/languages/language_enum.h"
#include "nlp/common/public/nlp_component_registrar.h"
#include "nlp/components/component_utilities.h"
#include "nlp/preproc/upp2/check_text.h"
#include "nlp/preproc/upp2/normalization_utils.h"
#include "nlp/preproc/upp2/script_runs.h"
#include "nlp/preproc/upp2/unicode_scripts.h"
#include "nlp/preproc/upp2/universal_token_list.h"
#include "util/utf8/internal/unilib.h"

namespace nlp {
namespace universal_preprocessor {
namespace {

constexpr char kBuiltInSpecs[] =
    "UniversalPreprocContractions/contractions,"
    "UniversalPreprocContractions/contractions_light:skip_contraction_list=true,"
    "UniversalPreprocAmpersand/ampersand,"
    "UniversalPreprocSymbolSeparator/symboldquot:set=doublequotes,"
    "UniversalPreprocSymbolSeparator/symbolbrack:set=brackets,"
    "UniversalPreprocSymbolSeparator/symbolsep:set=separators,"
    "UniversalPreprocSymbolSeparator/symbolmisc:set=misc,"
    "UniversalPreprocSymbolSeparator/symbolcons:set=constrained,"
    "UniversalPreprocEmoticons/emoticons,"
    "UniversalPreprocFinalPunct/finalpunct,"
    "UniversalPreprocIdentity/identity,"
    "UniversalPreprocPunctSequence/punctseq,"
    "UniversalPreprocLeftOpenings/left,"
    "UniversalPreprocRightClosings/right,"
    "UniversalPreprocNumbers/num,"
    "UniversalPreprocSegment/tovi_segment:chinese_segmenter=TOVI_SLIM:japanese_segmenter="
    "TOVI_SLIM:korean_segmenter=TOVI_SLIM:thai_segmenter=TOVI_SLIM,"
    "UniversalPreprocSegment/univ_segment:chinese_segmenter=TOVI_SLIM:japanese_segmenter="
    "TOVI_SLIM:korean_segmenter=TOVI_SLIM:thai_segmenter=TOVI_SLIM,"
    "UniversalPreprocSegment/char_segment:use_char_segmenter=true,"
    "UniversalPreprocDates/dates,"
    "UniversalPreprocUnits/units,"
    "UniversalPreprocTags/tags,"
    "UniversalPreprocUPP1HyphenSplitter/upp1_hyphen_splitter,";

// The constructor adds this spec to every spec set; a caller list that already holds it fails a
// check.
constexpr char kSegmentSpec[] = "UniversalPreprocSegment/segment";

// Registered component names are this group, then "::", then the type name, which is how linked-in
// types are recognised.
constexpr char kGroup[] = "nlp::universal_preprocessor::UniversalPreprocComponent";

const std::string& DefaultTodo() {
  // Allocated once and never freed, so it outlives static destruction. The trailing ':' is
  // harmless because empty names are skipped.
  static const std::string* const todo = new std::string(
      "left:finalpunct:emoticons:right:punctseq:symboldquot:symbolbrack:units:num:symbolsep:"
      "symbolmisc:symbolcons:contractions:dates:segment:");
  return *todo;
}

// Every unfixed token is replaced by its pieces between blanks.
void SplitAtBlanks(UniversalPreprocTokenList* tokens) {
  // Fixed tokens are left whole. For each other token the pieces are inserted before it, then it
  // is erased, and the iterator moves to the token after it.
  for (auto it = tokens->begin(); it != tokens->end();) {
    if (it->is_fixed) {
      ++it;
      continue;
    }
    const absl::string_view text(it->text);
    size_t start = 0;
    while (start < text.size()) {
      size_t stop = text.find(' ', start);
      if (stop == absl::string_view::npos) stop = text.size();
      // Worked: "ab  c" with begin 10 gives "ab" at 10..12 and "c" at 14..15. The empty run
      // between the two blanks is skipped, and a token of only blanks leaves nothing.
      if (stop > start) {
        const int32_t begin = it->begin + static_cast<int32_t>(start);
        tokens->emplace(it, std::string(text.substr(start, stop - start)), false, begin,
                        begin + static_cast<int32_t>(stop - start));
      }
      start = stop + 1;
    }
    it = tokens->erase(it);
  }
}

}  // namespace

absl::string_view UniversalPreprocessor2::BuiltInComponentSpecs() { return kBuiltInSpecs; }

UniversalPreprocessor2::UniversalPreprocessor2(absl::string_view component_specs)
    : factory_(std::make_unique<UniversalPreprocComponentFactory>()) {
  // The matcher is loaded here, before protection_ is built over its address at the end of the
  // constructor.
  token_matcher_.Load(UniversalTokenListText());
  CHECK(UScript_Common == GetUnicodeScript(0));
  std::set<std::string> specs;
  SplitComponentSpecs(component_specs, &specs);
  // insert returns false when the caller's list already contains the segment spec, and that ends
  // the process.
  CHECK(specs.insert(kSegmentSpec).second) << "duplicate value: " << kSegmentSpec;

  std::vector<std::string> registered;
  ListRegisteredNLPComponents(kGroup, &registered);
  const std::set<std::string> registered_set(registered.begin(), registered.end());
  std::vector<std::string> missing;
  // Specs whose type has no registration are gathered and reported in one warning. They are not
  // passed to the factory, which would end the process on an unknown type.
  for (const std::string& spec : specs) {
    const std::string type(ComponentSpec::TypeNameOf(spec));
    if (registered_set.count(absl::StrCat(kGroup, "::", type)) == 0) {
      missing.push_back(spec);
      continue;
    }
    factory_->CreateComponent(spec);
  }
  if (!missing.empty()) {
    LOG(WARNING) << "Component types not linked in; left out: " << absl::StrJoin(missing, " ");
  }
  protection_ = std::make_unique<TokenProtection>(&token_matcher_);
  FillCharMap(&char_map_);
}

UniversalPreprocessor2* UniversalPreprocessor2::GetSingleton() {
  // Never deleted, so the instance stays valid through shutdown for any thread still using it.
  static UniversalPreprocessor2* const singleton = new UniversalPreprocessor2(kBuiltInSpecs);
  return singleton;
}

std::string UniversalPreprocessor2::GetDefaultTodo() { return DefaultTodo(); }

bool UniversalPreprocessor2::HasComponent(absl::string_view short_name) const {
  return factory_->GetExistingComponent(short_name) != nullptr;
}

// Worked: "left:foo:num" with no "foo" component gives "left:num:".
std::string UniversalPreprocessor2::AvailableTodo(absl::string_view todo) const {
  std::string out;
  for (absl::string_view name : absl::StrSplit(todo, ':', absl::SkipEmpty())) {
    if (HasComponent(name)) absl::StrAppend(&out, name, ":");
  }
  return out;
}

void UniversalPreprocessor2::ProcessText(int language, absl::string_view todo,
                                         absl::string_view text,
                                         std::vector<UniversalPreprocToken>* out) const {
  std::vector<UniversalPreprocToken> tokens;
  tokens.emplace_back(std::string(text), false, 0, static_cast<int32_t>(text.size()));
  Process(language, todo, tokens, out);
}

void UniversalPreprocessor2::Process(int language, absl::string_view todo,
                                     const std::vector<UniversalPreprocToken>& tokens,
                                     std::vector<UniversalPreprocToken>* out) const {
  out->clear();
  if (tokens.empty()) return;
  // The language is guessed once from all input texts joined, and that one guess is used for every
  // token.
  if (language == i18n::languages::UNKNOWN_LANGUAGE) {
    std::string all;
    for (const UniversalPreprocToken& token : tokens) all += token.text;
    language = GuessLanguageFromScripts(all);
  }
  std::vector<UniversalPreprocComponent*> components;
  for (absl::string_view name : absl::StrSplit(todo, ':', absl::SkipEmpty())) {
    // An unknown short name ends the process here, before any token is touched.
    components.push_back(factory_->GetComponentByShortName(std::string(name)));
  }
  for (const UniversalPreprocToken& token : tokens) {
    if (token.text.empty()) continue;
    ProcessOne(language, components, token, out);
  }
}

void UniversalPreprocessor2::ProcessOne(int language,
                                        const std::vector<UniversalPreprocComponent*>& components,
                                        const UniversalPreprocToken& input,
                                        std::vector<UniversalPreprocToken>* out) const {
  std::string normalized;
  std::vector<int32_t> position_map;
  // position_map maps each byte offset of normalized to an offset in input.text, or to -1 where
  // there is none. Token ends are looked up as well, so the map needs an entry at
  // normalized.size().
  NormalizeTokenText(input.text, char_map_, &normalized, &position_map);
  UniversalPreprocTokenList tokens;
  // The fixed flag is carried over, and both SplitAtBlanks and RunComponents pass fixed tokens by.
  tokens.emplace_back(normalized, input.is_fixed, 0, static_cast<int32_t>(normalized.size()));
  protection_->SplitMarkupTags(&tokens);
  SplitAtBlanks(&tokens);
  SplitScriptRuns(&tokens);
  VLOG(1) << "Script separated tokens: " << TokensDebugString(tokens);
  RunComponents(language, components, &tokens);

  const int32_t length = static_cast<int32_t>(input.text.size());
  for (UniversalPreprocToken& token : tokens) {
    // Worked: with input.begin 100, a piece at normalised 2..5 that maps to 3..6 gets
    // input.text.substr(3, 3) and offsets 103..106. The output text is the caller's own bytes, not
    // the normalised ones.
    const int32_t b = position_map[token.begin];
    const int32_t e = position_map[token.end];
    // A piece that maps to -1, runs backwards or goes past the input's end ends the process, so
    // substr is never called out of range.
    if (e < b || b == -1 || e == -1 || e > length) {
      ::base::logging_internal::LogMessageFatal(__FILE__, __LINE__).AppendCheckFailure("")
          << "Bad token:" << " begin=" << b << " end=" << e
          << " orig_text.length()=" << length << " orig_text: " << TextForLog(input.text);
    }
    token.text = input.text.substr(b, e - b);
    token.begin = b + input.begin;
    token.end = e + input.begin;
    out->push_back(std::move(token));
  }
}

void UniversalPreprocessor2::RunComponents(
    int language, const std::vector<UniversalPreprocComponent*>& components,
    UniversalPreprocTokenList* tokens) const {
  // Reused across tokens to keep its buffer, and cleared before each component call so every
  // component sees it empty.
  std::vector<UniversalPreprocToken> new_tokens;
  for (auto it = tokens->begin(); it != tokens->end();) {
    // Protection may mark the token fixed, in which case no component is asked.
    protection_->ProtectToken(*tokens, it);
    if (it->is_fixed) {
      VLOG(1) << "Skip token: " << TextForLog(it->text);
      ++it;
      continue;
    }
    const UniversalPreprocComponent* producer = nullptr;
    for (const UniversalPreprocComponent* component : components) {
      new_tokens.clear();
      component->Process(language, *tokens, it, &new_tokens);
      if (!new_tokens.empty()) {
        producer = component;
        break;
      }
    }
    if (producer == nullptr) {
      ++it;
      continue;
    }
    VLOG(1) << producer->GetShortName() << "\tTokenized text(" << it->text.size() << ") "
            << TextForLog(absl::string_view(it->text).substr(0, 100)) << " into "
            << TokensDebugString(new_tokens);
    // A single output must be fixed. Because it is fixed, resuming after it skips only a token
    // that would be passed by anyway.
    if (new_tokens.size() == 1) {
      CHECK_WITH_TEXT(new_tokens[0].is_fixed, "new_tokens[0].is_fixed")
          << producer->GetShortName() << " tokenized " << TextForLog(new_tokens[0].text)
          << " into a single token with is_fixed == false. "
          << "It must return empty new_tokens instead, "
          << "which is equivalent and faster.";
      UniversalPreprocTokenList::iterator after;
      SpliceTokens(new_tokens, tokens, it, &after);
      it = after;
    } else {
      // Resuming at the first new piece sends every piece back through protection and all
      // components. Splitting therefore repeats until each piece is fixed or no component splits
      // it.
      it = SpliceTokens(new_tokens, tokens, it, nullptr);
    }
  }
}

void UniversalPreprocessor2::Normalize(int language, std::string* text, OffsetMap* offsets,
                                       bool force_chillu) const {
  UniLib::CoerceToStructurallyValidInPlace(text, ' ');
  std::string result;
  kelpicu::NormalizeWithOffsetMap(text->data(), static_cast<int32_t>(text->size()), true,
                                  &result, offsets);
  // force_chillu applies the chillu rewrite whatever the language.
  if (language == i18n::languages::MALAYALAM || force_chillu) {
    NormalizeMalayalamChillus(&result, offsets);
  }
  // These languages get only a warning, at most once a minute, and otherwise the same common steps
  // as any other language.
  if (language == i18n::languages::BURMESE || language == i18n::languages::HAWAIIAN) {
    // The mobile build has no language-specific normalisation for these;
    // they get the common steps only.
    LOG_EVERY_N_SEC(WARNING, 60) << "Normalize has no specific rules for language " << language
                                 << " on mobile; applied the common normalisation only";
  }
  // swap hands the result back into the caller's string without a copy.
  text->swap(result);
}

}  // namespace universal_preprocessor
}  // namespace nlp
