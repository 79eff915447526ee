// Scene frame benchmarks; they need a display (run under xvfb-run on a
// headless machine). Each iteration is one whole frame with the frame limit
// off, as the frame loop draws it: BeginDrawing, clear, the scene's update
// and render, EndDrawing. Without a GPU, OpenGL is Mesa's llvmpipe, which
// rasterises on the CPU, so the scene's share is reported apart:
//
//   cpu_us   this thread's CPU time in the scene's update and render
//   own_us   their wall time minus what OpenGL took inside them
//   gl_us    OpenGL submission inside them (the rest of the driver's work
//            lands in EndDrawing, inside the benchmark's own frame time)
//
//   Scene/main_menu   the menu over its wall of catalogue cards, which swaps
//                     a card every 3 seconds.
//   Scene/showroom    the showroom scrolled 40 pixels a frame from the top
//                     towards the end (page_px tall), through the listed cards
//                     of the catalogue at full size.
//
// Faces are composed before timing, as after a bundle load.

#include "bench_runner.h"
#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "card/card_face.h"
#include "form/json_form.h"
#include "log/log.h"
#include "network/network_manager.h"
#include "raylib.h"
#include "render/renderer.h"
#include "scene/main_menu.h"
#include "scene/wiki.h"
#include "service/service_container.h"

namespace {

namespace fs = std::filesystem;
using client::renderer::rl;
using common::model::Card;

constexpr int kWidth = 1600;
constexpr int kHeight = 900;
constexpr float kScrollStep = 40;

std::vector<unsigned char> read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "scene_bench: cannot read %s\n", path.c_str());
        std::exit(1);
    }
    return {std::istreambuf_iterator<char>(in), {}};
}

void load_bundle_textures() {
    for (const auto& file : fs::directory_iterator(fs::path(BRASSWICK_ASSETS_DIR) / "bundle/textures")) {
        if (file.path().extension() != ".png") continue;
        const std::string name = file.path().stem().string();
        rl().textures.insert_or_assign(name, rl().load_static_tex(name, read_bytes(file.path())));
    }
}

std::vector<Card> load_catalogue() {
    std::ifstream in(fs::path(BRASSWICK_ASSETS_DIR) / "catalogue.json");
    const common::form::Json catalogue = common::form::Json::parse(in);
    std::vector<Card> cards;
    common::form::from_json(catalogue.at("cards"), cards);
    return cards;
}

// The services the scenes look up, with the real catalogue and a client that
// is ready (so the menu builds its wall). Nothing is connected: sends are dropped.
struct Services {
    Services() {
        container->insert(app);
        container->insert(network);
        container->insert(menu);
        container->insert(showroom);
        for (Card& card : load_catalogue()) app->store_card(std::move(card));
        common::model::PlayerProfile profile;
        profile.gold = 12345;
        profile.public_.name = "Bench";
        app->set_profile(profile);
        app->alter_state([](client::app::GlobalState& global) {
            using client::app::LoadStage;
            global.loaded = {LoadStage::Connection, LoadStage::Init, LoadStage::VideoAssets, LoadStage::ServerAssets};
            global.state = client::app::AppStateKind::MainMenu;
        });
    }

    std::shared_ptr<common::ServiceContainer> container =
        std::make_shared<common::ServiceContainer>(std::vector<std::string>{"scene_bench"});
    std::shared_ptr<client::app::App> app = std::make_shared<client::app::App>(
        container, std::vector<std::shared_ptr<client::app::Scene>>{}, "bench");
    std::shared_ptr<client::network::NetworkManager> network =
        std::make_shared<client::network::NetworkManager>(container);
    std::shared_ptr<client::scene::main_menu::MainMenuScene> menu =
        std::make_shared<client::scene::main_menu::MainMenuScene>(container);
    std::shared_ptr<client::scene::wiki::WikiScene> showroom =
        std::make_shared<client::scene::wiki::WikiScene>(container);
};

Services& services() {
    static Services shared;
    return shared;
}

// One frame of `scene`, adding the scene's own share to the totals.
struct SceneShare {
    double cpu = 0;
    double wall = 0;
    double gl = 0;
};

void draw_frame(client::app::Scene& scene, SceneShare& share) {
    BeginDrawing();
    ClearBackground(BLACK);
    gl_seconds_since_last_call();
    const auto wall_start = std::chrono::steady_clock::now();
    const double cpu_start = thread_cpu_seconds();
    scene.update(GetFrameTime());
    scene.render();
    share.cpu += thread_cpu_seconds() - cpu_start;
    share.wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
    share.gl += gl_seconds_since_last_call();
    EndDrawing();
    rl().reset_frame_gui_state();
}

void report(benchmark::State& state, const SceneShare& share) {
    state.counters["cpu_us"] = benchmark::Counter(share.cpu * 1e6, benchmark::Counter::kAvgIterations);
    state.counters["own_us"] = benchmark::Counter((share.wall - share.gl) * 1e6, benchmark::Counter::kAvgIterations);
    state.counters["gl_us"] = benchmark::Counter(share.gl * 1e6, benchmark::Counter::kAvgIterations);
}

void BM_MainMenu(benchmark::State& state) {
    client::app::Scene& menu = *services().menu;
    SceneShare warm_up;
    for (int i = 0; i < 5; ++i) draw_frame(menu, warm_up);  // builds the wall and composes its faces
    SceneShare share;
    for (auto _ : state) draw_frame(menu, share);
    report(state, share);
    state.counters["cards"] = static_cast<double>(services().menu->wall().size());
}

void scroll_showroom_to(float y) {
    rl().scroll_panels[std::string(client::scene::wiki::kShowroomPanel)].scroll = {0, -y};
}

void BM_Showroom(benchmark::State& state) {
    client::app::Scene& showroom = *services().showroom;
    SceneShare warm_up;
    draw_frame(showroom, warm_up);  // fills the tiers and sizes the page
    const float end = rl().scroll_panels.at(std::string(client::scene::wiki::kShowroomPanel)).content.h -
                      static_cast<float>(kHeight);
    for (float y = 0; y <= end; y += static_cast<float>(kHeight) / 2) {  // every face once
        scroll_showroom_to(y);
        draw_frame(showroom, warm_up);
    }
    SceneShare share;
    float y = 0;
    for (auto _ : state) {
        scroll_showroom_to(y);
        draw_frame(showroom, share);
        y = y + kScrollStep > end ? 0 : y + kScrollStep;
    }
    report(state, share);
    state.counters["page_px"] = end + static_cast<float>(kHeight);
}

BENCHMARK(BM_MainMenu)->Name("Scene/main_menu")->Unit(benchmark::kMillisecond)->Iterations(200)->UseRealTime();
BENCHMARK(BM_Showroom)->Name("Scene/showroom")->Unit(benchmark::kMillisecond)->Iterations(300)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // Errors (a texture the scenes name and the bundle lacks) on the terminal.
    common::log::init(std::cerr, common::log::Level::Warn);
    SetTraceLogLevel(LOG_WARNING);
    client::renderer::bind_rl_thread();
    InitWindow(kWidth, kHeight, "Brasswick scene benchmarks");
    if (!IsWindowReady()) {
        std::fputs("scene_bench needs a display: run it under xvfb-run\n", stderr);
        return 1;
    }
    SetTargetFPS(0);
    client::renderer::create_rl(kWidth, kHeight);
    rl().target_fps = 0;
    rl().load_fonts();
    rl().load_shaders();
    rl().load_minimum_tex();
    load_bundle_textures();
    services();
    return run_benchmarks(argc, argv);
}
