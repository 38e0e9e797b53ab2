// The punctuation and emoticon components of the universal preprocessor:
//   "left"       (UniversalPreprocLeftOpenings)  opening bracket or quote at
//                the start of a token; an abbreviated year ('99) is kept.
//   "finalpunct" (UniversalPreprocFinalPunct)    one or two final marks.
//   "emoticons"  (UniversalPreprocEmoticons)     a listed emoticon at the end.
//   "right"      (UniversalPreprocRightClosings) the last closing bracket or
//                quote.
//   "punctseq"   (UniversalPreprocPunctSequence) a run of 3+ punctuation marks.
// Each works on the current token's text alone, tests a byte before it runs
// a pattern, and ignores options and language. A run of 50 (left) or 48
// (right) equal bytes is cut off in one piece instead of one per pass.
#include <string>
#include <vector>

#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/string_view.h"
#include "base/logging.h"
#include "nlp/preproc/upp2/check_text.h"
#include "nlp/preproc/upp2/components/component_patterns.h"
#include "nlp/preproc/upp2/universal_preproc_component.h"
#include "nlp/preproc/upp2/upp2_vlog.h"
#include "re2/re2.h"

namespace nlp {
namespace universal_preprocessor {
namespace {

// The last four bytes are two UTF-8 characters that share a lead byte, so the first-byte test in
// Process lets through any token starting with that byte, and the pattern then decides.
constexpr char kOpenings[] = "([{\"'`\xC2\xA1\xC2\xBF";
constexpr char kClosings[] = ")]}\"'";
constexpr char kFinalPunct[] = "!,;:.?";
// A run of 50 or more equal leading bytes, followed by something else, is cut off as one fixed
// piece; shorter runs lose one opening per pass through the pattern.
constexpr int kLeftRunLength = 50;
constexpr int kRightRunLength = 50;  // (length - e + 1): a run of 48 bytes.

// The emoticon component checks these in list order, and the first one that ends the token wins.
// Both lists are heap objects that are never freed, so they outlive static destruction.
const std::vector<std::string>& Emoticons() {
  static const std::vector<std::string>* const list = new std::vector<std::string>{
      ":-)", ":-(", ":-p", ":-P", ";-)", ";-(", ";-p", ";-P", ";-D", ":)", ":(", "(^_^)", "(^_^;)"};
  return *list;
}

const std::string& PunctuationClass() {
  static const std::string* const punct =
      new std::string(R"(\!\@\#\$\%\^\&\*\(\)\_\-\+\=\[\{\]\}\;\:\'\<\,\.\>\?\/\\\")");
  return *punct;
}

// Force the load-time constants into existence before any component.
const bool kConstantsBuilt = (Emoticons(), PunctuationClass(), true);

std::unique_ptr<RE2> Compile(const std::string& pattern) { return CompilePattern(pattern); }

class UniversalPreprocLeftOpenings : public UniversalPreprocComponent {
 public:
  void Init(const std::string& options) override {
    // The blank that Process adds in front of the token lets this match an opening at the token's
    // start. `(.)` needs one more character, which the trailing blank supplies when the opening
    // ends the token.
    openings_re_ = Compile(absl::StrCat("( [", RE2::QuoteMeta(kOpenings), "])(.)"));
    // For "'99," the padded string " '99, " becomes "'99 , ", which gives "'99" and ",".
    year_re_ = Compile(R"( ('\d{2})([^\w']))");
  }

