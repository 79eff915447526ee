#pragma once

// The application state machine and the global state the network thread and
// the main thread share through the App.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "model/enums.h"
#include "network/ip_address.h"
#include "protocol/packet.h"

namespace client::app {

using common::model::Rarity;

enum class AppStateKind : std::uint8_t {
    SystemError,
    MainLoading,
    MainMenu,
    SearchGame,
    SearchRandomGame,
    SearchBotGame,        // with a Rarity
    SearchRandomBotGame,  // with a Rarity
    Pvp,
    PvpSelect,
    BotDifficultySelect,
    BotDeckTypeSelect,  // with a Rarity
    Wiki,
    Options,
    Inventory,
    Market,
    Quit,
    AuthRequired,
};

struct AppState {
    AppStateKind kind = AppStateKind::MainLoading;
    // The bot level or deck type of the three states that carry one; Normal
    // for the others, so that equal states compare equal.
    Rarity rarity = Rarity::Normal;

    AppState() = default;
    constexpr AppState(AppStateKind k) : kind(k) {}  // NOLINT: a plain state reads as its kind
    constexpr AppState(AppStateKind k, Rarity r) : kind(k), rarity(r) {}

    bool operator==(const AppState&) const = default;

    // SearchGame, SearchRandomGame, SearchBotGame and SearchRandomBotGame.
    bool is_searching() const;
};

// "MainMenu", "SearchBotGame(Rare)".
std::string debug_name(const AppState& state);

// The stages of getting ready; all four make the client ready.
enum class LoadStage : std::uint8_t { Connection, Init, VideoAssets, ServerAssets };

std::string_view stage_name(LoadStage stage);

struct GlobalState {
    std::optional<std::string> player_id;
    std::optional<std::string> message;     // translation key or text shown by the warning window
    std::optional<std::string> auth_error;  // text of the last refused handshake
    std::set<LoadStage> loaded;
    std::uint64_t online = 0;
    AppState state{AppStateKind::MainLoading};
    network::IpAddress server_ip = network::IpAddress::localhost_v4();
    bool assets_ready = false;  // the assets cache holds the current bundle, to be loaded

    bool has_stages(std::initializer_list<LoadStage> stages) const;
    bool is_ready() const;  // all four stages
};

// The checks every change of the global state runs, old state against the
// changed state: a deck that is not 32 cards turns PvpSelect back to MainMenu
// with "error.deck_invalid"; entering Market asks for the first market page;
// entering a searching state from a state that is not one asks the server for
// that game. `deck_size` is absent while no inventory is loaded. Returns the
// packets to send, in order.
std::vector<common::protocol::Packet> run_transition_checks(const AppState& old_state, GlobalState& now,
                                                            std::optional<std::size_t> deck_size);

}  // namespace client::app
