// The main menu's decisions without a window: the wall's scale and slots,
// the entries of each menu state, and how the wall swaps its cards.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/app.h"
#include "network/network_manager.h"
#include "render/renderer.h"
#include "scene/main_menu.h"
#include "whole_run_container.h"

namespace main_menu_test {
namespace {

using namespace client::scene::main_menu;
using client::app::AppStateKind;
using common::model::Rarity;

// The scale steps by 0.125 at widths 800, 1500 and 2000, and each threshold is tested one pixel on
// either side. For example, 1999 falls to 0.6875 and 2000 rises to 0.8125.
TEST(MainMenuWall, ScaleByScreenWidth) {
    const struct {
        float width;
        float scale;
    } cases[] = {{2000, 0.8125f}, {1999, 0.6875f}, {1500, 0.6875f}, {1499, 0.5625f}, {800, 0.5625f}, {799, 0.4375f}};
    for (const auto& c : cases) EXPECT_EQ(wall_scale(c.width), c.scale) << c.width;
}

// Cards per row and rows of the wall, and where the last card of the first row sits.
TEST(MainMenuWall, SlotsFillRowsUntilBelowTheScreen) {
    // Cards are 256 * scale wide, and rows are 392 * scale apart: 269.5 at scale 0.6875 and 171.5
    // at scale 0.4375.
    const struct {
        const char* name;
        Point screen;
        float scale;
        std::size_t per_row;
        std::size_t rows;
        float last_x;  // centre of each row's last card
        float row_step;
    } cases[] = {
        // 176-wide cards: the eleventh ends at 1848, so a twelfth (centre 1936) ends the row.
        {"1920 x 1080", {1920, 1080}, 0.6875f, 12, 5, 1936, 269.5f},
        // The fifth row would start at 1078, which is below a 1077-pixel screen.
        {"one pixel short of the fifth row", {1920, 1077}, 0.6875f, 12, 4, 1936, 269.5f},
        // A row starting exactly on the bottom edge still belongs to the wall.
        {"row starting on the bottom edge", {1920, 1078}, 0.6875f, 12, 5, 1936, 269.5f},
        // A right edge exactly on the screen's edge ends the row: 7 cards of 112 end at 784 + 56 = 840.
        {"narrow screen", {840, 600}, 0.4375f, 8, 4, 784, 171.5f},
    };
    // In the 1080 case, rows start at 0, 269.5, 539, 808.5 and 1078, giving five rows. In the
    // 600-high case, a fifth row would start at 686, leaving four.
    for (const auto& c : cases) {
        const std::vector<Point> slots = wall_slots(c.screen, c.scale);
        ASSERT_EQ(slots.size(), c.per_row * c.rows) << c.name;
        const float width = 256 * c.scale;
        // Slots are row-major: x is the column times the card width and y is the row times the row
        // step.
        for (std::size_t i = 0; i < slots.size(); ++i) {
            const std::size_t row = i / c.per_row, column = i % c.per_row;
            EXPECT_FLOAT_EQ(slots[i].x, width * static_cast<float>(column)) << c.name << " card " << i;
            EXPECT_FLOAT_EQ(slots[i].y, c.row_step * static_cast<float>(row)) << c.name << " card " << i;
        }
        EXPECT_FLOAT_EQ(slots[c.per_row - 1].x, c.last_x) << c.name;
    }
}

// Each input here keeps a row from ever reaching the screen's right edge. NaN compares false, an
// infinite width is never reached, and a zero scale makes zero-wide cards. The wall must come out
// empty for all of them.
TEST(MainMenuWall, SizesThatCannotEndARowGiveNoSlots) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_TRUE(wall_slots({nan, 1080}, 0.5f).empty());
    EXPECT_TRUE(wall_slots({inf, 1080}, 0.5f).empty());
    EXPECT_TRUE(wall_slots({1920, 1080}, 0).empty());
    EXPECT_TRUE(wall_slots({1920, 1080}, nan).empty());
}

// ---- Menu entries -------------------------------------------------------------------------

std::vector<std::string> titles(const std::vector<MenuEntry>& entries) {
    // Keeps only the title keys, so a mismatch shows as a readable list of keys.
    std::vector<std::string> out;
    for (const MenuEntry& entry : entries) out.push_back(entry.title_key);
    return out;
}

// Only the player-versus-player entry carries the online count, here 42, as sub text. The
// leaderboard entry asks for data instead of switching state.
TEST(MainMenuEntries, TopMenuHasSevenEntriesWithIconsAndTheOnlineCount) {
    const std::vector<MenuEntry> entries = menu_entries(AppStateKind::MainMenu, 42);
    const std::vector<MenuEntry> expected{
        {"main_menu.pvp.title", "pvp_icon", AppState(AppStateKind::PvpSelect), "Online: 42", std::nullopt},
        {"main_menu.market.title", "coins", AppState(AppStateKind::Market), std::nullopt, std::nullopt},
        {"main_menu.inventory.title", "loot_bag", AppState(AppStateKind::Inventory), std::nullopt, std::nullopt},
        {"main_menu.leaders.title", "medal", RequestLeaderBoard{}, std::nullopt, std::nullopt},
        {"main_menu.showroom.title", "card_icon_epic", AppState(AppStateKind::Wiki), std::nullopt, std::nullopt},
        {"main_menu.options.title", "item_cog", AppState(AppStateKind::Options), std::nullopt, std::nullopt},
        {"main_menu.quit.title", "item_sulfur", AppState(AppStateKind::Quit), std::nullopt, std::nullopt},
    };
    EXPECT_EQ(entries, expected);
}

// These submenus carry no icon and no sub text on any entry. Each entry's action and description
// key is compared position by position against the expected lists.
TEST(MainMenuEntries, GameChoicesPerState) {
    const AppState epic_decks(AppStateKind::BotDeckTypeSelect, Rarity::Epic);
    const struct {
        AppState state;
        std::vector<std::string> titles;
        std::vector<std::optional<std::string>> descs;
        std::vector<MenuAction> actions;
    } cases[] = {
        {AppStateKind::PvpSelect,
         {"main_menu.pvp.vs_player.title", "main_menu.pvp.vs_player_random.title", "main_menu.pvp.vs_bot.title",
          "back"},
         {"main_menu.pvp.vs_player.desc", "main_menu.pvp.vs_player_random.desc", "main_menu.pvp.vs_bot.desc",
          std::nullopt},
         {AppState(AppStateKind::SearchGame), AppState(AppStateKind::SearchRandomGame),
          AppState(AppStateKind::BotDifficultySelect), AppState(AppStateKind::MainMenu)}},
        // "back" from the bot levels returns to the game choices, not to the top menu.
        {AppStateKind::BotDifficultySelect,
         {"bot_difficulty.normal", "bot_difficulty.rare", "bot_difficulty.epic", "bot_difficulty.legendary", "back"},
         {"main_menu.pvp.vs_bot.difficulty_desc.normal", "main_menu.pvp.vs_bot.difficulty_desc.rare",
          "main_menu.pvp.vs_bot.difficulty_desc.epic", "main_menu.pvp.vs_bot.difficulty_desc.legendary", std::nullopt},
         {AppState(AppStateKind::BotDeckTypeSelect, Rarity::Normal),
          AppState(AppStateKind::BotDeckTypeSelect, Rarity::Rare),
          AppState(AppStateKind::BotDeckTypeSelect, Rarity::Epic),
          AppState(AppStateKind::BotDeckTypeSelect, Rarity::Legendary), AppState(AppStateKind::PvpSelect)}},
        // The chosen level travels into the search.
        {epic_decks,
         {"deck_type.normal", "deck_type.random", "back"},
         {std::nullopt, std::nullopt, std::nullopt},
         {AppState(AppStateKind::SearchBotGame, Rarity::Epic),
          AppState(AppStateKind::SearchRandomBotGame, Rarity::Epic), AppState(AppStateKind::BotDifficultySelect)}},
    };
    for (const auto& c : cases) {
        // The state's debug name labels every failure, since three states share one loop.
        const std::string name = client::app::debug_name(c.state);
        const std::vector<MenuEntry> entries = menu_entries(c.state, 42);
        EXPECT_EQ(titles(entries), c.titles) << name;
        ASSERT_EQ(entries.size(), c.descs.size()) << name;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(entries[i].desc_key, c.descs[i]) << name << " " << entries[i].title_key;
            EXPECT_EQ(entries[i].action, c.actions[i]) << name << " " << entries[i].title_key;
            EXPECT_FALSE(entries[i].icon || entries[i].sub_text) << name << " " << entries[i].title_key;
        }
    }
}

