/*
 * Tests the feature-function registry and the PHRASE function: creation by alias, case-sensitive
 * lookup, fatal unknown or duplicate names, registrations that last only as long as their record,
 * and PHRASE reading the dense value at its offset. Spec builds the message that Create hands to
 * each constructor.
 */
#include "nlp/morva/mt/feature_function.h"

#include <memory>

#include "gtest/gtest.h"
#include "nlp/morva/mt/testing/chart_fixtures.h"

namespace morva_mt {
namespace {

FFSpec_FF Spec(const char* name) {
  FFSpec_FF spec;
  spec.set_name(name);
  return spec;
}

TEST(FeatureFunctionRegistryTest, CreatesByAliasOnly) {
  std::unique_ptr<FeatureFunction> cdefault =
      FeatureFunctionRegisterer::Create("CDEFAULT", Spec("CDEFAULT"));
  ASSERT_NE(cdefault, nullptr);
  EXPECT_EQ(cdefault->GetFFName(), "CDEFAULT");
  EXPECT_EQ(cdefault->spec().name(), "CDEFAULT");
  std::unique_ptr<FeatureFunction> phrase =
      FeatureFunctionRegisterer::Create("PHRASE", Spec("PHRASE"));
  EXPECT_EQ(phrase->GetFFName(), "PHRASE");
  EXPECT_TRUE(FeatureFunctionRegisterer::IsRegistered("CDEFAULT"));
  // Lookup is case sensitive: only the exact spelling is registered.
  EXPECT_FALSE(FeatureFunctionRegisterer::IsRegistered("CDefault"));
  EXPECT_FALSE(FeatureFunctionRegisterer::IsRegistered("cdefault"));
}

TEST(FeatureFunctionRegistryDeathTest, UnknownNamesAndDuplicatesAreFatal) {
  // An unknown alias dies in Create's alias lookup.
  EXPECT_DEATH(FeatureFunctionRegisterer::Create("CDefault", Spec("x")),
               "al != aliases_->end\\(\\).*Undefined alias \"CDefault\"");
  // Taking an alias that is already registered dies while the record is built.
  EXPECT_DEATH(
      {
        FeatureFunctionRegisterer::Registration again(
            "Other", "CDEFAULT", [](FFSpec_FF) -> FeatureFunction* { return nullptr; });
      },
      "aliases_->emplace\\(alias_, name_\\).second.*Alias CDEFAULT registered twice.");
  // A second registration under the name PHRASE dies even with a new alias.
  EXPECT_DEATH(
      {
        FeatureFunctionRegisterer::Registration again(
            "PHRASE", "PHRASE2", [](FFSpec_FF) -> FeatureFunction* { return nullptr; });
      },
      "r.second.*Object PHRASE is defined in multiple files.");
}

TEST(FeatureFunctionRegistryTest, RegistrationLastsAsLongAsItsRecord) {
  {
    // The record registers in its constructor and is gone once it leaves scope, as the check after
    // the block shows.
    FeatureFunctionRegisterer::Registration local(
        "Local", "LOCAL", [](FFSpec_FF spec) -> FeatureFunction* {
          // The factory delegates to PHRASE and hands ownership over with release.
          return FeatureFunctionRegisterer::Create("PHRASE", spec).release();
        });
    EXPECT_TRUE(FeatureFunctionRegisterer::IsRegistered("LOCAL"));
  }
  EXPECT_FALSE(FeatureFunctionRegisterer::IsRegistered("LOCAL"));
}

TEST(PhraseFeatureFunctionTest, ReadsTheDenseFeatureAtItsOffset) {
  PhraseTable table = fixtures::MakeTable({"a"});
  // Dense values {0, 0.25, 7}; with offset 1 PHRASE returns 0.25.
  fixtures::AddPair(&table, "a", "A", -1.0f, 0, {0, 0.25, 7});
  Chart chart{ChartSpec()};
  chart.Build(table);
  const ChartEdge& edge = (*chart.edges().begin())->data();

  std::unique_ptr<FeatureFunction> phrase =
      FeatureFunctionRegisterer::Create("PHRASE", Spec("PHRASE"));
  phrase->set_value_offset(1);
  FFContext context;
  context.edge = &edge;
  const FFValues values = phrase->Score(nullptr, context, 1, nullptr);
  ASSERT_EQ(values.size(), 1u);
  EXPECT_EQ(values[0], 0.25f);

  std::unique_ptr<FeatureFunction> cdefault =
      FeatureFunctionRegisterer::Create("CDEFAULT", Spec("CDEFAULT"));
  // CDEFAULT gives 0 for this edge in batch mode 2.
  EXPECT_EQ(cdefault->Score(nullptr, context, 2, nullptr)[0], 0.0f);
  // Base-class behaviour of the interface.
  EXPECT_EQ(cdefault->GetValueSize(), 1);
  EXPECT_EQ(cdefault->GetStateSize(), 0);
  EXPECT_EQ(cdefault->GetRecombinationSize(), 0);
  EXPECT_EQ(cdefault->GetContextKind(), 0);
  EXPECT_FALSE(cdefault->IsBatch());
  bool flag = false;
  cdefault->BeginBatch(&flag);
  cdefault->EndBatch(&flag);
  // The default EndBatch calls OnEndBatch, which leaves the flag untouched.
  EXPECT_FALSE(flag);
}

}  // namespace
}  // namespace morva_mt
