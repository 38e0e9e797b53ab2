/*
 * Turns FEL text into a tree of FeatureFunctionDescriptor nodes and prints such trees back.
 * NextToken is a one-token lookahead lexer: it moves the cursor through source_, counts lines, and
 * leaves the current token's kind in item_type_ and its text in item_text_. Parse, ParseFeature,
 * ParseFeatureRest and ParseParameter form a recursive-descent parser. Each of them expects the
 * current token to be read already, and each returns with the token after its construct read.
 * depth_ is shared across the recursion to bound nesting, and Initialize resets every field, so
 * one parser object can parse several texts.
 */
#include "nlp/tovi/components/common/mobile/fel/fel-parser.h"

#include "absl/strings/str_cat.h"
#include "base/logging.h"
#include "nlp/tovi/components/common/mobile/fel/task-spec-utils.h"

namespace nlp_tovi {
namespace mobile {
namespace {

// ASCII-only classes: bytes from 0x80 up are none of them.
bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAsciiSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
// '/' may start a name and '-' may appear inside one, so x/y-z is a single NAME; a leading '-'
// starts a number instead.
bool IsValidCharAtStartOfIdentifier(char c) { return IsAsciiLetter(c) || c == '_' || c == '/'; }
bool IsValidCharInsideIdentifier(char c) {
  return IsAsciiLetter(c) || IsAsciiDigit(c) || c == '-' || c == '_' || c == '/';
}
// A number token is a sign or digit followed only by digits and dots: 1.5 is one token (ParseInt32
// refuses it later), while 0x1F splits into NUMBER 0 and NAME x1F.
bool IsValidCharAtStartOfNumber(char c) { return IsAsciiDigit(c) || c == '+' || c == '-'; }
bool IsValidCharInsideNumber(char c) { return IsAsciiDigit(c) || c == '.'; }

}  // namespace

// Line counting starts at 1 and the token kind starts as END.
void FELParser::Initialize(const std::string& source) {
  source_ = source;
  current_ = 0;
  line_start_ = 0;
  item_start_ = 0;
  line_number_ = 1;
  item_line_number_ = 1;
  item_type_ = END;
  item_text_.clear();
  depth_ = 0;
}

// The line reported is where the token started, but the position and excerpt come from the
// cursor's current line: position is item_start_ minus line_start_ plus 1, and the excerpt runs
// from that line's start up to the cursor, trimmed to its tail.
void FELParser::Error(const std::string& message) {
  LOG(ERROR) << "Error in feature model, line " << item_line_number_ << ", position "
             << (static_cast<int64_t>(item_start_) - static_cast<int64_t>(line_start_) + 1) << ": " << message << "\n    "
             << TextForLog(absl::string_view(source_).substr(line_start_, current_ - line_start_),
                           /*keep_tail=*/true)
             << " <--HERE";
}

// Past the end it logs and yields '\0'; the lexer checks IsAtEnd before each read.
char FELParser::CurrentChar() const {
  if (current_ < source_.size()) return source_[current_];
  LOG(ERROR) << "Unsafe char read";
  return '\0';
}

void FELParser::Next() {
  if (IsAtEnd()) return;
  // Crossing a newline bumps the line count and marks the next byte as the new line's start, which
  // Error uses for positions.
  if (source_[current_] == '\n') {
    ++line_number_;
    line_start_ = current_ + 1;
  }
  ++current_;
}

// Returns false only for an unterminated string; at end of input it yields an END token with empty
// text.
bool FELParser::NextToken() {
  // Skip white space and "#" comments.
  while (!IsAtEnd()) {
    const char c = CurrentChar();
    // A comment stops before its newline, which the next pass skips as white space.
    if (c == '#') {
      while (!IsAtEnd() && CurrentChar() != '\n') Next();
    } else if (IsAsciiSpace(c)) {
      Next();
    } else {
      break;
    }
  }

  // Start and line are taken after skipping, so errors point at the token, not at the white space
  // before it.
  item_start_ = current_;
  item_line_number_ = line_number_;
  if (IsAtEnd()) {
    item_type_ = END;
    item_text_.clear();
    return true;
  }

  const char c = CurrentChar();
  // Numbers are tried before names, which is why a leading sign never begins a name.
  if (IsValidCharAtStartOfNumber(c)) {
    Next();
    while (!IsAtEnd() && IsValidCharInsideNumber(CurrentChar())) Next();
    item_type_ = NUMBER;
    item_text_ = source_.substr(item_start_, current_ - item_start_);
    return true;
  }
  // Strings have no escapes and may span lines; the quotes are left out of item_text_.
  if (c == '"') {
    Next();
    const size_t start = current_;
    while (!IsAtEnd() && CurrentChar() != '"') Next();
    if (IsAtEnd()) {
      Error("Unterminated string");
      return false;
    }
    item_type_ = STRING;
    item_text_ = source_.substr(start, current_ - start);
    Next();
    return true;
  }
  if (IsValidCharAtStartOfIdentifier(c)) {
    Next();
    while (!IsAtEnd() && IsValidCharInsideIdentifier(CurrentChar())) Next();
    item_type_ = NAME;
    item_text_ = source_.substr(item_start_, current_ - item_start_);
    return true;
  }
  // Any other byte is a token of its own; the unsigned cast gives bytes from 0x80 up the kinds 128
  // to 255, apart from the negative NAME, NUMBER and STRING.
  item_type_ = static_cast<unsigned char>(c);
  item_text_ = std::string(1, c);
  Next();
  return true;
}

// Appends to result without clearing it; the top level is a run of NAME-led features ended by END.
bool FELParser::Parse(const std::string& source, FeatureModel* result) {
  Initialize(source);
  if (!NextToken()) return false;
  while (item_type_ == NAME) {
    const std::string type = item_text_;
    if (!NextToken()) return false;
    // A name followed by '=' at top level, as in a = 1, gets its own message.
    if (item_type_ == '=') {
      Error("Invalid syntax: feature expected");
      return false;
    }
    FeatureFunctionDescriptor* descriptor = result->add_feature();
    descriptor->set_type(type);
    if (!ParseFeature(descriptor)) return false;
  }
  // Any other stray token, such as the ',' in a, b, ends the loop here.
  if (item_type_ != END) {
    Error("Feature type name expected");
    return false;
  }
  return true;
}

bool FELParser::ParseFeature(FeatureFunctionDescriptor* result) {
  // Model texts may come from files: a bound on nesting keeps this recursion
  // (and the recursive setup and printing of the tree) off the stack limit.
  if (++depth_ > kMaxNestingDepth) {
    Error("Feature nesting too deep");
    return false;
  }
  // The body lives in ParseFeatureRest so that depth_ is decremented on every return path.
  const bool ok = ParseFeatureRest(result);
  --depth_;
  return ok;
}

// The parts come in a fixed order: parameter list, then :name, then either a { } block or a .
// chain.
bool FELParser::ParseFeatureRest(FeatureFunctionDescriptor* result) {
  if (item_type_ == '(') {
    if (!NextToken()) return false;
    if (!ParseParameter(result)) return false;
    // b(1,2) reads two positional numbers; the second overwrites the argument, giving 2.
    while (item_type_ == ',') {
      if (!NextToken()) return false;
      if (!ParseParameter(result)) return false;
    }
    if (item_type_ != ')') {
      Error(") expected");
      return false;
    }
    if (!NextToken()) return false;
  }

  if (item_type_ == ':') {
    if (!NextToken()) return false;
    // A name may be a bare name or a quoted string; a number, as in a:3, is refused.
    if (item_type_ != NAME && item_type_ != STRING) {
      Error("Feature name expected");
      return false;
    }
    result->set_name(item_text_);
    if (!NextToken()) return false;
  }

  if (item_type_ == '{') {
    if (!NextToken()) return false;
    // An empty block a { } is accepted; the loop ends at the first token that is not a name, and
    // that token must be '}'.
    while (item_type_ == NAME) {
      const std::string type = item_text_;
      if (!NextToken()) return false;
      FeatureFunctionDescriptor* child = result->add_feature();
      child->set_type(type);
      if (!ParseFeature(child)) return false;
    }
    if (item_type_ != '}') {
      Error("Feature type name expected");
      return false;
    }
    if (!NextToken()) return false;
  } else if (item_type_ == '.') {
    if (!NextToken()) return false;
    if (item_type_ != NAME) {
      Error("Feature type name expected");
      return false;
    }
    const std::string type = item_text_;
    if (!NextToken()) return false;
    FeatureFunctionDescriptor* child = result->add_feature();
    child->set_type(type);
    // d.e(-1).f makes e the only child of d and f the only child of e; each dot adds one nesting
    // level.
    return ParseFeature(child);
  }
  return true;
}

// A NAME starts name=value, and the value keeps its text (quotes stripped from strings), so p=2
// stores "2"; a NUMBER sets the positional argument.
bool FELParser::ParseParameter(FeatureFunctionDescriptor* result) {
  if (item_type_ == NAME) {
    const std::string name = item_text_;
    if (!NextToken()) return false;
    if (item_type_ != '=') {
      Error("= expected");
      return false;
    }
    if (!NextToken()) return false;
    if (item_type_ != NAME && item_type_ != NUMBER && item_type_ != STRING) {
      Error("Parameter value expected");
      return false;
    }
    const std::string value = item_text_;
    if (!NextToken()) return false;
    Parameter* parameter = result->add_parameter();
    parameter->name = name;
    parameter->value = value;
    return true;
  }
  if (item_type_ == NUMBER) {
    int32_t argument = 0;
    // ParseInt32 picks the base itself, so 010 gives 8, 08 fails, and INT32_MAX and INT32_MIN are
    // refused.
    if (!ParseInt32(item_text_.c_str(), &argument)) {
      Error("Unable to parse number");
      return false;
    }
    if (!NextToken()) return false;
    result->set_argument(argument);
    return true;
  }
  Error("Syntax error in parameter list");
  return false;
}

// An argument of 0 is not printed, so a(0) and a print alike; parameter values are always quoted,
// so size=2 prints as size="2", which parses back to the same text.
void NodeToFEL(const FeatureFunctionDescriptor& function, std::string* output) {
  absl::StrAppend(output, function.type());
  if (function.argument() != 0 || function.parameter_size() > 0) {
    absl::StrAppend(output, "(");
    bool first = true;
    if (function.argument() != 0) {
      absl::StrAppend(output, function.argument());
      first = false;
    }
    for (const Parameter& parameter : function.parameter()) {
      if (!first) absl::StrAppend(output, ",");
      first = false;
      absl::StrAppend(output, parameter.name, "=\"", parameter.value, "\"");
    }
    absl::StrAppend(output, ")");
  }
}

// Follows single-child links as a . chain, then prints several children in braces; a one-child
// block therefore prints as a chain, and :name is never printed.
void ToFEL(const FeatureFunctionDescriptor& function, std::string* output) {
  const FeatureFunctionDescriptor* node = &function;
  NodeToFEL(*node, output);
  while (node->feature_size() == 1) {
    node = &node->feature(0);
    absl::StrAppend(output, ".");
    NodeToFEL(*node, output);
  }
  // A space follows the closing brace, as in offset(1) { char char-bigram } with its trailing
  // blank.
  if (node->feature_size() > 1) {
    absl::StrAppend(output, " { ");
    for (int i = 0; i < node->feature_size(); ++i) {
      if (i > 0) absl::StrAppend(output, " ");
      ToFEL(node->feature(i), output);
    }
    absl::StrAppend(output, " } ");
  }
}

}  // namespace mobile
}  // namespace nlp_tovi