// The online count of 0 has no effect here; these states yield no entries at all.
TEST(MainMenuEntries, StatesOfOtherScreensHaveNoMenu) {
    for (AppStateKind kind : {AppStateKind::MainLoading, AppStateKind::Market, AppStateKind::Pvp,
                              AppStateKind::SearchBotGame, AppStateKind::AuthRequired}) {
        EXPECT_TRUE(menu_entries(kind, 0).empty()) << client::app::debug_name(kind);
    }
}

// ---- The wall's swaps --------------------------------------------------------------------

common::model::Card catalogue_card(const char* ty) {
    // A non-default attack lets the wall test check that dealt cards carry the catalogue card's
    // data, not just its type.
    common::model::Card card;
    card.ty = ty;
    card.attack = 3;
    return card;
}

// A menu over a 1920 x 1080 renderer (no window: nothing is drawn).
class MainMenuWallSwap : public ::testing::Test {
  protected:
    // The renderer is bound to this thread before it is created. Its 1920 x 1080 size is the
    // screen the wall expectations below are computed for. The scene is the App's only scene.
    void SetUp() override {
        client::renderer::bind_rl_thread();
        client::renderer::create_rl(1920, 1080);
        container_ = whole_run_container(std::vector<std::string>{"client_tests"});
        container_->insert(std::make_shared<client::network::NetworkManager>(container_));
        scene_ = std::make_shared<MainMenuScene>(container_);
        app_ = std::make_shared<client::app::App>(container_, std::vector<std::shared_ptr<client::app::Scene>>{scene_},
                                                  "test");
        container_->insert(app_);
    }

