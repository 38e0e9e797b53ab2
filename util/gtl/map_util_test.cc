/*
 * Tests the map_util helpers on std::set, std::map and unordered_map. It covers the exact fatal
 * messages of InsertOrDie, that FindWithDefault hands back the default object itself, that
 * LookupOrInsertNew allocates only on first use of a key, and that STLDeleteElements skips null
 * entries.
 */
#include "util/gtl/map_util.h"

#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "absl/strings/string_view.h"
#include "absl/synchronization/mutex.h"
#include "gtest/gtest.h"
#include "util/hash/string_hash.h"

namespace {

TEST(MapUtilDeathTest, InsertOrDieValueForm) {
  std::set<std::string> specs;
  gtl::InsertOrDie(&specs, std::string("a/b"));
  EXPECT_EQ(specs.count("a/b"), 1u);
  EXPECT_DEATH(gtl::InsertOrDie(&specs, std::string("a/b")),
               "Check failed: InsertIfNotPresent\\(m, value\\) "
               "duplicate value: a/b");
}

TEST(MapUtilDeathTest, InsertOrDieKeyForm) {
  std::map<std::string, int> names;
  gtl::InsertOrDie(&names, "x", 1);
  EXPECT_DEATH(gtl::InsertOrDie(&names, "x", 2),
               "Check failed: InsertIfNotPresent\\(m, key, data\\) "
               "duplicate key: x");

  std::unordered_map<int, int> ints;
  gtl::InsertOrDie(&ints, -42, 0);
  // The key is streamed with operator<<, so an int key prints as -42.
  EXPECT_DEATH(gtl::InsertOrDie(&ints, -42, 0), "duplicate key: -42");

  std::unordered_map<absl::string_view, int, HashStringPiece> views;
  gtl::InsertOrDie(&views, absl::string_view("view"), 0);
  EXPECT_DEATH(gtl::InsertOrDie(&views, absl::string_view("view"), 1),
               "duplicate key: view");
}

TEST(MapUtilTest, InsertIfNotPresentKeepsFirstValue) {
  int first = 1, second = 2;
  std::unordered_map<std::string, int*> m;
  EXPECT_TRUE(gtl::InsertIfNotPresent(&m, "x", &first));
  EXPECT_FALSE(gtl::InsertIfNotPresent(&m, "x", &second));
  // The refused insertion leaves the first pointer in place.
  EXPECT_EQ(m.at("x"), &first);
  EXPECT_EQ(gtl::FindPtrOrNull(m, "x"), &first);
  EXPECT_EQ(gtl::FindPtrOrNull(m, "y"), nullptr);
}

TEST(MapUtilTest, FindWithDefaultReturnsTheDefaultObjectItself) {
  const std::map<std::string, std::string> m = {{"k", "v"}};
  const std::string fallback = "none";
  // An absent key yields a reference to fallback itself, not a copy, so the result is usable only
  // while fallback lives.
  EXPECT_EQ(&gtl::FindWithDefault(m, "absent", fallback), &fallback);
  EXPECT_EQ(gtl::FindWithDefault(m, "k", fallback), "v");

  const std::unordered_map<char32_t, char32_t> chars = {{U'a', U'b'}};
  const char32_t none = 0;
  EXPECT_EQ(gtl::FindWithDefault(chars, U'a', none), U'b');
  EXPECT_EQ(&gtl::FindWithDefault(chars, U'z', none), &none);
}

TEST(MapUtilTest, LookupOrInsertNewCreatesOnce) {
  std::unordered_map<std::string, absl::Mutex*> mutexes;
  absl::Mutex*& first = gtl::LookupOrInsertNew(&mutexes, "spec");
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->TryLock());  // newly made mutexes are unlocked
  first->Unlock();
  absl::Mutex* kept = first;
  for (int i = 0; i < 100; ++i) {
    gtl::LookupOrInsertNew(&mutexes, "other" + std::to_string(i));
  }
  // The second call for "spec" finds the key and returns the stored pointer without allocating
  // again, even after a hundred insertions may have rehashed the map.
  EXPECT_EQ(gtl::LookupOrInsertNew(&mutexes, "spec"), kept);
  // The map does not own the mutexes LookupOrInsertNew made, so the test deletes them.
  for (auto& entry : mutexes) delete entry.second;
}

struct Counted {
  explicit Counted(int* deaths) : deaths_(deaths) {}
  // Virtual so that deleting a DerivedCounted through a Counted* runs the right destructor and
  // still counts it.
  virtual ~Counted() { ++*deaths_; }
  int* deaths_;
};
struct DerivedCounted : Counted {
  using Counted::Counted;
};

TEST(MapUtilTest, STLDeleteElementsSkipsNulls) {
  int deaths = 0;
  std::vector<Counted*> v = {new Counted(&deaths), nullptr,
                             new DerivedCounted(&deaths), nullptr};
  gtl::STLDeleteElements(&v);
  EXPECT_EQ(deaths, 2);
  EXPECT_TRUE(v.empty());
  // T must be given explicitly because nullptr leaves nothing to deduce it from; the call must do
  // nothing.
  gtl::STLDeleteElements<Counted>(nullptr);
}

}  // namespace
