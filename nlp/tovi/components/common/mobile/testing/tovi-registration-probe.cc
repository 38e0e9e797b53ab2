// Probe: the feature functions of the on-device NLP framework and its message
// extensions, registered from static initialisers, are present inside the
// JNI library. Depends only on the family registries and the messages.
#include <string>

#include "nlp/tovi/components/common/mobile/embedding_network.pb.h"
#include "nlp/tovi/components/common/mobile/sentence-features.h"
#include "nlp/tovi/components/common/mobile/sentence.pb.h"
#include "nlp/tovi/components/dependencies/mobile/parser-features.h"
#include "translate/native/testing/registration_probe.h"

namespace {

using nlp_tovi::mobile::ParserFeature;
using nlp_tovi::mobile::ParserIndexFeature;
using nlp_tovi::mobile::SentenceFeature;

template <class Family>
void Expect(const char* name, std::string* missing) {
  if (Family::Lookup(name) == nullptr) {
    *missing += std::string(Family::registry()->name) + "/" + name + " ";
  }
}

bool ToviRegistered(std::string* error) {
  std::string missing;
  for (const char* name : {"hashed-char-ngrams", "offset", "word-byte"}) {
    Expect<SentenceFeature>(name, &missing);
  }
  for (const char* name : {"input", "stack"}) Expect<ParserFeature>(name, &missing);
  for (const char* name : {"offset", "token"}) Expect<ParserIndexFeature>(name, &missing);

  // Extensions are found by number only when registered: field 120558943 of
  // a sentence, and field 129692954 of a network message.
  nlp_tovi::mobile::Sentence sentence;
  sentence.MutableExtension(nlp_tovi::mobile::ReorderingForSentence::reordering)
      ->add_predicted_order(1);
  nlp_tovi::mobile::Sentence parsed_sentence;
  if (!parsed_sentence.ParseFromString(sentence.SerializeAsString()) ||
      !parsed_sentence.HasExtension(nlp_tovi::mobile::ReorderingForSentence::reordering)) {
    missing += "extension 120558943 of nlp_tovi.mobile.Sentence ";
  }
  nlp_tovi::mobile::EmbeddingNetworkProto network;
  network.MutableExtension(nlp_tovi::mobile::task_spec)->add_parameter()->set_name("p");
  nlp_tovi::mobile::EmbeddingNetworkProto parsed_network;
  if (!parsed_network.ParseFromString(network.SerializeAsString()) ||
      !parsed_network.HasExtension(nlp_tovi::mobile::task_spec)) {
    missing += "extension 129692954 of nlp_tovi.mobile.EmbeddingNetworkProto ";
  }
  if (!missing.empty()) {
    *error = "not registered: " + missing;
    return false;
  }
  return true;
}

}  // namespace

LV_REGISTRATION_PROBE(tovi, ToviRegistered);
