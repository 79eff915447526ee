// Runs short callbacks at given times (epoch milliseconds, the match clock)
// on a thread of its own. Callbacks only hand work on (to a strand); they
// must not block, since every later one waits for them.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <queue>
#include <thread>
#include <vector>

namespace server::match {

class Timer {
  public:
    Timer();
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    // Runs `task` once the clock reaches `when` (at once when it has).
    void at(int64_t when, std::function<void()> task);
    // Drops what is still waiting and joins the thread. Idempotent.
    void stop();
    bool stopped() const { return stopped_; }

  private:
    struct Entry {
        int64_t when;
        uint64_t order;  // equal times run in the order they were set
        std::function<void()> task;
        bool operator>(const Entry& o) const { return when != o.when ? when > o.when : order > o.order; }
    };

    void run();

    std::mutex mu_;
    std::condition_variable cv_;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue_;
    uint64_t next_order_ = 0;
    bool stopping_ = false;
    std::atomic<bool> stopped_ = false;
    std::thread thread_;
};

}  // namespace server::match
