#pragma once

// What the main menu decides without drawing: the scale and slots of the
// card wall behind it, and the entries each menu state offers. The scene
// (scene/main_menu.h) draws from these; tests read them directly.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/app_state.h"
#include "render/geometry.h"

namespace client::scene::main_menu {

using app::AppState;
using renderer::Point;

// ---- The wall of cards --------------------------------------------------------------

// Scale of the wall's cards for a screen `width` pixels wide: larger screens
// take larger cards, so the wall keeps roughly the same number of columns.
float wall_scale(float width);

// Centres of the wall's cards, row by row, for a screen of `screen` size and
// cards of `scale`. Cards lie edge to edge from (0, 0), so the first of each
// row is half off the left edge; a row ends with the first card whose right
// edge reaches the screen's right edge, and no row starts below the screen.
std::vector<Point> wall_slots(Point screen, float scale);

// ---- Menu entries ---------------------------------------------------------------------

// The one entry that does something other than change the state.
struct RequestLeaderBoard {
    bool operator==(const RequestLeaderBoard&) const = default;
};

using MenuAction = std::variant<AppState, RequestLeaderBoard>;

struct MenuEntry {
    std::string title_key;            // translated for the button
    std::optional<std::string> icon;  // texture left of the title (the top menu only)
    MenuAction action;
    std::optional<std::string> sub_text;  // shown as is under the title (the top menu only)
    std::optional<std::string> desc_key;  // translated, under the title (the game choices)

    bool operator==(const MenuEntry&) const = default;
};

// The entries of the menu shown in `state`, top to bottom; empty for a state
// the menu does not show. `online` is the count of players the pvp entry cites.
std::vector<MenuEntry> menu_entries(const AppState& state, std::uint64_t online);

// The top menu draws icons and sub-texts; the game choices draw descriptions.
bool is_top_menu(const AppState& state);

// Where the menu's first row starts, and how far below a row the next one
// starts: further when the row carries a line of text under its title.
inline constexpr Point kMenuOrigin{250, 250};
float menu_row_advance(const MenuEntry& entry, bool top_menu);

}  // namespace client::scene::main_menu
