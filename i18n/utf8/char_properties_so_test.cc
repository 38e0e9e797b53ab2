// Loads the probe shared library (the character-property module linked
// whole into a .so) and resolves every property by its short name there.
#include <dlfcn.h>

#include <cstring>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace {

// The probe's exported function reports 1 for a member, 0 for a non-member and -1 for an unknown
// property name, as the expectations below require.
TEST(CharPropertiesSharedLibraryTest, AllThirtyPropertiesResolveByName) {
  // RTLD_NOW resolves every symbol at load, so a missing dependency fails here and dlerror
  // explains why.
  void* library = dlopen(LV_CHAR_PROPERTIES_PROBE_SO, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  using Probe = int (*)(const char*, const char*, int32_t);
  auto holds = reinterpret_cast<Probe>(dlsym(library, "lv_char_property_holds"));
  ASSERT_NE(holds, nullptr) << dlerror();
  // Each name with a member of it.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"start_sentence_punc", "\u00BF"},   {"end_sentence_punc", "\u3002"},
      {"open_expr_punc", "("},             {"close_expr_punc", "\uFF5D"},
      {"open_quote", "\u00AB"},            {"close_quote", "\u301F"},
      {"open_punc", "\u201C"},             {"close_punc", "]"},
      {"leading_sentence_punc", "\u00A1"}, {"trailing_sentence_punc", "\u2026"},
      {"currency_symbol", "\u20AC"},       {"open_bookquote", "\u300A"},
      {"close_bookquote", "\u300B"},       {"noncurrency_token_prefix_symbol", "#"},
      {"token_prefix_symbol", "$"},        {"token_suffix_symbol", "%"},
      {"subscript_symbol", "\u2083"},      {"superscript_symbol", "\u00B2"},
      {"connector_punc", "\u30FB"},        {"dash_punc", "\u2014"},
      {"other_punc", ";"},                 {"punctuation", "@"},
      {"line_separator", "\u2028"},        {"paragraph_separator", "\u2029"},
      {"space_separator", "\u3000"},       {"separator", "\t"},
      {"digit", "\u0669"},                 {"katakana", "\u30A2"},
      {"directional_formatting_code", "\u200F"}, {"punctuation_or_symbol", "\u2083"},
  };
  // Pins the count so that a property dropped from the list fails the test instead of going
  // unchecked.
  ASSERT_EQ(cases.size(), 30u);
  for (const auto& [name, member] : cases) {
    EXPECT_EQ(holds(name.c_str(), member.data(), static_cast<int32_t>(member.size())), 1)
        << name;
    // "a" belongs to none of the thirty sets, so each name must also report a non-member.
    EXPECT_EQ(holds(name.c_str(), "a", 1), 0) << name;
  }
  // -1, not 0, separates an unknown name from a text that is not a member.
  EXPECT_EQ(holds("no_such_property", "a", 1), -1);
}

}  // namespace
