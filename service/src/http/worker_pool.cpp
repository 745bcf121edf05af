/*
 * Runs submitted jobs on a fixed set of threads. A job is admitted only while the jobs waiting or
 * running number fewer than the threads plus the queue places. One mutex guards the queue, that
 * count and the stop flag, and the condition variable wakes idle threads.
 */
#include "http/worker_pool.hpp"

#include <algorithm>

namespace vireo::http {

WorkerPool::WorkerPool(std::size_t threads, std::size_t queueCapacity)
    : capacity_((threads == 0 ? std::max(1u, std::thread::hardware_concurrency()) : threads) + queueCapacity) {
  threads_.reserve(capacity_ - queueCapacity);
  for (std::size_t i = 0; i < capacity_ - queueCapacity; ++i) threads_.emplace_back([this] { work(); });
}

WorkerPool::~WorkerPool() { stop(); }

bool WorkerPool::trySubmit(std::function<void()> job) {
  {
    const std::lock_guard lock(mutex_);
    if (stopping_ || pending_ >= capacity_) return false;
    ++pending_;
    queue_.push_back(std::move(job));
  }
  wake_.notify_one();
  return true;
}

void WorkerPool::stop() {
  std::deque<std::function<void()>> dropped;
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
    // Queued jobs are moved out under the lock and destroyed when stop() returns, after the
    // threads have joined; none of them runs.
    dropped.swap(queue_);
  }
  wake_.notify_all();
  for (auto& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
}

void WorkerPool::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    // Once stopping, a thread exits even if jobs are still queued.
    if (stopping_) return;
    auto job = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    job();
    job = nullptr;  // what it holds goes before the slot is given back
    lock.lock();
    --pending_;
  }
}

}  // namespace vireo::http
