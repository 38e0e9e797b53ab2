// Wire behaviour of the sentence, token and reordering messages.
#include <string>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/tovi/components/common/mobile/sentence.pb.h"

namespace nlp_tovi {
namespace mobile {
namespace {

using ::testing::ElementsAre;

// A token with word and start but no end is uninitialized, and so is a sentence holding it;
// setting end is what makes the sentence initialized.
TEST(SentenceMessagesTest, TokenInitializationAndDefaults) {
  Token token;
  token.set_word("a");
  token.set_start(0);
  EXPECT_FALSE(token.IsInitialized());
  Sentence sentence;
  *sentence.add_token() = token;
  EXPECT_FALSE(sentence.IsInitialized());
  sentence.mutable_token(0)->set_end(0);
  EXPECT_TRUE(sentence.IsInitialized());
  token.set_head(3);
  token.set_extra_kind(Token::EXTRA_KIND_D);
  // Clear resets fields to their declared defaults, which the test pins as head -1 and extra_kind
  // EXTRA_KIND_B rather than zero.
  token.Clear();
  EXPECT_EQ(token.head(), -1);
  EXPECT_EQ(token.extra_kind(), Token::EXTRA_KIND_B);
}

TEST(SentenceMessagesTest, UnknownEnumValueAndCarriedMessageAreKept) {
  // word "a", start 0, end 0, extra_kind 7, extra_message {field 1: 5}.
  const std::string wire("\x0A\x01" "a\x10\x00\x18\x00\x40\x07\x4A\x02\x08\x05", 13);
  Token token;
  ASSERT_TRUE(token.ParseFromString(wire));
  // The enum value the message does not know is kept as an unknown field, so has_extra_kind is
  // false and the accessor reports the default.
  EXPECT_FALSE(token.has_extra_kind());
  EXPECT_EQ(token.extra_kind(), Token::EXTRA_KIND_B);
  // extra_message holds the embedded message's bytes exactly as they arrived.
  EXPECT_EQ(token.extra_message(), std::string("\x08\x05", 2));
  // Known fields first, then the unknown enum value.
  EXPECT_EQ(token.SerializeAsString(),
            std::string("\x0A\x01" "a\x10\x00\x18\x00\x4A\x02\x08\x05\x40\x07", 13));
}

TEST(SentenceMessagesTest, ReorderingExtensionRoundTrip) {
  Sentence sentence;
  // The reordering data travels as an extension of Sentence, so after parsing it is reached only
  // through HasExtension and GetExtension.
  ReorderingForSentence* reordering =
      sentence.MutableExtension(ReorderingForSentence::reordering);
  reordering->add_reordered_position(1);
  reordering->add_reordered_position(0);
  reordering->add_predicted_reordered_text("b a");
  reordering->add_predicted_order(1);
  reordering->add_predicted_order(0);
  Sentence parsed;
  ASSERT_TRUE(parsed.ParseFromString(sentence.SerializeAsString()));
  ASSERT_TRUE(parsed.HasExtension(ReorderingForSentence::reordering));
  const ReorderingForSentence& back = parsed.GetExtension(ReorderingForSentence::reordering);
  EXPECT_THAT(back.reordered_position(), ElementsAre(1, 0));
  EXPECT_THAT(back.predicted_reordered_text(), ElementsAre("b a"));
  EXPECT_THAT(back.predicted_order(), ElementsAre(1, 0));
}

// The parser accepts the packed encoding of predicted_order, while serialization writes one tag
// per element, so the field is written unpacked.
TEST(SentenceMessagesTest, PackedIntsAreAcceptedAndWrittenUnpacked) {
  ReorderingForSentence reordering;
  ASSERT_TRUE(reordering.ParseFromString(std::string("\x22\x02\x03\x04", 4)));
  EXPECT_THAT(reordering.predicted_order(), ElementsAre(3, 4));
  EXPECT_EQ(reordering.SerializeAsString(), std::string("\x20\x03\x20\x04", 4));
}

}  // namespace
}  // namespace mobile
}  // namespace nlp_tovi
