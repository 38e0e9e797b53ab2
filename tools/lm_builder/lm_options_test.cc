/*
 * Tests LmOptionsFromFlags, which turns a list of flag name and value strings into an
 * fx::LmBuildOptions and returns false with a message in `error` when a value is rejected. One
 * test checks the defaults from an empty list, then checks that each flag lands in its field,
 * including values at the ends of their ranges. The other test checks rejected values and rejected
 * combinations, and expects the message to name the option, its allowed range and, often, the raw
 * value as given.
 */
#include "tools/lm_builder/lm_options.h"

#include <string>

#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace tools {
namespace {

using ::testing::HasSubstr;
namespace fx = ::nlp::fixtures;

TEST(LmOptionsTest, ReadsEveryOption) {
  fx::LmBuildOptions options;
  std::string error;
  // An empty flag list yields the defaults: padding 8 and the bloomier2 table kind.
  ASSERT_TRUE(LmOptionsFromFlags({}, &options, &error)) << error;
  EXPECT_EQ(options.padding_factor, 8);
  EXPECT_EQ(options.map.tables.kind, fx::TableKind::kBloomier2);
  // Sets every option at once. Most values sit at a boundary: padding 1, fingerprint_bits 1 (the
  // least unary allows), misassignment_bits 16 and tables_per_set 65536 (their maxima), id_bits 3
  // (its minimum), and the largest 64-bit seed.
  ASSERT_TRUE(LmOptionsFromFlags({{"padding", "1"},
                                  {"quantizer_bits", "12"},
                                  {"fingerprint_bits", "1"},
                                  {"table", "unary"},
                                  {"misassignment_bits", "16"},
                                  {"tables_per_set", "65536"},
                                  {"direction", "prefix"},
                                  {"seed", "18446744073709551615"},
                                  {"id_bits", "3"},
                                  {"mask_digits", "false"}},
                                 &options, &error))
      << error;
  EXPECT_EQ(options.padding_factor, 1);
  EXPECT_EQ(options.quantizer_bits, 12);
  EXPECT_EQ(options.map.tables.fingerprint_bits, 1);
  EXPECT_EQ(options.map.tables.kind, fx::TableKind::kUnary);
  EXPECT_EQ(options.map.tables.misassignment_bits, 16);
  EXPECT_EQ(options.map.tables.tables_per_set, 65536);
  // The prefix direction is stored as 0.
  EXPECT_EQ(options.map.direction, 0);
  EXPECT_EQ(options.map.seed, ~uint64_t{0});
  // The table seed is the map seed XORed with 0x5eed, so the all-ones seed gives ~0 ^ 0x5eed.
  EXPECT_EQ(options.map.tables.seed, ~uint64_t{0} ^ 0x5eed);
  EXPECT_EQ(options.id_bits, 3);
  EXPECT_FALSE(options.mask_digits);
  // The widest Bloomier elements.
  EXPECT_TRUE(LmOptionsFromFlags({{"fingerprint_bits", "32"}, {"quantizer_bits", "32"},
                                  {"table", "bloomier1"}},
                                 &options, &error))
      << error;
  // 24 + 32 = 56 is exactly the element width that the failure cases below enforce for bloomier2
  // (49 + 8) and bloomier4 (25 + 32).
  EXPECT_TRUE(LmOptionsFromFlags({{"fingerprint_bits", "24"}, {"quantizer_bits", "32"}},
                                 &options, &error))
      << error;
}

TEST(LmOptionsTest, BadValuesNameTheOptionAndItsRange) {
  // Each case pairs a flag list with text that the resulting error must contain. Some texts stop
  // early, so those cases check only the start of the message.
  const struct {
    OptionValues flags;
    const char* error;
  } kCases[] = {
      {{{"padding", "0"}}, "--padding must be 1 or 8, not '0'"},
      {{{"padding", "2"}}, "--padding must be 1 or 8, not '2'"},
      {{{"padding", "2000000000"}}, "--padding must be 1 or 8, not '2000000000'"},
      {{{"padding", "99999999999"}}, "--padding must be 1 or 8, not '99999999999'"},
      {{{"padding", "eight"}}, "--padding must be 1 or 8, not 'eight'"},
      {{{"quantizer_bits", "0"}}, "--quantizer_bits must be a whole number from 1 to 32"},
      {{{"quantizer_bits", "33"}}, "--quantizer_bits must be a whole number from 1 to 32"},
      {{{"quantizer_bits", "64"}}, "--quantizer_bits must be a whole number from 1 to 32"},
      {{{"id_bits", "0"}}, "--id_bits must be a whole number from 3 to 32, not '0'"},
      {{{"id_bits", "64"}}, "--id_bits must be a whole number from 3 to 32, not '64'"},
      {{{"fingerprint_bits", "200"}}, "--fingerprint_bits must be a whole number from 0 to 63"},
      {{{"fingerprint_bits", "-1"}}, "--fingerprint_bits must be a whole number from 0 to 63"},
      {{{"tables_per_set", "3"}}, "--tables_per_set must be a power of two from 1 to 65536"},
      {{{"tables_per_set", "0"}}, "--tables_per_set must be a power of two from 1 to 65536"},
      {{{"tables_per_set", "1048576"}},
       "--tables_per_set must be a power of two from 1 to 65536, not '1048576'"},
      {{{"tables_per_set", "1073741824"}}, "--tables_per_set must be a power of two"},
      {{{"seed", "-1"}}, "--seed must be a whole number from 0 to 18446744073709551615"},
      {{{"seed", "18446744073709551616"}}, "--seed must be a whole number from 0"},
      {{{"mask_digits", "maybe"}}, "--mask_digits must be true or false, not 'maybe'"},
      {{{"mask_digits", ""}}, "--mask_digits must be true or false, not ''"},
      {{{"direction", "up"}}, "--direction must be suffix or prefix, not 'up'"},
      {{{"table", "bloom"}}, "--table must be bloomier1, bloomier2, bloomier3, bloomier4, unary"},
      // Combinations the writer cannot build.
      {{{"fingerprint_bits", "64"}, {"table", "unary"}},
       "--fingerprint_bits must be a whole number from 0 to 63"},
      {{{"fingerprint_bits", "0"}, {"table", "unary"}},
       "--fingerprint_bits must be at least 1 with --table=unary"},
      {{{"quantizer_bits", "13"}, {"table", "unary"}},
       "--quantizer_bits must be at most 12 with --table=unary"},
      {{{"misassignment_bits", "100"}, {"table", "unary"}},
       "--misassignment_bits must be a whole number from 1 to 16, not '100'"},
      {{{"misassignment_bits", "0"}, {"table", "unary"}},
       "--misassignment_bits must be a whole number from 1 to 16"},
      {{{"misassignment_bits", "4"}}, "--misassignment_bits applies to --table=unary only"},
      {{{"fingerprint_bits", "8"}, {"table", "test"}},
       "--fingerprint_bits does not apply to --table=test"},
      {{{"fingerprint_bits", "49"}},
       "--fingerprint_bits plus --quantizer_bits must be at most 56 with --table=bloomier2 "
       "(the width of its array elements), not 49 + 8"},
      {{{"fingerprint_bits", "33"}, {"quantizer_bits", "32"}, {"table", "bloomier1"}},
       "must be at most 64 with --table=bloomier1"},
      {{{"fingerprint_bits", "25"}, {"quantizer_bits", "32"}, {"table", "bloomier4"}},
       "must be at most 56 with --table=bloomier4"},
  };
  // Each case gets fresh options and a fresh error string, so no value from an earlier case
  // carries over.
  for (const auto& c : kCases) {
    fx::LmBuildOptions options;
    std::string error;
    // On an unexpected success, the expected message is printed to show which case passed.
    EXPECT_FALSE(LmOptionsFromFlags(c.flags, &options, &error)) << c.error;
    // The match is on a substring, so values such as 99999999999 or 1048576 (a power of two, but
    // above 65536) must still appear verbatim in the message.
    EXPECT_THAT(error, HasSubstr(c.error));
  }
}

}  // namespace
}  // namespace tools
