/*
 * Tests the registry through a small Animal hierarchy. The group "test::Animal" is declared and
 * defined here, and kRegistered fills the registry during static initialisation. The tests then
 * check group names, case-sensitive look-up and creation, prefix listing, replacement on a
 * duplicate key, concurrent access and fatal misuse. kRegistered runs before any test, so the
 * registry is never empty here and look-ups never reach the empty-registry check.
 */
#include "nlp/common/public/nlp_component_registrar.h"

#include "nlp/common/public/nlp_component_groups.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "absl/strings/str_cat.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "platform/android/testing/log_capture.h"

namespace test_components {

class Animal : public RegistrableNLPComponent {
 public:
  virtual std::string Sound() const = 0;
};
class Cat : public Animal {
 public:
  std::string Sound() const override { return "meow"; }
};
class Dog : public Animal {
 public:
  std::string Sound() const override { return "woof"; }
};
// A base type whose group is never defined.
class Orphan : public RegistrableNLPComponent {};

// Each call returns a new object, which is why two creations by the same name give distinct
// pointers.
RegistrableNLPComponent* NewCat() { return new Cat; }
RegistrableNLPComponent* NewDog() { return new Dog; }

}  // namespace test_components

// The explicit specialisation has to be declared before kGroupName is first used; otherwise the
// primary template's null value would be instantiated for Animal.
DECLARE_NLP_COMPONENT_REGISTRAR_GROUP(test_components::Animal);
DEFINE_NLP_COMPONENT_REGISTRAR_GROUP(test_components::Animal, "test::Animal");

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using test_components::Animal;

// Lion goes into group "test::Animal::Big" and Fox into "test::AnimalX" to show how listing treats
// group names that extend "test::Animal".
const bool kRegistered = [] {
  nlp::RegisterNLPComponent("test::Animal", "Cat", &test_components::NewCat);
  nlp::RegisterNLPComponent("test::Animal", "Dog", &test_components::NewDog);
  nlp::RegisterNLPComponent("test::Animal::Big", "Lion", &test_components::NewCat);
  nlp::RegisterNLPComponent("test::AnimalX", "Fox", &test_components::NewDog);
  return true;
}();

TEST(NLPComponentRegistrarTest, GroupNames) {
  EXPECT_STREQ(nlp::NLPComponentRegistrar<Animal>::kGroupName, "test::Animal");
  // Orphan has no specialisation, so the primary template's null applies.
  EXPECT_EQ(nlp::NLPComponentRegistrar<test_components::Orphan>::kGroupName, nullptr);
  // These two groups are defined in nlp_component_groups.cc, not here.
  EXPECT_STREQ(nlp::NLPComponentRegistrar<
                   nlp::universal_preprocessor::UniversalPreprocComponent>::kGroupName,
               "nlp::universal_preprocessor::UniversalPreprocComponent");
  EXPECT_STREQ(nlp::NLPComponentRegistrar<WordReordering>::kGroupName, "WordReordering");
}

TEST(NLPComponentRegistrarTest, LookUpAndCreate) {
  EXPECT_TRUE(nlp::IsNLPComponentRegistered("test::Animal", "Cat"));
  // Keys are compared byte-wise, so a case difference in either the group or the type misses.
  EXPECT_FALSE(nlp::IsNLPComponentRegistered("test::Animal", "cat"));
  EXPECT_FALSE(nlp::IsNLPComponentRegistered("test::animal", "Cat"));
  platform::ScopedAndroidLogCapture capture;
  // An unknown key only returns null; nothing is logged.
  EXPECT_EQ(nlp::CreateRegisteredNLPComponent("test::Animal", "Cow"), nullptr);
  EXPECT_TRUE(capture.lines().empty());
  std::unique_ptr<Animal> a(nlp::NLPComponentRegistrar<Animal>::CreateByName("Dog"));
  std::unique_ptr<Animal> b(nlp::NLPComponentRegistrar<Animal>::CreateByName("Dog"));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  // Each creation calls the creator again, so the two objects are separate and each is owned by
  // its unique_ptr.
  EXPECT_NE(a.get(), b.get());
  EXPECT_EQ(a->Sound(), "woof");
  EXPECT_EQ(nlp::NLPComponentRegistrar<Animal>::CreateByName("Cow"), nullptr);
}

