/*
 * Parses a term-frequency map held in memory. NextLine walks a view over the remaining text
 * without copying it. ReadTermFrequencyMap checks the count line and then each term line and the
 * frequency order, and stops at the first fault with one ERROR. ReadTerms collects into a
 * temporary vector, so its caller's vector changes only on success.
 */
#include "nlp/tovi/util/term-frequency-map-parser.h"

#include "absl/strings/numbers.h"
#include "base/logging.h"
#include "nlp/tovi/components/common/mobile/fel/task-spec-utils.h"

namespace nlp_tovi {
namespace {

using mobile::TextForLog;

// Reads the next line (without its "\n") into *line; false at the end.
bool NextLine(absl::string_view* rest, absl::string_view* line) {
  // Because a final "\n" leaves the rest empty, "1\na 4\n" yields no trailing empty line, while a
  // last line without "\n" is still returned.
  if (rest->empty()) return false;
  const size_t end = rest->find('\n');
  if (end == absl::string_view::npos) {
    *line = *rest;
    *rest = absl::string_view();
  } else {
    *line = rest->substr(0, end);
    rest->remove_prefix(end + 1);
  }
  return true;
}

}  // namespace

bool ReadTermFrequencyMap(absl::string_view text, int32_t min_frequency, int32_t max_num_terms,
                          std::vector<std::pair<std::string, int64_t>>* terms) {
  absl::string_view rest = text;
  absl::string_view line;
  if (!NextLine(&rest, &line)) {
    LOG(ERROR) << "Unable to read line with num terms";
    return false;
  }
  int32_t num_terms = 0;
  // SimpleAtoi skips surrounding whitespace, so " 0 " parses as 0.
  if (!absl::SimpleAtoi(line, &num_terms)) {
    LOG(ERROR) << "Problem parsing num terms from line \"" << TextForLog(line) << "\"";
    return false;
  }
  if (num_terms < 0) {
    LOG(ERROR) << "Number of terms should be >= 0, not " << num_terms;
    return false;
  }
  // For example, 10 terms with max_num_terms 3 give a limit of 3. With max_num_terms 0, -1 or 20,
  // all 10 are read.
  const int32_t limit = max_num_terms > 0 && max_num_terms < num_terms ? max_num_terms : num_terms;
  int64_t previous = 0;
  for (int32_t i = 0; i < limit; ++i) {
    if (!NextLine(&rest, &line)) {
      LOG(ERROR) << "Unable to read line for term #" << i;
      return false;
    }
    // Splitting at the last blank lets the term hold blanks: "two words 12" gives the term "two
    // words" and 12, and " 7" gives an empty term. In "b 5 x" the tail "x" fails to parse.
    const size_t blank = line.rfind(' ');
    int64_t frequency = 0;
    if (blank == absl::string_view::npos || !absl::SimpleAtoi(line.substr(blank + 1), &frequency) ||
        frequency <= 0) {
      LOG(ERROR) << "Line #" << i << " does not have the form "
                 << "<something> <positive_integer>: \"" << TextForLog(line) << "\"";
      return false;
    }
    // Equal frequencies pass, so "NN 5" followed by "VB 5" is accepted. The order is checked on
    // every term read, including terms later dropped by min_frequency.
    if (i > 0 && frequency > previous) {
      LOG(ERROR) << "Terms not listed in decreasing order of frequency: " << previous << " < "
                 << frequency;
      return false;
    }
    previous = frequency;
    // A term below min_frequency is still validated but not appended.
    if (frequency >= min_frequency)
      terms->emplace_back(std::string(line.substr(0, blank)), frequency);
  }
  return true;
}

bool ReadTerms(absl::string_view text, std::vector<std::string>* terms) {
  std::vector<std::pair<std::string, int64_t>> pairs;
  // With min_frequency 0 and no limit, every term is kept, since each accepted frequency is
  // positive.
  if (!ReadTermFrequencyMap(text, 0, 0, &pairs)) return false;
  for (auto& pair : pairs) terms->push_back(std::move(pair.first));
  return true;
}

}  // namespace nlp_tovi
