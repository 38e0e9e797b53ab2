// Seed writer of lm_text_fuzzer: n-gram sets written out in both input
// formats (format byte 0: "w1 ... wn<TAB>cost" lines, 1: ARPA with the
// \data\ counts, per-order sections, backoffs and a "-99" probability),
// some behind a byte-order mark.
#include <algorithm>
#include <string>
#include <vector>

#include "absl/strings/str_cat.h"
#include "absl/strings/str_format.h"
#include "absl/strings/str_join.h"
#include "util/fuzzing/seed_files.h"

namespace {

struct Ngram {
  std::vector<std::string> words;
  float log10_prob;
  float backoff;  // 0: none written
};

// Writes a comment line and a blank line, then one line per n-gram in the given order with no
// deduplication: the words joined by spaces, a tab, and the negated log10 probability to two
// decimals. For example, {"the"} with -0.6 becomes "the\t0.60", and "<s>" with -99 becomes
// "<s>\t99.00".
std::string ListText(const std::vector<Ngram>& ngrams) {
  std::string text = "# n-gram list\n\n";
  for (const Ngram& n : ngrams) {
    absl::StrAppend(&text, absl::StrJoin(n.words, " "), "\t",
                    absl::StrFormat("%.2f", -n.log10_prob), "\n");
  }
  return text;
}

std::string ArpaText(const std::vector<Ngram>& ngrams) {
  size_t max_order = 0;
  // Sections and counts are indexed by the n-gram's word count, so index 0 stays unused by
  // non-empty n-grams, and only orders 1 to max_order are written.
  for (const Ngram& n : ngrams) max_order = std::max(max_order, n.words.size());
  std::string text = "\\data\\\n";
  std::vector<std::string> sections(max_order + 1);
  std::vector<int> counts(max_order + 1, 0);
  for (const Ngram& n : ngrams) {
    const size_t order = n.words.size();
    ++counts[order];
    absl::StrAppend(&sections[order], absl::StrFormat("%.2f", n.log10_prob), "\t",
                    absl::StrJoin(n.words, " "));
    // A backoff of exactly 0 is left out. {"the"}, -0.6, -0.25 gives "-0.60\tthe\t-0.25", while
    // {"</s>"}, -1, 0 gives "-1.00\t</s>".
    if (n.backoff != 0) absl::StrAppend(&sections[order], "\t", absl::StrFormat("%.2f", n.backoff));
    sections[order] += "\n";
  }
  // All count lines come before any section. For the first set this gives ngram 1=4, ngram 2=2 and
  // ngram 3=1.
  for (size_t order = 1; order <= max_order; ++order) {
    absl::StrAppend(&text, "ngram ", order, "=", counts[order], "\n");
  }
  for (size_t order = 1; order <= max_order; ++order) {
    absl::StrAppend(&text, "\n\\", order, "-grams:\n", sections[order]);
  }
  return text + "\n\\end\\\n";
}

bool WriteSeeds(const std::string& dir) {
  const std::vector<std::vector<Ngram>> sets = {
      {{{"<s>"}, -99, -0.3f}, {{"</s>"}, -1, 0}, {{"the"}, -0.6f, -0.25f},
       {{"cat"}, -1.2f, -0.1f}, {{"<s>", "the"}, -0.2f, -0.15f}, {{"the", "cat"}, -0.5f, 0},
       {{"<s>", "the", "cat"}, -0.1f, 0}},
      {{{"caf\xC3\xA9"}, -0.5f, 0}, {{"2024"}, -1.5f, 0}, {{"caf\xC3\xA9", "2024"}, -0.7f, 0}},
      {{{"a"}, 0, 0}},
  };
  bool ok = true;
  for (size_t i = 0; i < sets.size(); ++i) {
    // The leading byte selects the format: 0 for the list and 1 for ARPA. Because ok is combined
    // with &=, a failed write still lets the remaining seeds be written, but the result becomes
    // false.
    ok &= util::fuzzing::WriteSeed(dir, absl::StrCat("list_", i), std::string(1, '\0') + ListText(sets[i]));
    ok &= util::fuzzing::WriteSeed(dir, absl::StrCat("arpa_", i), std::string(1, '\1') + ArpaText(sets[i]));
  }
  // Files that start with a byte-order mark, and one n-gram given twice.
  const std::string mark = "\xEF\xBB\xBF";
  // The byte-order mark goes after the format byte, not before it.
  ok &= util::fuzzing::WriteSeed(dir, "list_marked", std::string(1, '\0') + mark + ListText(sets[0]));
  ok &= util::fuzzing::WriteSeed(dir, "arpa_marked", std::string(1, '\1') + mark + ArpaText(sets[0]));
  // Every line of the second set's text is repeated, including its header comment.
  ok &= util::fuzzing::WriteSeed(dir, "list_repeat",
                                 std::string(1, '\0') + ListText(sets[1]) + ListText(sets[1]));
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  return util::fuzzing::SeedWriterMain(argc, argv, &WriteSeeds);
}
