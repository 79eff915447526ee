// The assets cache's load step over the server's real bundle (every texture,
// sound and translation under server/assets/bundle). Needs a display: run
// under xvfb-run.
//
//   Assets/decode              compact decode of the bundle file alone
//   Assets/load                App::load_assets: read, decode every picture and
//                              sound (on all cores), upload every texture
//   Assets/load_decoded_ahead  the same after App::prefetch_bundle has decoded
//                              the file on its own thread, as at start-up: what
//                              is left for the main thread
//
// The client logs the same figure on every start ("Assets loaded in ...").

#include "bench_runner.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/app.h"
#include "app/cached_bundle.h"
#include "network/network_manager.h"
#include "protocol/compact/codec.h"
#include "raylib.h"
#include "render/renderer.h"
#include "service/service_container.h"

namespace {

namespace fs = std::filesystem;

// The same size goes to InitWindow and create_rl, so the renderer's screen matches the window.
constexpr int kWidth = 1336;
constexpr int kHeight = 900;

// Reads the whole file as raw bytes; a path that cannot be opened yields an empty vector rather
// than an error.
std::vector<std::uint8_t> file_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Files are keyed by their stem in a map, so the result comes out in name order whatever order the
// directory lists them in, and the encoded bundle is the same on every run; two files with the
// same stem and different extensions keep only one entry.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> named_files(const fs::path& dir) {
    std::map<std::string, fs::path> sorted;
    for (const auto& entry : fs::directory_iterator(dir)) sorted[entry.path().stem().string()] = entry.path();
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files;
    for (const auto& [name, path] : sorted) files.emplace_back(name, file_bytes(path));
    return files;
}

// Builds the bundle from the assets tree; a missing or malformed translation file makes
// nlohmann::json::parse throw, and a non-string value makes get<std::string> throw.
common::model::AssetsFile server_bundle(const fs::path& assets) {
    common::model::AssetsFile bundle;
    bundle.textures = named_files(assets / "bundle/textures");
    bundle.sounds = named_files(assets / "bundle/sounds");
    const std::pair<const char*, common::model::GuiLang> languages[] = {{"en", common::model::GuiLang::EN},
                                                                        {"ru", common::model::GuiLang::RU},
                                                                        {"es", common::model::GuiLang::ES},
                                                                        {"el", common::model::GuiLang::EL}};
    for (const auto& [file, lang] : languages) {
        std::ifstream in(assets / "bundle/translations" / (std::string(file) + ".json"));
        const nlohmann::json texts = nlohmann::json::parse(in);
        for (const auto& [key, text] : texts.items()) bundle.translations[lang].texts[key] = text.get<std::string>();
    }
    return bundle;
}

// dir is the temporary directory that holds ass.bin and ass.crc; bundle is the same encoded bytes
// that were written there, which BM_Decode decodes from memory.
struct Fixture {
    fs::path dir;
    std::shared_ptr<common::ServiceContainer> container;
    std::shared_ptr<client::app::App> app;
    std::vector<std::uint8_t> bundle;
};

// Built once, on the first call, as a function-local static; main calls it before the benchmarks
// run so that this set-up is never timed.
Fixture& fixture() {
    static Fixture f = [] {
        Fixture made;
        const fs::path assets = BRASSWICK_ASSETS_DIR;
        // mkdtemp replaces the trailing XXXXXX in the buffer itself, which is why pattern is
        // assigned to dir only after the call succeeds.
        std::string pattern = (fs::temp_directory_path() / "brasswick-assets-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        made.dir = pattern;
        made.bundle = common::protocol::compact::encode(server_bundle(assets));
        std::ofstream(made.dir / "ass.bin", std::ios::binary)
            .write(reinterpret_cast<const char*>(made.bundle.data()), static_cast<std::streamsize>(made.bundle.size()));
        // The checksum is stored most significant byte first: a checksum of 0x0A0B0C0D is written
        // as the bytes 0A 0B 0C 0D.
        const std::uint32_t crc = client::app::bundle_checksum(made.bundle);
        const char crc_bytes[4] = {static_cast<char>(crc >> 24), static_cast<char>(crc >> 16),
                                   static_cast<char>(crc >> 8), static_cast<char>(crc)};
        std::ofstream(made.dir / "ass.crc", std::ios::binary).write(crc_bytes, 4);

        made.container = std::make_shared<common::ServiceContainer>(std::vector<std::string>{"assets_bench"});
        made.container->insert(std::make_shared<client::network::NetworkManager>(made.container));
        made.app = std::make_shared<client::app::App>(made.container,
                                                      std::vector<std::shared_ptr<client::app::Scene>>{}, "bench");
        // load_assets and prefetch_bundle then work on the files written above.
        made.app->set_assets_dir(made.dir);
        return made;
    }();
    return f;
}

void BM_Decode(benchmark::State& state) {
    const Fixture& f = fixture();
    for (auto _ : state) {
        auto decoded = common::protocol::compact::decode<common::model::AssetsFile>(f.bundle);
        benchmark::DoNotOptimize(decoded);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.bundle.size()));
    // Reports the bundle size in KiB: 10,485,760 bytes gives 10240.
    state.counters["bundle_kb"] = static_cast<double>(f.bundle.size()) / 1024.0;
}

// Called after the loop, so the counts are those left by the last load.
void count_loaded(benchmark::State& state) {
    auto& rl = client::renderer::rl();
    state.counters["textures"] = static_cast<double>(rl.textures.size());
    state.counters["sounds"] = static_cast<double>(rl.sounds.size());
}

// Each iteration is a full load. Real time is used because Google Benchmark's default CPU time
// covers only the main thread and would miss the work spread over the other cores.
void BM_Load(benchmark::State& state) {
    for (auto _ : state) fixture().app->load_assets();
    count_loaded(state);
}

void BM_LoadDecodedAhead(benchmark::State& state) {
    client::app::App& app = *fixture().app;
    for (auto _ : state) {
        // The prefetch and the fixed one-second wait are outside the timing, so only load_assets
        // on the main thread is measured.
        state.PauseTiming();
        app.prefetch_bundle();
        std::this_thread::sleep_for(std::chrono::seconds(1));  // ample for the decode to end
        state.ResumeTiming();
        app.load_assets();
    }
    count_loaded(state);
}

BENCHMARK(BM_Decode)->Name("Assets/decode")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load)->Name("Assets/load")->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_LoadDecodedAhead)
    ->Name("Assets/load_decoded_ahead")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    SetTraceLogLevel(LOG_WARNING);
    // bind_rl_thread comes before InitWindow, and create_rl comes only once the window is known to
    // be ready.
    client::renderer::bind_rl_thread();
    InitWindow(kWidth, kHeight, "Brasswick assets benchmarks");
    if (!IsWindowReady()) {
        std::fputs("assets_bench needs a display: run it under xvfb-run\n", stderr);
        return 1;
    }
    client::renderer::create_rl(kWidth, kHeight);
    auto& rl = client::renderer::rl();
    rl.load_fonts();
    rl.load_shaders();
    rl.audio_ready = true;  // no device is opened for a benchmark
    fixture();
    const int status = run_benchmarks(argc, argv);
    std::error_code ignored;
    // The error_code overload does not throw if the directory cannot be removed, so the benchmark
    // status is still returned.
    fs::remove_all(fixture().dir, ignored);
    return status;
}
