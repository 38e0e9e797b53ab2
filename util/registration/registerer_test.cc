/*
 * Checks Registerer<Shape> two ways: through static records made at load, which stay registered
 * for every test, and through direct calls to Register, RegisterAlias and their removal. Tests
 * that change a load-time entry put it back, because later tests and the records' destructors at
 * exit expect to find it. Conflicts and missing names run as death tests. The threaded test runs
 * in a child process, so its concurrent registrations cannot disturb the parent's registry.
 */
#include "util/registration/registerer.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"

namespace {

class Shape {
 public:
  virtual ~Shape() = default;
  virtual int Sides() const = 0;
};
class Triangle : public Shape {
 public:
  int Sides() const override { return 3; }
};
class Square : public Shape {
 public:
  int Sides() const override { return 4; }
};

Shape* NewTriangle() { return new Triangle; }
Shape* NewSquare() { return new Square; }
// Builds the same non-self-deleting callback type that ObjectRegistration makes, so the registry
// can run it repeatedly and delete it on Unregister.
ResultCallback<Shape*>* MakeSquareFactory() {
  return new base::callback_internal::FunctionResultCallback_0_0<false, Shape*>(NewSquare);
}

using ShapeRegisterer = Registerer<Shape>;

// Records as a module registers them at load.
ShapeRegisterer::ObjectRegistration triangle_registration("Triangle", __FILE__, NewTriangle);
ShapeRegisterer::AliasRegistration triangle_alias("Triangle", __FILE__, "three");
ShapeRegisterer::ObjectRegistration square_registration("Square", __FILE__, NewSquare);
ShapeRegisterer::AliasRegistration square_alias("Square", __FILE__, "four");
// An empty alias registers nothing, and the destructor skips it too, so IsAliasRegistered("")
// stays false.
ShapeRegisterer::AliasRegistration no_alias("Square", __FILE__, "");

// A factory that reports its deletion.
class TrackedFactory : public ResultCallback<Shape*> {
 public:
  // Passing false gives the base the same flag the load-time factories use. The destructor sets
  // *deleted_, so a test can see whether the registry or the caller deleted the factory.
  explicit TrackedFactory(bool* deleted) : ResultCallback<Shape*>(false), deleted_(deleted) {}
  ~TrackedFactory() override { *deleted_ = true; }
  Shape* Run() override { return new Square; }

