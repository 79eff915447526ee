/*
 * Names states and load stages for debugging, tests which load stages have been reached, and runs
 * the checks applied on every change of the global state. run_transition_checks may rewrite the
 * changed state before it picks packets, so a PvpSelect turned back to MainMenu sends nothing.
 * When it sends both, the market request comes before the game request.
 */
#include "app/app_state.h"

#include <array>

#include <fmt/format.h>

#include "reflect/reflect.h"

namespace client::app {

namespace {

constexpr std::size_t kDeckSize = 32;

// Indexed by the enum's numeric value, so the entries must keep the order of AppStateKind's 17
// members.
constexpr std::array<std::string_view, 17> kStateNames{
    "SystemError",
    "MainLoading",
    "MainMenu",
    "SearchGame",
    "SearchRandomGame",
    "SearchBotGame",
    "SearchRandomBotGame",
    "Pvp",
    "PvpSelect",
    "BotDifficultySelect",
    "BotDeckTypeSelect",
    "Wiki",
    "Options",
    "Inventory",
    "Market",
    "Quit",
    "AuthRequired",
};

// The three kinds whose Rarity debug_name prints.
bool carries_rarity(AppStateKind kind) {
    return kind == AppStateKind::SearchBotGame || kind == AppStateKind::SearchRandomBotGame ||
           kind == AppStateKind::BotDeckTypeSelect;
}

}  // namespace

bool AppState::is_searching() const {
    return kind == AppStateKind::SearchGame || kind == AppStateKind::SearchRandomGame ||
           kind == AppStateKind::SearchBotGame || kind == AppStateKind::SearchRandomBotGame;
}

std::string debug_name(const AppState& state) {
    const std::string_view name = kStateNames[static_cast<std::size_t>(state.kind)];
    if (!carries_rarity(state.kind)) return std::string(name);
    return fmt::format("{}({})", name, common::reflect::enum_name(state.rarity));
}

std::string_view stage_name(LoadStage stage) {
    switch (stage) {
    case LoadStage::Connection: return "Connection";
    case LoadStage::Init: return "Init";
    case LoadStage::VideoAssets: return "VideoAssets";
    case LoadStage::ServerAssets: return "ServerAssets";
    }
    // Reached only for a value outside the four enumerators.
    return "?";
}

// An empty list counts as having every stage.
bool GlobalState::has_stages(std::initializer_list<LoadStage> stages) const {
    for (const LoadStage stage : stages) {
        if (!loaded.contains(stage)) return false;
    }
    return true;
}

bool GlobalState::is_ready() const {
    return has_stages({LoadStage::Connection, LoadStage::Init, LoadStage::VideoAssets, LoadStage::ServerAssets});
}

std::vector<common::protocol::Packet> run_transition_checks(const AppState& old_state, GlobalState& now,
                                                            std::optional<std::size_t> deck_size) {
    namespace packet = common::protocol::packet;
    std::vector<common::protocol::Packet> sends;

    // An absent deck_size skips the check. Example: a deck of 30 cards turns PvpSelect into
    // MainMenu with the message set.
    if (now.state.kind == AppStateKind::PvpSelect && deck_size && *deck_size != kDeckSize) {
        now.message = "error.deck_invalid";
        now.state = AppStateKind::MainMenu;
    }

    // Only on entering: a change that stays in Market sends no request.
    if (now.state.kind == AppStateKind::Market && old_state.kind != AppStateKind::Market) {
        sends.emplace_back(packet::MarketRequest{common::protocol::MarketFilter{}});
    }

    // Moving from one search state to another sends nothing; SearchGame to SearchRandomGame sends
    // no GameRandomRequest.
    if (!old_state.is_searching()) {
        switch (now.state.kind) {
        case AppStateKind::SearchGame: sends.emplace_back(packet::GameRequest{}); break;
        case AppStateKind::SearchRandomGame: sends.emplace_back(packet::GameRandomRequest{}); break;
        case AppStateKind::SearchRandomBotGame:
            sends.emplace_back(packet::GameRandomBotRequest{now.state.rarity});
            break;
        case AppStateKind::SearchBotGame: sends.emplace_back(packet::GameBotRequest{now.state.rarity}); break;
        default: break;
        }
    }
    return sends;
}

}  // namespace client::app
