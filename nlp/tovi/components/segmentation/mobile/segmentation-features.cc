/*
 * Implements three sentence features: a hashed id of each token's text, a vocabulary id of each
 * token and a vocabulary id of each pair of adjacent tokens. Preprocess computes every id of a
 * sentence once into the feature's named workspace. Compute then reads the id at an index, or
 * returns a reserved outside id for positions the sentence lacks. The two vocabulary features find
 * their vocabulary in Init, through the provider named by the task context. Preprocess uses the
 * vocabulary and reserved ids set there, so Init must run first.
 */
#include "nlp/tovi/components/segmentation/mobile/segmentation-features.h"

#include "nlp/tovi/components/common/mobile/features/feature-hash.h"
#include "nlp/tovi/components/segmentation/mobile/segmenter-utils.h"

namespace nlp_tovi {
namespace mobile {
namespace {

constexpr uint32_t kHashSeed = 0xBEEF;

// Logs the failing feature's name; the callers turn the null into an Init failure.
const segmenter::ModelProvider* ProviderOrError(const TaskContext* context,
                                                const std::string& feature) {
  const segmenter::ModelProvider* provider = segmenter::GetModelProvider(context);
  if (provider == nullptr) {
    LOG(ERROR) << "No segmentation model provider for feature " << feature;
  }
  return provider;
}

// True for positions before the first or after the last token, such as -1 or token_size().
bool Outside(const Sentence& sentence, int index) {
  return index < 0 || index >= sentence.token_size();
}

}  // namespace

// Runs before Init, which sizes the feature type from this value; the default is 1000.
bool HashedCharFeatureFunction::Setup(TaskContext* context) {
  char_id_dimension_ = GetIntParameter("char_id_dimension", 1000);
  // The dimension comes from model text: refuse values that would divide by
  // zero or give negative ids.
  if (char_id_dimension_ < 2) {
    LOG(ERROR) << "Illegal char_id_dimension for feature " << Name() << ": "
               << char_id_dimension_;
    return false;
  }
  return true;
}

bool HashedCharFeatureFunction::Init(TaskContext* context) {
  set_feature_type(new NumericFeatureType(Name(), char_id_dimension_));
  return true;
}

void HashedCharFeatureFunction::RequestWorkspaces(WorkspaceRegistry* registry) {
  workspace_ = registry->Request<VectorIntWorkspace>("hashed-char");
}

void HashedCharFeatureFunction::Preprocess(WorkspaceSet* workspaces, Sentence* sentence) const {
  // A workspace already set from an earlier Preprocess on the same set is kept as it is.
  if (workspaces->Has<VectorIntWorkspace>(workspace_)) return;
  const int n = sentence->token_size();
  auto* values = new VectorIntWorkspace(n);
  // Hashes land in 0 to dimension-2, which leaves dimension-1 as the outside id returned by
  // Compute. With 1000, hashed ids run from 0 to 998 and 999 marks positions outside the sentence.
  const uint32_t modulus = static_cast<uint32_t>(char_id_dimension_ - 1);
  for (int i = 0; i < n; ++i) {
    const std::string& word = sentence->token(i).word();
    values->set_element(i,
                        static_cast<int>(FeatureHash32(word.data(), word.size(), kHashSeed) % modulus));
  }
  workspaces->Set(workspace_, values);
}

FeatureValue HashedCharFeatureFunction::Compute(const WorkspaceSet& workspaces,
                                                const Sentence& sentence, int index) const {
  if (Outside(sentence, index)) return char_id_dimension_ - 1;
  return workspaces.Get<VectorIntWorkspace>(workspace_).element(index);
}

// The reserved ids follow the vocabulary size: a 6000-entry vocabulary gives space 6000, unknown
// 6001, outside 6002 and a domain of 6003.
bool CharFeatureFunction::Init(TaskContext* context) {
  const segmenter::ModelProvider* provider = ProviderOrError(context, Name());
  if (provider == nullptr) return false;
  vocabulary_ = &provider->GetCharVocabulary();
  const int n = static_cast<int>(vocabulary_->size());
  space_id_ = n;
  unknown_id_ = n + 1;
  outside_id_ = n + 2;
  set_feature_type(new NumericFeatureType(Name(), n + 3));
  return true;
}

void CharFeatureFunction::RequestWorkspaces(WorkspaceRegistry* registry) {
  workspace_ = registry->Request<VectorIntWorkspace>("char");
}

void CharFeatureFunction::Preprocess(WorkspaceSet* workspaces, Sentence* sentence) const {
  if (workspaces->Has<VectorIntWorkspace>(workspace_)) return;
  const int n = sentence->token_size();
  auto* values = new VectorIntWorkspace(n);
  for (int i = 0; i < n; ++i) {
    const std::string& word = sentence->token(i).word();
    int id = unknown_id_;
    // The space test comes before the lookup, so a space character in the vocabulary never gets
    // that vocabulary id.
    if (segmenter::IsSpaceChar(word)) {
      id = space_id_;
    } else {
      auto it = vocabulary_->find(word);
      if (it != vocabulary_->end()) id = it->second;
    }
    values->set_element(i, id);
  }
  workspaces->Set(workspace_, values);
}

FeatureValue CharFeatureFunction::Compute(const WorkspaceSet& workspaces,
                                          const Sentence& sentence, int index) const {
  if (Outside(sentence, index)) return outside_id_;
  return workspaces.Get<VectorIntWorkspace>(workspace_).element(index);
}

// With 15000 entries, unknown is 15000, outside is 15001 and the domain is 15002.
bool CharBigramFeatureFunction::Init(TaskContext* context) {
  const segmenter::ModelProvider* provider = ProviderOrError(context, Name());
  if (provider == nullptr) return false;
  vocabulary_ = &provider->GetBigramVocabulary();
  const int n = static_cast<int>(vocabulary_->size());
  unknown_id_ = n;
  outside_id_ = n + 1;
  set_feature_type(new NumericFeatureType(Name(), n + 2));
  return true;
}

void CharBigramFeatureFunction::RequestWorkspaces(WorkspaceRegistry* registry) {
  workspace_ = registry->Request<VectorIntWorkspace>("char-bigram");
}

void CharBigramFeatureFunction::Preprocess(WorkspaceSet* workspaces, Sentence* sentence) const {
  if (workspaces->Has<VectorIntWorkspace>(workspace_)) return;
  const int n = sentence->token_size();
  // Every entry starts as unknown. The last token has no following token, so its entry stays
  // unknown, but Compute never reads it.
  auto* values = new VectorIntWorkspace(n, unknown_id_);
  const std::string& text = sentence->text();
  for (int i = 0; i + 1 < n; ++i) {
    const int64_t start = sentence->token(i).start();
    const int64_t end = sentence->token(i + 1).end();
    // Tokens come from BuildCharSentence, but a caller may hand in any
    // sentence: never read outside its text.
    if (start < 0 || end < start || end >= static_cast<int64_t>(text.size())) continue;
    // The pair is the text bytes from token i's first byte through token i+1's last byte; tokens
    // at 0..2 and 3..5 give bytes 0..5.
    auto it = vocabulary_->find(absl::string_view(text).substr(start, end - start + 1));
    if (it != vocabulary_->end()) values->set_element(i, it->second);
  }
  workspaces->Set(workspace_, values);
}

FeatureValue CharBigramFeatureFunction::Compute(const WorkspaceSet& workspaces,
                                                const Sentence& sentence, int index) const {
  // The last index has no pair, so it gets the outside id, just as positions outside the sentence
  // do; with 4 tokens, index 3 returns outside.
  if (index < 0 || index >= sentence.token_size() - 1) return outside_id_;
  return workspaces.Get<VectorIntWorkspace>(workspace_).element(index);
}

// Each of these names is what a feature specification uses to pick the function in the sentence
// feature family.
LV_TOVI_REGISTER_CLASS(SentenceFeature, "hashed-char", HashedCharFeatureFunction);
LV_TOVI_REGISTER_CLASS(SentenceFeature, "char", CharFeatureFunction);
LV_TOVI_REGISTER_CLASS(SentenceFeature, "char-bigram", CharBigramFeatureFunction);

}  // namespace mobile
}  // namespace nlp_tovi
