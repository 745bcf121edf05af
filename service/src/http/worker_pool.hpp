// A fixed set of threads for CPU-heavy request work with a bounded queue: a
// job that finds every thread busy and the queue full is refused at once.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace vireo::http {

class WorkerPool {
 public:
  // `threads` 0 means one per processor.
  WorkerPool(std::size_t threads, std::size_t queueCapacity);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Queues the job; false when the queue already holds `queueCapacity` jobs
  // that no thread has taken yet, or after stop().
  bool trySubmit(std::function<void()> job);
  // Finishes the running jobs, drops the queued ones and joins the threads.
  void stop();

  std::size_t threadCount() const { return threads_.size(); }

 private:
  void work();

  const std::size_t capacity_;  // threads plus waiting places
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  bool stopping_ = false;
  std::size_t pending_ = 0;  // jobs waiting or running
  std::vector<std::thread> threads_;
};

}  // namespace vireo::http
