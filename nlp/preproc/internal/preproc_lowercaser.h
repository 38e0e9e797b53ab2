// nlp::PreprocLowercaser ("PreprocLowercaser", tokenize mode only):
// lower-cases every token text with ICU's case mapping for the request's
// language (Turkish dotted/dotless i, Greek final sigma, ...).
//
// Init opens one ICU case map per language 0..182, except for the twelve
// languages that are never lower-cased (TG_UNKNOWN_LANGUAGE, the four
// creole groups, INTERLINGUA, INTERLINGUE, VOLAPUK, MANX, MOLDAVIAN,
// MONTENEGRIN, PAMPANGA) and, with the option activate_languages=<codes or
// names, comma-separated>, for the languages not listed. A request in a
// language without a case map is left unchanged: that covers languages
// outside 0..182 and a case map ICU failed to open (logged at Init).
//
// Init ends the process on another option or an unknown language;
// ValidateOptions reports them.
#ifndef NLP_PREPROC_INTERNAL_PREPROC_LOWERCASER_H_
#define NLP_PREPROC_INTERNAL_PREPROC_LOWERCASER_H_

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "nlp/preproc/internal/preproc_component.h"
#include "unicode/ucasemap.h"

namespace nlp {

// Owns one ICU case map (null when ICU failed to open it).
class CaseMapHolder {
 public:
  explicit CaseMapHolder(UCaseMap* casemap) : casemap_(casemap) {}
  CaseMapHolder(const CaseMapHolder&) = delete;
  CaseMapHolder& operator=(const CaseMapHolder&) = delete;
  ~CaseMapHolder();

  const UCaseMap* casemap() const { return casemap_; }

 private:
  UCaseMap* casemap_;
};

class PreprocLowercaser : public PreprocComponent {
 public:
  PreprocLowercaser();

  void Init(const std::string& options) override;
  bool ValidateOptions(const std::string& options, std::string* error) const override;
  void Tokenize(const ExtendedPreprocOptions& options,
                std::vector<std::unique_ptr<PreprocSegment>>* segments) override;

  // `text` lower-cased with `casemap` (non-null); ICU failures are logged.
  static std::string ToLower(const UCaseMap* casemap, const std::string& text);
  // A holder for the language's case map; logs ICU's error when it fails.
  static std::unique_ptr<CaseMapHolder> CreateCaseMap(int32_t language);

  // Number of languages whose case map is open (for tests).
  int NumOpenCaseMaps() const;

 private:
  const std::set<int32_t> kNeverLowercasedLanguages;
  std::vector<std::unique_ptr<CaseMapHolder>> casemaps_;
};

}  // namespace nlp

#endif  // NLP_PREPROC_INTERNAL_PREPROC_LOWERCASER_H_
