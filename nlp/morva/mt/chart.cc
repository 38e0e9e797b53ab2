/*
 * Builds the decoding lattice of a sentence. The tokens are put in surface order and split into
 * words, a node is added at each word boundary, and an edge is added for each phrase-table target
 * of each matching source span. Begin and end edges stand outside the lattice and carry fixed
 * phrases. From the rift words of the language pair and the tokens' group annotations, it then
 * derives rift numbers and wall distances per position. Edges are written to messages and read
 * back from them by resolving their phrases in the chart's own copy of the table.
 */
#include "nlp/morva/mt/chart.h"

#include <algorithm>
#include <limits>
#include <tuple>
#include <utility>

#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "base/logging.h"
#include "util/gtl/container_printing.h"

namespace morva_mt {
namespace {

constexpr int kReorderedPosition = 0;  // token annotation: position after reordering
constexpr int kRiftGroup = 1;          // token annotation: rift group number

const nlp::TokenAnnotation* FindAnnotation(const nlp::Token& token, int type) {
  for (const nlp::TokenAnnotation& a : token.annotations()) {
    if (a.type() == type) return &a;
  }
  return nullptr;
}

// Token indices in surface order: by their reordered positions when every
// token carries one and together they form a permutation, else as given.
std::vector<int> SurfaceOrder(const nlp::Segment& segment) {
  // Tokens with positions [2, 0, 1] give order [1, 2, 0]. A missing, out-of-range or repeated
  // position gives the identity order.
  const int n = segment.tokens_size();
  std::vector<int> order(n, -1);
  bool permutation = true;
  for (int t = 0; t < n && permutation; ++t) {
    const nlp::TokenAnnotation* a = FindAnnotation(segment.tokens(t), kReorderedPosition);
    if (a == nullptr || a->labels_size() == 0 || !a->labels(0).has_value()) {
      permutation = false;
      break;
    }
    const int pos = a->labels(0).value();
    if (pos < 0 || pos >= n || order[pos] != -1) {
      permutation = false;
      break;
    }
    order[pos] = t;
  }
  if (!permutation) {
    for (int t = 0; t < n; ++t) order[t] = t;
  }
  return order;
}

std::vector<absl::string_view> Pieces(const std::string& text) {
  // Runs of spaces give no empty pieces: "a  b" is two words.
  return absl::StrSplit(text, ' ', absl::SkipEmpty());
}

void WordsToMessage(const std::vector<std::string>& words,
                    google::protobuf::RepeatedPtrField<std::string>* out) {
  out->Clear();
  for (const std::string& w : words) *out->Add() = w;
}

}  // namespace

bool TrgPhrase::operator<(const TrgPhrase& other) const {
  // Features take no part in the order.
  return std::tie(words, aux_words, ref_a, ref_b, type) <
         std::tie(other.words, other.aux_words, other.ref_a, other.ref_b, other.type);
}

void TrgPhrase::ToMessage(TrgPhrasePB* pb) const {
  WordsToMessage(words, pb->mutable_words());
  WordsToMessage(aux_words, pb->mutable_aux_words());
  features.ToMessage(pb->mutable_features());
  pb->set_ref_a(ref_a);
  pb->set_ref_b(ref_b);
  pb->set_type(static_cast<TrgPhrasePB::Type>(type));
}

void TrgPhrase::FromMessage(const TrgPhrasePB& pb) {
  words.assign(pb.words().begin(), pb.words().end());
  aux_words.assign(pb.aux_words().begin(), pb.aux_words().end());
  features.FromMessage(pb.features());
  ref_a = pb.ref_a();
  ref_b = pb.ref_b();
  type = pb.type();
}

Chart::Chart(const ChartSpec& spec) : spec_(spec) {
  for (const ChartSpec::Config& config : spec_.config()) {
    const int id = morva_nlp::Config(config.label()).pair_id();
    // There is one rift word set per language pair; a repeated pair id is fatal.
    auto res = rift_words_.emplace(id, std::set<std::string>());
    CHECK(res.second) << "duplicate key: " << id;
    res.first->second.insert(config.rift_word().begin(), config.rift_word().end());
    res.first->second.insert(config.extra_rift_word().begin(), config.extra_rift_word().end());
  }
  begin_src_ = {"<S>"};
  begin_trg_.words = {"<S>"};
  begin_trg_.aux_words = {"<S>"};
  begin_trg_.ref_a = 1;
  begin_trg_.ref_b = 1;
  end_src_ = {"</S>"};
  end_trg_.words = {"</S>"};
  end_trg_.aux_words = {"</S>"};
  end_trg_.ref_a = 1;
  end_trg_.ref_b = 1;
  begin_edge_ = ChartEdge{&begin_src_, &begin_trg_, 0.0f, -1, 0};
  // Build later sets the end edge's span to [n, n + 1).
  end_edge_ = ChartEdge{&end_src_, &end_trg_, 0.0f, std::numeric_limits<int>::max() - 1,
                        std::numeric_limits<int>::max()};
}

Chart::~Chart() { Clear(); }

void Chart::Build(const PhraseTable& table) {
  Clear();
  backbone_.clear();
  // Edges point into this copy, so they stay valid while the chart keeps it.
  pt_ = std::make_unique<PhraseTable>(table);

  const std::vector<int> order = SurfaceOrder(pt_->segment);
  std::vector<std::string> surface;
  for (int t : order) {
    for (absl::string_view piece : Pieces(pt_->segment.tokens(t).text())) {
      surface.emplace_back(piece);
    }
  }
  const int n = static_cast<int>(surface.size());

  // n words give n + 1 nodes, one per boundary.
  for (int i = 0; i <= n; ++i) backbone_.push_back(AddNode());

  max_src_len_ = 0;
  // The longest source phrase bounds how far each span search extends.
  for (const auto& entry : *pt_) {
    max_src_len_ = std::max(max_src_len_, static_cast<int>(entry.first.size()));
  }
  max_len_.assign(n, 0);

  SrcPhrase key;
  for (int start = 0; start < n; ++start) {
    key.clear();
    for (int length = 1; length <= max_src_len_ && start + length <= n; ++length) {
      key.push_back(surface[start + length - 1]);
      auto kv = pt_->find(key);
      // A span missing from the table does not end the search, because a longer phrase from the
      // same start may still be there.
      if (kv == pt_->end()) continue;
      for (const auto& [trg, score] : kv->second) {
        if (trg.type != 0 && trg.type != 9) continue;
        AddEdge(backbone_[start], backbone_[start + length],
                ChartEdge{&kv->first, &trg, score, start, start + length});
        // Lengths grow, so this ends up as the longest span with an edge at start.
        max_len_[start] = length;
      }
    }
  }

  size_t num_weights = 0;
  for (const FF& ff : pt_->ffs) num_weights += ff.weights_size();
  // The begin and end phrases carry zero features, one for each weight of every feature function.
  begin_trg_.features.Assign(num_weights, 0.0);
  end_trg_.features.Assign(num_weights, 0.0);
  end_edge_.start = n;
  end_edge_.end = n + 1;

  if (VLOG_IS_ON(1)) VLOG(1) << AsDot(true);

  ComputeZonesAndWalls(surface, order);
}

void Chart::ComputeZonesAndWalls(const std::vector<std::string>& surface,
                                 const std::vector<int>& token_order) {
  const int n = static_cast<int>(surface.size());
  static const std::set<std::string>* const kNoWords = new std::set<std::string>();
  const int id = pt_->config.pair_id();
  auto found = rift_words_.find(id);
  // A pair without rift words uses an empty set.
  const std::set<std::string>& words = found == rift_words_.end() ? *kNoWords : found->second;
  std::vector<bool> boundary(n);
  for (int i = 0; i < n; ++i) boundary[i] = words.count(surface[i]) > 0;

  CHECK_EQ(backbone_.size(), surface.size() + 1);
  // rift_ has n + 2 entries. For words w0 w1 w2 with only w1 a rift word, rift_ is [0, 1, 2, 3,
  // 4]; with no rift words it is [0, 1, 1, 1, 2].
  rift_.assign(n + 2, 0);
  if (n >= 1) {
    rift_[1] = 1;
    for (int j = 1; j <= n - 1; ++j) {
      // The number rises between words j - 1 and j when either of them is a rift word.
      rift_[j + 1] = rift_[j] + ((boundary[j - 1] || boundary[j]) ? 1 : 0);
    }
  }
  rift_[n + 1] = rift_[n] + 1;
  wall_.assign(n + 2, 0);

  // Group annotation of every word: a token's annotation covers its own
  // pieces and the unannotated ones before it; words after the last
  // annotated token continue its group.
  std::vector<const nlp::TokenAnnotation*> annotations;
  size_t pieces = 0;
  const nlp::TokenAnnotation* last = nullptr;
  for (int t : token_order) {
    const nlp::Token& token = pt_->segment.tokens(t);
    pieces += Pieces(token.text()).size();
    const nlp::TokenAnnotation* a = FindAnnotation(token, kRiftGroup);
    // Tokens of 2, 1 and 1 pieces, with only the second annotated as A, give [A, A, A], and the
    // final fill adds A for the last word.
    if (a == nullptr) continue;
    last = a;
    while (annotations.size() < pieces) annotations.push_back(a);
  }
  while (annotations.size() < static_cast<size_t>(n)) annotations.push_back(last);
  CHECK_EQ(wall_.size(), annotations.size() + 2);

  // With at least one word, every entry is non-null when some token carries a group annotation,
  // and every entry is null otherwise.
  if (!annotations.empty() && annotations[0] != nullptr) {
    std::vector<int> g(n);
    for (int i = 0; i < n; ++i) {
      g[i] = annotations[i]->labels_size() > 0 ? annotations[i]->labels(0).value() : 0;
    }
    const std::vector<int> old = rift_;
    int shift = 0;
    for (int i = 0; i < n; ++i) {
      // A group rise between words i - 1 and i that no rift already separates opens a new rift
      // number and shifts all later ones. With no rift words and groups [1, 1, 2], [0, 1, 1, 1, 2]
      // becomes [0, 1, 1, 2, 3].
      if (i >= 1 && g[i - 1] < g[i] && old[i] == old[i + 1]) ++shift;
      rift_[i + 1] = old[i + 1] + shift;
    }
    rift_[n + 1] = old[n + 1] + shift;
    for (int i = n - 1; i >= 1; --i) {
      // wall_[i] is the distance from position i to the next group rise, or to n: groups [1, 1, 2]
      // give [2, 1, 0, 0, 0].
      wall_[i] = g[i - 1] < g[i] ? 0 : wall_[i + 1] + 1;
    }
    wall_[0] = wall_[1] + 1;
  } else if (n >= 1) {
    // No group annotations: the whole sentence is one group.
    for (int i = n - 1; i >= 1; --i) wall_[i] = wall_[i + 1] + 1;
    wall_[0] = wall_[1] + 1;
  }

  VLOG(1) << "rifts: " << rift_;
  VLOG(1) << "walls: " << wall_;
}

std::string Chart::AsDot(bool left_to_right) const {
  return Graph::AsDot(
      left_to_right, [](const Node&) { return std::string(); },
      [](const Edge& edge) {
        const ChartEdge& e = edge.data();
        // OfflineLM's failure message for an unknown edge uses the same SRC/TRG/SPAN text.
        return absl::StrCat("SRC: ", absl::StrJoin(*e.src, " "),
                            " TRG: ", absl::StrJoin(e.trg->words, " "), " SPAN: ", e.start,
                            " ", e.end);
      });
}

void Chart::NodeToMessage(const Node& node, morva_base::NodePB* pb) const {
  OnNodeToMessage(node, pb->MutableExtension(chart_node));
}

void Chart::EdgeToMessage(const ChartEdge& data, morva_base::EdgePB* pb) const {
  ChartEdgePB* e = pb->MutableExtension(chart_edge);
  WordsToMessage(*data.src, e->mutable_src()->mutable_words());
  e->mutable_trg()->Clear();
  data.trg->ToMessage(e->mutable_trg());
  e->mutable_span()->set_start(data.start);
  e->mutable_span()->set_end(data.end);
  e->set_score(static_cast<double>(data.score));
  OnEdgeToMessage(data, e);
}

void Chart::NodeFromMessage(const morva_base::NodePB& pb, Node* node) {
  OnNodeFromMessage(pb.GetExtension(chart_node), node);
}

void Chart::EdgeFromMessage(const morva_base::EdgePB& pb, ChartEdge* data) {
  const ChartEdgePB& e = pb.GetExtension(chart_edge);
  const SrcPhrase src(e.src().words().begin(), e.src().words().end());
  // Pointers are resolved into this chart's table, so Build must have run, and both the source and
  // the target must be in the table; otherwise the check is fatal.
  auto kv = pt_->find(src);
  CHECK(kv != pt_->end());
  TrgPhrase trg;
  trg.FromMessage(e.trg());
  auto p = kv->second.find(trg);
  CHECK(p != kv->second.end());
  data->src = &kv->first;
  data->trg = &p->first;
  data->start = e.span().start();
  data->end = e.span().end();
  data->score = static_cast<float>(e.score());
  OnEdgeFromMessage(e, data);
}

}  // namespace morva_mt
