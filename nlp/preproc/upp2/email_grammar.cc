/*
 * Recognizes e-mail addresses with a tree of small parsers, each reporting how many bytes it
 * consumes from a position, or -1. They are combined by sequence, ordered choice, greedy
 * repetition and option, with no backtracking: a sequence keeps its left part's single result, a
 * choice the first part that succeeds. BuildGrammar wires the address rules once and GetGrammar
 * keeps the tree for the process's life; MatchEmailRule and IsGoodEmail only read it. Parts are
 * held by shared pointers because one rule object is reused inside many others.
 */
#include "nlp/preproc/upp2/email_grammar.h"

#include <bitset>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <utility>

namespace nlp {
namespace universal_preprocessor {
namespace {

// A parser matches from `pos` (before `end`) and returns the number of bytes
// it consumed, or -1 when it fails.
class Parser {
 public:
  virtual ~Parser() = default;
  virtual int64_t Match(const char* pos, const char* end) const = 0;
};

using ParserPtr = std::shared_ptr<const Parser>;

// One byte of a 256-bit set.
class ChsetParser : public Parser {
 public:
  explicit ChsetParser(std::bitset<256> set) : set_(set) {}
  int64_t Match(const char* pos, const char* end) const override {
    // The end test comes before the read, and the cast makes bytes from 0x80 on index 128 to 255.
    return pos < end && set_[static_cast<unsigned char>(*pos)] ? 1 : -1;
  }

 private:
  std::bitset<256> set_;
};

class StrlitParser : public Parser {
 public:
  explicit StrlitParser(std::string literal) : literal_(std::move(literal)) {}
  int64_t Match(const char* pos, const char* end) const override {
    // The length test keeps std::equal from reading past end.
    if (static_cast<size_t>(end - pos) < literal_.size()) return -1;
    return std::equal(literal_.begin(), literal_.end(), pos) ? literal_.size() : -1;
  }

 private:
  std::string literal_;
};

class Sequence : public Parser {
 public:
  Sequence(ParserPtr left, ParserPtr right) : left_(std::move(left)), right_(std::move(right)) {}
  int64_t Match(const char* pos, const char* end) const override {
    const int64_t a = left_->Match(pos, end);
    if (a < 0) return -1;
    // The right part starts where the left one stopped; if it fails, no shorter left match is
    // tried.
    const int64_t b = right_->Match(pos + a, end);
    return b < 0 ? -1 : a + b;
  }

 private:
  ParserPtr left_, right_;
};

// Ordered choice: the right part is tried only when the left part fails.
class Alternative : public Parser {
 public:
  Alternative(ParserPtr left, ParserPtr right) : left_(std::move(left)), right_(std::move(right)) {}
  int64_t Match(const char* pos, const char* end) const override {
    const int64_t a = left_->Match(pos, end);
    return a >= 0 ? a : right_->Match(pos, end);
  }

 private:
  ParserPtr left_, right_;
};

// Greedy repetition, min..max times. A repetition that consumes nothing
// ends the loop (it would match forever).
class LoopParser : public Parser {
 public:
  LoopParser(ParserPtr part, uint32_t min, uint32_t max)
      : part_(std::move(part)), min_(min), max_(max) {}
  int64_t Match(const char* pos, const char* end) const override {
    int64_t total = 0;
    uint32_t count = 0;
    while (count < max_) {
      const int64_t n = part_->Match(pos + total, end);
      if (n < 0) break;
      ++count;
      total += n;
      // A part that matched zero bytes has already counted once toward min, and the loop then
      // stops.
      if (n == 0) break;
    }
    return count < min_ ? -1 : total;
  }

 private:
  ParserPtr part_;
  uint32_t min_, max_;
};

class OptionalParser : public Parser {
 public:
  explicit OptionalParser(ParserPtr part) : part_(std::move(part)) {}
  int64_t Match(const char* pos, const char* end) const override {
    const int64_t n = part_->Match(pos, end);
    // This never fails: a failed part becomes a match of zero bytes.
    return n < 0 ? 0 : n;
  }

