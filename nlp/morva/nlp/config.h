// Config: the language pair that a decoder, chart or language-model setting
// belongs to, written as a label of key=value pairs, for example
// "mttrain_srclang=ENGLISH,mttrain_trglang=GERMAN".
//
// Pairs before the first "/" go to config_map, pairs after it to extra_map
// (pieces split on ",", empty pieces dropped; a piece without "=" is a key
// with an empty value). mttrain_srclang and mttrain_trglang are resolved as
// language codes or enumeration names. pair_id is the low 16 bits of the
// wrapping sum over config_map of Hash64StringWithSeed(value,
// Fingerprint64(key)), so the order of the pairs does not matter.
// Configs order by their label (byte-wise). The labels are the system's own
// settings: a duplicate key, a missing language key or an unknown language
// is a fatal check.
#ifndef NLP_MORVA_NLP_CONFIG_H_
#define NLP_MORVA_NLP_CONFIG_H_

#include <map>
#include <string>

namespace morva_nlp {

class Config {
 public:
  explicit Config(const std::string& label);
  Config(int source_language, int target_language);

  const std::string& label() const { return label_; }
  const std::map<std::string, std::string>& config_map() const { return config_map_; }
  const std::map<std::string, std::string>& extra_map() const { return extra_map_; }
  int source_language() const { return source_language_; }
  int target_language() const { return target_language_; }
  int pair_id() const { return pair_id_; }

  bool operator<(const Config& other) const { return label_ < other.label_; }

 private:
  void Parse(const std::string& label);

  std::string label_;
  std::map<std::string, std::string> config_map_;
  std::map<std::string, std::string> extra_map_;
  int source_language_ = 0;
  int target_language_ = 0;
  int pair_id_ = 0;
};

}  // namespace morva_nlp

#endif  // NLP_MORVA_NLP_CONFIG_H_
