// Writes the three rule files of the English-to-Spanish demo dictionaries
// into the directory given as argv[1]:
//   fallback.pb  sentences of one word, and sentences containing "reads",
//                go to the phrase-based road;
//   nmt_rr.pb    "coche" aligned to "car" (attention 0.05 or more) becomes
//                "automóvil"; "grande" aligned to "big" would become
//                "enorme" only with attention 0.9 or more;
//   stt_rr.pb    the whole text "good morning" is answered "buenos días".
#include <cstdio>
#include <string>

#include "base/file/file_helpers.h"
#include "translating/offline/rapid_response/rapid_response_rules.pb.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: write_rule_files <directory>\n");
    return 2;
  }
  const std::string dir = argv[1];
  translating::offline::FallbackToPBRules fallback;
  fallback.add_rules()->set_max_src_words(1);
  auto* pattern = fallback.add_rules()->mutable_sub_str_match_rule();
  pattern->set_source_pattern("reads");
  pattern->set_exact_match(false);

  translating::offline::NMTRapidResponseRules nmt;
  auto* fix = nmt.add_rules();
  fix->set_source("car");
  fix->set_bad_target("coche");
  fix->set_good_target("automóvil");
  fix->set_attention_threshold(0.05f);
  auto* weak = nmt.add_rules();  // "big" attends to "grande" with less than 0.9
  weak->set_source("big");
  weak->set_bad_target("grande");
  weak->set_good_target("enorme");
  weak->set_attention_threshold(0.9f);

  translating::offline::STTRapidResponseRules stt;
  auto* answer = stt.add_rules();
  answer->set_source("good morning");
  answer->set_target("buenos días");

  for (const auto& [name, bytes] :
       {std::pair<std::string, std::string>{"fallback.pb", fallback.SerializeAsString()},
        {"nmt_rr.pb", nmt.SerializeAsString()},
        {"stt_rr.pb", stt.SerializeAsString()}}) {
    const std::string path = dir + "/" + name;
    if (!file::WriteFile(path, bytes.data(), bytes.size())) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
