/*
 * Turns a parsed phrase table, its character encoding, a target language model and optional
 * compound, reordering and neural models into the bytes of three dictionary containers, and writes
 * them. BuildDictionary gives source and target words ids through word lists and files the source
 * phrases in a trie whose ends point at a target word or at a phrase entry of ranked alternatives.
 * It then gives phrase entries, and trie nodes with continuations, ids after the target words, and
 * packs everything into size-checked segments. The "both" container holds the encoding and the
 * word lists, "from" holds the translation data and the models, and "update" holds no segments.
 * WriteDictionaryFiles stages the three under temporary names and renames them only when all have
 * been written.
 */
#include "tools/dict_builder/dictionary_builder.h"

#include <errno.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>

#include "absl/strings/str_cat.h"
#include "base/file/file_helpers.h"
#include "i18n/languages/internal/languages.h"
#include "base/logging.h"
#include "nlp/lexmora/vesk/decoder/decoder_options.pb.h"
#include "translating/native_app/dictionary/container_format.h"
#include "translating/native_app/dictionary/dict_file.h"
#include "translating/native_app/dictionary/language_codes.h"
#include "translating/native_app/dictionary/testing/build_id_writer.h"
#include "translating/native_app/dictionary/testing/container_writer.h"
#include "translating/native_app/dictionary/testing/segment_payload_writer.h"
#include "tools/dict_builder/language_pair.h"
#include "tools/dict_builder/staged_output.h"

