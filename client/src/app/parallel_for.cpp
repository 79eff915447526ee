/*
 * Splits indices 0..count-1 among the calling thread and jthread helpers, each claiming the next
 * index from one shared atomic counter until it passes count.
 */
#include "app/parallel_for.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

namespace client::app {

void parallel_for(std::size_t count, const std::function<void(std::size_t)>& job) {
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t index = next.fetch_add(1); index < count; index = next.fetch_add(1)) job(index);
    };
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    // Counts the caller itself: with 8 cores and 3 jobs, 2 helpers start; a count of 0 gives none.
    const std::size_t helpers = std::min(cores, std::max<std::size_t>(count, 1)) - 1;
    {
        std::vector<std::jthread> threads;
        for (std::size_t i = 0; i < helpers; ++i) {
            try {
                threads.emplace_back(work);
            } catch (const std::system_error&) {
                break;  // fewer helpers only make it slower
            }
        }
        work();
    }  // the helpers are joined here
}

}  // namespace client::app
