// Brasswick: start-up and the frame loop. Everything that touches raylib runs
// on this thread; the network threads only reach the application through the
// services in the container.

#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>

#include "app/app.h"
#include "app/frame_input.h"
#include "app/startup.h"
#include "log/log.h"
#include "model/enums.h"
#include "network/ip_address.h"
#include "network/network_manager.h"
#include "raygui.h"
#include "raylib.h"
#include "render/palette.h"
#include "render/renderer.h"
#include "service/service_container.h"
#include "util/fatal.h"
#include "util/utf8.h"

namespace {

using namespace client;

// Borderless windowed, 4x MSAA, resizable. raylib applies only the last two
// when the window opens, so it opens at the configured size.
constexpr unsigned kWindowFlags = FLAG_BORDERLESS_WINDOWED_MODE | FLAG_MSAA_4X_HINT | FLAG_WINDOW_RESIZABLE;
constexpr int kTargetFps = 120;
constexpr Color kClearColor = client::palette::kFeltGreen;
constexpr float kInitialVolume = 0.3f;

// raylib's own trace output: everything with RL_TRACE set, warnings otherwise.
int raylib_trace_level() {
    const char* trace = std::getenv("RL_TRACE");
    return trace != nullptr && common::is_valid_utf8(trace) ? LOG_TRACE : LOG_WARNING;
}

void open_window(const app::LocalConfig& config) {
    SetConfigFlags(kWindowFlags);
    SetTraceLogLevel(raylib_trace_level());
    InitWindow(common::model::saturating_i32(config.window.x), common::model::saturating_i32(config.window.y),
               "Brasswick");
    if (!IsWindowReady()) common::fatal("assertion failed: IsWindowReady()");
    SetExitKey(KEY_NULL);  // Escape belongs to the GUI windows
    GuiSetStyle(DEFAULT, BORDER_WIDTH, 0);
    SetTargetFPS(kTargetFps);
    common::log::trace("client::renderer", "Window init done");
}

void create_renderer(const app::LocalConfig& config) {
    renderer::create_rl(static_cast<float>(common::model::saturating_i32(config.window.x)),
                        static_cast<float>(common::model::saturating_i32(config.window.y)));
    auto& rl = renderer::rl();
    rl.gui_slider_set("options_volume", false, kInitialVolume);
    rl.load_minimum_tex();
    rl.load_fonts();
    rl.load_shaders();
}

// A debug record once the first frame of each new state is on screen: how
// long a screen takes to appear includes what its first frame makes (card
// faces, fonts), which the state change itself does not show.
void note_first_frame(const app::AppState& drawn, std::optional<app::AppStateKind>& last) {
    if (last == drawn.kind) return;
    last = drawn.kind;
    common::log::debug("client::app", "Drew the first frame of {}", app::debug_name(drawn));
}

void run_frames(app::App& app) {
    std::optional<app::AppStateKind> last_drawn;
    for (;;) {
        auto& rl = renderer::rl();
        app::track_frame_input(
            rl, {IsMouseButtonPressed(MOUSE_BUTTON_LEFT), IsKeyPressed(KEY_BACKSPACE), IsKeyReleased(KEY_BACKSPACE)},
            renderer::Clock::now());
        const app::GlobalState state = app.get_state();
        const float dt = GetFrameTime();
        if (state.state.kind == app::AppStateKind::Quit || WindowShouldClose()) return;

        app.update(dt);
        rl.reset_frame_gui_state();

        const app::AppState drawn = app.get_state().state;
        BeginDrawing();
        ClearBackground(kClearColor);
        app.render();
        EndDrawing();
        note_first_frame(drawn, last_drawn);
    }
}

}  // namespace

int main(int argc, char** argv) {
    common::log::init_from_env("log.txt");

    auto container = std::make_shared<common::ServiceContainer>(argc, argv);
    app::register_services(container);
    const std::shared_ptr<app::App> app = app::register_with_startup(container);
    const app::LocalConfig config = app->get_local_config();

    // The cached bundle decodes on another core while the window opens.
    app->prefetch_bundle();
    renderer::bind_rl_thread();
    open_window(config);
    create_renderer(config);

    const auto network_manager = container->get<network::NetworkManager>();
    const network::IpAddress server_ip = app->get_state().server_ip;
    common::log::info("client::network", "Connecting {}", network::socket_address(server_ip, network::kServerPort));

    network::Credentials credentials = network::handshake_credentials(*container, config.pid, config.key);
    network::ListenParams listen;
    listen.player_id = std::move(credentials.player_id);
    listen.key = std::move(credentials.key);
    listen.server_ip = server_ip;
    listen.app = app;
    network_manager->start_listening(std::move(listen));

    HideCursor();
    run_frames(*app);
    return 0;
}
