// The chart: the search space of one sentence as a lattice over source
// positions.
//
// Build(table) copies the sentence's phrase table, reads the source words
// from the table's segment (tokens in the order of their type-0 position
// annotations when those form a permutation, else in token order; each
// token's text split on blanks), creates one backbone node per position
// between words (N + 1 for N words) and one edge per phrase pair of type 0
// or 9 whose source words occur at a position; other types stay in the
// table only. Edges refer to the table's keys, which live as long as the
// chart's copy of the table (until the next Build or destruction).
//
// Per position (entry 0 "<S>", 1..N the words, N + 1 "</S>") it derives:
//   rift_  reordering zones: "<S>" is zone 0, each boundary word of the
//          chart spec's word set (per language pair) a zone of its own,
//          runs of other words share one, "</S>" is the last; a rise of
//          the type-1 group annotation inside a zone opens a new zone.
//   wall_  how many further words may follow in the same group. Without
//          group annotations the sentence is one group. Words after the
//          last annotated token continue its group.
// All failures are fatal checks on the system's own data.
#ifndef NLP_MORVA_MT_CHART_H_
#define NLP_MORVA_MT_CHART_H_

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "nlp/common/segment.pb.h"
#include "nlp/morva/base/graph.h"
#include "nlp/morva/base/hybrid_vector.h"
#include "nlp/morva/mt/chart.pb.h"
#include "nlp/morva/mt/ff_spec.pb.h"
#include "nlp/morva/nlp/config.h"

namespace morva_mt {

using SrcPhrase = std::vector<std::string>;

// One target phrase of the phrase table. Ordered by words, aux_words,
// ref_a, ref_b and type; features take no part in the order.
struct TrgPhrase {
  std::vector<std::string> words;
  std::vector<std::string> aux_words;
  morva_base::HybridVector features;
  uint64_t ref_a = 0;
  uint64_t ref_b = 0;
  int32_t type = 0;

  bool operator<(const TrgPhrase& other) const;
  void ToMessage(TrgPhrasePB* pb) const;     // fields 1-5 and 7
  void FromMessage(const TrgPhrasePB& pb);
};

using TrgMap = std::map<TrgPhrase, float>;

// The input of one sentence: source phrase -> target phrase -> score, with
// the sentence's language pair, text, preprocessed segment and the
// decoder's feature list.
class PhraseTable : public std::map<SrcPhrase, TrgMap> {
 public:
  explicit PhraseTable(const morva_nlp::Config& config) : config(config) {}

  morva_nlp::Config config;
  std::string text;
  nlp::Segment segment;
  std::vector<FF> ffs;
};

// The data of one chart edge; the phrases belong to the chart's table.
struct ChartEdge {
  const SrcPhrase* src = nullptr;
  const TrgPhrase* trg = nullptr;
  float score = 0;
  int start = 0;
  int end = 0;
};

struct ChartNode {};

class Chart : public morva_base::Graph<ChartNode, ChartEdge> {
 public:
  explicit Chart(const ChartSpec& spec);
  ~Chart() override;

  void Build(const PhraseTable& table);

  const std::vector<Node*>& Backbone() const { return backbone_; }
  const std::vector<int>& rift() const { return rift_; }
  const std::vector<int>& wall() const { return wall_; }
  const std::vector<int>& max_len() const { return max_len_; }
  int max_src_len() const { return max_src_len_; }
  const ChartEdge& begin_edge() const { return begin_edge_; }
  const ChartEdge& end_edge() const { return end_edge_; }
  const PhraseTable& pt() const { return *pt_; }
  const std::vector<FF>& FFs() const { return pt_->ffs; }
  const ChartSpec& spec() const { return spec_; }

  std::string AsDot(bool left_to_right) const;

  void NodeToMessage(const Node& node, morva_base::NodePB* pb) const override;
  void EdgeToMessage(const ChartEdge& data, morva_base::EdgePB* pb) const override;
  void NodeFromMessage(const morva_base::NodePB& pb, Node* node) override;
  void EdgeFromMessage(const morva_base::EdgePB& pb, ChartEdge* data) override;

 protected:
  // Extension points for a derived chart's own message data; no-ops here.
  virtual void OnNodeToMessage(const Node& node, ChartNodePB* pb) const {}
  virtual void OnEdgeToMessage(const ChartEdge& data, ChartEdgePB* pb) const {}
  virtual void OnNodeFromMessage(const ChartNodePB& pb, Node* node) {}
  virtual void OnEdgeFromMessage(const ChartEdgePB& pb, ChartEdge* data) {}

 private:
  void ComputeZonesAndWalls(const std::vector<std::string>& surface,
                            const std::vector<int>& token_order);

  ChartSpec spec_;
  SrcPhrase begin_src_;
  TrgPhrase begin_trg_;
  SrcPhrase end_src_;
  TrgPhrase end_trg_;
  ChartEdge begin_edge_;
  ChartEdge end_edge_;
  std::unique_ptr<PhraseTable> pt_;
  std::map<int, std::set<std::string>> rift_words_;
  std::vector<Node*> backbone_;
  std::vector<int> max_len_;
  std::vector<int> rift_;
  std::vector<int> wall_;
  int max_src_len_ = 0;
};

}  // namespace morva_mt

#endif  // NLP_MORVA_MT_CHART_H_
