// Where server packets take effect, one handler for each packet the server
// sends. The listen thread calls on_server_message for each packet in arrival
// order; everything that needs the main thread (sounds, loaders, fly-ins, the
// bundle) goes through the App's queues and flags, and every match packet
// waits in the PvP screen's incoming queue. A packet that no server sends
// takes no effect.

#include <algorithm>
#include <atomic>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include <fmt/format.h>

#include "app/app.h"
#include "log/log.h"
#include "log_targets.h"
#include "network/network_manager.h"
#include "protocol/compact/codec.h"
#include "protocol/zlib_body.h"
#include "scene/inventory/inventory_scene.h"
#include "scene/market.h"
#include "scene/pvp/pvp_scene.h"
#include "util/clock.h"
#include "util/fatal.h"
#include "util/replace_file.h"

namespace client::network {

namespace {

namespace packet = common::protocol::packet;
using app::App;
using app::AppStateKind;
using app::GlobalState;
using app::LoadStage;

// Undecodable compressed bodies are reported like undecodable frames.
constexpr std::string_view kCodecTarget = "common::protocol::compact";

// A crash mid-write never leaves half a bundle behind.
void save_assets_or_stop(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    if (const std::error_code failure = common::replace_file(path, std::as_bytes(bytes), 0644)) {
        common::fatal(fmt::format("Unable to save local assets: {}", failure.message()));
    }
}

// Inflates and decodes a compressed body; nothing (after an Error record) if
// either step fails.
template <class T> std::optional<T> inflate_and_decode(std::span<const std::uint8_t> zlib) {
    const common::protocol::InflateResult inflated = common::protocol::inflate_zlib(zlib);
    if (!inflated.bytes) {
        common::log::error(kCodecTarget, "Error decoding packet: {}", inflated.error);
        return std::nullopt;
    }
    auto decoded = common::protocol::compact::decode<T>(*inflated.bytes);
    if (!decoded.value) {
        common::log::error(kCodecTarget, "Error decoding packet: {}", decoded.error->text());
        return std::nullopt;
    }
    return std::move(decoded.value);
}

void on_init_response(App& app, const common::protocol::InitResponseMessage& msg) {
    if (msg.assets) {
        common::log::debug(app::kTarget, "Server assets crc {}", msg.assets_crc);
        const std::vector<std::uint8_t> bundle = common::protocol::compact::encode(*msg.assets);
        const std::uint32_t crc = msg.assets_crc;
        const std::uint8_t checksum[4] = {static_cast<std::uint8_t>(crc >> 24), static_cast<std::uint8_t>(crc >> 16),
                                          static_cast<std::uint8_t>(crc >> 8), static_cast<std::uint8_t>(crc)};
        // The bundle goes first: a checksum file never names a bundle that is not on disk.
        save_assets_or_stop(app.get_assets_path(), bundle);
        save_assets_or_stop(app.get_assets_crc_path(), checksum);
        app.note_fresh_bundle();
    }
    app.alter_state([](GlobalState& global) {
        global.loaded.insert(LoadStage::Init);
        global.assets_ready = true;
    });
}

void on_server_settings(App& app, const common::protocol::ServerSettingsMessage& msg) {
    app.set_admin(msg.is_admin);
    std::vector<common::model::Card> sorted = msg.cards;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const common::model::Card& a, const common::model::Card& b) { return a.ty < b.ty; });
    for (common::model::Card& card : sorted) {
        const std::string ty = card.ty;
        app.store_card(std::move(card));
        common::log::debug(app::kTarget, "Got {}", ty);
    }
    for (const common::model::CraftItem& item : msg.items) app.store_item(item);
    app.alter_state([](GlobalState& global) { global.loaded.insert(LoadStage::ServerAssets); });
    common::log::debug(app::kTarget, "Got {} cards", msg.cards.size());
}

void on_system_message(App& app, common::model::ServerSystemMessageKind kind) {
    using Kind = common::model::ServerSystemMessageKind;
    const std::string text(common::model::system_message_trans(kind));
    switch (kind) {
    case Kind::VersionMismatch:
    case Kind::UnableToConnect:
        app.alter_state([&](GlobalState& global) {
            global.state = AppStateKind::SystemError;
            // Queued under the global lock, so the loader and the state change land together.
            app.push_event(app::event::Loading{text});
        });
        break;
    case Kind::DeckInvalid:
    case Kind::NoGoldForPvp:
        app.alter_state([&](GlobalState& global) { global.message = text; });
        app.set_state(AppStateKind::MainMenu);
        break;
    case Kind::NotEnoughGold: app.alter_state([&](GlobalState& global) { global.message = text; }); break;
    }
}

void on_upgrade_success(App& app, scene::inventory::InventoryScene& inventory,
                        const packet::ResponseUpgradeCardSuccess& success) {
    app.push_event(app::event::PlaySound{"gui_levelup", 1.5f});
    inventory.with_upgrade_card([&](std::optional<card::RenderCard>& panel) {
        if (!panel) return;
        panel->card.rarity = success.new_rarity;
        panel->animation = anim::Animation::default_bubble();
        // The panel's card names the type: the packet's own type text is not trusted.
        const std::string& ty = panel->card.ty;
        app.with_inventory([&](app::PlayerLocalInventory* local) {
            if (local == nullptr) return;
            for (auto& [id, card] : local->deck.map) {
                if (card.card.ty == ty && card.card.rarity == success.old_rarity) {
                    card.card.rarity = success.new_rarity;
                    break;
                }
            }
            local->deck.rebuild();
        });
    });
    inventory.set_upgrade_amount(0);
    inventory.set_upgrade_chance(0.0f);
}

