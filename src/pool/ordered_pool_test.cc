#include "pool/ordered_pool.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

namespace vork {
namespace {

/// Items that hold a number: processing squares it, consuming writes it
/// down, and the consumer stops after `stop_after` items.
class Squares final : public PoolWork {
 public:
  explicit Squares(std::size_t items, std::size_t stop_after)
      : values(items), processed(items), stop_after_(stop_after) {}

  void process(std::size_t item, unsigned) override {
    values[item] *= values[item];
    ++processed[item];
  }

  bool consume(std::size_t item) override {
    consumed.push_back(values[item]);
    consumed_processed.push_back(processed[item]);
    processed[item] = 0;
    return consumed.size() < stop_after_;
  }

  void consumer_thread_ends() override { finished_when_ended = pool != nullptr && pool->consumer_finished(); }

  std::vector<long> values;             ///< by item
  std::vector<int> processed;           ///< by item: times processed since it was handed in
  std::vector<long> consumed;           ///< in the order consumed
  std::vector<int> consumed_processed;  ///< times each was processed when consumed
  OrderedPool* pool = nullptr;          ///< the pool, once made
  bool finished_when_ended = false;     ///< the pool said the consumer stopped when its hook ran

 private:
  std::size_t stop_after_;
};

/// Feeds the numbers 1 to `count` through a pool of `items` items on
/// `threads` threads; every third one is handed in processed by the
/// feeder. Returns what was consumed; `fed` counts the items taken.
std::vector<long> feed(unsigned threads, std::size_t items, long count, std::size_t stop_after, long& fed,
                       std::vector<int>* times_processed = nullptr, bool* finished_when_ended = nullptr) {
  Squares work(items, stop_after);
  {
    OrderedPool pool(work, items, threads);
    work.pool = &pool;
    for (fed = 0; fed < count; ++fed) {
      std::size_t item = 0;
      if (!pool.take_free(item)) break;
      work.values[item] = fed + 1;
      const bool here = fed % 3 == 0;
      if (here) work.process(item, OrderedPool::kFeeder);
      pool.submit(item, here);
    }
    if (fed == count) pool.finish();
  }
  if (times_processed != nullptr) *times_processed = work.consumed_processed;
  if (finished_when_ended != nullptr) *finished_when_ended = work.finished_when_ended;
  return work.consumed;
}

TEST(OrderedPool, ConsumesEveryItemOnceProcessedInTheOrderHandedIn) {
  constexpr long kCount = 2000;
  std::vector<long> squares;
  for (long i = 1; i <= kCount; ++i) squares.push_back(i * i);
  for (const unsigned threads : {1u, 2u, 3u, 8u}) {
    for (const std::size_t items : {std::size_t{1}, std::size_t{4}, std::size_t{18}}) {
      long fed = 0;
      std::vector<int> times;
      EXPECT_EQ(feed(threads, items, kCount, kCount, fed, &times), squares)
          << threads << " threads, " << items << " items";
      EXPECT_EQ(times, std::vector<int>(kCount, 1)) << threads << " threads, " << items << " items";
    }
  }
}

TEST(OrderedPool, AConsumerThatStopsStopsTheFeeding) {
  for (const unsigned threads : {1u, 2u, 5u}) {
    long fed = 0;
    bool finished_when_ended = false;
    const std::vector<long> consumed = feed(threads, 4, 1000, 10, fed, nullptr, &finished_when_ended);
    EXPECT_EQ(consumed, (std::vector<long>{1, 4, 9, 16, 25, 36, 49, 64, 81, 100})) << threads << " threads";
    // Once the consumer stopped, no more than the items in flight were taken.
    EXPECT_LE(fed, 10 + 4) << threads << " threads";
    // A feeding thread that the consumer's last hook wakes must find it stopped.
    if (threads >= 2) {
      EXPECT_TRUE(finished_when_ended) << threads << " threads";
    }
  }
}

TEST(OrderedPool, EndsWithItemsStillInFlight) {
  for (const unsigned threads : {1u, 2u, 6u}) {
    Squares work(8, 1000);
    {
      OrderedPool pool(work, 8, threads);
      for (long i = 0; i < 8; ++i) {
        std::size_t item = 0;
        ASSERT_TRUE(pool.take_free(item));
        work.values[item] = i;
        pool.submit(item, false);
      }
      EXPECT_FALSE(pool.cancelled());
    }  // neither finished nor drained: it must end all the same
    EXPECT_LE(work.consumed.size(), 8u) << threads << " threads";
  }
}

}  // namespace
}  // namespace vork