namespace translating::dict_builder {
namespace {

namespace md = native_app::mergeddict;
namespace fx = native_app::mergeddict::fixtures;

// Scores are costs mapped onto 0..510 in a 9-bit field. Alternative codes use a scale eight times
// finer, 0..4080, and 4088 is 511 times eight, the whole-sentence mark on that scale.
constexpr int kScoreFieldMax = 510;  // 511 marks whole-sentence entries
constexpr int kCodeMax = kScoreFieldMax * 8;
// Widths in bits of a delta byte (kW3) and of a word count in the variable phrase layout (kW4).
constexpr int kW3 = 8, kW4 = 4;
constexpr int kEntryBits = 32;  // W1 + W2: 23-bit reference, 9-bit score
constexpr int kWholeSentenceCode = 4088;

// The smallest width from 1 to 32 that holds the value: 0 and 1 give 1, 5 gives 3 and 8 gives 4.
int BitsFor(uint64_t value) {
  int bits = 1;
  while (bits < 32 && (value >> bits) != 0) ++bits;
  return bits;
}

// Clamps a cost to [0, kMaxCost] and rounds it onto 0..kCodeMax; a cost of half of kMaxCost gives
// 2040.
int CodeOfCost(double cost) {
  return static_cast<int>(std::lround(std::clamp(cost, 0.0, kMaxCost) / kMaxCost * kCodeMax));
}

// A probability of 0.01 costs 2. A probability of 0 gives infinity and one above 1 gives a
// negative cost; both are clamped where the cost is mapped.
double CostOf(double probability) { return -std::log10(probability); }

// The byte whose delta (QuantizedCodeFromByte) takes `from` nearest to `to`.
uint8_t DeltaByte(int from, int to) {
  // Bytes 0..127 step by 1..128, and bytes 128..254 step by 128 plus multiples of 4, so a gap of
  // one or less still steps by 1 and codes keep rising. From 100 to 400 the gap of 300 gives byte
  // 128 + 43 = 171, which steps exactly 300. Gaps beyond 632 stop at byte 254.
  const int d = to - from;
  int b;
  if (d <= 1) {
    b = 0;
  } else if (d <= 128) {
    b = d - 1;
  } else {
    b = std::min(254, 128 + static_cast<int>(std::lround((d - 128) / 4.0)));
  }
  return static_cast<uint8_t>(b);
}

// The step DeltaByte aims at; bytes 127 and 128 both step by 128.
int DeltaOf(uint8_t b) { return b < 128 ? b + 1 : (b - 128) * 4 + 128; }

// What a translation entry points at before target-side ids are known.
struct Terminal {
  bool phrase = false;
  // A word id while phrase is false. When phrase is true it is an index into phrase_entries, which
  // terminal_entry later swaps for that entry's target-side id.
  uint32_t target = 0;  // word id, or index of the phrase entry
  uint32_t score = 0;   // 9-bit field
};

// shape is 0 in the variable layout. Together with bits, the total width of the fields, it decides
// which block an entry joins.
struct PhraseEntry {
  uint32_t shape = 0;
  uint32_t bits = 0;
  std::vector<fx::Field> fields;
};

// text holds the target words, each followed by a space, and is used only to break cost ties in a
// fixed order.
struct Alternative {
  double cost;
  std::vector<uint32_t> words;
  std::string text;
};

// Expects at least one alternative, sorted by cost. The first starts from the terminal's own 9-bit
// score times 8, and each later alternative is stored as a delta byte toward its own code, so
// stored codes rise by at least 1 even for equal costs. Up to four alternatives of up to four
// words use the fixed layout: shape is the count shifted left 8, with two bits of length minus 1
// per alternative, followed by all deltas and then all word ids. Alternatives of one and three
// words give 2<<8 | 0 | 2<<2 = 520.
PhraseEntry MakePhraseEntry(const std::vector<Alternative>& alts, int w1) {
  std::vector<uint8_t> deltas;
  int code = ScoreField(std::pow(10.0, -alts[0].cost)) * 8;
  for (size_t k = 1; k < alts.size(); ++k) {
    uint8_t b = DeltaByte(code, CodeOfCost(alts[k].cost));
    // An accumulated code equal to the whole-sentence mark would read as one.
    if (code + DeltaOf(b) == kWholeSentenceCode) b = b > 0 ? b - 1 : 1;
    code += DeltaOf(b);
    deltas.push_back(b);
  }
  PhraseEntry entry;
  bool fixed = alts.size() <= 4;
  for (const Alternative& a : alts) fixed &= a.words.size() <= 4;
  if (fixed) {
    entry.shape = static_cast<uint32_t>(alts.size()) << 8;
    for (size_t k = 0; k < alts.size(); ++k) {
      entry.shape |= static_cast<uint32_t>(alts[k].words.size() - 1) << (2 * k);
    }
    for (uint8_t d : deltas) entry.fields.emplace_back(d, kW3);
    for (const Alternative& a : alts) {
      for (uint32_t w : a.words) entry.fields.emplace_back(w, w1);
    }
  } else {
    for (size_t k = 0; k < alts.size(); ++k) {
      if (k > 0) entry.fields.emplace_back(deltas[k - 1], kW3);
      entry.fields.emplace_back(static_cast<uint32_t>(alts[k].words.size()), kW4);
      for (uint32_t w : alts[k].words) entry.fields.emplace_back(w, w1);
    }
  }
  for (const fx::Field& f : entry.fields) entry.bits += f.second;
  return entry;
}

// Sorted by length, then T4 keys, then bytes: the order of the word lists.
std::vector<std::string> SortedForLists(const std::vector<std::string>& words,
                                        const fx::EncodingSpec& enc) {
  // Keys are each byte mapped through enc.t4, so a key's length equals the word's byte length. The
  // final byte comparison orders words that share a key the same way on every run.
  std::vector<std::pair<std::string, const std::string*>> keyed;  // T4 keys, word
  keyed.reserve(words.size());
  for (const std::string& w : words) {
    std::string k;
    for (char c : w) k.push_back(static_cast<char>(enc.t4[static_cast<uint8_t>(c)]));
    keyed.emplace_back(std::move(k), &w);
  }
  std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
    if (a.first.size() != b.first.size()) return a.first.size() < b.first.size();
    return a.first != b.first ? a.first < b.first : *a.second < *b.second;
  });
  std::vector<std::string> sorted;
  sorted.reserve(keyed.size());
  for (const auto& [key, word] : keyed) sorted.push_back(*word);
  return sorted;
}