// One handler per packet the server sends, in catalogue order; the template
// at the end takes the rest of them.
class ServerPacketHandlers {
  public:
    ServerPacketHandlers(NetworkManager& network, App& app, const common::ServiceContainer& services,
                         std::atomic<std::int64_t>& ping, std::atomic<bool>& reconnect)
        : network_(network), app_(app), services_(services), ping_(ping), reconnect_(reconnect) {}

    void on(const packet::Pong& p) { ping_.store(common::now_ms() - p.time); }

    void on(const packet::ResponseOnlineCount& p) {
        app_.alter_state([&](GlobalState& global) { global.online = p.count; });
    }

    void on(const packet::InitResponse& p) { on_init_response(app_, p.msg); }

    void on(const packet::HandshakeAuthRequired&) { app_.set_state(AppStateKind::AuthRequired); }

    void on(const packet::HandshakeRequestError& p) {
        app_.alter_state([&](GlobalState& global) { global.auth_error = p.reason; });
    }

    void on(const packet::HandshakeResponse& p) {
        // The online count is the first thing asked once signed in.
        network_.send(packet::RequestOnlineCount{});
        app_.alter_state([&](GlobalState& global) { global.player_id = p.pid.text; });
        app_.change_local_config([&](app::LocalConfig& config) {
            config.key = p.key;
            config.pid = p.pid.text;
        });
    }

    void on(const packet::ServerSettings& p) { on_server_settings(app_, p.msg); }

    // A match found switches the screen first; the packet then waits behind
    // whatever the PvP screen has not drained yet.
    void on(const packet::GameFound& p) {
        app_.set_state(AppStateKind::Pvp);
        to_match_screen(p);
    }

    void on(const packet::InventoryOnUpdateCompressed& p) {
        if (auto inventory = inflate_and_decode<common::model::PlayerInventory>(p.zlib)) {
            app_.set_inventory(*inventory);
        }
    }

    void on(const packet::InventoryOnUpdate& p) { app_.set_inventory(p.inventory); }

    // One card arrives whatever the count says.
    void on(const packet::InventoryOnAddCard& p) { app_.push_event(app::event::AddCard{p.ty, p.rarity}); }

    void on(const packet::InventoryOnRemoveCard& p) {
        app_.with_inventory([&](app::PlayerLocalInventory* local) {
            if (local == nullptr) return;
            local->backpack.remove_by_type(p.ty, p.rarity);
            local->regroup_cards();
        });
    }

    void on(const packet::InventoryOnAddItem& p) { app_.push_event(app::event::AddItem{p.count, p.ty}); }

    void on(const packet::InventoryOnRemoveItem& p) { app_.remove_items({{p.ty, p.count}}); }

    void on(const packet::InventoryOnRemoveItems& p) { app_.remove_items(p.items); }

    void on(const packet::OnUpdatePlayerProfile& p) { app_.set_profile(p.profile); }

    void on(const packet::ServerTitleMessage& p) { app_.post_notice(app::NoticeRequest{p.kind, p.text}); }

    void on(const packet::ServerSystemMessage& p) {
        on_system_message(app_, p.kind);
        // Outside the global lock: once this connection ends, the listen
        // thread must not dial again with the same old client.
        if (p.kind == common::model::ServerSystemMessageKind::VersionMismatch) reconnect_.store(false);
    }

    void on(const packet::LeaderBoardResponse& p) { app_.set_leaders(p.rows); }

    void on(const packet::MarketResponseCompressed& p) {
        if (auto lots = inflate_and_decode<std::vector<common::protocol::MarketLot>>(p.zlib)) {
            services_.get<scene::market::MarketScene>()->set_lots(std::move(*lots));
        }
    }

    void on(const packet::MarketBuyOk&) { app_.push_event(app::event::PlaySound{"gui_buy", 1.0f}); }

    void on(const packet::MarketError& p) { services_.get<scene::market::MarketScene>()->set_error(p.error); }

    void on(const packet::ResponseUpgradeCardSuccess& p) {
        on_upgrade_success(app_, *services_.get<scene::inventory::InventoryScene>(), p);
    }

    void on(const packet::ResponseUpgradeCardFail&) {
        const auto inventory = services_.get<scene::inventory::InventoryScene>();
        app_.push_event(app::event::PlaySound{"gui_fail", 0.3f});
        inventory->set_upgrade_amount(0);
        inventory->set_upgrade_chance(0.0f);
    }

    void on(const packet::ResponseUpgradeCardChance& p) {
        services_.get<scene::inventory::InventoryScene>()->set_upgrade_chance(p.chance);
    }

    // The match packets, and those nothing uses yet: the PvP screen keeps
    // what a match is made of and drops the rest.
    template <class P> void on(const P& p) {
        static_assert(common::protocol::sent_by_server(P::direction), "a handler for a packet no server sends");
        to_match_screen(p);
    }

  private:
    template <class P> void to_match_screen(const P& p) {
        services_.get<scene::pvp::PvpScene>()->push_incoming(common::protocol::Packet(p));
    }

    NetworkManager& network_;
    App& app_;
    const common::ServiceContainer& services_;
    std::atomic<std::int64_t>& ping_;
    std::atomic<bool>& reconnect_;
};

}  // namespace

void NetworkManager::on_server_message(const common::protocol::Packet& incoming) {
    const auto app = container_->get<App>();
    ServerPacketHandlers handlers(*this, *app, *container_, ping_, reconnect_);
    std::visit(
        [&](const auto& p) {
            using P = std::decay_t<decltype(p)>;
            if constexpr (common::protocol::sent_by_server(P::direction)) {
                handlers.on(p);
            } else {
                // A server that sends this is not speaking this protocol: nothing takes effect.
                common::log::trace(kTarget, "Dropped {}: no server sends it", P::record_name);
            }
        },
        incoming.base());
}

}  // namespace client::network
