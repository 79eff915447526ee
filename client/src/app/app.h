#pragma once

// The application object: the state machine inside the global state, the
// catalogues of cards and crafting items, the player's profile and local
// inventory, the local configuration, the scene list, and the queues through
// which the network thread hands work to the main thread. Every field both
// threads touch sits behind its own lock; the network thread changes the
// state only through alter_state.
//
// Index
//   1. State and configuration          (app.cpp)
//   2. Catalogues, profile, inventory   (app_data.cpp)
//   3. Queues: events, notices, effects, leaders, loader
//   4. Assets cache                     (assets_cache.cpp)
//   5. Frame: update (app.cpp), render and the overlays (overlays.cpp)
//   6. Inventory panels of the inventory and market screens (inventory_panels.cpp)

#include <atomic>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_event.h"
#include "app/app_state.h"
#include "app/cached_bundle.h"
#include "app/local_config.h"
#include "app/local_inventory.h"
#include "app/overlay_items.h"
#include "app/scene.h"
#include "card/render_card.h"
#include "loader/loader.h"
#include "model/card.h"
#include "model/collections.h"
#include "model/id.h"
#include "protocol/packet.h"
#include "service/service_container.h"

namespace client::app {

class App : public Update, public Render {
  public:
    static constexpr std::string_view service_name = "client::app::App";

    // `scenes` in the order their is_applied is asked.
    App(std::shared_ptr<common::ServiceContainer> container, std::vector<std::shared_ptr<Scene>> scenes,
        std::string build_description);

    // ---- 1. State and configuration
    GlobalState get_state() const;  // a snapshot
    // Applies `change` under the global lock, then runs the transition checks
    // on the old and the changed state and sends what they ask for.
    void alter_state(const std::function<void(GlobalState&)>& change);
    void set_state(AppState state);

    LocalConfig get_local_config() const;
    void set_local_config(LocalConfig config);
    // Under the configuration lock: applies `change`, then writes `cfg`
    // ("Write local cfg" / "Error writing local cfg file: ...").
    void change_local_config(const std::function<void(LocalConfig&)>& change);

    // The first scene whose is_applied accepts the current state.
    std::shared_ptr<Scene> get_active_scene() const;
    // The active scene, once the bundle it draws from is loaded: the one that
    // update and render run.
    std::shared_ptr<Scene> shown_scene() const;

    const std::string& build_description() const { return build_description_; }
    bool debug() const { return debug_.load() != 0; }
    void toggle_debug() { debug_.fetch_xor(1); }
    bool admin() const { return admin_.load(); }
    void set_admin(bool admin) { admin_.store(admin); }

    // ---- 2. Catalogues, profile, inventory
    std::optional<common::model::Card> get_card(std::string_view ty) const;
    std::vector<common::model::Card> cards() const;  // the catalogue in its iteration order (by type)
    void store_card(common::model::Card card);       // replaces a card of the same type
    bool has_cards() const;
    // The catalogue's crafting item; absent for a type the catalogue lacks.
    std::optional<common::model::CraftItem> get_item_by(std::string_view ty) const;
    std::vector<card::RenderCraftItem> items() const;
    void store_item(common::model::CraftItem item);  // kept with count 0

    std::shared_ptr<const common::model::PlayerProfile> profile() const;
    void set_profile(common::model::PlayerProfile profile);

    // Cards on screen for every (type, rarity, count) of the stock, each with
    // a fresh Id; types missing from the catalogue are logged and skipped.
    common::model::CardCollection<card::RenderCard>
    get_card_collection(const common::model::InventoryCardCollection& stock) const;
    // Replaces the whole local inventory, clearing the selection and the fly-ins.
    void set_inventory(const common::model::PlayerInventory& inventory);
    // Moves one deck card to the backpack and tells the server; a card the
    // deck does not hold (any more) moves nothing.
    void alter_inventory(const card::RenderCard& card);
    void remove_items(const std::vector<std::pair<std::string, std::uint64_t>>& items);
    // Runs `fn` under the inventory lock with the inventory, or nullptr while none is loaded.
    void with_inventory(const std::function<void(PlayerLocalInventory*)>& fn);
    bool has_inventory() const;

    // ---- 3. Queues
    void push_event(AppEvent event);                     // any thread
    std::vector<AppEvent> pending_events() const;        // a copy of the queue, oldest first
    void post_notice(NoticeRequest notice);              // any thread
    std::vector<NoticeRequest> pending_notices() const;  // the notices not yet shown, oldest first
    void post_effect(Effect effect);                     // main thread
    std::vector<Effect> effects() const;                 // a copy of the flying pictures, in order
    void set_leaders(std::vector<common::protocol::LeaderBoardRow> rows);
    std::vector<common::protocol::LeaderBoardRow> leaders() const;
    // Shows a loader with `text` (already translated) centred at half the
    // window width, 64 pixels above half its height, replacing any other.
    void set_loading(std::optional<std::string> text, bool cancellable);
    void set_loaded();
    bool has_loader() const;
    std::optional<loader::Loader> get_loader() const;  // a copy of the loader shown, if any

