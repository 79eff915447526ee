#include "app/app.h"

#include <chrono>
#include <utility>

#include "app/frame_input.h"
#include "log/log.h"
#include "network/network_manager.h"
#include "render/renderer.h"
#include "scene/main_menu.h"

namespace client::app {

namespace {

constexpr std::string_view kTarget = "client::app";
constexpr const char* kConfigFile = "cfg";

std::int64_t unix_millis_now() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

App::App(std::shared_ptr<common::ServiceContainer> container, std::vector<std::shared_ptr<Scene>> scenes,
         std::string build_description)
    : container_(std::move(container)), scenes_(std::move(scenes)), build_description_(std::move(build_description)) {}

GlobalState App::get_state() const {
    std::lock_guard lock(global_mutex_);
    return global_;
}

void App::alter_state(const std::function<void(GlobalState&)>& change) {
    auto network = container_->get<network::NetworkManager>();
    std::lock_guard lock(global_mutex_);
    const AppState old_state = global_.state;
    change(global_);
    std::optional<std::size_t> deck_size;
    {
        std::lock_guard inventory_lock(inventory_mutex_);
        if (inventory_) deck_size = inventory_->deck.map.size();
    }
    for (auto& packet : run_transition_checks(old_state, global_, deck_size)) network->send(std::move(packet));
}

void App::set_state(AppState state) {
    alter_state([state](GlobalState& global) { global.state = state; });
}

LocalConfig App::get_local_config() const {
    std::lock_guard lock(config_mutex_);
    return config_;
}

void App::set_local_config(LocalConfig config) {
    std::lock_guard lock(config_mutex_);
    config_ = std::move(config);
}

std::shared_ptr<Scene> App::get_active_scene() const {
    const AppState state = get_state().state;
    for (const auto& scene : scenes_) {
        if (scene->is_applied(state)) return scene;
    }
    return nullptr;
}

void App::change_local_config(const std::function<void(LocalConfig&)>& change) {
    std::lock_guard lock(config_mutex_);
    change(config_);
    write_local_config_locked();
}

void App::write_local_config_locked() {
    if (const std::error_code failure = write_local_config_file(kConfigFile, config_)) {
        common::log::error(kTarget, "Error writing local cfg file: {}", failure.message());
    } else {
        common::log::debug(kTarget, "Write local cfg");
    }
}

void App::follow_window_size(bool ready) {
    auto& rl = renderer::rl();
    const renderer::Point actual{static_cast<float>(GetScreenWidth()), static_cast<float>(GetScreenHeight())};
    if (actual == rl.screen && !IsWindowResized()) return;
    rl.screen = actual;
    if (ready) container_->get<scene::main_menu::MainMenuScene>()->regenerate();
    std::lock_guard lock(config_mutex_);
    config_.window = actual;
    write_local_config_locked();
}

void App::read_function_keys() {
    if (IsKeyPressed(KEY_F1)) toggle_debug();
    if (IsKeyPressed(KEY_F3)) {
        auto& rl = renderer::rl();
        rl.target_fps = toggled_frame_limit(rl.target_fps);
        SetTargetFPS(rl.target_fps);
    }
    if (IsKeyDown(KEY_LEFT_ALT) && (IsKeyPressed(KEY_ENTER) || IsKeyPressed(KEY_KP_ENTER))) {
        MaximizeWindow();
        SetWindowPosition(0, 0);
    }
}

void App::update(float dt) {
    const GlobalState snapshot = get_state();
    renderer::assert_same_thread();

    follow_window_size(snapshot.is_ready());

    // Connection lost: back to loading until every stage is reached again.
    auto network = container_->get<network::NetworkManager>();
    const AppStateKind kind = get_state().state.kind;
    if (!network->connected() && kind != AppStateKind::SystemError && kind != AppStateKind::MainLoading) {
        alter_state([](GlobalState& global) {
            global.state = AppStateKind::MainLoading;
            global.loaded.erase(LoadStage::Connection);
        });
    }

    // Ready: the menu opens with a sound, and the first ping measures the line.
    const GlobalState now = get_state();
    if (now.is_ready() &&
        (now.state.kind == AppStateKind::MainLoading || now.state.kind == AppStateKind::AuthRequired)) {
        set_state(AppStateKind::MainMenu);
        renderer::rl().play_sound("gui_success", 1.0f);
        network->send(common::protocol::packet::Ping{unix_millis_now()});
    }

    if (const auto scene = get_active_scene()) scene->update(dt);

    read_function_keys();
}

}  // namespace client::app
