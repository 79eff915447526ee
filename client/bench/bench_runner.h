// Shared tail of the client benchmark programs: print the machine's load next to
// the figures (wall times mean little on a busy machine), then run Google Benchmark.
#pragma once

#include <benchmark/benchmark.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

#ifdef BRASSWICK_PLATFORM_HOOKS
#include "platform_hooks.h"
#endif

// CPU time of the calling thread, in seconds.
inline double thread_cpu_seconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Time the platform layer spent inside OpenGL since the previous call: wall
// seconds, and this thread's CPU seconds in the same calls (0 when the
// platform's counters are not available, e.g. over a system raylib).
struct GlTime {
    double wall = 0;
    double cpu = 0;
};
inline GlTime gl_time_since_last_call() {
#ifdef BRASSWICK_PLATFORM_HOOKS
    const auto stats = brasswick::platform::hooks::TakeRenderStats();
    return {stats.glSeconds, stats.glCpuSeconds};
#else
    return {};
#endif
}
inline double gl_seconds_since_last_call() { return gl_time_since_last_call().wall; }

inline int run_benchmarks(int argc, char** argv) {
    double load[1] = {0};
    getloadavg(load, 1);
    std::printf("cores: %u, load average: %.2f\n", std::thread::hardware_concurrency(), load[0]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