  void Process(int language, const UniversalPreprocTokenList& tokens,
               UniversalPreprocTokenList::const_iterator current,
               std::vector<UniversalPreprocToken>* new_tokens) const override {
    const std::string& text = current->text;
    // Only the first byte is tested before any pattern runs; an empty token is left alone.
    if (text.empty() || absl::string_view(kOpenings).find(text[0]) == absl::string_view::npos) {
      return;
    }
    // n is the length of the leading run of the first byte. When the whole token is that byte, n
    // is npos and the token goes on to the patterns. Example: sixty '(' then "x" gives a fixed
    // 60-byte piece and "x".
    const size_t n = text.find_first_not_of(text[0]);
    if (n != std::string::npos && n >= kLeftRunLength) {
      new_tokens->emplace_back(text.substr(0, n));
      new_tokens->back().is_fixed = true;
      new_tokens->emplace_back(text.substr(n));
      UPP2_VLOG(1) << "Split sequence into " << (*new_tokens)[0] << " " << (*new_tokens)[1];
      return;
    }
    std::string s = absl::StrCat(" ", text, " ");
    // The year test comes first so that the quote of '99 is not cut off as an opening. "'999"
    // fails it, because 9 is a word character, and then loses its quote below.
    if (RE2::Replace(&s, *year_re_, R"(\1 \2)")) {
      AppendSpaceSplitTokens(s, new_tokens);
      if (!new_tokens->empty()) new_tokens->front().is_fixed = true;
    } else if (RE2::Replace(&s, *openings_re_, R"(\1 \2)")) {
      AppendSpaceSplitTokens(s, new_tokens);
      DropLoneUnfixedPiece(new_tokens);
    } else {
      UPP2_VLOG(1) << "No match for left openings: " << TextForLog(text);
    }
  }

 private:
  std::unique_ptr<RE2> openings_re_;
  std::unique_ptr<RE2> year_re_;
};

class UniversalPreprocFinalPunct : public UniversalPreprocComponent {
 public:
  void Init(const std::string& options) override {
    const std::string q = RE2::QuoteMeta(kFinalPunct);
    // This matches a byte outside the set, then one or two marks at the end: "word!!" becomes
    // "word !!". "word!!!" and a token made only of marks do not match.
    final_re_ = Compile(absl::StrCat("([^", q, "])([", q, "]{1,2}$)"));
    abbreviation_final_re_ = Compile(absl::StrCat("([^", q, R"(]\.)([\!\?\,])$)"));
  }

  void Process(int language, const UniversalPreprocTokenList& tokens,
               UniversalPreprocTokenList::const_iterator current,
               std::vector<UniversalPreprocToken>* new_tokens) const override {
    const std::string& text = current->text;
    if (text.empty() ||
        absl::string_view(kFinalPunct).find(text.back()) == absl::string_view::npos) {
      return;
    }
    std::string s = text;
    // The abbreviation rule is tried first, so "etc.," becomes "etc. ," and not "etc .," as the
    // general rule would give. Replace rewrites only the first match.
    if (RE2::Replace(&s, *abbreviation_final_re_, R"(\1 \2)") ||
        RE2::Replace(&s, *final_re_, R"(\1 \2)")) {
      AppendSpaceSplitTokens(s, new_tokens);
      // One blank is inserted, so there must be exactly two pieces, or the check stops the
      // process. The marks are the second piece.
      CHECK_WITH_TEXT(new_tokens->size() == 2, "2 == new_tokens->size()");
      (*new_tokens)[1].is_fixed = true;
      return;
    }
    UPP2_VLOG(1) << "No final punct match for: " << TextForLog(text);
  }

 private:
  std::unique_ptr<RE2> final_re_;
  std::unique_ptr<RE2> abbreviation_final_re_;
};

class UniversalPreprocEmoticons : public UniversalPreprocComponent {
 public:
  void Init(const std::string& options) override {
    // This gathers each distinct byte of all emoticons for the prefilter in Process; clearing
    // first makes a repeated Init rebuild the same string.
    emoticon_bytes_.clear();
    for (const std::string& emoticon : Emoticons()) {
      for (char c : emoticon) {
        if (emoticon_bytes_.find(c) == std::string::npos) emoticon_bytes_.push_back(c);
      }
    }
  }

  void Process(int language, const UniversalPreprocTokenList& tokens,
               UniversalPreprocTokenList::const_iterator current,
               std::vector<UniversalPreprocToken>* new_tokens) const override {
    const std::string& text = current->text;
    // A token holding none of those bytes cannot end in an emoticon, so the list is not scanned.
    if (text.empty() || text.find_first_of(emoticon_bytes_) == std::string::npos) return;
    for (const std::string& emoticon : Emoticons()) {
      if (!absl::EndsWith(text, emoticon)) continue;
      // The prefix and the emoticon are joined by a blank. When the token is only the emoticon,
      // the prefix is empty and the string starts with the blank.
      AppendSpaceSplitTokens(
          absl::StrCat(absl::string_view(text).substr(0, text.size() - emoticon.size()), " ",
                       emoticon),
          new_tokens);
      new_tokens->back().is_fixed = true;
      return;
    }
  }

