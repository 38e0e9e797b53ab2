// Test-only builders of phrase tables for charts.
#ifndef NLP_MORVA_MT_TESTING_CHART_FIXTURES_H_
#define NLP_MORVA_MT_TESTING_CHART_FIXTURES_H_

#include <string>
#include <vector>

#include "nlp/morva/mt/chart.h"

namespace morva_mt::fixtures {

// Label of the pair every fixture table uses (en-de).
inline constexpr char kEnDe[] = "mttrain_srclang=en,mttrain_trglang=de";

// A table whose segment has one token per element of `tokens`.
PhraseTable MakeTable(const std::vector<std::string>& tokens);

// Adds src (blank-separated words) -> trg with the score, type and dense
// features.
void AddPair(PhraseTable* table, const std::string& src, const std::string& trg, float score,
             int type = 0, const std::vector<double>& features = {});

// Gives token i a type-1 (rift group) annotation with groups[i]; entries
// below 0 leave the token unannotated.
void AnnotateGroups(PhraseTable* table, const std::vector<int>& groups);

// Gives token i a type-0 (reordered position) annotation with positions[i].
void AnnotatePositions(PhraseTable* table, const std::vector<int>& positions);

}  // namespace morva_mt::fixtures

#endif  // NLP_MORVA_MT_TESTING_CHART_FIXTURES_H_
