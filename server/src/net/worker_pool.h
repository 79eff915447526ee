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
    // Returns once nothing is queued or running.
    void wait_idle();
    bool idle();
    // Runs what is queued (and what that queues), then joins the threads.
    void shutdown();

  private:
    void work();

    std::mutex mu_;
    std::condition_variable cv_;
    std::condition_variable idle_cv_;
    std::deque<std::function<void()>> tasks_;
    size_t busy_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

// Tasks posted to a strand run in order, never two at once, on the pool.
//
// A task may pause its strand to finish its work elsewhere (on another pool):
// the tasks behind it wait, and whoever finishes calls resume(). Until then
// the paused work still has the strand to itself.
class Strand : public std::enable_shared_from_this<Strand> {
  public:
    explicit Strand(WorkerPool& pool) : pool_(pool) {}
    void post(std::function<void()> task);
    // From a running task of this strand: hold the queue once the task returns.
    void pause();
    // Any thread: let the queue run again.
    void resume();

  private:
    void run_some();
    void schedule_locked();

    WorkerPool& pool_;
    std::mutex mu_;
    std::deque<std::function<void()>> tasks_;
    bool scheduled_ = false;
    bool paused_ = false;
};

}  // namespace server::net
