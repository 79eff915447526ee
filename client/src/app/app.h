#pragma once

// The application object: the state machine inside the global state, the
// local configuration, the scene list, and the per-frame update and drawing
// the frame loop calls. Every field both threads touch sits behind its own
// lock; the network thread changes the state only through alter_state.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_state.h"
#include "app/local_config.h"
#include "app/scene.h"
#include "model/collections.h"
#include "service/service_container.h"

namespace client::app {

// The client's working copy of the player's inventory, as the server sends it.
struct PlayerLocalInventory {
    common::model::PlayerInventory record;
    std::string name;

    std::size_t deck_size() const { return static_cast<std::size_t>(record.deck.total()); }
};

class App : public Update, public Render {
public:
    static constexpr std::string_view service_name = "client::app::App";

    // `scenes` in the order their is_applied is asked.
    App(std::shared_ptr<common::ServiceContainer> container, std::vector<std::shared_ptr<Scene>> scenes,
        std::string build_description);

    GlobalState get_state() const;  // a snapshot
    // Applies `change` under the global lock, then runs the transition checks
    // on the old and the changed state and sends what they ask for.
    void alter_state(const std::function<void(GlobalState&)>& change);
    void set_state(AppState state);

    LocalConfig get_local_config() const;
    void set_local_config(LocalConfig config);

    // The first scene whose is_applied accepts the current state.
    std::shared_ptr<Scene> get_active_scene() const;

    const std::string& build_description() const { return build_description_; }
    bool debug() const { return debug_.load(); }

    void update(float dt) override;
    void render() override;  // the active scene, then what lies above every scene

private:
    void follow_window_size(bool ready);
    void write_local_config_locked();
    void read_function_keys();

    std::shared_ptr<common::ServiceContainer> container_;
    const std::vector<std::shared_ptr<Scene>> scenes_;  // fixed at creation
    const std::string build_description_;

    mutable std::mutex global_mutex_;
    GlobalState global_;

    mutable std::mutex config_mutex_;
    LocalConfig config_;

    mutable std::mutex inventory_mutex_;
    std::optional<PlayerLocalInventory> inventory_;

    std::atomic<bool> debug_{false};  // the debug overlay, toggled by F1
};

}  // namespace client::app
