// Client benchmarks; they need a display (run under xvfb-run on a headless
// machine), since fonts end up as GPU textures. The CPU column is the whole
// process's CPU time, so that the worker threads count: on a busy machine the
// wall time grows with the load (printed first) while the CPU time does not.
// main_cpu_ms is the CPU time of the window's thread alone.
//
//   FontBake/first_use        every one of the 86 fonts measured with once through
//                             the renderer, which bakes each on its first use
//                             (per_font_ms: the mean cost of one such first use)
//   FontBake/one_thread       the same fonts through LoadFontFromMemory, one
//                             after the other: what first use is measured against
//   FontBake/rasterise_only   the CPU share alone (LoadFontData + GenImageFontAtlas),
//                             one thread

#include "bench_runner.h"
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <thread>

#include "raylib.h"
#include "render/fonts.h"
#include "render/renderer.h"

namespace {

using namespace client::renderer;

double thread_cpu_ms() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

void unload_fonts(RlBackend& rl) {
    for (auto& [name, font] : rl.fonts) UnloadFont(font);
    rl.fonts.clear();
}

void BM_FontBakeFirstUse(benchmark::State& state) {
    auto& rl = client::renderer::rl();
    rl.load_fonts();
    const std::vector<FontSpec> specs = font_specs();
    double main_cpu = 0;
    std::size_t loaded = 0;
    for (auto _ : state) {
        const double start = thread_cpu_ms();
        for (const FontSpec& spec : specs) benchmark::DoNotOptimize(rl.get_text_size("Brasswick", spec.key));
        main_cpu += thread_cpu_ms() - start;
        state.PauseTiming();
        loaded = rl.fonts.size();
        unload_fonts(rl);
        state.ResumeTiming();
    }
    const double per_run = main_cpu / static_cast<double>(state.iterations());
    state.counters["fonts"] = static_cast<double>(loaded);
    state.counters["main_cpu_ms"] = per_run;
    state.counters["per_font_ms"] = per_run / static_cast<double>(specs.size());
}

void BM_FontBakeOneThread(benchmark::State& state) {
    const std::vector<int> codepoints = font_codepoints();
    const std::vector<FontSpec> specs = font_specs();
    std::vector<Font> fonts;
    for (auto _ : state) {
        for (const FontSpec& spec : specs) {
            fonts.push_back(LoadFontFromMemory(".ttf", spec.ttf.data(), static_cast<int>(spec.ttf.size()), spec.size,
                                               const_cast<int*>(codepoints.data()),
                                               static_cast<int>(codepoints.size())));
        }
        state.PauseTiming();
        for (const Font& font : fonts) UnloadFont(font);
        fonts.clear();
        state.ResumeTiming();
    }
}

void BM_FontRasteriseOnly(benchmark::State& state) {
    const std::vector<int> codepoints = font_codepoints();
    const std::vector<FontSpec> specs = font_specs();
    for (auto _ : state) {
        for (const FontSpec& spec : specs) {
            BakedFont baked = bake_font(spec, codepoints);
            state.PauseTiming();
            UnloadImage(baked.atlas);
            UnloadFontData(baked.glyphs, baked.glyph_count);
            MemFree(baked.recs);
            state.ResumeTiming();
        }
    }
}

BENCHMARK(BM_FontBakeFirstUse)
    ->Name("FontBake/first_use")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(BM_FontBakeOneThread)
    ->Name("FontBake/one_thread")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(BM_FontRasteriseOnly)
    ->Name("FontBake/rasterise_only")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

}  // namespace

int main(int argc, char** argv) {
    SetTraceLogLevel(LOG_WARNING);
    SetConfigFlags(FLAG_WINDOW_HIDDEN);
    bind_rl_thread();
    InitWindow(320, 240, "Brasswick benchmarks");
    if (!IsWindowReady()) {
        std::fputs("client_bench needs a display: run it under xvfb-run\n", stderr);
        return 1;
    }
    create_rl(320, 240);
    return run_benchmarks(argc, argv);
}