// Where to split the sorted source words into the two lists: near the
// middle, between words of different keys, so that a word and its case or
// accent variants stay in one list (the lookup stops at the first list
// that holds a variant).
size_t SplitPoint(const std::vector<std::string>& sorted, const fx::EncodingSpec& enc) {
  auto same_keys = [&](const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
      if (enc.t4[static_cast<uint8_t>(a[i])] != enc.t4[static_cast<uint8_t>(b[i])]) return false;
    }
    return true;
  };
  // Tries mid, then mid+1 and mid-1, and so on, taking the first boundary between different keys;
  // mid - step wraps past zero and fails the range test. With [a, A, b], where a and A share keys,
  // index 1 is refused and 2 is chosen. If every boundary joins equal keys, mid is returned.
  const size_t mid = sorted.size() / 2;
  for (size_t step = 0; step < sorted.size(); ++step) {
    for (size_t at : {mid + step, mid - step}) {
      if (at >= 1 && at < sorted.size() && !same_keys(sorted[at - 1], sorted[at])) return at;
    }
    if (step >= mid) break;
  }
  return mid;
}

// A segment holds the payload, a full header and four more bytes, which together must not exceed
// kMaxSegmentLength.
bool CheckSegmentSize(const std::string& payload, const char* what, std::string* error) {
  if (payload.size() + md::kFullHeaderSize + 4 > md::kMaxSegmentLength) {
    *error = absl::StrCat("the ", what, " would take ", payload.size(),
                          " bytes, more than a segment holds (", md::kMaxSegmentLength, ")");
    return false;
  }
  return true;
}

}  // namespace

// A probability of 1 gives 0, and one at or below 10 to the power -kMaxCost gives 510, so a lower
// field means a likelier translation.
uint32_t ScoreField(double probability) {
  return static_cast<uint32_t>(
      std::lround(std::clamp(CostOf(probability), 0.0, kMaxCost) / kMaxCost * kScoreFieldMax));
}

std::string ScoreTable() {
  // kMaxCost divided by kCodeMax: the cost of one step on the 0..4080 code scale, given to the
  // first three scale slots.
  const float scale = static_cast<float>(kMaxCost / kCodeMax);
  // scale[3] stays 0: its high half marks the table as the float form.
  return fx::FloatScoreTable({scale, scale, scale, 0.0f}, {0, 0, 0, 0});
}

uint16_t DecoderOptionsVersion(const std::string& source) {
  // Only the low byte is stored as the segment's minor version: 1 for sources in language set A
  // and 0 otherwise.
  return md::IsInLanguageSetA(source) ? 257 : 256;
}

// Builds one option set for each of the camera, text and speech modes, all with identical
// settings, then serialises it and wraps it as a counted blob.
std::string DecoderOptionsPayload(i18n::languages::Language source,
                                  i18n::languages::Language target, int lm_order,
                                  const std::string& todo) {
  vesk::DecoderOptions proto;
  proto.set_src_lang(source);
  proto.set_trg_lang(target);
  for (auto mode : {vesk::DecoderModeOptions::CAMERA, vesk::DecoderModeOptions::TEXT,
                    vesk::DecoderModeOptions::SPEECH}) {
    vesk::DecoderModeOptions* m = proto.add_mode_options();
    m->set_mode(mode);
    // Every feature is a cost: negative weights prefer the cheaper path.
    // The phrase cost weighs eight times the language model's, so a table
    // that ranks "big" over "great" is not overruled by a target text in
    // which "is great" is forty times as common; each word a phrase jumps
    // costs about one language-model unit; beams of 20 keep the search
    // from losing the best path on a table of a million pairs. (Tuned on
    // the German-English demo sentences.)
    m->set_pt_weight(-8.0f);
    for (float w : {-1.0f, -1.0f, -40.0f}) m->add_lm_weight(w);
    m->set_lm_order(lm_order);
    m->set_jump_width(2);
    m->set_monotone_weight(-0.5f);
    m->set_beamsize_cardinality(20);
    m->set_beamsize_coverage(20);
    m->set_preproc_todo(todo);
  }
  return fx::CountedBlob(proto.SerializeAsString());
}

