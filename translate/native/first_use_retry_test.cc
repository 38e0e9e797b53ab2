// Tables and objects built on first use, under an allocation failure at
// every point of their building in turn, all in one process: each failed
// build throws std::bad_alloc to its caller, leaves nothing behind that
// ends the process or leaks (the sanitizer build checks), and the next
// call builds again; once built, they answer as usual.
#include <cstdint>
#include <new>
#include <string>

#include "gtest/gtest.h"
#include "i18n/icu/helpers/icu_normalizers.h"
#include "i18n/languages/internal/languages.h"
#include "news/repository/punctuation_mapper/punctuation_mapper.h"
#include "nlp/postproc/legacy/postprocessing_chars.h"
#include "nlp/preproc/internal/unicode_normalizer.h"
#include "translate/native/testing/failing_allocator.h"
#include "translating/util/sentence_splitter_internal.h"

namespace {

// Calls first_use with the n-th allocation of `family` failing, for every n
// up to 64 and then in steps of about 3 %, until a call meets no failure (a
// build makes thousands of allocations; each failed one rebuilds from the
// start). Returns how many calls met a failure.
template <typename FirstUse>
int64_t RetryUntilBuilt(
    const FirstUse& first_use,
    testing_allocator::Family family = testing_allocator::Family::kOperatorNew) {
  int64_t failed = 0;
  for (int64_t n = 1;; n += n < 64 ? 1 : n / 32) {
    if (n >= 10000000) {
      ADD_FAILURE() << "no call got through";
      return failed;
    }
    testing_allocator::FailNthAllocation(n, family);
    try {
      first_use();
    } catch (const std::bad_alloc&) {
    }
    if (!testing_allocator::Disarm()) return failed;
    ++failed;
  }
}

// ICU allocates through malloc. A creation that ran out of memory throws
// and is not kept: the next call creates the instance.
TEST(FirstUseRetryTest, N4MNormalizer) {
  EXPECT_GT(RetryUntilBuilt(
                [] {
                  EXPECT_NE(kelpicu::GetN4MNormalizer(), nullptr)
                      << "a failed creation returned null without throwing";
                },
                testing_allocator::Family::kMalloc),
            0)
      << "the instance was created before the test";
  const std::string text = "\uFF21\u0640\u2160";
  EXPECT_EQ(kelpicu::NormalizeN4M(text.data(), static_cast<int32_t>(text.size())),
            "a\u2170");
}

TEST(FirstUseRetryTest, SentenceSplitterTables) {
  namespace splitter = translating::sentence_splitter_internal;
  RetryUntilBuilt([] { splitter::IsDigit("7"); });
  EXPECT_TRUE(splitter::IsDigit("\xD9\xA3"));  // U+0663
  EXPECT_FALSE(splitter::IsDigit("x"));
  EXPECT_TRUE(splitter::IsAbbreviation(i18n::languages::ENGLISH, "Dr."));
  EXPECT_TRUE(splitter::IsCJKSentenceEnd("\xE3\x80\x82"));  // U+3002
}

TEST(FirstUseRetryTest, LanguageMaps) {
  i18n::languages::Language language;
  RetryUntilBuilt([&] { i18n::languages::LanguageFromCodeOrName("de", &language); });
  ASSERT_TRUE(i18n::languages::LanguageFromCodeOrName("GERMAN", &language));
  EXPECT_EQ(language, i18n::languages::GERMAN);
  ASSERT_TRUE(i18n::languages::LanguageFromCodeOrName("es", &language));
  EXPECT_EQ(language, i18n::languages::SPANISH);
}

TEST(FirstUseRetryTest, UnicodeNormalizerTables) {
  RetryUntilBuilt([] { nlp::UnicodeNormalizer::Normalize("a"); });
  EXPECT_EQ(nlp::UnicodeNormalizer::Normalize("\xEF\xBC\xA1"), "A");  // U+FF21
}

TEST(FirstUseRetryTest, PunctuationMapper) {
  RetryUntilBuilt([] { MapPunctuation("x"); });
  EXPECT_EQ(MapPunctuation("x"), "x");
  EXPECT_NE(MapPunctuation("\xEF\xBC\x81"), "\xEF\xBC\x81");  // U+FF01
}

TEST(FirstUseRetryTest, PostprocessingCharacterTables) {
  namespace postproc = nlp::legacy_postproc;
  RetryUntilBuilt([] { postproc::ChinesePunctuationMap(); });
  EXPECT_EQ(postproc::ChinesePunctuationMap().at(","), "\xEF\xBC\x8C");  // U+FF0C
  RetryUntilBuilt([] { postproc::PunctuationChars(); });
  EXPECT_TRUE(postproc::PunctuationChars().contains(U'!'));
}

}  // namespace
