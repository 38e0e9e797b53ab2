// The feature extraction language (FEL): a model is a list of feature
// functions by registered name, each with an optional parameter list (named
// values and a positional number), an optional ":name" and nested features
// ("{ a b }" or ".a"). FELParser reads such text into descriptors; ToFEL
// prints a descriptor back (names of the ":" form are not printed).
//
//   offset(-1).word-byte hashed-char-ngrams(size=2,id_dim="100"):ngrams
//
// Every parse error (including nesting deeper than kMaxNestingDepth) is logged as one ERROR line with its line, position and
// an excerpt ending in " <--HERE", and makes Parse return false.
#ifndef NLP_TOVI_COMPONENTS_COMMON_MOBILE_FEL_FEL_PARSER_H_
#define NLP_TOVI_COMPONENTS_COMMON_MOBILE_FEL_FEL_PARSER_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace nlp_tovi {
namespace mobile {

struct Parameter {
  std::string name;
  std::string value;
};

// One node of a parsed feature model.
class FeatureFunctionDescriptor {
 public:
  const std::string& type() const { return type_; }
  void set_type(const std::string& type) { type_ = type; }
  const std::string& name() const { return name_; }
  void set_name(const std::string& name) { name_ = name; }
  int32_t argument() const { return argument_; }
  void set_argument(int32_t argument) { argument_ = argument; }

  // Named parameters in text order, duplicates kept.
  const std::vector<Parameter>& parameter() const { return parameter_; }
  int parameter_size() const { return static_cast<int>(parameter_.size()); }
  Parameter* add_parameter() {
    parameter_.emplace_back();
    return &parameter_.back();
  }

  // Nested features, in order.
  int feature_size() const { return static_cast<int>(feature_.size()); }
  const FeatureFunctionDescriptor& feature(int i) const { return *feature_[i]; }
  FeatureFunctionDescriptor* mutable_feature(int i) { return feature_[i].get(); }
  FeatureFunctionDescriptor* add_feature() {
    feature_.push_back(std::make_unique<FeatureFunctionDescriptor>());
    return feature_.back().get();
  }

 private:
  std::string type_;
  std::string name_;
  int32_t argument_ = 0;
  std::vector<Parameter> parameter_;
  std::vector<std::unique_ptr<FeatureFunctionDescriptor>> feature_;
};

// The top-level features of a model.
class FeatureModel {
 public:
  int feature_size() const { return static_cast<int>(feature_.size()); }
  const FeatureFunctionDescriptor& feature(int i) const { return *feature_[i]; }
  FeatureFunctionDescriptor* mutable_feature(int i) { return feature_[i].get(); }
  FeatureFunctionDescriptor* add_feature() {
    feature_.push_back(std::make_unique<FeatureFunctionDescriptor>());
    return feature_.back().get();
  }

 private:
  std::vector<std::unique_ptr<FeatureFunctionDescriptor>> feature_;
};

class FELParser {
 public:
  // Token kinds; any other token is a single character whose kind is its
  // code (0 to 255).
  enum TokenKind { END = 0, NAME = -1, NUMBER = -2, STRING = -3 };

  // Deepest nesting of features accepted; deeper models fail with
  // "Feature nesting too deep".
  static constexpr int kMaxNestingDepth = 64;

  // Parses `source` into `result`. True when the whole text was read; on
  // false `result` may hold the features parsed so far.
  bool Parse(const std::string& source, FeatureModel* result);

 private:
  void Initialize(const std::string& source);
  void Error(const std::string& message);
  bool IsAtEnd() const { return current_ >= source_.size(); }
  char CurrentChar() const;
  void Next();
  bool NextToken();
  bool ParseFeature(FeatureFunctionDescriptor* result);
  bool ParseFeatureRest(FeatureFunctionDescriptor* result);
  bool ParseParameter(FeatureFunctionDescriptor* result);

  std::string source_;
  size_t current_ = 0;
  size_t line_start_ = 0;
  size_t item_start_ = 0;
  int line_number_ = 0;
  int item_line_number_ = 0;
  int item_type_ = END;
  std::string item_text_;
  int depth_ = 0;
};

// Appends the descriptor and its whole subtree in FEL.
void ToFEL(const FeatureFunctionDescriptor& function, std::string* output);

// Appends the descriptor's type and parameter list only.
void NodeToFEL(const FeatureFunctionDescriptor& function, std::string* output);

}  // namespace mobile
}  // namespace nlp_tovi

#endif  // NLP_TOVI_COMPONENTS_COMMON_MOBILE_FEL_FEL_PARSER_H_
