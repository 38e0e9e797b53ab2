/*
 * Splits text into words by deciding, for each character, whether it starts a new word. The text
 * becomes a sentence of character tokens, and spaces always separate words. The classifier network
 * is asked only about characters between two non-space characters (fewer in an English model), all
 * in one batch. Characters not marked as starts are appended to the previous word, and the
 * finished words with valid offsets pass to the caller.
 */
#include "nlp/tovi/components/segmentation/mobile/binary-segmenter.h"

#include "base/logging.h"
#include "i18n/languages/internal/languages.h"
#include "i18n/utf8/char_properties.h"
#include "nlp/tovi/components/segmentation/mobile/model-provider.h"
#include "nlp/tovi/components/segmentation/mobile/segmenter-utils.h"
#include "nlp/tovi/components/segmentation/mobile/static-model-provider.h"

namespace nlp_tovi {
namespace mobile {
namespace {

constexpr char kPrefix[] = "bin_segmenter";

// Runs the punctuation-or-symbol check over one character's bytes.
bool IsPunct(const std::string& c) {
  return IsPunctuationOrSymbol(c.data(), static_cast<int32_t>(c.size()));
}

}  // namespace

bool EmbeddingNetworkClassifier::Init(const EmbeddingNetworkParams& params,
                                      const TaskContext& context,
                                      const std::string& extra_parameter,
                                      const std::string& extra_value) {
  // Cleared first so that a failed re-Init leaves the classifier invalid.
  valid_ = false;
  // Parameters may come from a provider other than the compiled-in one:
  // refuse inconsistent ones instead of failing a check later.
  std::string error;
  network_ = EmbeddingNetwork::CreateValidated(&params, &error);
  if (network_ == nullptr) {
    LOG(ERROR) << "Invalid segmentation network: " << error;
    return false;
  }
  // Keeps a raw pointer to network_, which must outlive it.
  batched_network_ = std::make_unique<BatchedEmbeddingNetwork>(network_.get());
  // Works on a copy, so the caller's context stays unchanged and the extra parameter exists only
  // here.
  TaskContext copy = context;
  copy.SetParameter(extra_parameter, extra_value);
  bool ok = extraction_.mutable_extractor()->Setup(&copy);
  i18n::languages::Language language = i18n::languages::UNKNOWN_LANGUAGE;
  if (ok) ok = i18n::languages::LanguageFromCode(copy.GetParameter("language", ""), &language);
  // Stays UNKNOWN_LANGUAGE when setup or the code lookup fails.
  language_ = language;
  ok = ok && extraction_.InitFeatureExtraction(&copy);
  valid_ = ok;
  return valid_;
}

int EmbeddingNetworkClassifier::Classify(const WorkspaceSet& workspaces, const Sentence& sentence,
                                         int index, std::vector<FeatureVector>* features,
                                         std::vector<float>* scores) const {
  features->resize(num_spaces());
  extraction_.extractor().FillFeatures(workspaces, sentence, index, features);
  network_->ComputeFinalScores(*features, scores);
  return ArgMax(*scores);
}

void EmbeddingNetworkClassifier::ClassifyTokens(const WorkspaceSet& workspaces,
                                                const Sentence& sentence,
                                                const std::vector<int>& indexes,
                                                std::vector<int>* labels,
                                                BatchedEmbeddingNetwork::ScoreMatrix* scores) const {
  // Features for all indexes are gathered first so the network scores them as one batch, with one
  // score row per index in the same order.
  std::vector<std::vector<FeatureVector>> features(indexes.size());
  for (size_t k = 0; k < indexes.size(); ++k) {
    features[k].resize(num_spaces());
    extraction_.extractor().FillFeatures(workspaces, sentence, indexes[k], &features[k]);
  }
  batched_network_->ComputeFinalScores(features, scores);
  // An empty index list yields empty labels.
  labels->resize(indexes.size());
  std::vector<float> row;
  for (size_t k = 0; k < indexes.size(); ++k) {
    // Each row is copied into a vector for ArgMax.
    row.assign(scores->row(k).data(), scores->row(k).data() + scores->cols());
    (*labels)[k] = ArgMax(row);
  }
}

BinarySegmenter::BinarySegmenter(const std::string& model_provider_name)
    : classifier_(std::make_unique<EmbeddingNetworkClassifier>(kPrefix)) {
  const segmenter::ModelProvider* provider = segmenter::GetModelProvider(model_provider_name);
  // On any missing provider piece the constructor returns with the classifier never initialized.
  if (provider == nullptr) {
    LOG(ERROR) << "Unable to get model provider " << model_provider_name;
    return;
  }
  const EmbeddingNetworkParams* params = provider->GetNNParams();
  if (params == nullptr) {
    LOG(ERROR) << "Unable to get NN params";
    return;
  }
  const TaskContext* context = provider->GetTaskContext();
  if (context == nullptr) {
    LOG(ERROR) << "Unable to get TaskContext";
    return;
  }
  classifier_->Init(*params, *context, segmenter::ModelProviderParameter(), model_provider_name);
}

BinarySegmenter::~BinarySegmenter() = default;

void BinarySegmenter::Segment(absl::string_view text, std::vector<Token*>* tokens) const {
  // Tokens already in the list are deleted, since the caller hands over ownership of its contents.
  for (Token* token : *tokens) delete token;
  tokens->clear();
  if (!is_valid()) {
    LOG(WARNING) << "Tokenize invoked on invalid tokenizer";
    return;
  }
  Sentence sentence;
  segmenter::BuildCharSentence(text, &sentence);
  WorkspaceSet workspaces;
  // The workspaces are filled once and shared by every classification below.
  classifier_->Preprocess(&workspaces, &sentence);

  const bool english = classifier_->language() == i18n::languages::ENGLISH;
  const int n = sentence.token_size();
  std::vector<bool> space(n);
  for (int i = 0; i < n; ++i) space[i] = segmenter::IsSpaceChar(sentence.token(i).word());
  // The characters whose start the network decides: not a space, not the
  // first, not after a space (in an English model only next to punctuation
  // or before an apostrophe). They are scored together.
  std::vector<int> consulted;
  // Outside English, "ab c" consults only b at index 1: a is first, and c follows a space.
  for (int i = 1; i < n; ++i) {
    if (space[i] || space[i - 1]) continue;
    if (english && !(IsPunct(sentence.token(i - 1).word()) || IsPunct(sentence.token(i).word()) ||
                     (i + 1 < n && sentence.token(i + 1).word() == "'"))) {
      continue;
    }
    consulted.push_back(i);
  }
  std::vector<int> labels;
  BatchedEmbeddingNetwork::ScoreMatrix scores;
  classifier_->ClassifyTokens(workspaces, sentence, consulted, &labels, &scores);

  std::vector<std::unique_ptr<Token>> words;
  size_t next_consulted = 0;
  for (int i = 0; i < n; ++i) {
    const Token& c = sentence.token(i);
    if (space[i]) continue;
    bool start_word = i == 0 || space[i - 1] || words.empty();
    if (next_consulted < consulted.size() && consulted[next_consulted] == i) {
      // Label 1 starts a word and any other label joins the previous one: for "ab c", label 0 on b
      // gives "ab" and "c", while label 1 gives "a", "b" and "c".
      start_word = start_word || labels[next_consulted] == 1;
      ++next_consulted;
    }
    if (start_word) {
      auto word = std::make_unique<Token>();
      word->set_word(c.word());
      word->set_start(c.start());
      word->set_end(c.end());
      words.push_back(std::move(word));
    } else {
      Token* last = words.back().get();
      last->mutable_word()->append(c.word());
      last->set_end(c.end());
    }
  }
  for (auto& word : words) {
    // Words that fail the offset check are dropped and freed with their unique_ptr.
    if (!segmenter::TokenHasValidOffsets(sentence, *word)) continue;
    tokens->push_back(word.get());  // owned by the caller once it is in the list
    // The push comes before the release, so the pointer is never left unowned if the push fails.
    word.release();
  }
}

// Uses the compiled-in static model provider.
SegmenterForTranslate::SegmenterForTranslate()
    : BinarySegmenter(segmenter::StaticModelProviderName()) {}

}  // namespace mobile
}  // namespace nlp_tovi
