/*
 * Works out the main menu's layout without drawing: the card wall's scale from the screen width,
 * the grid of card centres, and, for each menu state, the entries with their translation keys,
 * icons, actions and row spacing. The scene translates the keys and draws the result.
 */
#include "scene/main_menu_layout.h"

#include <cmath>

#include "card/card_face.h"

namespace client::scene::main_menu {

using app::AppStateKind;
using common::model::Rarity;

float wall_scale(float width) {
    // For example, a width of 1600 gives 0.6875, and 799 gives 0.4375.
    if (width >= 2000) return 0.8125f;
    if (width >= 1500) return 0.6875f;
    if (width >= 800) return 0.5625f;
    return 0.4375f;
}

std::vector<Point> wall_slots(Point screen, float scale) {
    std::vector<Point> slots;
    // A size that is not a positive number would never end a row or the wall.
    if (!(std::isfinite(screen.x) && std::isfinite(screen.y) && scale > 0 && std::isfinite(scale))) return slots;
    const float width = card::kFaceWidth * scale;
    const float height = card::kFaceHeight * scale;
    float x = 0;
    float y = 0;
    for (;;) {
        slots.push_back({x, y});
        // With cards 100 wide on a screen 250 wide, a row holds x = 0, 100 and 200. At 200, 200 +
        // 50 reaches 250, so the next row starts.
        if (x + width * 0.5f >= screen.x) {
            x = 0;
            y += height;
            // A row that starts exactly at the screen's height is still kept; only a start below
            // it ends the wall.
            if (y > screen.y) break;
        } else {
            x += width;
        }
    }
    return slots;
}

namespace {

// Top-menu entries carry an icon and no description.
MenuEntry top_entry(const char* title, const char* icon, MenuAction action) {
    return {title, icon, std::move(action), std::nullopt, std::nullopt};
}

// Game choices carry an optional description key and no icon.
MenuEntry choice(std::string title, std::optional<std::string> desc, MenuAction action) {
    return {std::move(title), std::nullopt, std::move(action), std::nullopt, std::move(desc)};
}

}  // namespace

std::vector<MenuEntry> menu_entries(const AppState& state, std::uint64_t online) {
    switch (state.kind) {
    case AppStateKind::MainMenu: {
        MenuEntry pvp = top_entry("main_menu.pvp.title", "pvp_icon", AppState(AppStateKind::PvpSelect));
        // The sub-text is shown as is, untranslated, with the live player count.
        pvp.sub_text = "Online: " + std::to_string(online);
        return {
            std::move(pvp),
            top_entry("main_menu.market.title", "coins", AppState(AppStateKind::Market)),
            top_entry("main_menu.inventory.title", "loot_bag", AppState(AppStateKind::Inventory)),
            top_entry("main_menu.leaders.title", "medal", RequestLeaderBoard{}),
            top_entry("main_menu.showroom.title", "card_icon_epic", AppState(AppStateKind::Wiki)),
            top_entry("main_menu.options.title", "item_cog", AppState(AppStateKind::Options)),
            top_entry("main_menu.quit.title", "item_sulfur", AppState(AppStateKind::Quit)),
        };
    }
    case AppStateKind::PvpSelect:
        return {
            choice("main_menu.pvp.vs_player.title", "main_menu.pvp.vs_player.desc", AppState(AppStateKind::SearchGame)),
            choice("main_menu.pvp.vs_player_random.title", "main_menu.pvp.vs_player_random.desc",
                   AppState(AppStateKind::SearchRandomGame)),
            choice("main_menu.pvp.vs_bot.title", "main_menu.pvp.vs_bot.desc",
                   AppState(AppStateKind::BotDifficultySelect)),
            choice("back", std::nullopt, AppState(AppStateKind::MainMenu)),
        };
    case AppStateKind::BotDifficultySelect: {
        std::vector<MenuEntry> entries;
        for (const auto& [rarity, name] :
             {std::pair{Rarity::Normal, "normal"}, std::pair{Rarity::Rare, "rare"}, std::pair{Rarity::Epic, "epic"},
              std::pair{Rarity::Legendary, "legendary"}}) {
            // The keys are built per rarity; for example, Rare gives "bot_difficulty.rare" and
            // "main_menu.pvp.vs_bot.difficulty_desc.rare".
            entries.push_back(choice(std::string("bot_difficulty.") + name,
                                     std::string("main_menu.pvp.vs_bot.difficulty_desc.") + name,
                                     AppState(AppStateKind::BotDeckTypeSelect, rarity)));
        }
        entries.push_back(choice("back", std::nullopt, AppState(AppStateKind::PvpSelect)));
        return entries;
    }
    case AppStateKind::BotDeckTypeSelect:
        // The rarity picked on the difficulty screen travels on through the state into the search
        // state.
        return {
            choice("deck_type.normal", std::nullopt, AppState(AppStateKind::SearchBotGame, state.rarity)),
            choice("deck_type.random", std::nullopt, AppState(AppStateKind::SearchRandomBotGame, state.rarity)),
            choice("back", std::nullopt, AppState(AppStateKind::BotDifficultySelect)),
        };
    // Other states, such as Market or Inventory, have no menu here.
    default: return {};
    }
}

bool is_top_menu(const AppState& state) { return state.kind == AppStateKind::MainMenu; }

float menu_row_advance(const MenuEntry& entry, bool top_menu) {
    // For example, PvpSelect rows starting at 250 fall at 250, 340 and 430, because those three
    // carry descriptions. Back then falls at 520.
    if (top_menu) return entry.sub_text ? 100.0f : 70.0f;
    return entry.desc_key ? 90.0f : 70.0f;
}

}  // namespace client::scene::main_menu