    // Leaving cards are skipped, and positions are sorted by row then column. This lets two walls
    // be compared by occupied slots whatever order their cards are stored in.
    static std::vector<Point> slots_of(const std::vector<client::card::RenderCard>& wall) {
        std::vector<Point> slots;
        for (const auto& card : wall) {
            if (!card.leaving) slots.push_back(card.position);
        }
        std::sort(slots.begin(), slots.end(), [](Point a, Point b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
        return slots;
    }

    std::shared_ptr<common::ServiceContainer> container_;
    std::shared_ptr<MainMenuScene> scene_;
    std::shared_ptr<client::app::App> app_;
};

// With nothing in the catalogue, no card can be dealt or drawn at random. A swap that is due ten
// seconds later must still leave the wall empty.
TEST_F(MainMenuWallSwap, EmptyCatalogueGivesAnEmptyWall) {
    scene_->regenerate();
    EXPECT_TRUE(scene_->wall().empty());
    EXPECT_FALSE(scene_->get_random_card(10, 10));
    scene_->advance_wall(1.0f / 60, MainMenuScene::Clock::now() + std::chrono::seconds(10));
    EXPECT_TRUE(scene_->wall().empty());
}

// There are 60 cards because a 1920 x 1080 screen at scale 0.6875 holds 12 per row over 5 rows.
// Every id must be unique even though only three card types exist.
TEST_F(MainMenuWallSwap, RegenerateDealsCatalogueCardsAtTheWallScale) {
    for (const char* ty : {"Knight", "Imp", "Lich"}) app_->store_card(catalogue_card(ty));
    scene_->regenerate();
    const std::vector<client::card::RenderCard> wall = scene_->wall();
    ASSERT_EQ(wall.size(), 60u);
    std::set<std::string> ids;
    for (const auto& card : wall) {
        EXPECT_TRUE(card.card.ty == "Knight" || card.card.ty == "Imp" || card.card.ty == "Lich") << card.card.ty;
        EXPECT_EQ(card.scale, 0.6875f);
        EXPECT_EQ(card.card.attack, 3);
        ids.insert(card.id);
    }
    EXPECT_EQ(ids.size(), wall.size()) << "every wall card has its own id";
    std::vector<Point> expected = wall_slots({1920, 1080}, 0.6875f);
    // Sorted the same way as slots_of, so only the sets of positions are compared.
    std::sort(expected.begin(), expected.end(), [](Point a, Point b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    EXPECT_EQ(slots_of(wall), expected);
}

// Every 3 seconds one card flies off and a new one flies into its slot; the
// leaver is drawn last and dropped once its flight ends.
TEST_F(MainMenuWallSwap, ACardLeavesEveryThreeSecondsAndItsSlotIsRefilled) {
    app_->store_card(catalogue_card("Knight"));
    const auto start = MainMenuScene::Clock::now();
    scene_->regenerate();
    const std::vector<Point> slots = slots_of(scene_->wall());
    const float step = 1.0f / 60;

    // A time before the wall was dealt is not yet due, so no card leaves.
    scene_->advance_wall(step, start - std::chrono::seconds(1));  // not yet due
    EXPECT_EQ(scene_->wall().size(), slots.size());

    scene_->advance_wall(step, start + std::chrono::seconds(3));
    std::vector<client::card::RenderCard> wall = scene_->wall();
    // During a swap, the leaver stays in the wall as one extra card, appended last. The card
    // arriving in its slot sits just before it and moves along a path.
    ASSERT_EQ(wall.size(), slots.size() + 1);
    EXPECT_TRUE(wall.back().leaving);
    EXPECT_EQ(std::count_if(wall.begin(), wall.end(), [](const auto& c) { return c.leaving; }), 1);
    const Point away = wall.back().animation.get_final_pos();
    // The leaver's flight must end outside the screen rectangle 0 to 1920 by 0 to 1080.
    EXPECT_FALSE((away.x >= 0 && away.x < 1920 && away.y >= 0 && away.y < 1080)) << "the leaver flies off screen";
    const client::card::RenderCard& arriving = wall[wall.size() - 2];
    EXPECT_TRUE(arriving.animation.is<client::anim::motion::Path>());

    // Within 3 s of the swap nothing else leaves; after 1.2 s of flight (72 capped steps) the wall is whole.
    for (int frame = 0; frame < 80; ++frame) scene_->advance_wall(step, start + std::chrono::milliseconds(5900));
    wall = scene_->wall();
    ASSERT_EQ(wall.size(), slots.size());
    EXPECT_TRUE(std::none_of(wall.begin(), wall.end(), [](const auto& c) { return c.leaving; }));
    // The refilled wall occupies exactly the slots it had before the swap.
    EXPECT_EQ(slots_of(wall), slots);
    for (const auto& card : wall) {
        // Once landed, every card is unrotated and back at the wall's scale.
        EXPECT_EQ(card.rotation, 0.0f);
        EXPECT_EQ(card.scale, 0.6875f);
    }
}

}  // namespace
}  // namespace main_menu_test