std::string ReordererStep(i18n::languages::Language source, i18n::languages::Language target) {
  // The two language codes follow the fixed prefix, joined with no separator.
  return absl::StrCat("reorder_mobile_sort_", i18n::languages::LanguageCode(source),
                      i18n::languages::LanguageCode(target));
}

std::string DefaultTodo(i18n::languages::Language source, i18n::languages::Language target,
                        bool compound_model, bool reorder_model) {
  // Steps are separated by colons, and English sources get an extra b2a step. A German source with
  // a compound model and no reordering model gives "upp:lc:decomp_src".
  std::string todo = source == i18n::languages::ENGLISH ? "upp:b2a:lc" : "upp:lc";
  if (compound_model) absl::StrAppend(&todo, ":decomp_src");
  if (reorder_model) absl::StrAppend(&todo, ":", ReordererStep(source, target));
  return todo;
}

// *report is reset first, and its word and entry counts are filled only at the end, after every
// check has passed.
bool BuildDictionary(const DictionaryInput& input, const BuildLimits& limits,
                     DictionaryFiles* files, BuildReport* report, std::string* error) {
  *report = BuildReport();
  const std::string& name = input.table_name;
  if (input.pairs.empty()) {
    *error = name + ": no phrase pairs";
    return false;
  }
  LanguagePair codes;
  if (!CheckLanguagePair(input.source, input.target, &codes, error)) return false;
  // The codes must already be in the form CheckLanguagePair gives, because they are compared below
  // to choose the A and B sides and are passed to the container writers.
  if (codes.source != input.source || codes.target != input.target) {
    *error = "the language codes must be given as the library normalises them (" +
             codes.source + ", " + codes.target + ")";
    return false;
  }
  const i18n::languages::Language src_lang = codes.source_lang, trg_lang = codes.target_lang;
  const fx::EncodingSpec enc = input.characters.Encoding();

  // Source phrase -> target phrase -> best probability; words in order of use.
  std::map<std::vector<std::string>, std::map<std::vector<std::string>, double>> table;
  std::set<std::string> src_words, trg_words;
  // Word ids start at 2, so a side holds at most id_end minus 2 distinct words. A pair that
  // repeats a source and target keeps its highest probability.
  for (const PhrasePair& pair : input.pairs) {
    for (const std::string& w : pair.source) {
      if (src_words.insert(w).second && src_words.size() + 2 > limits.source_id_end) {
        *error = absl::StrCat(name, ":", pair.line, ": too many source words for the id space (",
                              limits.source_id_end - 2, " at most)");
        return false;
      }
    }
    for (const std::string& w : pair.target) {
      if (trg_words.insert(w).second && trg_words.size() + 2 > limits.target_id_end) {
        *error = absl::StrCat(name, ":", pair.line, ": too many target words for the id space (",
                              limits.target_id_end - 2, " at most)");
        return false;
      }
    }
    // A new map entry starts at 0.0, so the first probability seen replaces it whenever it is
    // positive.
    double& best = table[pair.source][pair.target];
    best = std::max(best, pair.probability);
  }
  if (src_words.size() < 2) {
    *error = name + ": the table needs at least two different source words";
    return false;
  }

  // Word lists.
  std::map<std::string, std::string> coded_src;  // coded -> UTF-8
  // Maps each coded word back to its UTF-8 form; SortedForLists then re-sorts the coded words into
  // list order.
  for (const std::string& w : src_words) coded_src[CodeWord(enc, w)] = w;
  std::vector<std::string> coded;
  for (const auto& [c, w] : coded_src) coded.push_back(c);
  coded = SortedForLists(coded, enc);
  const size_t split = SplitPoint(coded, enc);
  // The first source list starts at id 2 and the second continues at its nextnum, so source ids
  // run from 2 up to src_next.
  const fx::WordListBuild w1 =
      fx::BuildWordList({coded.begin(), coded.begin() + split}, 2, &enc);
  const fx::WordListBuild w2 =
      fx::BuildWordList({coded.begin() + split, coded.end()}, w1.nextnum, &enc);
  std::map<std::string, uint32_t> src_id;
  for (const auto* list : {&w1, &w2}) {
    for (const auto& [c, id] : list->ids) src_id[coded_src.at(c)] = id;
  }
  std::vector<std::string> coded_trg;
  for (const std::string& w : trg_words) coded_trg.push_back(CodeWord(enc, w));
  const fx::WordListBuild tl = fx::BuildWordList(coded_trg, 2, &enc);
  std::map<std::string, uint32_t> trg_id;
  for (const std::string& w : trg_words) trg_id[w] = tl.ids.at(CodeWord(enc, w));
  const uint32_t src_next = w2.nextnum;
  const uint32_t trg_next = tl.nextnum;
  // The width of a target word id: 300 target words give trg_next 302, and BitsFor(301) is 9.
  const int w1_bits = BitsFor(trg_next - 1);

  // Terminals of the source phrases, and the phrase entries they need; the
  // trie of source phrases (node 0 the root).
  struct Node {
    // own is the terminal of the phrase ending at this node. children are keyed by source word id,
    // so walks visit them in ascending id order.
    std::optional<Terminal> own;
    std::map<uint32_t, size_t> children;
  };
  std::vector<Node> nodes(1);
  std::vector<PhraseEntry> phrase_entries;
  for (const auto& [source, targets] : table) {
    std::vector<Alternative> alts;
    for (const auto& [target, p] : targets) {
      Alternative a{CostOf(p), {}, ""};
      for (const std::string& w : target) {
        a.words.push_back(trg_id.at(w));
        a.text += w + " ";
      }
      alts.push_back(std::move(a));
    }
    std::sort(alts.begin(), alts.end(), [](const Alternative& a, const Alternative& b) {
      return a.cost != b.cost ? a.cost < b.cost : a.text < b.text;
    });
    Terminal terminal;
    terminal.score = ScoreField(std::pow(10.0, -alts[0].cost));
    // A single one-word translation points straight at its target word id; anything else goes
    // through a phrase entry.
    if (alts.size() == 1 && alts[0].words.size() == 1) {
      terminal.target = alts[0].words[0];
    } else {
      terminal.phrase = true;
      terminal.target = static_cast<uint32_t>(phrase_entries.size());
      phrase_entries.push_back(MakePhraseEntry(alts, w1_bits));
    }
    // Walks the trie from the root along the phrase's source ids, adding missing nodes.
    // nodes.size() is read before the new node is appended, so it is that node's index.
    size_t node = 0;
    for (const std::string& w : source) {
      const uint32_t id = src_id.at(w);
      auto it = nodes[node].children.find(id);
      if (it == nodes[node].children.end()) {
        it = nodes[node].children.emplace(id, nodes.size()).first;
        nodes.emplace_back();
      }
      node = it->second;
    }
    nodes[node].own = terminal;
  }

  // Target-side ids: words, then phrase entries by shape, then n-gram
  // records by continuation count; one block per shape or count.
  std::map<std::pair<uint32_t, uint32_t>, std::vector<size_t>> phrase_groups;
  // Entries of equal shape and bit width share a block, and ids are handed out group by group from
  // trg_next, so each block's ids are contiguous.
  for (size_t i = 0; i < phrase_entries.size(); ++i) {
    phrase_groups[{phrase_entries[i].shape, phrase_entries[i].bits}].push_back(i);
  }
  std::vector<uint32_t> phrase_id(phrase_entries.size());
  uint64_t next_id = trg_next;
  for (const auto& [key, members] : phrase_groups) {
    for (size_t i : members) phrase_id[i] = static_cast<uint32_t>(next_id++);
  }
  // Marks where n-gram ids start. The clamp only keeps the value within 32 bits; the real bound is
  // checked once the n-gram ids are counted.
  const uint32_t phrases_next = static_cast<uint32_t>(std::min<uint64_t>(next_id, UINT32_MAX));
  std::map<size_t, std::vector<size_t>> ngram_groups;  // M -> nodes
  size_t max_m = 0;
  // Starts at 1 to skip the root, whose continuations go into the translation table. Only nodes
  // with continuations get an n-gram record, grouped by their number of continuations M.
  for (size_t n = 1; n < nodes.size(); ++n) {
    if (!nodes[n].children.empty()) {
      ngram_groups[nodes[n].children.size()].push_back(n);
      max_m = std::max(max_m, nodes[n].children.size());
    }
  }
  std::vector<uint32_t> ngram_id(nodes.size(), 0);
  for (const auto& [m, members] : ngram_groups) {
    for (size_t n : members) ngram_id[n] = static_cast<uint32_t>(next_id++);
  }
  // next_id now counts target words, phrase entries and n-gram records together, and all of them
  // must fit below target_id_end.
  if (next_id > limits.target_id_end) {
    *error = absl::StrCat(name, ": the table needs ", next_id - 2,
                          " target-side ids (target words, phrase entries and n-gram records), "
                          "more than the ",
                          limits.target_id_end - 2, " the format can address");
    return false;
  }
  const uint32_t ngrams_next = static_cast<uint32_t>(next_id);

  auto terminal_entry = [&](const Terminal& t) {
    return fx::MakeEntry(t.phrase ? phrase_id[t.target] : t.target, t.score);
  };
  // A leaf stands for its own terminal. A node with continuations points at its n-gram record with
  // score 0, and its own terminal, if any, goes inside that record.
  auto node_entry = [&](size_t n) {
    return nodes[n].children.empty() ? terminal_entry(*nodes[n].own)
                                     : fx::MakeEntry(ngram_id[n], 0);
  };
  // w0 must hold any source id and the largest continuation count, because a record's count field
  // and its word ids share that width.
  const int w0 = std::max(BitsFor(src_next - 1), BitsFor(max_m));
  const uint32_t widths = fx::PackFieldWidths(w0, w1_bits, kEntryBits - w1_bits, kW3, kW4);

  std::vector<fx::BitBlock> phrase_blocks;
  for (const auto& [key, members] : phrase_groups) {
    fx::BitBlock block{phrase_id[members[0]], key.second, key.first, {}};
    for (size_t i : members) block.items.push_back(phrase_entries[i].fields);
    phrase_blocks.push_back(std::move(block));
  }
  std::vector<fx::BitBlock> ngram_blocks;
  for (const auto& [m, members] : ngram_groups) {
    // A record is its count and own entry, followed by a word id and an entry for each
    // continuation: with w0 = 12 and m = 3 that is 44 + 3 × 44 = 176 bits.
    fx::BitBlock block{ngram_id[members[0]],
                       static_cast<uint32_t>(w0 + kEntryBits + m * (w0 + kEntryBits)), 0, {}};
    for (size_t n : members) {
      // A node that also ends a phrase of its own stores that terminal here; otherwise the field
      // is 0.
      std::vector<fx::Field> record = {{static_cast<uint32_t>(m), w0},
                                       {nodes[n].own ? terminal_entry(*nodes[n].own) : 0,
                                        kEntryBits}};
      for (const auto& [next_word, child] : nodes[n].children) {
        record.emplace_back(next_word, w0);
        record.emplace_back(node_entry(child), kEntryBits);
      }
      block.items.push_back(std::move(record));
    }
    ngram_blocks.push_back(std::move(block));
  }
  // Words without a translation of their own pass through (reference 1):
  // such a candidate never enters the sentence's phrase table.
  std::vector<uint32_t> translates(src_next - 2, 1);
  // Indexed by source id minus 2; only words that begin some phrase replace the default 1.
  for (const auto& [word, child] : nodes[0].children) translates[word - 2] = node_entry(child);

  // Segments.
  const int side = input.target < input.source ? 1 : 0;
  // The lexicographically lower code is language A. For source "de" and target "en", side is 0, so
  // source segments take the A type and target segments the B type, which is the A type plus 1.
  const uint16_t src_bit = static_cast<uint16_t>(side), trg_bit = static_cast<uint16_t>(1 - side);
  const std::string lower = std::min(input.source, input.target);
  const std::string higher = std::max(input.source, input.target);
  auto spec = [](uint16_t type, uint32_t first, uint32_t next, std::string payload) {
    fx::SegmentSpec s;
    s.type = type;
    s.firstnum = first;
    s.nextnum = next;
    s.payload = std::move(payload);
    return s;
  };
  const std::string phrases_payload = fx::BitListPayload(widths, phrase_blocks, ScoreTable());
  // Without multi-word source phrases there are no n-gram records; the empty payload passes the
  // size check and no segment is added for it.
  const std::string ngrams_payload =
      ngram_blocks.empty() ? std::string() : fx::BitListPayload(widths, ngram_blocks, "");
  const std::string translates_payload = fx::TranslatesPayload(widths, translates);
  if (!CheckSegmentSize(w1.payload, "first source word list", error) ||
      !CheckSegmentSize(w2.payload, "second source word list", error) ||
      !CheckSegmentSize(tl.payload, "target word list", error) ||
      !CheckSegmentSize(phrases_payload, "phrase list", error) ||
      !CheckSegmentSize(ngrams_payload, "n-gram list", error) ||
      !CheckSegmentSize(translates_payload, "translation table", error)) {
    return false;
  }

  // s2 records s1's type and the value Add returned for s1, and the translation table below does
  // the same with s2, so each segment names the segment it depends on.
  fx::AlignedContainerWriter both(lower, higher);
  fx::SegmentSpec encoding = spec(md::kEncoding, 0, 0, fx::EncodingPayload(enc));
  both.Add(encoding);
  fx::SegmentSpec s1 = spec(md::kSharedWordsLangA + src_bit, 2, w1.nextnum, w1.payload);
  const uint32_t sum1 = both.Add(s1);
  fx::SegmentSpec s2 = spec(md::kSourceOnlyWordsLangA + src_bit, w1.nextnum, src_next, w2.payload);
  s2.depend_src_type = s1.type;
  s2.depend_src = sum1;
  const uint32_t sum2 = both.Add(s2);
  both.Add(spec(md::kSharedWordsLangA + trg_bit, 2, trg_next, tl.payload));

  fx::AlignedContainerWriter from(lower, higher);
  fx::SegmentSpec t = spec(md::kTranslatesLangA + src_bit, 2, src_next, translates_payload);
  t.depend_src_type = s2.type;
  t.depend_src = sum2;
  from.Add(t);
  // Phrase entries use ids from trg_next up to phrases_next, and n-gram records use ids from
  // phrases_next up to ngrams_next, matching the ids handed out above.
  from.Add(spec(md::kPhrasesLangA + trg_bit, trg_next, phrases_next, phrases_payload));
  if (!ngram_blocks.empty()) {
    from.Add(spec(md::kNgramsLangA + trg_bit, phrases_next, ngrams_next, ngrams_payload));
  }
  nlp::fixtures::LmBuildOptions lm_options;
  lm_options.padding_factor = 8;
  std::string lm;
  nlp::fixtures::LmBuildReport lm_report;
  // An empty model fails here, as does one the builder rejects.
  if (input.lm.empty() ||
      !nlp::fixtures::BuildFromWords(input.lm, lm_options, &lm, &lm_report)) {
    *error = "the target language model could not be built";
    return false;
  }
  if (!CheckSegmentSize(lm, "language model", error)) return false;
  // The decoder's order never exceeds the highest order the built model holds.
  report->lm_order = std::min(input.lm_order, lm_report.max_order);
  fx::SegmentSpec options =
      spec(md::kSegDecoderOptionsLangA + src_bit, 0, 0,
           DecoderOptionsPayload(src_lang, trg_lang, report->lm_order, input.todo));
  options.minor = static_cast<uint8_t>(DecoderOptionsVersion(input.source) & 0xFF);
  from.Add(options);
  // Sources in language set A also get a segmentation segment holding the value 1.
  if (md::IsInLanguageSetA(input.source)) {
    from.Add(spec(md::kSourceSegmentationLangA + src_bit, 0, 0, fx::U32Payload(1)));
  }
  fx::SegmentSpec lm_spec = spec(md::kTargetLangModelLangA + trg_bit, 0, 0, lm);
  lm_spec.minor = 1;  // padding 8
  from.Add(lm_spec);
  if (!input.compound_model.empty()) {
    // The raw size is checked before padding; the padded payload is then checked against the
    // segment limit like the others.
    if (!fx::PaddedCompoundSplitterPayloadFits(input.compound_model.size())) {
      *error = absl::StrCat("the compound model would take ", input.compound_model.size(),
                            " bytes, more than its segment holds; give fewer words");
      return false;
    }
    const std::string payload = fx::PaddedCompoundSplitterPayload(input.compound_model);
    if (!CheckSegmentSize(payload, "compound model", error)) return false;
    from.Add(spec(md::kSegCompoundSplitterModelA + src_bit, 0, 0, payload));
  }
  if (!input.reorder_model.empty()) {
    const std::string payload = fx::SizedPayload(input.reorder_model);
    if (!CheckSegmentSize(payload, "reordering model", error)) return false;
    from.Add(spec(md::kSegReorderModelLangA + src_bit, 0, 0, payload));
  }
  if (input.neural) {
    // ORing in src_bit gives each part the source side's type. s is a copy, so the returned list
    // stays unchanged.
    for (fx::SegmentSpec s : NeuralModelSegments(*input.neural)) {
      if (!CheckSegmentSize(s.payload, "neural model part", error)) return false;
      s.type = static_cast<uint16_t>(s.type | src_bit);
      from.Add(s);
    }
  }
  // update comes from a writer with no segments added.
  files->both = both.Finish();
  files->from = from.Finish();
  files->update = fx::AlignedContainerWriter(lower, higher).Finish();
  // Files of another build, put beside these, must not load with them.
  fx::AddBuildId({&files->both, &files->from, &files->update});
  // Checked on the final bytes of both and from, after the build id has been added.
  if (files->from.size() > md::kMaxFileSize || files->both.size() > md::kMaxFileSize) {
    *error = "the dictionary would exceed the 1 GiB a file may hold";
    return false;
  }
  report->two_byte_coding = enc.charactersize == 2;
  report->source_words = src_next - 2;
  report->target_words = trg_next - 2;
  report->phrase_entries = static_cast<uint32_t>(phrase_entries.size());
  // The width of the n-gram id range gives the record count directly.
  report->ngram_records = ngrams_next - phrases_next;
  return true;
}

