/*
 * Checks the rules that run_transition_checks applies when the state moves from one value to
 * another. It may rewrite the new GlobalState's state and message, and it returns the packets to
 * send. The deck size it receives decides whether PvpSelect is allowed. The file also checks how
 * debug_name prints a state with its rarity, and that GlobalState is ready only once all four load
 * stages are recorded.
 */
#include <gtest/gtest.h>

#include "app/app_state.h"

namespace app_state_test {
namespace {

using client::app::AppState;
using client::app::AppStateKind;
using client::app::GlobalState;
using client::app::run_transition_checks;
using common::model::Rarity;
using common::protocol::Packet;
namespace packet = common::protocol::packet;

struct TransitionCase {
    const char* name;
    AppState from;
    AppState to;
    // Empty means no inventory is loaded, and then the deck is not checked.
    std::optional<std::size_t> deck_size;
    AppState expected_state;
    std::vector<Packet> expected_sends;
    std::optional<std::string> expected_message;
};

TEST(TransitionChecks, SendAndCorrectAsTheStatesAsk) {
    // The rules shown are: entering Market from another state asks for a page; entering a search
    // from outside a search sends that search's request, with its rarity where it has one; moving
    // between searches, staying in one, or leaving one sends nothing; PvpSelect stays only with
    // exactly 32 cards or with no inventory.
    const TransitionCase cases[] = {
        {"entering Market asks for the first page",
         AppStateKind::MainMenu,
         AppStateKind::Market,
         std::nullopt,
         AppStateKind::Market,
         {packet::MarketRequest{}},
         std::nullopt},
        {"Market to Market asks again for nothing",
         AppStateKind::Market,
         AppStateKind::Market,
         std::nullopt,
         AppStateKind::Market,
         {},
         std::nullopt},
        {"SearchGame from the menu",
         AppStateKind::MainMenu,
         AppStateKind::SearchGame,
         std::nullopt,
         AppStateKind::SearchGame,
         {packet::GameRequest{}},
         std::nullopt},
        {"SearchRandomGame from the menu",
         AppStateKind::MainMenu,
         AppStateKind::SearchRandomGame,
         std::nullopt,
         AppStateKind::SearchRandomGame,
         {packet::GameRandomRequest{}},
         std::nullopt},
        {"SearchBotGame carries its level",
         AppStateKind::BotDeckTypeSelect,
         AppState(AppStateKind::SearchBotGame, Rarity::Epic),
         std::nullopt,
         AppState(AppStateKind::SearchBotGame, Rarity::Epic),
         {packet::GameBotRequest{Rarity::Epic}},
         std::nullopt},
        {"SearchRandomBotGame carries its level",
         AppStateKind::MainMenu,
         AppState(AppStateKind::SearchRandomBotGame, Rarity::Rare),
         std::nullopt,
         AppState(AppStateKind::SearchRandomBotGame, Rarity::Rare),
         {packet::GameRandomBotRequest{Rarity::Rare}},
         std::nullopt},
        {"one search to another sends nothing",
         AppStateKind::SearchGame,
         AppState(AppStateKind::SearchBotGame, Rarity::Normal),
         std::nullopt,
         AppState(AppStateKind::SearchBotGame, Rarity::Normal),
         {},
         std::nullopt},
        {"PvpSelect with a 31-card deck goes back to the menu",
         AppStateKind::MainMenu,
         AppStateKind::PvpSelect,
         31,
         AppStateKind::MainMenu,
         {},
         "error.deck_invalid"},
        {"PvpSelect with a 33-card deck goes back to the menu",
         AppStateKind::MainMenu,
         AppStateKind::PvpSelect,
         33,
         AppStateKind::MainMenu,
         {},
         "error.deck_invalid"},
        {"PvpSelect with 32 cards stays",
         AppStateKind::MainMenu,
         AppStateKind::PvpSelect,
         32,
         AppStateKind::PvpSelect,
         {},
         std::nullopt},
        {"PvpSelect without an inventory stays",
         AppStateKind::MainMenu,
         AppStateKind::PvpSelect,
         std::nullopt,
         AppStateKind::PvpSelect,
         {},
         std::nullopt},
        {"a change that keeps a search asks for nothing",
         AppStateKind::SearchRandomGame,
         AppStateKind::SearchRandomGame,
         std::nullopt,
         AppStateKind::SearchRandomGame,
         {},
         std::nullopt},
        {"leaving a search sends nothing",
         AppStateKind::SearchGame,
         AppStateKind::MainMenu,
         std::nullopt,
         AppStateKind::MainMenu,
         {},
         std::nullopt},
    };
    for (const TransitionCase& c : cases) {
        // The state is already set to the target before the call, as it would be after a change,
        // and the call may rewrite it.
        GlobalState now;
        now.state = c.to;
        const std::vector<Packet> sends = run_transition_checks(c.from, now, c.deck_size);
        EXPECT_EQ(now.state, c.expected_state) << c.name;
        EXPECT_EQ(sends, c.expected_sends) << c.name;
        EXPECT_EQ(now.message, c.expected_message) << c.name;
    }
}

TEST(TransitionChecks, MarketRequestAsksForTheFirstUnsortedPage) {
    GlobalState now;
    now.state = AppStateKind::Market;
    const auto sends = run_transition_checks(AppStateKind::MainMenu, now, std::nullopt);
    ASSERT_EQ(sends.size(), 1u);
    // The first request is for page 0, with no sort, descending, and no search text.
    const auto& filter = std::get<packet::MarketRequest>(sends[0]).filter;
    EXPECT_EQ(filter.page, 0u);
    EXPECT_EQ(filter.sort, common::model::MarketSort::NoSort);
    EXPECT_EQ(filter.dir, common::model::SortDirection::Desc);
    EXPECT_EQ(filter.search, std::nullopt);
}

TEST(AppStateNames, PayloadShownInBrackets) {
    EXPECT_EQ(client::app::debug_name(AppStateKind::MainLoading), "MainLoading");
    EXPECT_EQ(client::app::debug_name(AppStateKind::AuthRequired), "AuthRequired");
    // A state that carries a rarity prints it in brackets after its name. States without one print
    // their name alone.
    EXPECT_EQ(client::app::debug_name(AppState(AppStateKind::SearchBotGame, Rarity::Rare)), "SearchBotGame(Rare)");
    EXPECT_EQ(client::app::debug_name(AppState(AppStateKind::BotDeckTypeSelect, Rarity::Legendary)),
              "BotDeckTypeSelect(Legendary)");
}

TEST(GlobalStateStages, ReadyOnlyWithAllFour) {
    using client::app::LoadStage;
    GlobalState global;
    EXPECT_FALSE(global.is_ready());
    // Three of the four stages are not enough. `loaded` is a set, so adding ServerAssets completes
    // it.
    global.loaded = {LoadStage::Connection, LoadStage::Init, LoadStage::VideoAssets};
    EXPECT_FALSE(global.is_ready());
    global.loaded.insert(LoadStage::ServerAssets);
    EXPECT_TRUE(global.is_ready());
}

}  // namespace
}  // namespace app_state_test
