#ifndef VORK_POOL_ORDERED_POOL_H_
#define VORK_POOL_ORDERED_POOL_H_

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace vork {

/// What an OrderedPool does with its items, each known by its index. Every
/// call names the helper it runs as, so that each thread works with a state
/// of its own: OrderedPool::kFeeder, OrderedPool::kConsumer, or a worker
/// from OrderedPool::kFirstWorker on.
class PoolWork {
 public:
  /// Any thread of the pool: processes item `item`, handed in unprocessed.
  virtual void process(std::size_t item, unsigned helper) = 0;

  /// The consuming thread: takes `item`, processed, items oldest first.
  /// False once nothing more is to be consumed (the last item, or a failure).
  virtual bool consume(std::size_t item) = 0;

  /// The consumer thread, before its first consume().
  virtual void consumer_thread_begins() {}

  /// The consumer thread, after its last consume(), once consumer_finished()
  /// says that it stopped: a feeding thread this wakes finds it so.
  virtual void consumer_thread_ends() {}

 protected:
  ~PoolWork() = default;
};

/// A fixed number of items in flight between one feeding thread and one
/// consuming thread, in order: the feeding thread takes a free item, fills
/// it and hands it in; workers process the items in any order (and so do
/// the feeding and the consuming thread while they wait); the consumer
/// takes them in the order they were handed in and gives them back to be
/// filled again. What an item holds, and what processing and consuming
/// mean, is the PoolWork's.
///
/// Threads: the feeding thread makes and ends the pool and calls its
/// members; the consumer thread runs consume_loop() until the work says
/// to stop; each worker runs run_worker(). `mutex_` guards the three lists,
/// `done_` and the two flags.
class OrderedPool {
 public:
  /// The helper the feeding thread is, and the consumer; workers follow.
  static constexpr unsigned kFeeder = 0;
  static constexpr unsigned kConsumer = 1;
  static constexpr unsigned kFirstWorker = 2;

  /// The workers beside the feeding and the consuming thread, on `threads`.
  static unsigned worker_count(unsigned threads) { return threads > 2 ? threads - 2 : 0; }

  /// The helpers a pool on `threads` threads may run as.
  static unsigned helper_count(unsigned threads) { return kFirstWorker + worker_count(threads); }

  /// Feeding thread. `items` items for `work`, which must outlive the pool;
  /// starts the consumer (none for one thread, which then consumes itself)
  /// and `threads` - 2 workers, as many as can be started. The consumer
  /// takes the ending signals as this thread does, since it may block on a
  /// file; the workers have them blocked.
  OrderedPool(PoolWork& work, std::size_t items, unsigned threads);

  /// Feeding thread. Stops the pool: what no thread took yet is never
  /// processed, cancelled() turns true for what is being processed, and
  /// every thread the pool started is waited for.
  ~OrderedPool();

  OrderedPool(const OrderedPool&) = delete;
  OrderedPool& operator=(const OrderedPool&) = delete;

  /// Any thread: true once the pool is being stopped.
  bool cancelled() const { return cancelled_.load(std::memory_order_relaxed); }

  /// Feeding thread. A free item into `item`; waits for the consumer to give
  /// one back, processing items meanwhile. False once the consumer stopped.
  bool take_free(std::size_t& item);

  /// Feeding thread. Hands `item` in: to the workers, or straight to the
  /// consumer when `processed` says this thread processed it already.
  void submit(std::size_t item, bool processed);

  /// Feeding thread. Waits until the consumer stopped: after the last item,
  /// or earlier on a failure.
  void finish();

  /// Feeding thread. True once the consumer stopped.
  bool consumer_finished();

 private:
  /// Worker thread `index`: processes items in the order they were handed
  /// in, until the pool stops.
  void run_worker(unsigned index);

  /// The consumer thread: consumes until the work says to stop or the pool
  /// stops.
  void consume_loop();

  /// The consumer thread, or the feeding thread when there is no consumer:
  /// consumes the oldest item once it is processed (processing others as
  /// `helper` meanwhile) and gives it back. False when consume() said so,
  /// or the pool stops.
  bool consume_oldest(unsigned helper);

  /// Any thread that waits: processes the oldest item no thread has taken
  /// yet as `helper`, and true; false when there is none. Called and
  /// returns with `lock` held on `mutex_`.
  bool help_process(std::unique_lock<std::mutex>& lock, unsigned helper);

  /// The feeding thread, when it consumes itself: consumes the oldest item;
  /// false, the consumer marked as stopped, when that was the last one.
  bool feeder_consumes();

  PoolWork& work_;
  std::atomic<bool> cancelled_{false};

  std::mutex mutex_;
  std::condition_variable work_ready_;  ///< an item was handed in, or the pool stops: wakes the workers
  std::condition_variable item_done_;   ///< an item was processed, or the pool stops: wakes the consumer
  std::condition_variable item_free_;   ///< an item was given back, or the consumer stopped: wakes the feeder
  std::deque<std::size_t> queue_;       ///< guarded: handed in, not yet taken to be processed
  std::deque<std::size_t> in_order_;    ///< guarded: handed in, not yet consumed, in order
  std::vector<std::size_t> free_;       ///< guarded: neither
  std::vector<char> done_;              ///< guarded: by item, processed
  bool ending_ = false;                 ///< guarded: the pool stops its threads
  bool consumer_finished_ = false;      ///< guarded: the consumer stopped

  std::vector<std::jthread> workers_;
  std::jthread consumer_;
};

}  // namespace vork

#endif  // VORK_POOL_ORDERED_POOL_H_