 private:
  std::string emoticon_bytes_;
};

class UniversalPreprocRightClosings : public UniversalPreprocComponent {
 public:
  void Init(const std::string& options) override {
    // The blank after the class ties the closing to the padded end of the token. `(.)` needs a
    // character before it, so a token that is a lone closing does not match.
    closings_re_ = Compile(absl::StrCat("(.)([", RE2::QuoteMeta(kClosings), "] )"));
  }

  void Process(int language, const UniversalPreprocTokenList& tokens,
               UniversalPreprocTokenList::const_iterator current,
               std::vector<UniversalPreprocToken>* new_tokens) const override {
    const std::string& text = current->text;
    if (text.empty() || absl::string_view(kClosings).find(text.back()) == absl::string_view::npos) {
      return;
    }
    // e is the index of the last byte that differs from the final one. Example: "x" plus 48 ')'
    // has size 49 and e = 0, so 49 - 0 + 1 = 50 passes; 47 ')' fall short. A token that is all one
    // byte gets e = npos and goes to the pattern.
    const size_t e = text.find_last_not_of(text.back());
    if (e != std::string::npos && text.size() - e + 1 >= kRightRunLength) {
      new_tokens->emplace_back(text.substr(0, e + 1));
      new_tokens->emplace_back(text.substr(e + 1));
      new_tokens->back().is_fixed = true;
      UPP2_VLOG(1) << "Split sequence into " << (*new_tokens)[0] << " " << (*new_tokens)[1];
      return;
    }
    std::string s = absl::StrCat(text, " ");
    // "abc))" becomes "abc) ) ": only the last closing is cut per pass.
    if (RE2::Replace(&s, *closings_re_, R"(\1 \2)")) {
      AppendSpaceSplitTokens(s, new_tokens);
      DropLoneUnfixedPiece(new_tokens);
    } else {
      UPP2_VLOG(1) << "No match for right closings: " << TextForLog(text);
    }
  }

 private:
  std::unique_ptr<RE2> closings_re_;
};

class UniversalPreprocPunctSequence : public UniversalPreprocComponent {
 public:
  void Init(const std::string& options) override {
    // This matches three or more class bytes in a row. Replace pads only the first such run:
    // "wow!!!ok" gives "wow !!! ok".
    sequence_re_ = Compile(absl::StrCat("([", PunctuationClass(), "]{3,})"));
  }

  void Process(int language, const UniversalPreprocTokenList& tokens,
               UniversalPreprocTokenList::const_iterator current,
               std::vector<UniversalPreprocToken>* new_tokens) const override {
    const std::string& text = current->text;
    // A token holding "://" is left whole, so the punctuation of a URL scheme stays in place.
    if (absl::StrContains(text, "://")) {
      UPP2_VLOG(1) << GetShortName() << " skip entry: " << TextForLog(text);
      return;
    }
    std::string s = text;
    if (!RE2::Replace(&s, *sequence_re_, R"( \1 )")) return;
    AppendSpaceSplitTokens(s, new_tokens);
    DropLoneUnfixedPiece(new_tokens);
  }

 private:
  std::unique_ptr<RE2> sequence_re_;
};

}  // namespace

REGISTER_UNIVERSAL_PREPROC_COMPONENT(UniversalPreprocLeftOpenings)
REGISTER_UNIVERSAL_PREPROC_COMPONENT(UniversalPreprocFinalPunct)
REGISTER_UNIVERSAL_PREPROC_COMPONENT(UniversalPreprocEmoticons)
REGISTER_UNIVERSAL_PREPROC_COMPONENT(UniversalPreprocRightClosings)
REGISTER_UNIVERSAL_PREPROC_COMPONENT(UniversalPreprocPunctSequence)

}  // namespace universal_preprocessor
}  // namespace nlp
