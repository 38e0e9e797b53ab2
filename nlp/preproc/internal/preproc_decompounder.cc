/*
 * Splits compound words of the request's language and records the parts as token labels.
 * ValidateOptions checks a spec's options and model and returns an error text. Init parses the
 * same keys into the language filter, the suffix flag and an owned CompoundSplitter, and ends the
 * process on any problem. Annotate then labels each token the splitter changes. Init must run
 * before Annotate, because Annotate uses splitter_ without a null check.
 */
#include "nlp/preproc/internal/preproc_decompounder.h"

#include "absl/strings/match.h"
#include "absl/strings/numbers.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "base/log_escape.h"
#include "base/logging.h"
#include "nlp/components/component_utilities.h"
#include "nlp/morphology/compound_splitting/compound_vocabulary.pb.h"
#include "nlp/morva/nlp/languages.h"
#include "nlp/preproc/internal/preproc_utilities.h"
#include "util/hash/string_helpers.h"

namespace nlp {
namespace {

// Appended to every piece of a split except the last, which gets kHeadTag.
constexpr char kTruncTag[] = "~~POS=TRUNC";
constexpr char kHeadTag[] = "~~POS=HEADCOMP";

// Ids outside the language table are printed as numbers rather than cast to an enum value the
// table does not have.
std::string LanguageNameForLog(int32_t language) {
  if (language < 0 || language >= morva_nlp::Languages::kNumEntries) {
    return absl::StrCat("language ", language);
  }
  return morva_nlp::Languages::LanguageName(static_cast<morva_nlp::Language>(language));
}

}  // namespace

// Every field is reset first, so a repeated Init starts from the defaults instead of mixing with
// the previous options. A repeated model_spec replaces the earlier splitter, and the reset frees
// the old owned copy.
void PreprocDecompounder::Init(const std::string& options) {
  SetMode(PREPROC_ANNOTATE);
  use_suffix_annotations_ = false;
  split_all_languages_ = true;
  split_languages_.clear();
  owned_splitter_.reset();
  splitter_ = nullptr;
  ComponentOptionPairs pairs;
  ParseComponentOptions(options, &pairs);
  for (const auto& [key, value] : pairs) {
    if (key == "use_suffix_annotations") {
      use_suffix_annotations_ = ParseLeadingBoolValue(value, true);
    } else if (key == "activate_languages") {
      // Any activate_languages turns split-all off, unless its value is ALL in any case. A list is
      // parsed into split_languages_.
      split_all_languages_ = false;
      if (absl::EqualsIgnoreCase(value, "ALL")) {
        split_all_languages_ = true;
      } else {
        PreprocUtilities::ParseLanguageList(value, &split_languages_);
      }
    } else if (key == "model_spec") {
      CompoundVocabularies vocabularies;
      CHECK(vocabularies.ParseFromString(value)) << "Could not parse compound vocabulary protobuf";
      owned_splitter_ = std::make_unique<CompoundSplitter>(vocabularies);
      splitter_ = owned_splitter_.get();
    } else {
      LOG(FATAL) << "Unknown option \"" << key << "\"";
    }
  }
  // Without model_spec there is no splitter, and this check ends the process.
  CHECK(splitter_ != nullptr);
}

// Mirrors Init key by key but returns false with a message instead of ending the process. It also
// runs CompoundSplitter::Validate, so model problems such as two vocabularies for one language are
// reported here.
bool PreprocDecompounder::ValidateOptions(const std::string& options, std::string* error) const {
  ComponentOptionPairs pairs;
  if (!ParseComponentOptions(options, &pairs, error)) return false;
  bool has_model = false;
  for (const auto& [key, value] : pairs) {
    if (key == "use_suffix_annotations") continue;
    if (key == "activate_languages") {
      std::set<int32_t> languages;
      if (!absl::EqualsIgnoreCase(value, "ALL") &&
          !PreprocUtilities::ParseLanguageList(value, &languages, error)) {
        return false;
      }
    } else if (key == "model_spec") {
      CompoundVocabularies vocabularies;
      if (!vocabularies.ParseFromString(value)) {
        *error = "Could not parse compound vocabulary protobuf";
        return false;
      }
      if (!CompoundSplitter::Validate(vocabularies, error)) return false;
      has_model = true;
    } else {
      *error = absl::StrCat("Unknown option \"", key, "\"");
      return false;
    }
  }
  if (!has_model) {
    *error = "no compound model (option model_spec)";
    return false;
  }
  return true;
}

// Only an explicit false request option skips the component. A missing option leaves it on, and a
// value SimpleAtob cannot read ends the process.
void PreprocDecompounder::Annotate(const ExtendedPreprocOptions& options,
                                   std::vector<std::unique_ptr<PreprocSegment>>* segments) {
  std::string use_morphology_opt;
  if (options.GetOption("use_morphology", &use_morphology_opt)) {
    bool use_morphology = true;
    if (!absl::SimpleAtob(use_morphology_opt, &use_morphology)) {
      LOG(FATAL).AppendCheckFailure("strings::safe_strtob(use_morphology_opt, &use_morphology)")
          << "Could not parse '" << base::EscapeForLog(use_morphology_opt) << "'";
    }
    if (!use_morphology) {
      VLOG(1) << "Decompounding disabled via options";
      return;
    }
  }
  const int32_t language = options.language;
  // Example: with activate_languages=de,nl, a French request returns here before any token is
  // read.
  if (!split_all_languages_ && split_languages_.count(language) == 0) {
    VLOG(1) << LanguageNameForLog(language)
            << " is not an activated language. Skipping this entry.";
    return;
  }
  for (auto& segment : *segments) {
    if (segment == nullptr) continue;
    for (int32_t j = 0; j < segment->NumTokens(); ++j) {
      // Reads the output text, so rewrites by earlier components, such as lower-casing, are what
      // gets split.
      const std::string word = segment->GetOutputText(j);
      std::string text = word;
      splitter_->SplitText(language, &use_suffix_annotations_, &text);
      // Tokens the splitter leaves unchanged get no annotation at all.
      if (text == word) continue;
      segment->AddTokenLabel(j, text);
      if (!use_suffix_annotations_) continue;
      // Both labels land in the same REPLACEMENT_TEXT annotation, the plain split first. Example:
      // "arbeits zeit haus" gains "arbeits~~POS=TRUNC zeit~~POS=TRUNC haus~~POS=HEADCOMP".
      std::vector<absl::string_view> pieces = absl::StrSplit(text, ' ');
      // A one-piece result such as "haus" keeps only its first label.
      if (pieces.size() < 2) continue;
      std::string marked;
      for (size_t k = 0; k < pieces.size(); ++k) {
        if (k > 0) marked += ' ';
        absl::StrAppend(&marked, pieces[k], k + 1 < pieces.size() ? kTruncTag : kHeadTag);
      }
      segment->AddTokenLabel(j, marked);
    }
  }
}

REGISTER_PREPROC_COMPONENT(PreprocDecompounder);

}  // namespace nlp
