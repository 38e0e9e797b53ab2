/*
 * Turns n-gram text into a binary language-model segment. ParseNgramList and ParseArpa append
 * NgramEntry records and stop at the first malformed line, and CheckRepeats refuses an n-gram
 * given twice with different values. BuildFromWords maps words to ids: 0 and 1 for the sentence
 * markers, and the fingerprint map for every other word. It then hands the id n-grams to
 * BuildFromIds. BuildFromIds merges equal id sequences and adds the missing shorter affixes with
 * backed-off costs. It then quantizes each order against that order's largest cost and writes the
 * header, metadata and structured map through one SegmentWriter.
 */
#include "nlp/prodlm/testing/lm_builder.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "absl/strings/ascii.h"
#include "absl/strings/numbers.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "absl/strings/strip.h"
#include "base/logging.h"
#include "nlp/common/internal/fingerprint_vocab_info.pb.h"
#include "nlp/common/internal/wordid_simple_fingerprint_map.h"
#include "nlp/prodlm/internal/prod_lm_metadata.pb.h"
#include "util/text_input/text_input.h"

namespace nlp::fixtures {
namespace {

// ARPA log10 probabilities at or below -99 count as never predicted.
constexpr float kNeverCost = 99.0f;

// Runs of spaces and tabs count as one separator, and leading or trailing ones produce no empty
// words.
std::vector<std::string> Words(absl::string_view text) {
  return absl::StrSplit(text, absl::ByAnyChar(" \t"), absl::SkipEmpty());
}

// "name:12: " or, for unnamed input, "line 12: ".
std::string Where(const std::string& name, int line) {
  return name.empty() ? absl::StrCat("line ", line, ": ") : absl::StrCat(name, ":", line, ": ");
}

// False with "<where>: ..." when entries[first..] (read from `lines`) hold
// one n-gram twice with different values; repeats with equal values are
// harmless.
bool CheckRepeats(const std::vector<NgramEntry>& entries, size_t first,
                  const std::vector<int>& lines, const std::string& name, const char* what,
                  std::string* error) {
  // Sorting indices instead of entries keeps lines[] aligned with them. Because the sort is stable
  // and starts in file order, order[i - 1] is always the earlier line when two n-grams are equal.
  std::vector<size_t> order(entries.size() - first);
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return entries[first + a].words < entries[first + b].words;
  });
  int bad_line = 0, earlier = 0;
  const std::vector<std::string>* words = nullptr;
  for (size_t i = 1; i < order.size(); ++i) {
    const NgramEntry& a = entries[first + order[i - 1]];
    const NgramEntry& b = entries[first + order[i]];
    // After the sort, equal n-grams are adjacent, so comparing neighbours is enough to find every
    // conflicting pair.
    if (a.words != b.words || (a.cost == b.cost && a.backoff == b.backoff)) continue;
    // Report the repeat that comes first in the file.
    if (bad_line == 0 || lines[order[i]] < bad_line) {
      bad_line = lines[order[i]];
      earlier = lines[order[i - 1]];
      words = &b.words;
    }
  }
  // Line numbers start at 1, so 0 means that no conflict was found.
  if (bad_line == 0) return true;
  *error = absl::StrCat(Where(name, bad_line), "n-gram \"", absl::StrJoin(*words, " "),
                        "\" again with another ", what, " than at line ", earlier,
                        " (give each n-gram once)");
  return false;
}

// Per-id-sequence values in BuildFromIds. A cost of -1 marks a closure affix whose cost has not
// been filled in yet.
struct Stored {
  float cost;
  float backoff;
};

}  // namespace

bool ParseNgramList(absl::string_view text, const std::string& name,
                    std::vector<NgramEntry>* entries, std::string* error) {
  // Blank and comment lines are counted too, so reported numbers match the file's lines.
  int line_number = 0;
  if (!util::CheckTextInput(&text, name, error)) return false;
  std::vector<int> lines;
  // Entries from earlier calls stay untouched, and only those appended here are checked for
  // repeats.
  const size_t first = entries->size();
  for (absl::string_view line : absl::StrSplit(text, '\n')) {
    ++line_number;
    line = absl::StripAsciiWhitespace(line);
    if (line.empty() || line[0] == '#') continue;
    // The last tab separates the cost, so the words before it may themselves be tab-separated:
    // "a\tb\t1.5" gives words a and b with cost 1.5.
    const size_t tab = line.rfind('\t');
    float cost = 0;
    // Writing !(cost >= 0) also refuses NaN, which fails every comparison.
    if (tab == absl::string_view::npos ||
        !absl::SimpleAtof(line.substr(tab + 1), &cost) || !(cost >= 0) ||
        !std::isfinite(cost)) {
      *error = absl::StrCat(Where(name, line_number), "expected n-gram, tab, cost >= 0");
      return false;
    }
    NgramEntry entry;
    entry.words = Words(line.substr(0, tab));
    entry.cost = cost;
    if (entry.words.empty() || entry.words.size() > 32) {
      *error = absl::StrCat(Where(name, line_number), "n-gram of 1 to 32 words expected");
      return false;
    }
    entries->push_back(std::move(entry));
    lines.push_back(line_number);
  }
  return CheckRepeats(*entries, first, lines, name, "cost", error);
}