TEST(NLPComponentRegistrarTest, ListingMatchesTheGroupPrefix) {
  // The stale entry checks that listing replaces the vector's contents instead of appending.
  std::vector<std::string> keys = {"stale"};
  nlp::ListRegisteredNLPComponents("test::Animal", &keys);
  // "test::Animal::Big::Lion" begins with "test::Animal::" and sorts before Cat because 'B' < 'C'.
  // "test::AnimalX::Fox" has no "::" right after Animal, so it is left out.
  EXPECT_THAT(keys, ElementsAre("test::Animal::Big::Lion", "test::Animal::Cat",
                                "test::Animal::Dog"));
  nlp::ListRegisteredNLPComponents("test", &keys);
  // All four keys from kRegistered begin with "test::", Fox included.
  EXPECT_EQ(keys.size(), 4u);
  nlp::ListRegisteredNLPComponents("none", &keys);
  // A prefix with no match leaves the vector empty, not holding the previous listing.
  EXPECT_TRUE(keys.empty());
}

TEST(NLPComponentRegistrarTest, DuplicateRegistrationLogsAndLastWins) {
  platform::ScopedAndroidLogCapture capture;
  nlp::RegisterNLPComponent("test::Twice", "Pet", &test_components::NewCat);
  nlp::RegisterNLPComponent("test::Twice", "Pet", &test_components::NewDog);
  // Only the second registration logs; the first adds a new key silently.
  ASSERT_EQ(capture.lines().size(), 1u);
  EXPECT_EQ(capture.lines()[0].priority, 6);
  EXPECT_THAT(capture.lines()[0].text,
              HasSubstr("Duplicate NLPComponent 'Pet' with group name 'test::Twice'."));
  std::unique_ptr<Animal> pet(
      static_cast<Animal*>(nlp::CreateRegisteredNLPComponent("test::Twice", "Pet")));
  // NewDog, registered last, replaced NewCat under the same key.
  EXPECT_EQ(pet->Sound(), "woof");
}

TEST(NLPComponentRegistrarTest, ReadersRunWhileRegistrationsArrive) {
  std::atomic<bool> done{false};
  // The writer adds 200 distinct keys, from "test::Late::Late0" to "test::Late::Late199", under
  // the exclusive lock while readers take shared locks.
  std::thread writer([&done] {
    for (int i = 0; i < 200; ++i) {
      const std::string type = absl::StrCat("Late", i);
      nlp::RegisterNLPComponent("test::Late", type.c_str(), &test_components::NewCat);
    }
    done = true;
  });
  std::vector<std::thread> readers;
  for (int r = 0; r < 3; ++r) {
    readers.emplace_back([&done] {
      std::vector<std::string> keys;
      while (!done) {
        nlp::ListRegisteredNLPComponents("test::Late", &keys);
        std::unique_ptr<RegistrableNLPComponent> c(
            nlp::CreateRegisteredNLPComponent("test::Animal", "Cat"));
        ASSERT_NE(c, nullptr);
        nlp::IsNLPComponentRegistered("test::Late", "Late7");
      }
    });
  }
  writer.join();
  for (auto& reader : readers) reader.join();
  std::vector<std::string> keys;
  nlp::ListRegisteredNLPComponents("test::Late", &keys);
  // Every one of the 200 concurrent registrations landed.
  EXPECT_EQ(keys.size(), 200u);
}

TEST(NLPComponentRegistrarDeathTest, MisuseIsFatal) {
  // CreateByName checks kGroupName before any look-up, so the Orphan case dies even though the
  // registry is populated.
  EXPECT_DEATH(nlp::NLPComponentRegistrar<test_components::Orphan>::CreateByName("X"),
               "Check failed: kGroupName Did you forget to include "
               "DEFINE_NLP_COMPONENT_REGISTRAR_GROUP\\(\\)\\? component:X");
  // A null output vector fails the CHECK before the lock is taken.
  EXPECT_DEATH(nlp::ListRegisteredNLPComponents("g", nullptr), "Check failed: components");
}

}  // namespace
