/*
 * Tests the script enum's name and ICU-code mappings: names must round-trip through
 * UnicodeScriptFromName without regard to case, and unknown names give the UScript_NUM_SCRIPTS
 * sentinel. Out-of-range arguments and a null name must fail their CHECKs. ICU codes convert
 * through UnicodeScriptFromICUScript, and ICU's own long names from uscript_getName serve as the
 * reference for that mapping.
 */
#include "util/utf8/proptables/script_enum.h"

#include <string>

#include "gtest/gtest.h"
#include "unicode/uscript.h"

namespace {

TEST(ScriptEnumTest, NamesRoundTripIgnoringCase) {
  for (int s = 0; s < UScript_NUM_SCRIPTS; ++s) {
    const UnicodeScript script = static_cast<UnicodeScript>(s);
    std::string name = UnicodeScriptName(script);
    EXPECT_EQ(UnicodeScriptFromName(name.c_str()), script) << name;
    // Uppercasing every name checks that the lookup ignores case, not just that the exact spelling
    // matches.
    for (char& c : name) c = static_cast<char>(toupper(c));
    EXPECT_EQ(UnicodeScriptFromName(name.c_str()), script) << name;
  }
  EXPECT_STREQ(UnicodeScriptName(UScript_Wancho), "Wancho");
  EXPECT_STREQ(UnicodeScriptName(UScript_Common), "Common");
}

// Lookup needs the underscore form of a name: a space, an empty string or a four-letter code all
// give the sentinel.
TEST(ScriptEnumTest, NameLookups) {
  EXPECT_EQ(UnicodeScriptFromName("latin"), 1);
  EXPECT_EQ(UnicodeScriptFromName("LATIN"), 1);
  EXPECT_EQ(UnicodeScriptFromName("Latin"), 1);
  EXPECT_EQ(UnicodeScriptFromName("Old_Italic"), 37);
  EXPECT_EQ(UnicodeScriptFromName("Old Italic"), UScript_NUM_SCRIPTS);
  EXPECT_EQ(UnicodeScriptFromName(""), UScript_NUM_SCRIPTS);
  EXPECT_EQ(UnicodeScriptFromName("Latn"), UScript_NUM_SCRIPTS);
}

// The name lookup CHECKs its range on both ends and rejects a null pointer.
TEST(ScriptEnumDeathTest, BadArguments) {
  EXPECT_DEATH(UnicodeScriptName(UScript_NUM_SCRIPTS),
               "Check failed: s >= 0 && s < UScript_NUM_SCRIPTS");
  EXPECT_DEATH(UnicodeScriptName(static_cast<UnicodeScript>(-1)),
               "Check failed: s >= 0 && s < UScript_NUM_SCRIPTS");
  EXPECT_DEATH(UnicodeScriptFromName(nullptr),
               "Check failed: script_name != nullptr");
}

TEST(ScriptEnumTest, ICUCodes) {
  EXPECT_EQ(UnicodeScriptFromICUScript(USCRIPT_LATIN), 1);
  EXPECT_EQ(UnicodeScriptFromICUScript(USCRIPT_HAN), 35);
  // Out-of-range codes on either side (189 and -1) and the code noted here all give 0, the same
  // value as UScript_Common.
  EXPECT_EQ(UnicodeScriptFromICUScript(54), 0);  // Katakana_Or_Hiragana
  EXPECT_EQ(UnicodeScriptFromICUScript(188), 151);
  EXPECT_EQ(UnicodeScriptFromICUScript(189), 0);
  EXPECT_EQ(UnicodeScriptFromICUScript(-1), 0);
  EXPECT_EQ(UnicodeScriptFromICUScript(USCRIPT_ARABIC), 6);
  EXPECT_EQ(UnicodeScriptFromICUScript(USCRIPT_INHERITED), 40);
}

// Every ICU code maps to the script with ICU's long name, or to Common when
// no script here carries that name.
TEST(ScriptEnumTest, TableAgreesWithICUNames) {
  int unmapped = 0;
  // Codes 0 through 188 are compared; an ICU name that is unknown here must map to Common, and a
  // known one must map to that script, whose own name must equal ICU's exactly.
  for (int code = 0; code <= 188; ++code) {
    const char* icu_name = uscript_getName(static_cast<UScriptCode>(code));
    ASSERT_NE(icu_name, nullptr) << code;
    const UnicodeScript by_name = UnicodeScriptFromName(icu_name);
    if (by_name == UScript_NUM_SCRIPTS) {
      ++unmapped;
      EXPECT_EQ(UnicodeScriptFromICUScript(code), UScript_Common) << icu_name;
    } else {
      EXPECT_EQ(UnicodeScriptFromICUScript(code), by_name) << icu_name;
      EXPECT_STREQ(UnicodeScriptName(by_name), icu_name);
    }
  }
  EXPECT_EQ(unmapped, 37);  // and code 0, Common itself, maps by name
}

}  // namespace
