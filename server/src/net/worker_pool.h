// Worker threads for everything that may take time (key hashing, the store),
// and strands that run one client's tasks one at a time, in order.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace server::net {

class WorkerPool {
  public:
    explicit WorkerPool(size_t threads);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    void post(std::function<void()> task);
    // Runs what is queued (and what that queues), then joins the threads.
    void shutdown();

  private:
    void work();

    std::mutex mu_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> tasks_;
    size_t busy_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

// Tasks posted to a strand run in order, never two at once, on the pool.
class Strand : public std::enable_shared_from_this<Strand> {
  public:
    explicit Strand(WorkerPool& pool) : pool_(pool) {}
    void post(std::function<void()> task);

  private:
    void run_some();

    WorkerPool& pool_;
    std::mutex mu_;
    std::deque<std::function<void()>> tasks_;
    bool scheduled_ = false;
};

} // namespace server::net
