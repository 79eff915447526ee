// Card-face benchmarks; they need a display (run under xvfb-run on a headless
// machine). Without a GPU, OpenGL is Mesa's llvmpipe, which rasterises on the
// CPU, so each figure is split into the client's own work and the time spent
// inside OpenGL submission and buffer swaps (the platform's counters).
//
//   Faces/catalogue   every face of a 100-card catalogue in four rarities, as
//                     a bundle load composes them: 400 faces on fresh canvases.
//                     TexCacheSize is the renderer's card-texture byte count
//                     (width x height x 4 per face, as the debug overlay shows
//                     it); gpu_bytes adds the mipmaps.
//   Faces/wall/0|1    the 50 faces of the main menu's wall composed one at a
//                     time (0) or together (1), as the main menu does.
//   Table/60_cards    one frame of 60 cards at table size, each with its drop
//                     shadow and live numbers (a few raised), one of them
//                     hovered. cards_cpu_us is this thread's CPU time in the 60
//                     render_card calls, cards_own_us their wall time minus
//                     what OpenGL took inside them; the benchmark's own time is
//                     the whole frame, driver and swap included.

#include "bench_runner.h"
#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "card/card_face.h"
#include "model/words.h"
#include "raylib.h"
#include "render/renderer.h"

namespace {

using namespace client::card;
using namespace common::model;
using client::renderer::rl;

constexpr int kWidth = 1600;
constexpr int kHeight = 900;
constexpr std::size_t kCatalogueSize = 100;

// Reading a pixel back waits until the GPU (llvmpipe's threads) has drawn
// everything submitted so far.
void wait_for_gpu() {
    Image image = LoadImageFromScreen();
    UnloadImage(image);
}

void load_texture(const std::filesystem::path& path, const std::string& name) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "face_bench: cannot read %s\n", path.c_str());
        std::exit(1);
    }
    const std::vector<unsigned char> png(std::istreambuf_iterator<char>(in), {});
    rl().textures.insert_or_assign(name, rl().load_static_tex(name, png));
}

// One effect of every kind, handed out in turn so that faces carry the whole
// range of captions.
std::vector<CardEffect> sample_effects() {
    using namespace effect;
    return {ReturnEnemyPlayedToDeck{1},
            ReturnEnemyHandToDeck{2},
            ExchangeEnemyPlayed{},
            StealFromHand{},
            StealFromDeck{},
            BuffAllOfType{"Goblin", 1},
            BuffSameKindAttack{2},
            BuffSameKindDebuff{2},
            BuffRandomAttack{2, 2},
            BuffRandomDebuff{1, 3},
            AttackFromTotalDebuff{0.5f},
            DebuffFromTotalAttack{0.5f},
            DrawCards{2},
            StealPlayFromHand{},
            StealPlayFromDeck{},
            Summon{"Skeleton"},
            ChanceSummon{"Imp", 20},
            ChanceBuffKindAttack{CardKind::Orc, 2, 50},
            ChanceBuffKindDebuff{CardKind::Elf, 2, 40},
            AttackPerKindOnTable{CardKind::Demon, 2},
            DebuffPerKindOnTable{CardKind::Royal, 1},
            AttackPerKindOnEnemySide{CardKind::Dragon, 1},
            DebuffPerKindOnEnemySide{CardKind::Human, 2},
            AttackPerEnemyCard{1},
            DebuffPerEnemyCard{1},
            ChanceSelfAttack{2, 50},
            ChanceSelfDebuff{2, 35},
            ChanceChangeRarity{Rarity::Epic, 20},
            MultiplyBank{1.5f}};
}

