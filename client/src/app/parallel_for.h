#pragma once

// Independent pieces of CPU work spread over the machine's cores.

#include <cstddef>
#include <functional>

namespace client::app {

// Runs job(0), ..., job(count - 1), each once, on the calling thread and up
// to one helper thread per further core, and returns when all have ended. The
// jobs must not throw and must not share anything they write.
void parallel_for(std::size_t count, const std::function<void(std::size_t)>& job);

}  // namespace client::app
