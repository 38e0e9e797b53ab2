/*
 * Checks the registry end to end on small in-memory images. The tests cover naming by lowest free
 * key, reuse after destruction, the limit of one hundred keys per name, and clean failure for
 * images without a TaskSpec or not valid at all. They also cover lookups with an unknown input or
 * a stale key. Counts are taken relative to a starting value, because the registry is shared by
 * the whole process.
 */
#include "nlp/tovi/components/common/mobile/model-api.h"

#include <memory>
#include <string>
#include <vector>

#include "absl/strings/str_cat.h"
#include "gtest/gtest.h"
#include "nlp/tovi/components/common/mobile/memory_image/testing/memory-image-writer.h"
#include "nlp/tovi/components/common/mobile/task_spec.pb.h"
#include "platform/android/testing/log_capture.h"

namespace nlp_tovi {
namespace mobile {
namespace {

using fixtures::AlignedImage;
using fixtures::WriteDataStoreImage;

// A TaskSpec with parameter p = v and an input "network" whose one part names the blob "net-key",
// which holds "NET".
std::string ModelImage() {
  TaskSpec spec;
  auto* parameter = spec.add_parameter();
  parameter->set_name("p");
  parameter->set_value("v");
  TaskInput* input = spec.add_input();
  input->set_name("network");
  input->add_part()->set_file_name("net-key");
  return WriteDataStoreImage({{"TASK-SPEC-#@", spec.SerializeAsString()}, {"net-key", "NET"}});
}

std::string Key(const TaskContext& context) {
  return context.GetParameter(ModelKeyParameter(), "<none>");
}

TEST(ModelRegistryTest, KeysAreTheLowestFreeCandidates) {
  AlignedImage image(ModelImage());
  auto first = std::make_unique<ModelTaskContext>("sort-reordering", image.data(), image.size());
  auto second = std::make_unique<ModelTaskContext>("sort-reordering", image.data(), image.size());
  auto third = std::make_unique<ModelTaskContext>("sort-reordering", image.data(), image.size());
  EXPECT_EQ(Key(*first), "sort-reordering");
  EXPECT_EQ(Key(*second), "sort-reordering_1");
  EXPECT_EQ(Key(*third), "sort-reordering_2");
  EXPECT_EQ(first->GetParameter("p", ""), "v");
  // Follows third's key to its own store and reads blob "net-key".
  EXPECT_EQ(GetInputData(*third, "network").view(), "NET");
  // Frees key sort-reordering_1, so the next context takes it instead of sort-reordering_2's
  // successor sort-reordering_3.
  second.reset();
  ModelTaskContext again("sort-reordering", image.data(), image.size());
  EXPECT_EQ(Key(again), "sort-reordering_1");
}

// One hundred contexts take name through name_99; the next one is refused, yet it still holds the
// spec's parameters.
TEST(ModelRegistryTest, HundredTakenKeysRefuseTheNext) {
  AlignedImage image(ModelImage());
  const int before = NumRegisteredModels();
  std::vector<std::unique_ptr<ModelTaskContext>> taken;
  for (int i = 0; i < 100; ++i) {
    taken.push_back(std::make_unique<ModelTaskContext>("name", image.data(), image.size()));
  }
  EXPECT_EQ(Key(*taken.back()), "name_99");
  // Captures logs only from here on, so the counts below see only the refused context's messages.
  platform::ScopedAndroidLogCapture log;
  {
    ModelTaskContext refused("name", image.data(), image.size());
    EXPECT_EQ(log.CountContaining("Unable to register name"), 1);
    EXPECT_EQ(Key(refused), "<none>");
    EXPECT_EQ(refused.GetParameter("p", ""), "v");
    // With no key parameter, the lookup stops at the key check and returns the empty view with
    // null data.
    EXPECT_EQ(GetInputData(refused, "network").data(), nullptr);
    EXPECT_EQ(log.CountContaining("No model key among TaskContext parameters"), 1);
  }
  // The refused context's destructor has removed nothing; clearing the vector then removes all one
  // hundred registrations.
  EXPECT_EQ(NumRegisteredModels(), before + 100);
  taken.clear();
  EXPECT_EQ(NumRegisteredModels(), before);
}

TEST(ModelRegistryTest, BrokenImagesRegisterNothing) {
  const int before = NumRegisteredModels();
  {
    platform::ScopedAndroidLogCapture log;
    // A valid store image that lacks the TaskSpec entry: the data store logs the unknown key, and
    // the constructor gives up before filling or registering anything.
    AlignedImage image(WriteDataStoreImage({{"other", "x"}}));
    ModelTaskContext context("m", image.data(), image.size());
    EXPECT_EQ(log.CountContaining("Unknown key: TASK-SPEC-#@; will return empty data chunk"), 1);
    EXPECT_EQ(log.CountContaining(
                  "Can't find data blob for TaskSpec, i.e., entry TASK-SPEC-#@"),
              1);
    EXPECT_EQ(log.CountContaining("Unable to get TaskSpec"), 1);
    EXPECT_TRUE(context.parameters().empty());
    EXPECT_TRUE(context.inputs().empty());
  }
  {
    platform::ScopedAndroidLogCapture log;
    // Seven bytes that are not a store image: the store fails to initialise, and the TaskSpec read
    // logs a call on an invalid store.
    ModelTaskContext context("m", "garbage", 7);
    EXPECT_EQ(log.CountContaining("Unable to successfully initialize DataStore."), 1);
    EXPECT_EQ(log.CountContaining("DataStore::GetData(TASK-SPEC-#@) called on invalid"), 1);
  }
  EXPECT_EQ(NumRegisteredModels(), before);
}

TEST(ModelRegistryTest, GetInputDataFailures) {
  AlignedImage image(ModelImage());
  ModelTaskContext context("inputs", image.data(), image.size());
  platform::ScopedAndroidLogCapture log;
  EXPECT_EQ(GetInputData(context, "tag-map").data(), nullptr);
  EXPECT_EQ(log.CountContaining("No file name for TaskInput tag-map"), 1);
  // Copying into a plain TaskContext keeps the parameters but not the registration, so overwriting
  // the key makes only the lookup step fail.
  TaskContext stale = context;
  stale.SetParameter(ModelKeyParameter(), "gone");
  EXPECT_EQ(GetInputData(stale, "network").data(), nullptr);
  EXPECT_EQ(log.CountContaining(
                "No model registered under key gone; most likely, this is an internal error"),
            1);
}

}  // namespace
}  // namespace mobile
}  // namespace nlp_tovi
