// UniversalPreprocSymbolSeparator: cuts the symbols of one character set out
// of tokens, chosen by the option "set":
//   doublequotes  '"', not between Hebrew letters;
//   brackets      ()[]<>{};
//   separators    !?:;| and backslash;
//   misc          / @ & ^ ~ * + = % # $, currency, arrows, shapes, ...;
//   constrained   ',' not between digits, U+00B7 not next to l or L.
// The first pattern of the set that matches rewrites the whole token with
// blanks around every symbol run; a token that is one symbol run stays.
// Tokens without a lead byte of the set's characters are never matched.
// An unknown key or set name ends the process (the specs are compiled in).
#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "base/logging.h"
#include "nlp/components/component_utilities.h"
#include "nlp/preproc/upp2/universal_preproc_component.h"
#include "nlp/preproc/upp2/upp2_vlog.h"
#include "re2/re2.h"
#include "unicode/utf8.h"

namespace nlp {
namespace universal_preprocessor {
namespace {

constexpr char kMiscCharacters[] =
    "/@&^~*+=%#$"
    "\u00A2\u00A3\u00A5\u00A9\u00B0\u00B1\u00D7\u00F7"
    "\u2020\u2021\u2022\u2025\u2026\u203B"
    "\u20A0\u20A1\u20A2\u20A3\u20A4\u20A5\u20A6\u20A7\u20A8\u20A9\u20AA\u20AB\u20AC"
    "\u20AD\u20AE\u20AF\u20B0\u20B1\u20B2\u20B3\u20B4\u20B5\u20B6\u20B7\u20B8\u20B9"
    "\u2103\u2109\u2122\u2190\u2191\u2192\u2193\u2219\u2252\u2260\u2266\u2267\u22EE\u22EF"
    "\u25A0\u25A1\u25B2\u25B3\u25B6\u25B7\u25BC\u25BD\u25C0\u25C1\u25C6\u25C7\u25CB\u25CE"
    "\u25CF\u25EF\u2605\u2606"
    "\u2660\u2661\u2662\u2663\u2664\u2665\u2666\u2667"
    "\u2669\u266A\u266B\u266C\u266D\u266E"
    "\u30FB";

// The UTF-8 characters of `text` (which is valid).
std::vector<std::string> Characters(const std::string& text) {
  std::vector<std::string> chars;
  int32_t i = 0;
  const int32_t length = static_cast<int32_t>(text.size());
  while (i < length) {
    const int32_t start = i;
    UChar32 c;
    U8_NEXT(text.data(), i, length, c);
    chars.push_back(text.substr(start, i - start));
  }
  return chars;
}

// "(" + "(<char>+)" pieces joined by "|" + ")".
std::string RunPattern(const std::string& characters) {
  std::vector<std::string> pieces;
  for (const std::string& c : Characters(characters)) {
    pieces.push_back(absl::StrCat("(", RE2::QuoteMeta(c), "+)"));
  }
  return absl::StrCat("(", absl::StrJoin(pieces, "|"), ")");
}

class UniversalPreprocSymbolSeparator : public UniversalPreprocComponent {
 public:
  void Init(const std::string& options) override {
    res_.clear();
    replacements_.clear();
    trigger_bytes_.clear();
    ComponentOptionPairs pairs;
    ParseComponentOptions(options, &pairs);
    std::string set;
    for (const auto& [key, value] : pairs) {
      CHECK(key == "set") << "unknown argument:" << key;
      set = value;
    }
    std::string characters;
    if (set == "doublequotes") {
      characters = "\"";
      Add(R"((^|[^\p{Hebrew}])([)" + characters + "]+)", R"(\1 \2 )");
      Add("([" + characters + R"(]+)([^\p{Hebrew}]|$))", R"( \1 \2)");
    } else if (set == "brackets") {
      characters = "()[]<>{}";
      Add(RunPattern(characters), R"( \1 )");
    } else if (set == "separators") {
      characters = "!?:;|\\";
      Add(RunPattern(characters), R"( \1 )");
    } else if (set == "misc") {
      characters = kMiscCharacters;
      Add(RunPattern(characters), R"( \1 )");
    } else if (set == "constrained") {
      characters = ",\u00B7";
      Add(R"((^|[^\d])([,]+))", R"(\1 \2 )");
      Add(R"(([,]+)([^\d]|$))", R"( \1 \2)");
      Add("(^|[^lL])([\u00B7]+)", R"(\1 \2 )");
      Add("([\u00B7]+)([^lL]|$)", R"( \1 \2)");
    } else {
      LOG(FATAL) << "unknown character set:" << set;
    }
    for (const std::string& c : Characters(characters)) {
      if (trigger_bytes_.find(c[0]) == std::string::npos) trigger_bytes_.push_back(c[0]);
    }
    std::sort(trigger_bytes_.begin(), trigger_bytes_.end(),
              [](char a, char b) { return static_cast<uint8_t>(a) < static_cast<uint8_t>(b); });
    CHECK(res_.size() == replacements_.size());
  }

  void Process(int language, const UniversalPreprocTokenList& tokens,
               UniversalPreprocTokenList::const_iterator current,
               std::vector<UniversalPreprocToken>* new_tokens) const override {
    const std::string& text = current->text;
    if (text.empty() || trigger_bytes_.empty() ||
        text.find_first_of(trigger_bytes_) == std::string::npos) {
      return;
    }
    std::string s = text;
    bool replaced = false;
    for (size_t i = 0; i < res_.size() && !replaced; ++i) {
      replaced = RE2::GlobalReplace(&s, *res_[i], replacements_[i]) > 0;
    }
    if (!replaced) {
      UPP2_VLOG(1) << "No match for " << GetShortName() << ": " << TextForLog(text);
      return;
    }
    AppendSpaceSplitTokens(s, new_tokens);
    if (new_tokens->size() == 1) new_tokens->clear();
  }

 private:
  void Add(const std::string& pattern, const std::string& rewrite) {
    res_.push_back(std::make_unique<RE2>(pattern));
    CHECK(res_.back()->ok()) << "Bad pattern " << pattern << ": " << res_.back()->error();
    replacements_.push_back(rewrite);
  }

  std::vector<std::unique_ptr<RE2>> res_;
  std::vector<std::string> replacements_;
  std::string trigger_bytes_;
};

}  // namespace

REGISTER_UNIVERSAL_PREPROC_COMPONENT(UniversalPreprocSymbolSeparator)

}  // namespace universal_preprocessor
}  // namespace nlp