// Sections may come in any order; each data line is read with the order of the most recent
// \N-grams: header.
bool ParseArpa(absl::string_view text, const std::string& name,
               std::vector<NgramEntry>* entries, std::string* error) {
  int order = 0;  // current section, 0 before the first one
  bool seen_data = false, seen_end = false;
  std::map<int, uint64_t> announced, counted;
  int line_number = 0;
  if (!util::CheckTextInput(&text, name, error)) return false;
  std::vector<int> lines;
  const size_t first = entries->size();
  for (absl::string_view line : absl::StrSplit(text, '\n')) {
    ++line_number;
    line = absl::StripAsciiWhitespace(line);
    if (line.empty()) continue;
    if (line == "\\data\\") {
      seen_data = true;
      continue;
    }
    if (line == "\\end\\") {
      seen_end = true;
      break;
    }
    // "\3-grams:" leaves "3" after the prefix and suffix are removed.
    if (absl::ConsumePrefix(&line, "\\") && absl::ConsumeSuffix(&line, "-grams:")) {
      if (!absl::SimpleAtoi(line, &order) || order < 1 || order > 32) {
        *error = absl::StrCat(Where(name, line_number), "bad section header");
        return false;
      }
      continue;
    }
    if (order == 0) {
      if (seen_data && absl::ConsumePrefix(&line, "ngram ")) {
        // The pair takes the first two pieces, so "1=5" gives "1" and "5".
        std::pair<std::string, std::string> parts = absl::StrSplit(line, '=');
        int n = 0;
        uint64_t count = 0;
        if (!absl::SimpleAtoi(absl::StripAsciiWhitespace(parts.first), &n) ||
            !absl::SimpleAtoi(absl::StripAsciiWhitespace(parts.second), &count)) {
          *error = absl::StrCat(Where(name, line_number), "bad ngram count");
          return false;
        }
        announced[n] = count;
      }
      continue;
    }
    std::vector<std::string> fields = Words(line);
    float logprob = 0, backoff = 0;
    // An order-N line needs the log probability and N words, plus at most one back-off. For order
    // 2, "-0.3 <s> the" has 3 fields and the same line with a back-off has 4.
    if (fields.size() < static_cast<size_t>(order) + 1 ||
        fields.size() > static_cast<size_t>(order) + 2 ||
        !absl::SimpleAtof(fields[0], &logprob) || std::isnan(logprob) ||
        (fields.size() == static_cast<size_t>(order) + 2 &&
         (!absl::SimpleAtof(fields.back(), &backoff) || !std::isfinite(backoff)))) {
      *error = absl::StrCat(Where(name, line_number), "bad ", order, "-gram line");
      return false;
    }
    if (logprob > 0) {
      *error = absl::StrCat(Where(name, line_number), "log10 probability ", fields[0],
                            " is above 0 (a probability above 1)");
      return false;
    }
    NgramEntry entry;
    entry.words.assign(fields.begin() + 1, fields.begin() + 1 + order);
    // Costs are negated log probabilities: -0.5 becomes 0.5, and -99 or anything lower becomes the
    // -1 marker.
    entry.cost = logprob <= -kNeverCost ? -1.0f : -logprob;
    // A back-off of -0.3 becomes a cost of 0.3, and a line without one gives 0.
    entry.backoff = -backoff;
    entries->push_back(std::move(entry));
    lines.push_back(line_number);
    ++counted[order];
  }
  // Reading stops at \end\, so anything after it is ignored.
  if (!seen_data || !seen_end) {
    *error = absl::StrCat(name.empty() ? "" : name + ": ", "missing \\data\\ or \\end\\");
    return false;
  }
  // Only announced orders are checked. An announced order without a section has a counted value of
  // 0, so it fails unless it was announced as 0.
  for (const auto& [n, count] : announced) {
    if (counted[n] != count) {
      *error = absl::StrCat(name.empty() ? "" : name + ": ", n, "-grams: header says ", count,
                            ", file has ", counted[n]);
      return false;
    }
  }
  if (!CheckRepeats(*entries, first, lines, name, "probability or back-off", error)) {
    return false;
  }
  // Never-predicted n-grams (cost -1 here) take the largest cost of their
  // order; -0 becomes 0.
  std::map<size_t, float> largest;
  // The -1 markers never raise the maximum, because missing map entries start at 0. An order made
  // only of markers therefore gets cost 0.
  for (size_t i = first; i < entries->size(); ++i) {
    const NgramEntry& entry = (*entries)[i];
    largest[entry.words.size()] = std::max(largest[entry.words.size()], entry.cost);
  }
  for (size_t i = first; i < entries->size(); ++i) {
    NgramEntry& entry = (*entries)[i];
    if (entry.cost == -1.0f) entry.cost = largest[entry.words.size()];
    entry.cost = std::max(entry.cost, 0.0f);
  }
  return true;
}