 private:
  ParserPtr part_;
};

constexpr uint32_t kUnbounded = std::numeric_limits<uint32_t>::max();

// Builders of the grammar notation.
ParserPtr Set(std::initializer_list<std::pair<int, int>> ranges) {
  std::bitset<256> set;
  for (const auto& range : ranges) {
    // Ranges are inclusive, and the int counter lets 0xFF be set without wrapping.
    for (int c = range.first; c <= range.second; ++c) set.set(c);
  }
  return std::make_shared<ChsetParser>(set);
}
ParserPtr Chars(absl::string_view chars) {
  std::bitset<256> set;
  for (char c : chars) set.set(static_cast<unsigned char>(c));
  return std::make_shared<ChsetParser>(set);
}
ParserPtr Lit(std::string literal) { return std::make_shared<StrlitParser>(std::move(literal)); }
ParserPtr Seq(ParserPtr a, ParserPtr b) { return std::make_shared<Sequence>(a, b); }
template <typename... Rest>
ParserPtr Seq(ParserPtr a, ParserPtr b, Rest... rest) {
  // Extra arguments fold to the left, so Seq(a, b, c) is Seq(Seq(a, b), c) and the order stays
  // left to right; Alt does the same.
  return Seq(Seq(a, b), rest...);
}
ParserPtr Alt(ParserPtr a, ParserPtr b) { return std::make_shared<Alternative>(a, b); }
template <typename... Rest>
ParserPtr Alt(ParserPtr a, ParserPtr b, Rest... rest) {
  return Alt(Alt(a, b), rest...);
}
ParserPtr Star(ParserPtr p) { return std::make_shared<LoopParser>(p, 0, kUnbounded); }
ParserPtr Plus(ParserPtr p) { return std::make_shared<LoopParser>(p, 1, kUnbounded); }
ParserPtr Opt(ParserPtr p) { return std::make_shared<OptionalParser>(p); }

struct Grammar {
  ParserPtr addr_spec, name_addr, group, angle_addr;
};

Grammar BuildGrammar() {
  const ParserPtr nonascii = Set({{0x7F, 0xFF}});
  const ParserPtr quoted_pair = Seq(Lit("\\"), Set({{0x01, 0xFF}}));
  const ParserPtr wsp = Set({{0x20, 0x20}, {0x09, 0x09}});
  // \r\n comes first, so the ordered choice takes it as one break instead of stopping after \r.
  const ParserPtr crlf = Alt(Lit("\r\n"), Lit("\r"), Lit("\n"));
  // Folding whitespace is an optional line break after any blanks, then at least one blank or tab,
  // so a break must be followed by whitespace.
  const ParserPtr fws = Seq(Opt(Seq(Star(wsp), crlf)), Plus(wsp));
  // NO-WS-CTL = %x01-08 / %x0B / %x0C / %x0E-1F / %x7F, merged into the sets.
  const ParserPtr ctext = Set({{0x01, 0x08},
                               {0x0B, 0x0C},
                               {0x0E, 0x1F},
                               {0x21, 0x27},
                               {0x2A, 0x5B},
                               {0x5D, 0x7E},
                               {0x7F, 0xFF}});
  // Comment text leaves out NUL, tab, LF, CR, space, both parentheses and backslash. The innermost
  // comment therefore cannot hold '(', so deeper nesting fails.
  ParserPtr comment =
      Seq(Lit("("), Star(Seq(Opt(fws), Alt(ctext, quoted_pair))), Opt(fws), Lit(")"));
  // Each pass lets the new comment contain the previous one, so after levels 2 to 4 comments nest
  // four deep.
  for (int level = 2; level <= 4; ++level) {
    comment =
        Seq(Lit("("), Star(Seq(Opt(fws), Alt(ctext, quoted_pair, comment))), Opt(fws), Lit(")"));
  }
  const ParserPtr cfws = Seq(Star(Seq(Opt(fws), comment)), Opt(fws));
  const ParserPtr qtext = Set({{0x01, 0x08},
                               {0x0B, 0x0C},
                               {0x0E, 0x1F},
                               {0x21, 0x21},
                               {0x23, 0x5B},
                               {0x5D, 0x7E},
                               {0x7F, 0xFF}});
  const ParserPtr qcontent = Alt(qtext, quoted_pair);
  const ParserPtr quoted_string =
      Seq(Opt(cfws), Lit("\""), Star(Seq(Opt(fws), qcontent)), Opt(fws), Lit("\""), Opt(cfws));
  const ParserPtr atext =
      Alt(Set({{'A', 'Z'}, {'a', 'z'}, {'0', '9'}}), Chars("-!#$%&'*+/=?^_`{|}~"), nonascii);
  const ParserPtr atom = Seq(Opt(cfws), Plus(atext), Opt(cfws));
  // Example: for "a.b." the loop takes ".b". The final "." has no atext after it, so 3 bytes match
  // and the dot is left to the caller.
  const ParserPtr dot_atom_text = Seq(Plus(atext), Star(Seq(Lit("."), Plus(atext))));
  const ParserPtr dot_atom = Seq(Opt(cfws), dot_atom_text, Opt(cfws));
  const ParserPtr word = Alt(atom, quoted_string);
  const ParserPtr phrase = Plus(word);
  const ParserPtr dtext =
      Set({{0x01, 0x08}, {0x0B, 0x0C}, {0x0E, 0x1F}, {0x21, 0x5A}, {0x5E, 0x7E}, {0x7F, 0xFF}});
  const ParserPtr domain_literal =
      Seq(Opt(cfws), Lit("["), Star(Seq(Opt(fws), Alt(dtext, quoted_pair))), Opt(fws), Lit("]"),
          Opt(cfws));
  const ParserPtr domain = Alt(dot_atom, domain_literal);
  const ParserPtr local_part = Alt(dot_atom, quoted_string);
  Grammar g;
  g.addr_spec = Seq(local_part, Lit("@"), domain);
  g.angle_addr = Seq(Opt(cfws), Lit("<"), g.addr_spec, Lit(">"), Opt(cfws));
  g.name_addr = Seq(Opt(phrase), g.angle_addr);
  // name_addr is tried first. Without an angle bracket it fails, and the bare addr_spec is tried
  // from the start.
  const ParserPtr mailbox = Alt(g.name_addr, g.addr_spec);
  const ParserPtr mailbox_list = Seq(mailbox, Star(Seq(Lit(","), mailbox)));
  // Opt(cfws) never fails, so an empty group such as "team:;" matches all 6 bytes.
  g.group = Seq(phrase, Lit(":"), Alt(mailbox_list, Opt(cfws)), Lit(";"));
  return g;
}

const Grammar& GetGrammar() {
  // The grammar is built on the first call. A function-local static is initialized once even with
  // concurrent callers, and it is never freed.
  static const Grammar* grammar = new Grammar(BuildGrammar());
  return *grammar;
}

}  // namespace

int MatchEmailRule(absl::string_view text, int start) {
  const Grammar& g = GetGrammar();
  const Parser* rule = nullptr;
  switch (start) {
    case 1:
      rule = g.addr_spec.get();
      break;
    case 2:
      rule = g.name_addr.get();
      break;
    case 3:
      rule = g.group.get();
      break;
    case 4:
      rule = g.angle_addr.get();
      break;
    default:
      return -1;
  }
  // The match is anchored only at the start of text; bytes after it are not checked here.
  const int64_t n = rule->Match(text.data(), text.data() + text.size());
  return n < 0 ? -1 : static_cast<int>(n);
}

bool IsGoodEmail(absl::string_view text) {
  // The first rule that matches a prefix decides. Example: for "a@b c", group fails at '@' and
  // addr-spec matches "a@b " (4 bytes, the blank as folding whitespace), so the result is false
  // without trying the other rules.
  for (int start : {3, 1, 2, 4}) {
    const int n = MatchEmailRule(text, start);
    if (n >= 0) return static_cast<size_t>(n) == text.size();
  }
  return false;
}

}  // namespace universal_preprocessor
}  // namespace nlp
