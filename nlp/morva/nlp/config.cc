/*
 * Parses a configuration label into two key/value maps, resolves the source and target language
 * keys to enumeration values, and derives a 16-bit pair id from the main map. Both constructors go
 * through Parse; the second first builds a label from enumeration names. The helpers split the
 * comma list and look up a language key. Each helper stops the process on a duplicate key, an
 * absent key or an unknown language.
 */
#include "nlp/morva/nlp/config.h"

#include <cstdint>
#include <utility>

#include "absl/strings/str_split.h"
#include "absl/strings/string_view.h"
#include "base/logging.h"
#include "i18n/languages/internal/languages.h"
#include "util/hash/string_hash.h"

namespace morva_nlp {
namespace {

void ParsePairs(absl::string_view text, std::map<std::string, std::string>* m) {
  for (absl::string_view piece : absl::StrSplit(text, ',', absl::SkipEmpty())) {
    // MaxSplits with 1 keeps any later '=' in the value: "a=b=c" gives key "a" and value "b=c".
    std::pair<std::string, std::string> value(
        absl::StrSplit(piece, absl::MaxSplits('=', 1)));
    if (!m->insert(value).second) {
      LOG(FATAL).AppendCheckFailure("InsertIfNotPresent(m, value)")
          << "duplicate value: " << value.first;
    }
  }
}

int ResolveLanguage(const std::map<std::string, std::string>& config_map, const char* key) {
  i18n::languages::Language lang;
  auto it = config_map.find(key);
  if (!(it != config_map.end())) {
    LOG(FATAL).AppendCheckFailure("it != m.end()") << "Map key not found: " << key;
  }
  if (!i18n::languages::LanguageFromCodeOrName(it->second, &lang)) {
    LOG(FATAL).AppendCheckFailure(
        "LanguageFromCodeOrName(gtl::FindOrDie(config_map, key), &lang)");
  }
  return static_cast<int>(lang);
}

}  // namespace

Config::Config(const std::string& label) { Parse(label); }

Config::Config(int source_language, int target_language) {
  Parse(std::string("mttrain_srclang=") +
        i18n::languages::LanguageName(static_cast<i18n::languages::Language>(source_language)) +
        ",mttrain_trglang=" +
        i18n::languages::LanguageName(static_cast<i18n::languages::Language>(target_language)));
}

void Config::Parse(const std::string& label) {
  // With no '/', find returns npos and substr(0, npos) takes the whole label, so extra_map stays
  // empty.
  const size_t slash = label.find('/');
  const absl::string_view all(label);
  ParsePairs(all.substr(0, slash), &config_map_);
  if (slash != std::string::npos) ParsePairs(all.substr(slash + 1), &extra_map_);
  source_language_ = ResolveLanguage(config_map_, "mttrain_srclang");
  target_language_ = ResolveLanguage(config_map_, "mttrain_trglang");
  uint64_t sum = 0;
  // Only config_map enters the sum, so text after '/' never changes the id.
  for (const auto& [key, value] : config_map_) {
    sum += Hash64StringWithSeed(value, Fingerprint64(key));
  }
  pair_id_ = static_cast<int>(sum & 0xFFFF);
  // The whole label is stored, extra part included, so ordering also compares the part after '/'.
  label_ = label;
}

}  // namespace morva_nlp
