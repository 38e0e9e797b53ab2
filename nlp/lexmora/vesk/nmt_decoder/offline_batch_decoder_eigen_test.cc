/*
 * Tests the length bucketing helpers, MakeBatches, and Decode with and without a pool on a random
 * model of N = 6 and S = V = 12. It also has death tests for batching values that are unusable.
 * TestPool runs closures on real worker threads, so pooled decoding writes output slots from
 * several threads at once. Its scheduled count lets the tests check how many batches Decode handed
 * out.
 */
#include "nlp/lexmora/vesk/nmt_decoder/offline_batch_decoder_eigen.h"

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/lexmora/vesk/nmt_decoder/testing/decoder_fixture.h"

namespace morva_nmt {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Runs closures on `threads` worker threads; counts what it was given.
class TestPool : public ThreadPool {
 public:
  explicit TestPool(int threads) {
    for (int i = 0; i < threads; ++i) workers_.emplace_back([this] { Work(); });
  }
  // done_ is set under the lock and every worker is woken; a worker exits only once the queue is
  // empty, so closures already queued still run.
  ~TestPool() override {
    {
      std::lock_guard<std::mutex> lock(mu_);
      done_ = true;
    }
    cv_.notify_all();
    for (std::thread& t : workers_) t.join();
  }
  void Schedule(std::function<void()> closure) override {
    // The count is atomic because the tests read it after the workers have run.
    ++scheduled;
    {
      std::lock_guard<std::mutex> lock(mu_);
      queue_.push_back(std::move(closure));
    }
    cv_.notify_one();
  }
  std::atomic<int> scheduled{0};

 private:
  void Work() {
    for (;;) {
      std::function<void()> closure;
      {
        std::unique_lock<std::mutex> lock(mu_);
        cv_.wait(lock, [this] { return done_ || !queue_.empty(); });
        if (queue_.empty()) return;
        closure = std::move(queue_.front());
        queue_.pop_front();
      }
      // The closure runs outside the lock, so other workers can pop and run batches at the same
      // time.
      closure();
    }
  }
  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> queue_;
  bool done_ = false;
  std::vector<std::thread> workers_;
};

constexpr int kN = 6;
constexpr int kS = 12;
constexpr int kV = 12;

std::unique_ptr<fixtures::DecoderFixture> RandomFixture(int batch_size) {
  fixtures::ModelShape shape;
  shape.n = kN;
  shape.s = kS;
  shape.v = kV;
  auto f = fixtures::MakeDecoderFixture(fixtures::RandomModel(shape, 7), kN, kS, kV,
                                        fixtures::VocabText(kS), "", 1.5f);
  f->spec.batch_size = batch_size;
  return f;
}

// A line of `pieces` vocabulary words, varied by `seed`.
std::string Line(int pieces, int seed) {
  std::vector<std::string> words;
  // The word numbers cycle through w3 to w11; for example, Line(1, 0) is "w3" and Line(2, 0) is
  // "w3 w8".
  for (int i = 0; i < pieces; ++i) words.push_back(absl::StrCat("w", 3 + (i * 5 + seed) % 9));
  return absl::StrJoin(words, " ");
}

TEST(BucketOfLengthTest, LogarithmicBucketsCappedToTheLast) {
  // min length 4, factor 0.7, 4 buckets; lengths include "</s>".
  const struct {
    int length;
    int bucket;
  } cases[] = {{1, 0}, {3, 0}, {4, 1}, {5, 1}, {8, 1}, {9, 2}, {16, 2}, {17, 3}, {40, 3}};
  for (const auto& c : cases) {
    EXPECT_EQ(BucketOfLength(c.length, 4, 0.7f, 4), c.bucket) << c.length;
  }
  // A factor so small that the quotient leaves the int range, and one that
  // makes it infinite, are clamped before the conversion.
  EXPECT_EQ(BucketOfLength(40, 4, 1e-30f, 4), 3);
  EXPECT_EQ(BucketOfLength(40, 4, 1e-45f, 4), 3);
  EXPECT_EQ(BucketOfLength(2000000000, 2, 1e-30f, 2000000), 1999999);
}

TEST(LongestBucketedLengthTest, EndOfTheLastBucketsOwnRange) {
  const float nan = std::nanf("");
  const struct {
    int min_length;
    float factor;
    int num_buckets;
    int limit;
    int longest;
  } cases[] = {
      {4, 0.7f, 4, 1000, 32},  // 4 * e^2.1 = 32.7
      {4, 0.7f, 4, 20, 20},    // the limit
      {4, 0.7f, 1, 1000, 3},   // one bucket: only the lengths below min_length
      {2, 0.7f, 1, 1000, 1},
      {4, nan, 4, 1000, 3},
      {4, 1e-45f, 4, 1000, 4},
      {0, 0.7f, 4, 1000, 0},
      {4, 0.7f, 0, 1000, 0},
      {-4, 0.7f, 4, 50, 50},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LongestBucketedLength(c.min_length, c.factor, c.num_buckets, c.limit), c.longest)
        << c.min_length << " " << c.factor << " " << c.num_buckets;
  }
}

