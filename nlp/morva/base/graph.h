// Graph<N, E>: a directed graph that owns its nodes and edges. A node holds
// optional data of type N and its incoming and outgoing edges in insertion
// order; an edge holds its data of type E, its tail (the node it leaves) and
// its head (the node it enters).
//
// Nodes and edges are numbered in creation order; the number is their
// identity: the node and edge sets iterate by it and AsDot prints it.
// The four conversion hooks to and from the graph messages do nothing here;
// a derived graph fills in its own node and edge data.
// Not copyable; one graph belongs to one thread.
#ifndef NLP_MORVA_BASE_GRAPH_H_
#define NLP_MORVA_BASE_GRAPH_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "absl/strings/str_cat.h"
#include "absl/strings/str_replace.h"
#include "base/logging.h"
#include "nlp/morva/base/graph.pb.h"

namespace morva_base {

template <typename N, typename E>
class Graph {
 public:
  class Edge;

  class Node {
   public:
    uint32_t id() const { return id_; }
    const std::optional<N>& data() const { return data_; }
    const std::vector<Edge*>& in_edges() const { return in_; }
    const std::vector<Edge*>& out_edges() const { return out_; }
    int in_count() const { return in_count_; }
    int out_count() const { return out_count_; }

   private:
    friend class Graph;
    Node(uint32_t id, const std::optional<N>& data) : id_(id), data_(data) {}

    uint32_t id_;
    std::optional<N> data_;
    std::vector<Edge*> in_;
    std::vector<Edge*> out_;
    int in_count_ = 0;
    int out_count_ = 0;
  };

  class Edge {
   public:
    uint32_t id() const { return id_; }
    const E& data() const { return data_; }
    E* mutable_data() { return &data_; }
    Node* tail() const { return tail_; }
    Node* head() const { return head_; }

   private:
    friend class Graph;
    Edge(uint32_t id, Node* tail, Node* head, const E& data)
        : id_(id), data_(data), tail_(tail), head_(head) {}

    uint32_t id_;
    E data_;
    Node* tail_;
    Node* head_;
  };

  struct ById {
    template <typename T>
    bool operator()(const T* a, const T* b) const { return a->id() < b->id(); }
  };
  using NodeSet = std::set<Node*, ById>;
  using EdgeSet = std::set<Edge*, ById>;

  Graph() = default;
  Graph(const Graph&) = delete;
  Graph& operator=(const Graph&) = delete;

  virtual void NodeToMessage(const Node& node, NodePB* pb) const {}
  virtual void EdgeToMessage(const E& data, EdgePB* pb) const {}
  virtual void NodeFromMessage(const NodePB& pb, Node* node) {}
  virtual void EdgeFromMessage(const EdgePB& pb, E* data) {}
  virtual ~Graph() { Clear(); }

  // A node or edge is owned by its set before it is linked anywhere, so an
  // allocation that fails on the way leaks nothing.
  Node* AddNode(const std::optional<N>& data = std::nullopt) {
    std::unique_ptr<Node> node(new Node(next_node_id_++, data));
    CHECK(nodes_.insert(node.get()).second);
    return node.release();
  }

  Edge* AddEdge(Node* tail, Node* head, const E& data) {
    Node* tail_ = tail;
    Node* head_ = head;
    CHECK_NOTNULL(tail_);
    CHECK_NOTNULL(head_);
    std::unique_ptr<Edge> owned(new Edge(next_edge_id_++, tail, head, data));
    CHECK(edges_.insert(owned.get()).second);
    Edge* edge = owned.release();
    tail->out_.push_back(edge);
    head->in_.push_back(edge);
    tail->out_count_ += 1;
    head->in_count_ += 1;
    return edge;
  }

  // Deletes every node and edge.
  void Clear() {
    for (Edge* edge : edges_) delete edge;
    for (Node* node : nodes_) delete node;
    edges_.clear();
    nodes_.clear();
  }

  const NodeSet& nodes() const { return nodes_; }
  const EdgeSet& edges() const { return edges_; }

  // The graph in the DOT language, one element per line.
  std::string AsDot(bool left_to_right,
                    const std::function<std::string(const Node&)>& node_label,
                    const std::function<std::string(const Edge&)>& edge_label) const {
    std::string out = "digraph G {\n";
    if (left_to_right) out += "  rankdir=LR;\n";
    out += "  nodesep=.05;\n";
    for (const Node* node : nodes_) {
      const char* shape = OnlyLoops(*node, node->in_)    ? "diamond"
                          : OnlyLoops(*node, node->out_) ? "doublecircle"
                                                         : "circle";
      absl::StrAppend(&out, "  ", node->id(), " [style=filled, shape=", shape,
                      ", fontsize=8, height=.2, label=\"", Escape(node_label(*node)), "\"];\n");
    }
    for (const Edge* edge : edges_) {
      absl::StrAppend(&out, "  ", edge->tail_->id(), " -> ", edge->head_->id(), " [label=\"",
                      Escape(edge_label(*edge)), "\"];\n");
    }
    out += "}\n";
    return out;
  }

 private:
  static bool OnlyLoops(const Node& node, const std::vector<Edge*>& edges) {
    for (const Edge* e : edges) {
      if (e->tail_ != &node || e->head_ != &node) return false;
    }
    return true;
  }
  static std::string Escape(const std::string& label) {
    return absl::StrReplaceAll(label, {{"\"", "\\\""}});
  }

  NodeSet nodes_;
  EdgeSet edges_;
  uint32_t next_node_id_ = 0;
  uint32_t next_edge_id_ = 0;
};

}  // namespace morva_base

#endif  // NLP_MORVA_BASE_GRAPH_H_
