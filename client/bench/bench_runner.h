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

// Seconds the platform layer spent inside OpenGL since the previous call (0
// when the platform's counters are not available, e.g. over a system raylib).
inline double gl_seconds_since_last_call() {
#ifdef BRASSWICK_PLATFORM_HOOKS
    return brasswick::platform::hooks::TakeRenderStats().glSeconds;
#else
    return 0;
#endif
}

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
