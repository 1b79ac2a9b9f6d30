#include "pool/ordered_pool.h"

#include <new>
#include <system_error>

#include "platform/break_key.h"

namespace vork {

OrderedPool::OrderedPool(PoolWork& work, std::size_t items, unsigned threads) : work_(work), done_(items, 0) {
  free_.reserve(items);
  for (std::size_t i = items; i > 0; --i) free_.push_back(i - 1);
  if (threads < 2) return;
  try {
    consumer_ = std::jthread([this] { consume_loop(); });
    BreakKeyBlocked blocked;
    for (unsigned i = 0; i < worker_count(threads); ++i) workers_.emplace_back([this, i] { run_worker(i); });
  } catch (const std::system_error&) {
    // No more threads to be had (a process or memory limit): the pool goes
    // on with those that started, or on this thread alone.
  } catch (const std::bad_alloc&) {
    // No memory for one more thread's state: the same. (Thrown out of the
    // constructor, it would leave the started threads waiting forever.)
  }
}

OrderedPool::~OrderedPool() {
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
    queue_.clear();
  }
  cancelled_.store(true, std::memory_order_relaxed);
  work_ready_.notify_all();
  item_done_.notify_all();
  for (std::jthread& worker : workers_) worker.join();
  if (consumer_.joinable()) consumer_.join();
}

bool OrderedPool::take_free(std::size_t& item) {
  std::unique_lock lock(mutex_);
  while (free_.empty()) {
    if (consumer_finished_) return false;
    if (help_process(lock, kFeeder)) continue;
    if (consumer_.joinable()) {
      item_free_.wait(lock);
      continue;
    }
    lock.unlock();
    if (!feeder_consumes()) return false;
    lock.lock();
  }
  item = free_.back();
  free_.pop_back();
  return true;
}

void OrderedPool::submit(std::size_t item, bool processed) {
  {
    std::lock_guard lock(mutex_);
    in_order_.push_back(item);
    done_[item] = processed ? 1 : 0;
    if (!processed) queue_.push_back(item);
  }
  if (processed) {
    item_done_.notify_all();
  } else {
    work_ready_.notify_one();
  }
}

void OrderedPool::finish() {
  if (!consumer_.joinable()) {
    // No consumer thread: this one consumes every item up to the last.
    for (;;) {
      {
        std::lock_guard lock(mutex_);
        if (in_order_.empty() || consumer_finished_) return;
      }
      if (!feeder_consumes()) return;
    }
  }
  std::unique_lock lock(mutex_);
  while (!consumer_finished_) {
    if (!help_process(lock, kFeeder)) item_free_.wait(lock);
  }
}

bool OrderedPool::consumer_finished() {
  std::lock_guard lock(mutex_);
  return consumer_finished_;
}

bool OrderedPool::feeder_consumes() {
  if (consume_oldest(kFeeder)) return true;
  std::lock_guard lock(mutex_);
  consumer_finished_ = true;
  return false;
}

void OrderedPool::run_worker(unsigned index) {
  std::unique_lock lock(mutex_);
  for (;;) {
    work_ready_.wait(lock, [this] { return ending_ || !queue_.empty(); });
    if (ending_) return;
    help_process(lock, kFirstWorker + index);
  }
}

void OrderedPool::consume_loop() {
  work_.consumer_thread_begins();
  while (consume_oldest(kConsumer)) {
  }
  {
    std::lock_guard lock(mutex_);
    consumer_finished_ = true;
  }
  item_free_.notify_all();
  // Last: what the hook does (wake the feeding thread) finds the stop known.
  work_.consumer_thread_ends();
}

bool OrderedPool::consume_oldest(unsigned helper) {
  std::size_t item = 0;
  {
    std::unique_lock lock(mutex_);
    for (;;) {
      if (ending_) return false;
      if (!in_order_.empty() && done_[in_order_.front()] != 0) break;
      if (!help_process(lock, helper)) item_done_.wait(lock);
    }
    item = in_order_.front();
  }
  const bool go_on = work_.consume(item);
  {
    std::lock_guard lock(mutex_);
    in_order_.pop_front();
    free_.push_back(item);
  }
  item_free_.notify_all();
  return go_on;
}

bool OrderedPool::help_process(std::unique_lock<std::mutex>& lock, unsigned helper) {
  if (queue_.empty()) return false;
  const std::size_t item = queue_.front();
  queue_.pop_front();
  lock.unlock();
  work_.process(item, helper);
  lock.lock();
  done_[item] = 1;
  item_done_.notify_all();
  return true;
}

}  // namespace vork