bool ParseNgramList(absl::string_view text, std::vector<NgramEntry>* entries,
                    std::string* error) {
  return ParseNgramList(text, "", entries, error);
}

bool ParseArpa(absl::string_view text, std::vector<NgramEntry>* entries,
               std::string* error) {
  return ParseArpa(text, "", entries, error);
}

// The same description is used for the builder's word ids and stored in the metadata, so a reader
// can rebuild matching ids.
std::string VocabularyDescription(const LmBuildOptions& options) {
  nlp::FingerprintVocabInfoProtocol info;
  info.set_num_bits(options.id_bits);
  info.set_mask_digits(options.mask_digits);
  info.set_fingerprint_function("Thumbprint");
  return info.SerializeAsString();
}

bool BuildFromWords(const std::vector<NgramEntry>& entries, const LmBuildOptions& options,
                    std::string* segment, LmBuildReport* report) {
  // A failed initialization returns false before the report is touched.
  WordIdSimpleFingerprintMap word_ids;
  if (!word_ids.Initialize(VocabularyDescription(options))) return false;
  std::vector<IdNgram> ngrams;
  ngrams.reserve(entries.size());
  for (const NgramEntry& entry : entries) {
    IdNgram ngram;
    for (const std::string& word : entry.words) {
      // Sentence markers get fixed ids 0 and 1 in either case, without going through the
      // fingerprint.
      if (word == "<s>" || word == "<S>") {
        ngram.ids.push_back(0);
      } else if (word == "</s>" || word == "</S>") {
        ngram.ids.push_back(1);
      } else {
        ngram.ids.push_back(word_ids.WordId(word));
      }
    }
    ngram.cost = entry.cost;
    ngram.backoff = entry.backoff;
    ngrams.push_back(std::move(ngram));
  }
  return BuildFromIds(ngrams, options, segment, report);
}

// Worked example: cost 5, max 10 and 2 bits give max_code 3 and a bin of about 3.333, so 1.5 bins
// round to code 2. Costs at or below 0 give 0, and costs at or above max give max_code. 32 bits is
// special-cased because shifting a 32-bit 1 by 32 is not defined.
uint32_t QuantizeCost(float cost, float max, int bits) {
  const uint32_t max_code = bits == 32 ? 0xFFFFFFFFu : (uint32_t{1} << bits) - 1;
  if (cost <= 0) return 0;
  if (cost >= max) return max_code;
  const float bin = max / static_cast<float>(static_cast<double>(max_code));
  const float bins = cost / bin;
  return static_cast<uint32_t>(
      static_cast<uint64_t>(std::floor(static_cast<double>(bins) + 0.5)));
}