// The server's catalogue with its own art, padded to 100 types whose art is
// an existing picture under a new name (so each has a face of its own).
std::vector<RenderCard> load_catalogue() {
    const std::filesystem::path assets = BRASSWICK_ASSETS_DIR;
    std::ifstream in(assets / "catalogue.json");
    const nlohmann::json catalogue = nlohmann::json::parse(in);
    const std::vector<CardEffect> effects = sample_effects();
    const EffectTrigger triggers[] = {EffectTrigger::OnPlay, EffectTrigger::EachTurnCalculate,
                                      EffectTrigger::OnEnemyPlay, EffectTrigger::EachTurn};

    load_texture(assets / "bundle/textures/border.png", "border");
    load_texture(assets / "bundle/textures/card_back.png", "card_back");
    std::vector<RenderCard> cards;
    for (std::size_t i = 0; cards.size() < kCatalogueSize; ++i) {
        const nlohmann::json& entry = catalogue["cards"][i % catalogue["cards"].size()];
        Card card;
        card.ty = entry["ty"].get<std::string>();
        card.attack = entry["attack"].get<std::int64_t>();
        card.debuff = entry["debuff"].get<std::int64_t>();
        for (const auto& kind : entry["kinds"]) {
            const std::string name = kind.get<std::string>();
            for (std::size_t k = 0; k < common::reflect::EnumInfo<CardKind>::names.size(); ++k) {
                if (common::reflect::EnumInfo<CardKind>::names[k] == name) card.kinds.insert(static_cast<CardKind>(k));
            }
        }
        if (cards.size() % 6 != 5) {  // one card in six has no effect
            card.effect = effects[cards.size() % effects.size()];
            card.trigger = triggers[cards.size() % std::size(triggers)];
        }
        const std::string art = to_snake_case(card.ty);
        std::string tex_name = art;
        if (i >= catalogue["cards"].size()) {
            tex_name += "_" + std::to_string(i);
            card.ty += std::to_string(i);
        }
        load_texture(assets / "bundle/textures" / (art + ".png"), tex_name);
        cards.emplace_back(card, std::string(RenderCard::kDummyId), tex_name, card.get_name());
    }
    return cards;
}

std::vector<RenderCard>& catalogue() {
    static std::vector<RenderCard> cards = load_catalogue();
    return cards;
}

// Empties the face cache the way a new bundle load does, releasing the faces.
void drop_faces() {
    auto& r = rl();
    for (auto face = r.textures.begin(); face != r.textures.end();) {
        if (face->first.starts_with("_card_")) {
            UnloadTexture(face->second);
            face = r.textures.erase(face);
        } else {
            ++face;
        }
    }
    r.card_texture_bytes = 0;
}

void compose_all(std::vector<RenderCard>& cards) {
    for (RenderCard& card : cards) {
        for (const Rarity rarity : kAllRarities) {
            card.card.rarity = rarity;
            create_card_texture(rl(), card);
        }
    }
}

void BM_ComposeCatalogue(benchmark::State& state) {
    std::vector<RenderCard>& cards = catalogue();
    double gl = 0;
    double wall = 0;
    std::uint64_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        drop_faces();
        gl_seconds_since_last_call();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        compose_all(cards);
        wait_for_gpu();
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        gl += gl_seconds_since_last_call();
        bytes = rl().card_texture_bytes;
    }
    const double faces = static_cast<double>(cards.size() * 4);
    const double per_face = 256.0 * 392.0 * 4;
    state.counters["faces"] = faces;
    state.counters["TexCacheSize"] =
        benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kDefaults, benchmark::Counter::kIs1024);
    // With their mipmaps the faces take a third more.
    state.counters["gpu_bytes"] =
        benchmark::Counter(faces * per_face * 4 / 3, benchmark::Counter::kDefaults, benchmark::Counter::kIs1024);
    state.counters["gl_ms"] = benchmark::Counter(gl * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["ms_per_face"] = benchmark::Counter(wall * 1e3 / faces, benchmark::Counter::kAvgIterations);
}

// The main menu's wall at its default window size: 50 faces, each its own key.
std::vector<RenderCard> wall_of_50() {
    std::vector<RenderCard> wall;
    const std::vector<RenderCard>& cards = catalogue();
    for (std::size_t i = 0; i < 50; ++i) {
        RenderCard card = cards[(i * 13) % cards.size()];
        card.card.rarity = kAllRarities[i % 4];
        card.scale = 0.5625f;
        wall.push_back(std::move(card));
    }
    return wall;
}