// Bucket 1 holds indices 0, 2, 3, 5, 6 and is cut in input order, while buckets 0 and 3 hold one
// line each, so num_batches is bucket 1's batch count plus two.
TEST(MakeBatchesTest, BatchSizeCutsBucketsInInputOrder) {
  const struct {
    int batch_size;
    std::vector<std::vector<int>> bucket1_batches;  // indices per batch
  } cases[] = {
      {2, {{0, 2}, {3, 5}, {6}}},
      {0, {{0, 2, 3, 5, 6}}},  // never equal to a batch's size: one batch
      {-1, {{0, 2, 3, 5, 6}}},
  };
  // Lengths with "</s>": 5, 2, 6, 5, 20, 8, 4 -> buckets 1, 0, 1, 1, 3, 1, 1.
  const std::vector<std::string> inputs = {Line(4, 0), Line(1, 0), Line(5, 0), Line(4, 1),
                                           Line(19, 0), Line(7, 0), Line(3, 0)};
  for (const auto& c : cases) {
    auto f = RandomFixture(c.batch_size);
    OfflineBatchDecoderEigen decoder(f->spec);
    std::vector<std::vector<BatchInfo>> batches;
    // It starts at -1 to show that MakeBatches resets the count instead of adding to it.
    int num_batches = -1;
    decoder.MakeBatches(inputs, &batches, &num_batches);
    // All four buckets are present, even the empty bucket 2.
    ASSERT_EQ(batches.size(), 4u);
    std::vector<std::vector<int>> bucket1;
    for (const BatchInfo& b : batches[1]) {
      bucket1.push_back(b.indices);
      ASSERT_EQ(b.inputs.size(), b.indices.size());
    }
    EXPECT_EQ(bucket1, c.bucket1_batches) << c.batch_size;
    ASSERT_EQ(batches[0].size(), 1u);
    EXPECT_THAT(batches[0][0].indices, ElementsAre(1));
    // Prepared words end with "</s>", which is why a one-piece line has length 2 and lands in
    // bucket 0.
    EXPECT_THAT(batches[0][0].inputs[0], ElementsAre("w3", "</s>"));
    EXPECT_THAT(batches[2], IsEmpty());
    ASSERT_EQ(batches[3].size(), 1u);
    EXPECT_THAT(batches[3][0].indices, ElementsAre(4));
    EXPECT_EQ(num_batches, static_cast<int>(c.bucket1_batches.size()) + 2);
  }
}

// The results of every sentence, as text, for comparisons.
std::vector<std::string> Texts(const DecodeOuts& outs) {
  // Tokens and alignment rows are joined into one string, so two results compare as a whole.
  std::vector<std::string> texts;
  for (const auto& out : outs) {
    std::string text = absl::StrJoin(out->tokens, " ");
    for (const auto& row : out->align_prob) absl::StrAppend(&text, "|", absl::StrJoin(row, ","));
    texts.push_back(text);
  }
  return texts;
}

