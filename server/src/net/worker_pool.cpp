/*
 * Runs posted tasks on a fixed set of threads that take them from one queue under mu_. busy_
 * counts running tasks, so wait_idle and idle see the pool as idle only when the queue is empty
 * and nothing runs. Shutdown lets workers exit only in that state, so tasks that running tasks
 * post still run. A Strand keeps its own queue and posts at most one run_some to the pool at a
 * time, guarded by scheduled_. That keeps its tasks in order and never concurrent. A batch runs at
 * most 16 tasks and reposts itself, and a pause stops the batch after the current task.
 */
#include "net/worker_pool.h"

namespace server::net {

namespace {
// A strand gives its worker back after this many tasks, so one busy client
// cannot keep a worker to itself.
constexpr int kStrandBatch = 16;
}  // namespace

WorkerPool::WorkerPool(size_t threads) {
    // Zero is raised to one thread, so posted tasks always have a worker.
    if (threads == 0) threads = 1;
    for (size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { work(); });
}

WorkerPool::~WorkerPool() { shutdown(); }

void WorkerPool::post(std::function<void()> task) {
    {
        std::lock_guard lock(mu_);
        tasks_.push_back(std::move(task));
    }
    cv_.notify_one();
}

void WorkerPool::wait_idle() {
    std::unique_lock lock(mu_);
    idle_cv_.wait(lock, [&] { return tasks_.empty() && busy_ == 0; });
}

bool WorkerPool::idle() {
    std::lock_guard lock(mu_);
    return tasks_.empty() && busy_ == 0;
}

void WorkerPool::shutdown() {
    {
        std::lock_guard lock(mu_);
        // A second shutdown after the threads are joined returns at once.
        if (stopping_ && threads_.empty()) return;
        stopping_ = true;
    }
    cv_.notify_all();
    for (auto& t : threads_) t.join();
    threads_.clear();
}

void WorkerPool::work() {
    std::unique_lock lock(mu_);
    for (;;) {
        // Stop only once nothing is queued and no running task can queue more.
        cv_.wait(lock, [&] { return !tasks_.empty() || (stopping_ && busy_ == 0); });
        // Woken with an empty queue means stopping with nothing running; notify_all passes that on
        // to workers still waiting.
        if (tasks_.empty()) {
            cv_.notify_all();
            return;
        }
        auto task = std::move(tasks_.front());
        tasks_.pop_front();
        ++busy_;
        lock.unlock();
        task();
        // Releasing the task before relocking destroys its captures, such as a strand's
        // shared_ptr, without mu_ held.
        task = nullptr;
        lock.lock();
        --busy_;
        if (busy_ == 0 && tasks_.empty()) {
            idle_cv_.notify_all();
            if (stopping_) cv_.notify_all();
        }
    }
}

void Strand::post(std::function<void()> task) {
    std::lock_guard lock(mu_);
    tasks_.push_back(std::move(task));
    if (!scheduled_ && !paused_) schedule_locked();
}

void Strand::pause() {
    std::lock_guard lock(mu_);
    paused_ = true;
}

void Strand::resume() {
    std::lock_guard lock(mu_);
    paused_ = false;
    if (!scheduled_ && !tasks_.empty()) schedule_locked();
}

void Strand::schedule_locked() {
    scheduled_ = true;
    // Capturing shared_from_this keeps the strand alive until its batch runs, so a Strand must be
    // owned by a shared_ptr.
    pool_.post([self = shared_from_this()] { self->run_some(); });
}

void Strand::run_some() {
    for (int i = 0; i < kStrandBatch; ++i) {
        std::function<void()> task;
        {
            std::lock_guard lock(mu_);
            // Clearing scheduled_ here lets resume() or the next post schedule a fresh batch.
            if (tasks_.empty() || paused_) {
                scheduled_ = false;
                return;
            }
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        task();
    }
    std::lock_guard lock(mu_);
    scheduled_ = false;
    // After 16 tasks the strand goes to the back of the pool's queue, behind other clients' work.
    if (!paused_ && !tasks_.empty()) schedule_locked();
}

}  // namespace server::net