    // ---- 4. Assets cache: "ass.bin" and "ass.crc" next to the executable
    // (or in the directory a test chose with set_assets_dir).
    std::filesystem::path get_assets_path() const;
    std::filesystem::path get_assets_crc_path() const;
    void set_assets_dir(std::filesystem::path dir);
    // Main thread: opens audio once, loads the cached bundle into the
    // renderer (card faces of an earlier bundle go, to be composed again on
    // first use), then adds VideoAssets. A cache that
    // cannot serve (unreadable, not matching its checksum, not decoding, a
    // picture or sound that does not decode) is logged and deleted and the
    // connection ends, so the next one asks the server for the bundle again;
    // the server's own bundle failing so stops the program (exit status 1).
    void load_assets();
    // Network thread: the bundle on disk is the one the server just sent.
    void note_fresh_bundle();
    // Main thread, before the window opens: starts reading and decoding the
    // cached bundle on a thread of its own; the next load_assets takes the
    // result if the file still holds what was read.
    void prefetch_bundle();

    // ---- 5. Frame
    void update(float dt) override;
    void render() override;  // the active scene, then what lies above every scene
    // Answers the loader's cancel button as render() does with what it reported
    // this frame: a click on a cancellable loader ends the search.
    void react_to_loader(const renderer::GuiResult& result);

    // ---- 6. Inventory panels, 344 pixels wide, shared by the inventory and market screens.
    // The crafting items at (x, y); a press on a cell picks its stack up. Nothing
    // is drawn while no inventory is loaded. Returns the item selection as this
    // frame leaves it.
    PanelSelection<card::RenderCraftItem> render_player_inventory_items(float x, float y, float height);
    // The gold above (x, y), the sort buttons, the filter and one row per group
    // of the backpack; a press on a row picks one card of it up, C moves one to
    // the deck. Returns the picked card, held or released this frame.
    std::optional<card::RenderCard> render_player_inventory_cards(float x, float y, float height);

  private:
    void follow_window_size(bool ready);
    void write_local_config_locked();
    void read_function_keys();
    void run_events();
    void receive_item(const event::AddItem& arrival);
    void receive_card(const event::AddCard& arrival);
    void drop_damaged_cache(std::string_view reason, bool fresh);
    // Overlays (overlays.cpp): advancing in update, drawing in render.
    void advance_notices(float dt);
    void advance_effects(float dt);
    void render_overlays(const GlobalState& snapshot);

    std::shared_ptr<common::ServiceContainer> container_;
    const std::vector<std::shared_ptr<Scene>> scenes_;  // fixed at creation
    const std::string build_description_;

    mutable std::mutex global_mutex_;
    GlobalState global_;

    mutable std::mutex config_mutex_;
    LocalConfig config_;

    mutable std::mutex cards_mutex_;
    std::map<std::string, common::model::Card, std::less<>> cards_;
    mutable std::mutex items_mutex_;
    std::map<std::string, card::RenderCraftItem, std::less<>> items_;

    mutable std::mutex profile_mutex_;
    std::shared_ptr<const common::model::PlayerProfile> profile_;

    mutable std::mutex inventory_mutex_;
    std::optional<PlayerLocalInventory> inventory_;

    mutable std::mutex events_mutex_;
    std::deque<AppEvent> events_;

    mutable std::mutex notice_queue_mutex_;
    std::deque<NoticeRequest> notice_queue_;
    mutable std::mutex notices_mutex_;
    std::map<std::string, Notice> notices_;  // by a random Id text

    mutable std::mutex effects_mutex_;
    std::vector<Effect> effects_;

    mutable std::mutex leaders_mutex_;
    std::vector<common::protocol::LeaderBoardRow> leaders_;

    mutable std::mutex loader_mutex_;
    std::optional<loader::Loader> loader_;

    mutable std::mutex assets_dir_mutex_;
    std::optional<std::filesystem::path> assets_dir_;  // default: the executable's directory
    std::atomic<bool> bundle_fresh_{false};            // set by the InitResponse that saved a bundle
    std::unique_ptr<BundlePrefetch> bundle_prefetch_;  // main thread only; taken by the next load_assets

    std::atomic<std::uint8_t> debug_{0};  // the debug overlay, flipped by F1 and the options screen
    std::atomic<bool> admin_{false};      // from ServerSettings
};

}  // namespace client::app