TEST(OfflineBatchDecoderEigenTest, ResultsComeBackInInputOrderWithOrWithoutPool) {
  auto f = RandomFixture(2);
  OfflineBatchDecoderEigen decoder(f->spec);
  std::vector<std::string> inputs;
  // The 11 lines have between 1 and 17 pieces, so they spread over several buckets and several
  // batches of 2.
  for (int i = 0; i < 11; ++i) inputs.push_back(Line(1 + (i * 7) % 17, i));

  DecodeOuts plain;
  decoder.Decode(inputs, nullptr, &plain);
  ASSERT_EQ(plain.size(), inputs.size());

  // Each sentence's result is the one its own batch gave, put at its index.
  std::vector<std::vector<BatchInfo>> batches;
  int num_batches = 0;
  decoder.MakeBatches(inputs, &batches, &num_batches);
  for (const auto& bucket : batches) {
    for (const BatchInfo& batch : bucket) {
      DecodeOuts direct;
      decoder.greedy_decoder().DecodeWordLists(batch.inputs, &direct);
      for (size_t k = 0; k < batch.indices.size(); ++k) {
        EXPECT_EQ(Texts(plain)[batch.indices[k]], Texts(direct)[k]) << batch.indices[k];
      }
    }
  }

  TestPool pool(4);
  DecodeOuts pooled;
  // The stale entry shows that Decode replaces what was in the vector; three rounds reuse the same
  // pool and vector.
  pooled.push_back(std::make_unique<translating::offline::DecodeOut>());
  for (int round = 0; round < 3; ++round) {
    decoder.Decode(inputs, &pool, &pooled);
    EXPECT_EQ(Texts(pooled), Texts(plain));
  }
  // Each round schedules one closure per batch and none per bucket.
  EXPECT_EQ(pool.scheduled, 3 * num_batches);
}

TEST(OfflineBatchDecoderEigenTest, SingleInputSkipsThePoolAndEmptyInputClears) {
  auto f = RandomFixture(16);
  OfflineBatchDecoderEigen decoder(f->spec);
  TestPool pool(2);
  DecodeOuts outs;
  // A single line goes straight to the greedy decoder, so the pool is never given work.
  decoder.Decode({Line(5, 3)}, &pool, &outs);
  ASSERT_EQ(outs.size(), 1u);
  EXPECT_EQ(pool.scheduled, 0);
  DecodeOuts alone;
  decoder.greedy_decoder().Decode({Line(5, 3)}, &alone);
  EXPECT_EQ(Texts(outs), Texts(alone));

  decoder.Decode({Line(5, 3), Line(2, 1)}, &pool, &outs);
  EXPECT_EQ(outs.size(), 2u);
  EXPECT_EQ(pool.scheduled, 2);  // two buckets, one batch each

  // An empty request clears the two results left by the previous call.
  decoder.Decode({}, &pool, &outs);
  EXPECT_THAT(outs, IsEmpty());
}

TEST(OfflineBatchDecoderEigenDeathTest, UnusableBatchingValuesAreFatal) {
  // The batching checks come before the network is built.
  const struct {
    int num_buckets;
    int min_length;
    float log_length_factor;
    const char* check;
  } cases[] = {
      {0, 0, 0.0f, "spec_.num_buckets > 0"},  // an options record without them
      {4, 1, 0.7f, "spec_.min_length > 1"},
      {4, 4, 0.0f, "spec_.log_length_factor > 0.0"},
  };
  for (const auto& c : cases) {
    auto f = RandomFixture(2);
    f->spec.num_buckets = c.num_buckets;
    f->spec.min_length = c.min_length;
    f->spec.log_length_factor = c.log_length_factor;
    // The first case sets all three values to zero and dies on num_buckets, which shows that the
    // checks run in declaration order.
    EXPECT_DEATH(OfflineBatchDecoderEigen decoder(f->spec), c.check);
  }
  auto f = RandomFixture(2);
  OfflineBatchDecoderEigen decoder(f->spec);
  // A null outputs pointer is fatal before any decoding, even for the single-line path.
  EXPECT_DEATH(decoder.Decode({"w3"}, nullptr, nullptr), "outputs");
}

}  // namespace
}  // namespace morva_nmt
