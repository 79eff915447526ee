#pragma once

// What App::render lays over every scene, split so that the arithmetic can be
// checked without a window: the notices' flight, the effects' bookkeeping,
// the status and debug texts and where the tooltip goes. The drawing of the
// windows among the overlays (leader board, tooltip, warning) is here too, as
// free functions the App hands its data to.
//
// Index
//   1. Colours
//   2. Notices and effects (advanced in App::update)
//   3. Status line and debug overlay texts
//   4. Tooltip placement
//   5. The overlay windows (overlay_windows.cpp; main thread, with a renderer)

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_state.h"
#include "app/overlay_items.h"
#include "model/card.h"
#include "model/enums.h"
#include "protocol/packet.h"
#include "raylib.h"
#include "render/geometry.h"
#include "render/palette.h"

namespace client::app::overlay {

using renderer::Point;
using renderer::Rect;
using Clock = std::chrono::system_clock;

// ---- 1. Colours ----------------------------------------------------------------------

inline constexpr Color kInfoColor = palette::kGreen;
inline constexpr Color kDangerColor = palette::kRed;
inline constexpr Color kDarkText = palette::kInk;  // also the notices' shadow
inline constexpr Color kLoaderVeil{0, 0, 0, 215};
inline constexpr Color kWarningVeil = palette::kShadow;
inline constexpr Color kConnectedDot = palette::kGreen;
inline constexpr Color kDisconnectedDot = palette::kOrangeRed;
inline constexpr Color kDebugBox{192, 129, 55, 127};
inline constexpr Color kPaper = palette::kPaper;  // leader board background, tooltip face
inline constexpr Color kRowLine{0, 0, 0, 215};
inline constexpr Color kTooltipBorder = palette::kGrey;

Color notice_color(common::model::ServerMessageType kind);  // Danger red, anything else green
Color connection_dot_color(bool connected);
// The quality colours titles and ingredient names are written in.
Color card_quality_color(common::model::Rarity rarity);
Color tier_quality_color(common::model::Tier tier);  // 2, 3 and 4 coloured, the rest grey

// ---- 2. Notices and effects ---------------------------------------------------------------

inline constexpr float kNoticeCorner = 20.0f;  // distance of the targets from the top corners
inline constexpr std::chrono::seconds kNoticeLife{3};
inline constexpr float kNoticeArrival = 2.0f;
inline constexpr float kNoticeSpeed = 200.0f;
inline constexpr std::int32_t kNoticeFontSize = 74;

// A queued message as a notice centred on `screen`, whose text measures
// `text_size`, flying to the top-left corner or, with `right_corner`, the
// top-right one.
Notice make_notice(NoticeRequest request, Point text_size, Point screen, bool right_corner, Clock::time_point now);
// Moves the notice one frame towards its target; false when it is due to go
// (expired, or within 2 pixels of its target).
bool step_notice(Notice& notice, Clock::time_point now, float dt);

// Ticks every effect; drops those that finished and were meant to go, keeping
// the order of the rest.
void advance_effect_list(std::vector<Effect>& effects, float dt);

// ---- 3. Status line and debug overlay -----------------------------------------------------

// "42ms, 0.4.3-x86_64-Linux-release, 120fps, false"
std::string status_text(std::int64_t ping, std::string_view build, int fps, bool admin);

// The card-texture bytes in MiB, cut (not rounded) to two decimals and written
// as the shortest float: "12.5", "0".
std::string tex_cache_megabytes(std::uint64_t bytes);

struct DebugFacts {
    Point screen;
    std::uint64_t card_texture_bytes = 0;
    std::int32_t gui_layer = 0;
    int fps = 0;
    std::int64_t ping = 0;
    AppState state;
    std::set<LoadStage> loaded;
};

inline constexpr std::size_t kDebugLines = 7;
std::array<std::string, kDebugLines> debug_lines(const DebugFacts& facts);

// ---- 4. Tooltip placement ------------------------------------------------------------------

// The tooltip box of `size` hovered at `at`: its top-left corner at `at`, or,
// when that would reach past the screen's right edge, its right side at `at`
// (never past the left edge).
Rect tooltip_rect(Point at, Point size, float screen_width);

// ---- 5. The overlay windows -----------------------------------------------------------------

inline constexpr std::string_view kLeadersWindow = "app_leaders";
inline constexpr std::string_view kWarningWindow = "warning";

// The leader board window "app_leaders" over `rows`; true when the player closed it this frame.
bool render_leader_board(const std::vector<common::protocol::LeaderBoardRow>& rows);

// The tooltip of the renderer's hovered card or item, if any. `find_item`
// looks an ingredient up in the item catalogue; an ingredient the catalogue
// lacks loses its row.
void render_tooltip(const std::function<std::optional<common::model::CraftItem>(std::string_view)>& find_item);

// The warning window "warning" showing the translation of `message` over a
// veil; true when the player closed it this frame.
bool render_warning(std::string_view message);

}  // namespace client::app::overlay
