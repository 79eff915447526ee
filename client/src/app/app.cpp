/*
 * Runs the client's per-frame loop over state shared with the network thread. Global state, local
 * config, the inventory, the event queue and the loader each sit behind their own mutex. Every
 * change to global state goes through alter_state, which runs the transition checks and sends the
 * packets they produce. Each update follows the window size, runs the events the network thread
 * queued, falls back to loading when the connection drops, opens the main menu once every stage is
 * ready, and then advances the shown scene, notices, effects and loader. Arriving items and cards
 * join the inventory and get a fly-in animation towards their landing corner.
 */
#include "app/app.h"

#include <type_traits>
#include <utility>

#include "app/frame_input.h"
#include "log/log.h"
#include "log_targets.h"
#include "network/network_manager.h"
#include "render/renderer.h"
#include "scene/main_menu.h"
#include "util/clock.h"

namespace client::app {

namespace {

// Passed to set_loading when a lost connection sends the app back to MainLoading.
constexpr std::string_view kReconnecting = "Reconnecting to server";

// Arrivals fly in from a band just above the window to their corner of the
// inventory screen, shrinking away as they land.
constexpr float kArrivalBand = 200.0f;
constexpr float kArrivalSeconds = 0.5f;
// A landing scale of 0 makes the path shrink the arrival along with its flight over the half
// second.
constexpr anim::Way kItemLanding{550.0f, 500.0f, 0.0f, 0.0f};
constexpr anim::Way kCardLanding{200.0f, 500.0f, 0.0f, 0.0f};

renderer::Point arrival_start(const renderer::RlBackend& rl) {
    // A width of zero or less, before any screen size is known, becomes 1, so starts fall between
    // 0 and 1.
    const float width = rl.screen.x > 0 ? rl.screen.x : 1.0f;
    return {renderer::random_range(0.0f, width), renderer::random_range(-kArrivalBand, 0.0f)};
}

anim::Animation arrival_path(anim::Way landing) {
    return anim::motion::Path{{anim::Waypoint{landing, kArrivalSeconds}}};
}

}  // namespace

App::App(std::shared_ptr<common::ServiceContainer> container, std::vector<std::shared_ptr<Scene>> scenes,
         std::string build_description)
    : container_(std::move(container)), scenes_(std::move(scenes)), build_description_(std::move(build_description)) {}

// Returns a copy, so the caller works on a consistent snapshot while other threads alter the
// state.
GlobalState App::get_state() const {
    std::lock_guard lock(global_mutex_);
    return global_;
}

void App::alter_state(const std::function<void(GlobalState&)>& change) {
    // The global lock is held while the inventory lock is taken. receive_card reads the state
    // before locking the inventory, so it never holds the inventory lock while waiting on the
    // global one.
    auto network = container_->get<network::NetworkManager>();
    std::lock_guard lock(global_mutex_);
    const AppState old_state = global_.state;
    change(global_);
    std::optional<std::size_t> deck_size;
    {
        std::lock_guard inventory_lock(inventory_mutex_);
        // deck_size stays empty while no inventory is loaded.
        if (inventory_) deck_size = inventory_->deck.map.size();
    }
    for (auto& packet : run_transition_checks(old_state, global_, deck_size)) network->send(std::move(packet));
    // End-to-end runs follow the screens through these records.
    if (global_.state != old_state) {
        common::log::debug(kTarget, "State {} -> {}", debug_name(old_state), debug_name(global_.state));
    }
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
    // The first scene in scenes_ order whose is_applied accepts the state wins; when none does,
    // the result is nullptr.
    const AppState state = get_state().state;
    for (const auto& scene : scenes_) {
        if (scene->is_applied(state)) return scene;
    }
    return nullptr;
}

std::shared_ptr<Scene> App::shown_scene() const {
    // Every scene draws from the bundle. A match replayed to a client started
    // afresh arrives before the bundle is loaded; its screen waits for it,
    // under the loader.
    if (!get_state().loaded.contains(LoadStage::VideoAssets)) return nullptr;
    return get_active_scene();
}

void App::change_local_config(const std::function<void(LocalConfig&)>& change) {
    std::lock_guard lock(config_mutex_);
    // The change and the file write happen under one lock, so the file holds exactly the config
    // that was set.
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
    // Nothing happens while the size matches the last one seen and no resize was reported.
    if (actual == rl.screen && !IsWindowResized()) return;
    rl.screen = actual;
    // The main menu is rebuilt for the new size only once the app is ready; the size is saved
    // either way.
    if (ready) container_->get<scene::main_menu::MainMenuScene>()->regenerate();
    std::lock_guard lock(config_mutex_);
    config_.window = actual;
    write_local_config_locked();
}

void App::receive_item(const event::AddItem& arrival) {
    const auto item = get_item_by(arrival.ty);
    if (!item) {
        common::log::error(kTarget, "Item type {} is not in the catalogue: arrival dropped", arrival.ty);
        return;
    }
    const renderer::Point start = arrival_start(renderer::rl());
    std::lock_guard lock(inventory_mutex_);
    // With no inventory loaded, the arrival is dropped without a log entry.
    if (!inventory_) return;
    inventory_->items.add(common::model::CraftItemStack{*item, arrival.quantity});
    inventory_->new_item =
        FlyIn<card::RenderCraftItem>{card::RenderCraftItem(*item, arrival.quantity), start, arrival_path(kItemLanding)};
}

void App::receive_card(const event::AddCard& arrival) {
    auto card = get_card(arrival.ty);
    if (!card) {
        common::log::error(kTarget, "Card type {} is not in the catalogue: arrival dropped", arrival.ty);
        return;
    }
    // The rarity from the arrival replaces the catalogue's.
    card->rarity = arrival.rarity;
    const renderer::Point start = arrival_start(renderer::rl());
    // Read before the inventory lock, keeping the lock order alter_state uses.
    const AppStateKind kind = get_state().state.kind;

    std::lock_guard lock(inventory_mutex_);
    if (!inventory_) return;
    // The random id is both the backpack key and the text the render card is built with.
    const common::model::Id id = common::model::Id::random();
    card::RenderCard arrived = card::RenderCard::of(*card, id.text);
    arrived.position = start;
    inventory_->backpack.add(id, arrived);
    inventory_->new_card = FlyIn<card::RenderCard>{std::move(arrived), start, arrival_path(kCardLanding)};
    // Cards are regrouped only while the state is Inventory or Market.
    if (kind == AppStateKind::Inventory || kind == AppStateKind::Market) inventory_->regroup_cards();
}

void App::run_events() {
    // The queue is swapped out so the network thread can keep queueing while
    // the events run (they load text and touch the inventory).
    std::deque<AppEvent> due;
    {
        std::lock_guard lock(events_mutex_);
        due.swap(events_);
    }
    for (const AppEvent& event : due) {
        std::visit(
            [this](const auto& e) {
                using E = std::decay_t<decltype(e)>;
                if constexpr (std::is_same_v<E, event::PlaySound>) {
                    renderer::rl().play_sound(e.name, e.volume);
                } else if constexpr (std::is_same_v<E, event::Loading>) {
                    // A key is translated before it reaches set_loading; an event without a key
                    // passes no text.
                    set_loading(e.key ? std::optional(renderer::rl().trans(*e.key)) : std::nullopt, false);
                } else if constexpr (std::is_same_v<E, event::AddItem>) {
                    receive_item(e);
                } else {
                    // Every other alternative reaches receive_card, which takes event::AddCard, so
                    // any new event kind will not compile here until it gets its own branch.
                    receive_card(e);
                }
            },
            event);
    }
}

void App::read_function_keys() {
    if (IsKeyPressed(KEY_F1)) toggle_debug();
    if (IsKeyPressed(KEY_F3)) {
        auto& rl = renderer::rl();
        // F3 switches the frame cap through toggled_frame_limit and applies it to raylib straight
        // away.
        rl.target_fps = toggled_frame_limit(rl.target_fps);
        SetTargetFPS(rl.target_fps);
    }
    // Alt with either Enter key maximises the window and moves it to the top-left corner.
    if (IsKeyDown(KEY_LEFT_ALT) && (IsKeyPressed(KEY_ENTER) || IsKeyPressed(KEY_KP_ENTER))) {
        MaximizeWindow();
        SetWindowPosition(0, 0);
    }
}

void App::update(float dt) {
    // The snapshot serves only the loader and window checks. Later steps read the state again,
    // because the events and alter_state calls in between can change it within this frame.
    const GlobalState snapshot = get_state();
    auto& rl = renderer::rl();

    // Until connected and loaded, the swinging icons say something is going on.
    if (!snapshot.has_stages({LoadStage::Connection, LoadStage::Init, LoadStage::VideoAssets}) && !has_loader()) {
        set_loading(std::nullopt, false);
    }

    follow_window_size(snapshot.is_ready());
    run_events();

    if (get_state().assets_ready) load_assets();

    // Connection lost: back to loading until every stage is reached again.
    auto network = container_->get<network::NetworkManager>();
    const AppStateKind kind = get_state().state.kind;
    // Once the state is MainLoading this no longer matches, so the fallback fires once per loss.
    // Erasing the Connection stage keeps is_ready false until the connection is made again.
    if (!network->connected() && kind != AppStateKind::SystemError && kind != AppStateKind::MainLoading) {
        alter_state([](GlobalState& global) {
            global.state = AppStateKind::MainLoading;
            global.loaded.erase(LoadStage::Connection);
        });
        set_loading(std::string(kReconnecting), false);
    }

    // Ready: the menu opens with a sound, and the first ping measures the line.
    // Checked and changed under one lock: a match the server replays after a
    // reconnection moves the state to Pvp from the network thread, and the
    // menu must not take its place.
    const auto opens_menu = [](const GlobalState& global) {
        const AppStateKind kind = global.state.kind;
        return global.is_ready() && (kind == AppStateKind::MainLoading || kind == AppStateKind::AuthRequired);
    };
    bool opened_menu = false;
    // The pre-check keeps alter_state, and with it the transition checks, from running on every
    // frame; the same test is repeated under the lock.
    if (opens_menu(get_state())) {
        alter_state([&](GlobalState& global) {
            if (!opens_menu(global)) return;
            global.state = AppStateKind::MainMenu;
            opened_menu = true;
        });
    }
    if (opened_menu) {
        // The loader, sound and ping run after alter_state has released the global lock.
        set_loaded();
        rl.play_sound("gui_success", 1.0f);
        network->send(common::protocol::packet::Ping{common::now_ms()});
    }

    // The searching loader is started only when no loader is showing, so it is not restarted each
    // frame.
    if (get_state().state.is_searching() && !has_loader()) set_loading(rl.trans("game.searching"), true);

    // No scene updates until the video assets stage is loaded.
    if (const auto scene = shown_scene()) scene->update(dt);

    advance_notices(dt);
    advance_effects(dt);

    {
        std::lock_guard lock(loader_mutex_);
        if (loader_) loader_->update(dt);
    }

    read_function_keys();
}

}  // namespace client::app
