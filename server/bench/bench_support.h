// What the server's load benchmarks share: latency samples with their
// percentiles, a process's memory from /proc, and threads released together.
#pragma once

#include <sys/types.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <latch>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace server::bench {

using Clock = std::chrono::steady_clock;

// Milliseconds, added from any thread; percentiles once the threads are done.
struct Samples {
    std::mutex mu;
    std::vector<double> ms;

    void add(Clock::duration d) { add_ms(std::chrono::duration<double, std::milli>(d).count()); }
    void add_ms(double v) {
        std::lock_guard lock(mu);
        ms.push_back(v);
    }
    void add_all(const std::vector<double>& more) {
        std::lock_guard lock(mu);
        ms.insert(ms.end(), more.begin(), more.end());
    }
    double at(double q) {
        std::sort(ms.begin(), ms.end());
        return ms.empty() ? 0.0 : ms[std::min(ms.size() - 1, static_cast<size_t>(q * static_cast<double>(ms.size())))];
    }
    void print(const std::string& what) {
        std::printf("  %-34s n=%-6zu p50 %8.2f ms   p99 %8.2f ms   max %8.2f ms\n", what.c_str(), ms.size(), at(0.50),
                    at(0.99), at(1.0));
    }
};

// A field of /proc/PID/status in KiB ("VmRSS:", "VmHWM:"), or -1.
inline long status_kib(pid_t pid, const char* field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::string(field).size());
    return -1;
}

// Runs `body(i)` on `n` threads released together; returns the wall time in
// seconds. A body that throws is counted and the first few are printed as the
// `who` numbered i.
template <class F> double together(int n, const char* who, F body) {
    std::latch ready(n + 1);
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int i = 0; i < n; ++i)
        threads.emplace_back([&, i] {
            ready.arrive_and_wait();
            try {
                body(i);
            } catch (const std::exception& e) {
                if (failures++ < 3) std::fprintf(stderr, "%s %d: %s\n", who, i, e.what());
            }
        });
    auto start = Clock::now();
    ready.arrive_and_wait();
    for (auto& t : threads) t.join();
    if (failures) std::fprintf(stderr, "%d of %d %ss failed\n", failures.load(), n, who);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace server::bench
