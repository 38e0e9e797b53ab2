/*
 * Tests Config parsing. It checks language resolution and the pair-id sum, and shows that
 * reordering keys keeps the id but changes label ordering. It checks that empty pieces and the
 * part after '/' leave the id alone, and that the label built from enumeration names resolves back
 * to the same ids. It also checks the fatal paths for a duplicate key, a missing target key and an
 * unknown language.
 */
#include "nlp/morva/nlp/config.h"

#include <cstdint>

#include "gtest/gtest.h"
#include "util/hash/string_hash.h"

namespace morva_nlp {
namespace {

TEST(ConfigTest, ParsesLanguagesAndPairId) {
  Config c("mttrain_srclang=en,mttrain_trglang=de");
  EXPECT_EQ(c.source_language(), 0);   // ENGLISH
  EXPECT_EQ(c.target_language(), 5);   // GERMAN
  // Recomputes the id the way Parse does: two key-seeded hashes are summed and the low 16 bits
  // kept.
  const uint64_t sum = Hash64StringWithSeed("en", Fingerprint64(std::string("mttrain_srclang"))) +
                       Hash64StringWithSeed("de", Fingerprint64(std::string("mttrain_trglang")));
  EXPECT_EQ(c.pair_id(), static_cast<int>(sum & 0xFFFF));
  EXPECT_EQ(c.label(), "mttrain_srclang=en,mttrain_trglang=de");
}

TEST(ConfigTest, KeyOrderChangesOrderingButNotPairId) {
  Config a("mttrain_srclang=en,mttrain_trglang=de");
  Config b("mttrain_trglang=de,mttrain_srclang=en");
  EXPECT_EQ(a.pair_id(), b.pair_id());
  EXPECT_EQ(a.source_language(), b.source_language());
  // The labels differ, so exactly one of them orders first even though their ids match.
  EXPECT_TRUE(a < b || b < a);
  EXPECT_TRUE(a < b);  // "mttrain_s" sorts before "mttrain_t"
}

TEST(ConfigTest, EmptyPiecesAndExtraPart) {
  Config plain("mttrain_srclang=en,mttrain_trglang=de");
  // Empty pieces between and after commas are skipped, so the map size and the id equal the plain
  // label's.
  Config gaps("mttrain_srclang=en,,mttrain_trglang=de,");
  EXPECT_EQ(gaps.config_map().size(), 2u);
  EXPECT_EQ(gaps.pair_id(), plain.pair_id());

  Config extra("mttrain_srclang=en,mttrain_trglang=de/x=1");
  EXPECT_EQ(extra.pair_id(), plain.pair_id());
  ASSERT_EQ(extra.extra_map().size(), 1u);
  EXPECT_EQ(extra.extra_map().at("x"), "1");
  // A piece without '=' still becomes a config_map key, so it also enters pair_id.
  Config bare("mttrain_srclang=en,mttrain_trglang=de,flag");
  EXPECT_EQ(bare.config_map().at("flag"), "");
}

TEST(ConfigTest, FromLanguagesUsesEnumerationNames) {
  Config c(0, 5);
  EXPECT_EQ(c.label(), "mttrain_srclang=ENGLISH,mttrain_trglang=GERMAN");
  EXPECT_EQ(c.source_language(), 0);
  EXPECT_EQ(c.target_language(), 5);
}

TEST(ConfigDeathTest, MalformedLabelsAreFatal) {
  EXPECT_DEATH(Config("mttrain_srclang=en,mttrain_srclang=fr,mttrain_trglang=de"),
               "duplicate value: mttrain_srclang");
  EXPECT_DEATH(Config("mttrain_srclang=en"), "Map key not found: mttrain_trglang");
  // "nowhere" is neither a code nor a name, so the message carries the failed call's text.
  EXPECT_DEATH(Config("mttrain_srclang=en,mttrain_trglang=nowhere"), "LanguageFromCodeOrName");
}

}  // namespace
}  // namespace morva_nlp