bool BuildFromIds(const std::vector<IdNgram>& input, const LmBuildOptions& options,
                  std::string* segment, LmBuildReport* report) {
  if (options.quantizer_bits < 1 || options.quantizer_bits > 32) {
    LOG(ERROR) << "Quantizer bits must be 1 to 32.";
    return false;
  }
  // Direction 1 drops the first id when forming affixes (a suffix map), and any other value drops
  // the last id.
  const bool reverse = options.map.direction == 1;
  int max_order = 0;
  for (const IdNgram& ngram : input) {
    // Writing !(cost >= 0) also refuses NaN costs.
    if (ngram.ids.empty() || ngram.ids.size() > 32 || !(ngram.cost >= 0) ||
        !std::isfinite(ngram.cost)) {
      LOG(ERROR) << "N-grams need 1 to 32 ids and a finite cost >= 0.";
      return false;
    }
    max_order = std::max<int>(max_order, ngram.ids.size());
  }
  // Reached only for empty input, since every n-gram has at least one id.
  if (max_order == 0) {
    LOG(ERROR) << "No n-grams.";
    return false;
  }
  *report = LmBuildReport();
  report->max_order = max_order;
  report->input_ngrams = input.size();
  // by_order[k] holds the (k+1)-grams, keyed by id sequence.
  std::vector<std::map<std::vector<uint32_t>, Stored>> by_order(max_order);
  for (const IdNgram& ngram : input) {
    auto inserted =
        by_order[ngram.ids.size() - 1].emplace(ngram.ids, Stored{ngram.cost, ngram.backoff});
    // The first n-gram with a given id sequence keeps its values, and later ones are only counted.
    if (!inserted.second) ++report->id_collisions;
  }
  // Key closure: the affix map finds an n-gram only through all its shorter
  // suffixes (reverse) or prefixes (forward).
  auto affix_of = [reverse](const std::vector<uint32_t>& ids) {
    return reverse ? std::vector<uint32_t>(ids.begin() + 1, ids.end())
                   : std::vector<uint32_t>(ids.begin(), ids.end() - 1);
  };
  std::vector<std::vector<std::vector<uint32_t>>> missing(max_order);
  // Going from the highest order down means added affixes are checked themselves. For example, [A,
  // B, C] adds [B, C], and then [B, C] adds [C].
  for (int order = max_order; order >= 2; --order) {
    for (const auto& entry : by_order[order - 1]) {
      std::vector<uint32_t> affix = affix_of(entry.first);
      if (by_order[order - 2].count(affix) == 0) {
        by_order[order - 2].emplace(affix, Stored{-1.0f, 0.0f});
        missing[order - 2].push_back(affix);
      }
    }
  }
  for (int order = 1; order <= max_order; ++order) {
    float largest = 0;
    // Lower orders are finished before higher ones, so the shorter costs read below are final. The
    // -1 placeholders never beat the starting 0.
    for (const auto& entry : by_order[order - 1]) largest = std::max(largest, entry.second.cost);
    for (const std::vector<uint32_t>& ids : missing[order - 1]) {
      Stored& stored = by_order[order - 1][ids];
      if (order == 1) {
        stored.cost = largest;
      } else {
        // Back off: the history's back-off cost plus the shorter n-gram's cost.
        const std::vector<uint32_t> history(ids.begin(), ids.end() - 1);
        auto it = by_order[order - 2].find(history);
        // A history that is not stored adds no back-off.
        const float backoff = it == by_order[order - 2].end() ? 0 : it->second.backoff;
        // The affix is present because of the closure pass above. The result is clamped at 0
        // because a back-off may be negative.
        stored.cost = std::max(0.0f, by_order[order - 2][affix_of(ids)].cost + backoff);
      }
      ++report->closure_ngrams;
    }
  }
  ProdLMMetaData metadata;
  metadata.set_maxorder(max_order);
  metadata.set_valuetype(ProdLMMetaData::Quantized);
  metadata.set_field_5(0);
  uint64_t total = 0;
  NgramValues values;
  for (int order = 1; order <= max_order; ++order) {
    // Every stored n-gram of the order, closure entries included, sets the top of that order's
    // quantizer range.
    float max_value = 0;
    for (const auto& entry : by_order[order - 1]) {
      max_value = std::max(max_value, entry.second.cost);
    }
    metadata.add_nbits(options.quantizer_bits);
    metadata.add_maxvalue(max_value);
    report->max_values.push_back(max_value);
    for (const auto& entry : by_order[order - 1]) {
      // One map holds all orders; keys of different orders differ in length, so they cannot clash.
      values[entry.first] = QuantizeCost(entry.second.cost, max_value, options.quantizer_bits);
    }
    total += by_order[order - 1].size();
  }
  // field_6 is the stored n-gram count, including closure entries.
  metadata.set_field_6(static_cast<int64_t>(total));
  metadata.set_fingerprint_vocabinfo(VocabularyDescription(options));
  const std::string serialized = metadata.SerializeAsString();

  // The header is 8 code bytes, a u64 subtype, a u64 metadata size, the metadata and a u32 maximum
  // order: 28 bytes plus the metadata. Pad then moves to the next multiple of the padding factor;
  // for example, 37 metadata bytes make 65, and padding 8 gives 72.
  SegmentWriter out(options.padding_factor);
  out.Bytes("SANDOM00");
  out.U64(uint64_t{1} << 32);
  out.U64(serialized.size());
  out.Bytes(serialized);
  out.U32(static_cast<uint32_t>(max_order));
  out.Pad(28 + serialized.size());
  StructuredMapOptions map_options = options.map;
  // The map is always written with constraint type 1, whatever the options say.
  map_options.constraint_type = 1;
  if (!WriteStructuredMap(values, max_order, map_options, &out, &report->map)) {
    return false;
  }
  report->segment_bytes = out.size();
  *segment = out.Release();
  return true;
}

}  // namespace nlp::fixtures
