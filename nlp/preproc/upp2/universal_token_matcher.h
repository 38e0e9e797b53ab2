// UniversalTokenMatcher: the tokens that the universal preprocessor keeps
// whole, loaded from a token list (format: universal_token_list.cc).
//
// An entry matches a text when both have the same "n4m" normalised form
// (which folds letter case) and, for a case-sensitive entry, the text equals
// the listed token byte for byte. Match(language, text) only admits entries
// of `language` unless it is UNKNOWN_LANGUAGE (26); Match(text) admits all.
//
// Load replaces the entries. Lists are compiled in, so a malformed line, an
// unknown language, an unknown option or a bad boolean end the process.
// Matching only reads and is safe on any thread.
#ifndef NLP_PREPROC_UPP2_UNIVERSAL_TOKEN_MATCHER_H_
#define NLP_PREPROC_UPP2_UNIVERSAL_TOKEN_MATCHER_H_

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "absl/strings/string_view.h"

namespace nlp {
namespace universal_preprocessor {

struct TokenEntry {
  int language = 0;
  std::string token;
  bool is_case_sensitive = false;
};

class UniversalTokenMatcher {
 public:
  UniversalTokenMatcher();

  void Load(absl::string_view list);
  bool Match(absl::string_view text) const;
  bool Match(int language, absl::string_view text) const;

  size_t size() const;

 private:
  static uint64_t Key(absl::string_view text);

  std::unordered_map<uint64_t, std::vector<TokenEntry>> entries_;
};

}  // namespace universal_preprocessor
}  // namespace nlp

#endif  // NLP_PREPROC_UPP2_UNIVERSAL_TOKEN_MATCHER_H_
