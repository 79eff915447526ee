// Shared tail of the client benchmark programs: print the machine's load next to
// the figures (wall times mean little on a busy machine), then run Google Benchmark.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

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