// Arg 0: each face composed by itself (the first draw of each card); arg 1:
// the wall's faces composed together, as the main menu does.
void BM_ComposeWall(benchmark::State& state) {
    const std::vector<RenderCard> wall = wall_of_50();
    const bool together = state.range(0) == 1;
    double wall_seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        drop_faces();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        if (together) {
            compose_faces(rl(), wall);
        } else {
            for (const RenderCard& card : wall) create_card_texture(rl(), card);
        }
        wait_for_gpu();
        wall_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["ms_per_face"] =
        benchmark::Counter(wall_seconds * 1e3 / static_cast<double>(wall.size()), benchmark::Counter::kAvgIterations);
}

std::vector<RenderCard> table_of_60() {
    std::vector<RenderCard> table;
    const std::vector<RenderCard>& cards = catalogue();
    for (int i = 0; i < 60; ++i) {
        RenderCard card = cards[static_cast<std::size_t>(i * 7) % cards.size()];
        card.card.rarity = kAllRarities[i % 4];
        card.scale = 0.4f;
        card.position = {80.0f + static_cast<float>(i % 15) * 100.0f, 120.0f + static_cast<float>(i / 15) * 190.0f};
        card.rotation = static_cast<float>((i * 37) % 11) - 5.0f;
        if (i % 5 == 0) card.card.attack_bonus = 2;  // raised numbers use the larger box
        card.hovered = i == 17;
        table.push_back(std::move(card));
    }
    return table;
}

void BM_TableFrame60(benchmark::State& state) {
    const std::vector<RenderCard> table = table_of_60();
    for (const RenderCard& card : table) {  // faces ready, as after a bundle load
        if (!rl().textures.contains(face_key(card))) create_card_texture(rl(), card);
    }
    double cards_cpu = 0;
    double cards_wall = 0;
    double cards_gl = 0;
    for (auto _ : state) {
        BeginDrawing();
        ClearBackground({89, 153, 106, 255});
        gl_seconds_since_last_call();
        const auto wall_start = std::chrono::steady_clock::now();
        const double cpu_start = thread_cpu_seconds();
        for (const RenderCard& card : table) render_card(rl(), card);
        cards_cpu += thread_cpu_seconds() - cpu_start;
        cards_wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
        cards_gl += gl_seconds_since_last_call();
        EndDrawing();
    }
    state.counters["cards_cpu_us"] = benchmark::Counter(cards_cpu * 1e6, benchmark::Counter::kAvgIterations);
    state.counters["cards_own_us"] =
        benchmark::Counter((cards_wall - cards_gl) * 1e6, benchmark::Counter::kAvgIterations);
    state.counters["cards_gl_us"] = benchmark::Counter(cards_gl * 1e6, benchmark::Counter::kAvgIterations);
}

// The process's peak resident memory: llvmpipe keeps textures in system memory,
// so the faces (and whatever their canvases leave behind) show up here.
void print_peak_rss() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmHWM:")) std::printf("peak RSS: %s\n", line.substr(6).c_str());
    }
}

BENCHMARK(BM_ComposeCatalogue)
    ->Name("Faces/catalogue")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(BM_ComposeWall)
    ->Name("Faces/wall")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();
BENCHMARK(BM_TableFrame60)->Name("Table/60_cards")->Unit(benchmark::kMillisecond)->Iterations(200)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    SetTraceLogLevel(LOG_WARNING);
    client::renderer::bind_rl_thread();
    InitWindow(kWidth, kHeight, "Brasswick face benchmarks");
    if (!IsWindowReady()) {
        std::fputs("face_bench needs a display: run it under xvfb-run\n", stderr);
        return 1;
    }
    SetTargetFPS(0);
    client::renderer::create_rl(kWidth, kHeight);
    rl().load_fonts();
    rl().load_shaders();
    catalogue();
    int status = run_benchmarks(argc, argv);
    print_peak_rss();
    return status;
}