 private:
  bool* deleted_;
};

TEST(RegistererTest, LoadTimeRecordsResolveByNameAndAlias) {
  EXPECT_TRUE(ShapeRegisterer::IsRegistered("Triangle"));
  EXPECT_TRUE(ShapeRegisterer::IsAliasRegistered("three"));
  EXPECT_FALSE(ShapeRegisterer::IsAliasRegistered(""));
  // Aliases live in their own map, so an alias never counts as a class name.
  EXPECT_FALSE(ShapeRegisterer::IsRegistered("three"));  // aliases are not names
  EXPECT_FALSE(ShapeRegisterer::IsRegistered("Circle"));
  const std::string& target = ShapeRegisterer::GetAliasTarget("four");
  EXPECT_EQ(target, "Square");
  ResultCallback<Shape*>* factory = ShapeRegisterer::GetFactory(target);
  EXPECT_TRUE(factory->IsRepeatable());
  for (int i = 0; i < 2; ++i) {  // permanent: runs any number of times
    std::unique_ptr<Shape> shape(factory->Run());
    EXPECT_EQ(shape->Sides(), 4);
  }
}

TEST(RegistererTest, SecondRegistrationFromTheSameFileKeepsTheFirst) {
  bool first_deleted = false, second_deleted = false;
  auto* first = new TrackedFactory(&first_deleted);
  auto* second = new TrackedFactory(&second_deleted);
  EXPECT_TRUE(ShapeRegisterer::Register("Tracked", first, "a.cc"));
  // Same name from the same file is refused without a fatal check, and the registry keeps first.
  EXPECT_FALSE(ShapeRegisterer::Register("Tracked", second, "a.cc"));
  delete second;  // the caller discards the refused factory
  EXPECT_EQ(ShapeRegisterer::GetFactory("Tracked"), first);
  // Unregister deletes the stored factory, which sets first_deleted.
  ShapeRegisterer::Unregister("Tracked");
  EXPECT_TRUE(first_deleted);
  EXPECT_FALSE(ShapeRegisterer::IsRegistered("Tracked"));
  ShapeRegisterer::Unregister("Tracked");  // absent: nothing happens
}

TEST(RegistererTest, DuplicateObjectRecordDeletesItsOwnFactory) {
  {
    // This record registers "Triangle" from this file again: Register refuses it, the record
    // deletes its Square factory, and lookups still build a Triangle. Its destructor then
    // unregisters by name, which removes the load-time entry as well.
    ShapeRegisterer::ObjectRegistration again("Triangle", __FILE__, NewSquare);
    std::unique_ptr<Shape> shape(ShapeRegisterer::GetFactory("Triangle")->Run());
    EXPECT_EQ(shape->Sides(), 3);
  }
  // The duplicate's destructor unregistered the name; put it back as at load.
  EXPECT_FALSE(ShapeRegisterer::IsRegistered("Triangle"));
  auto* factory = new base::callback_internal::FunctionResultCallback_0_0<false, Shape*>(NewTriangle);
  // Restored so that triangle_registration's destructor at exit finds the entry and deletes this
  // factory.
  EXPECT_TRUE(ShapeRegisterer::Register("Triangle", factory, __FILE__));
}

TEST(RegistererTest, IdenticalAliasIsAcceptedAndRemovedOnce) {
  ShapeRegisterer::RegisterAlias("tri", "Triangle", "b.cc");
  // A repeat with the same name and file passes both checks and changes nothing; a single
  // UnregisterAlias then removes it.
  ShapeRegisterer::RegisterAlias("tri", "Triangle", "b.cc");
  EXPECT_EQ(ShapeRegisterer::GetAliasTarget("tri"), "Triangle");
  ShapeRegisterer::UnregisterAlias("tri");
  EXPECT_FALSE(ShapeRegisterer::IsAliasRegistered("tri"));
}

TEST(RegistererDeathTest, ConflictsAndMissingNamesAreFatal) {
  // CHECK_EQ prints both values as (a vs. b); the stored filename is this test file's path, hence
  // the pattern.
  EXPECT_DEATH(ShapeRegisterer::Register("Square", nullptr, "other.cc"),
               "Check failed: p.first->second.filename == filename \\(.*registerer_test.cc "
               "vs. other.cc\\) : Object Square is defined in different files. Please fix "
               "the name conflict.");
  EXPECT_DEATH(ShapeRegisterer::RegisterAlias("three", "Triangle", "other.cc"),
               "p.first->second.second == filename .*: Alias three is defined in two "
               "different files. . Please fix the alias conflict.");
  // This time the file matches, so the filename check passes and the name check fails, because
  // "three" already points at Triangle.
  EXPECT_DEATH(ShapeRegisterer::RegisterAlias("three", "Square", __FILE__),
               "p.first->second.first == name \\(Triangle vs. Square\\) : Alias three was "
               "defined for two different names . Please fix the alias conflict.");
  EXPECT_DEATH(ShapeRegisterer::GetFactory("Circle"),
               "Check failed: item != objects_.end\\(\\) : Object \"Circle\" hasn't been "
               "defined; maybe you forgot to link the library containing this class, or "
               "BUILD rule of the library is missing \"alwayslink = 1\"\\? ");
  EXPECT_DEATH(ShapeRegisterer::GetAliasTarget("five"),
               "Check failed: item != aliases_.end\\(\\) : Alias five hasn't been defined; "
               "maybe you forgot to link the library containing this class, or BUILD rule "
               "of the library is missing \"alwayslink = 1\"\\?");
}

// Runs in a child process: it starts threads.
TEST(RegistererTest, ConcurrentLookupsWhileRegistering) {
  // Four readers resolve "three" in a loop while the main thread adds 200 names and aliases, so
  // lookups run against a map that keeps growing. Any wrong answer is counted and turns into exit
  // code 1.
  EXPECT_EXIT(
      {
        std::atomic<bool> done{false};
        std::atomic<int> failures{0};
        std::vector<std::thread> readers;
        for (int r = 0; r < 4; ++r) {
          readers.emplace_back([&] {
            while (!done.load()) {
              if (!ShapeRegisterer::IsAliasRegistered("three")) failures.fetch_add(1);
              std::unique_ptr<Shape> shape(
                  ShapeRegisterer::GetFactory(ShapeRegisterer::GetAliasTarget("three"))->Run());
              if (shape->Sides() != 3) failures.fetch_add(1);
            }
          });
        }
        std::vector<std::string> names;
        for (int i = 0; i < 200; ++i) {
          names.push_back("Generated" + std::to_string(i));
          // The return value is ignored because every generated name is new.
          ShapeRegisterer::Register(names.back(), MakeSquareFactory(), "gen.cc");
          ShapeRegisterer::RegisterAlias("g" + std::to_string(i), names.back(), "gen.cc");
        }
        done.store(true);
        for (auto& t : readers) t.join();
        for (int i = 0; i < 200; ++i) {
          if (ShapeRegisterer::GetAliasTarget("g" + std::to_string(i)) != names[i]) {
            failures.fetch_add(1);
          }
          // Unregister deletes each generated factory; the aliases are removed with
          // UnregisterAlias.
          ShapeRegisterer::Unregister(names[i]);
          ShapeRegisterer::UnregisterAlias("g" + std::to_string(i));
        }
        std::exit(failures.load() == 0 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
