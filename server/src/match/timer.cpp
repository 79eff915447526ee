/*
 * A single thread pops a min-heap ordered by (when, order) under mu_. It runs each due task with
 * the lock released, so a task may call at().
 */
#include "match/timer.h"

#include "util/clock.h"

#include <chrono>

namespace server::match {

Timer::Timer() : thread_([this] { run(); }) {}

Timer::~Timer() { stop(); }

void Timer::at(int64_t when, std::function<void()> task) {
    {
        std::lock_guard lock(mu_);
        if (stopping_) return;
        queue_.push({when, next_order_++, std::move(task)});
    }
    cv_.notify_one();
}

void Timer::stop() {
    {
        std::lock_guard lock(mu_);
        if (stopping_ && !thread_.joinable()) return;
        stopping_ = true;
        stopped_ = true;
        queue_ = {};
    }
    cv_.notify_one();
    if (thread_.joinable()) thread_.join();
}

void Timer::run() {
    std::unique_lock lock(mu_);
    while (!stopping_) {
        if (queue_.empty()) {
            cv_.wait(lock);
            continue;
        }
        const int64_t when = queue_.top().when;
        if (common::now_ms() < when) {
            // at() may push an earlier entry while this waits, so every wake re-reads the top.
            cv_.wait_until(lock, std::chrono::system_clock::time_point(std::chrono::milliseconds(when)));
            continue;
        }
        // top() is const, so the task is moved out through const_cast before pop.
        auto task = std::move(const_cast<Entry&>(queue_.top()).task);
        queue_.pop();
        lock.unlock();
        task();
        lock.lock();
    }
}

}  // namespace server::match