// Writes both, from and update to their final paths plus ".tmp" and the process id, stopping at
// the first failure. The temporaries are renamed only after all three are written, so a failed
// write leaves the final paths as they were; on any failure the temporaries are removed.
bool WriteDictionaryFiles(const std::string& dir, const std::string& source,
                          const std::string& target, const DictionaryFiles& files,
                          std::string* error) {
  const std::vector<std::string> finals = DictionaryFilePaths(dir, source, target);
  const std::string* bytes[] = {&files.both, &files.from, &files.update};
  std::vector<std::string> temps;
  bool ok = true;
  for (int i = 0; i < 3 && ok; ++i) {
    temps.push_back(absl::StrCat(finals[i], ".tmp", getpid()));
    // Cleared so that a failed write which sets no errno is reported as "write failed" rather than
    // with an older error.
    errno = 0;
    if (!file::WriteFile(temps.back(), bytes[i]->data(), bytes[i]->size())) {
      *error = absl::StrCat("cannot write the dictionary files into ", dir, ": ",
                            errno != 0 ? strerror(errno) : "write failed");
      ok = false;
    }
  }
  for (size_t i = 0; i < temps.size() && ok; ++i) {
    if (std::rename(temps[i].c_str(), finals[i].c_str()) != 0) {
      *error = "cannot rename " + temps[i] + " to " + finals[i];
      ok = false;
    }
  }
  if (!ok) {
    for (const std::string& t : temps) std::remove(t.c_str());
  }
  return ok;
}

}  // namespace translating::dict_builder
