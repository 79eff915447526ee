/*
 * Helpers behind the overlays that draw nothing themselves. They pick the colours for notices, the
 * connection dot and item quality, and place and move notices. They advance and prune effect
 * animations and build the status, debug and tooltip text and geometry. The clock, screen size and
 * text measurements come in as arguments, so results depend only on those inputs and on the
 * effects' animations.
 */
#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "app/overlays.h"
#include "render/color.h"

namespace client::app::overlay {

Color notice_color(common::model::ServerMessageType kind) {
    return kind == common::model::ServerMessageType::Danger ? kDangerColor : kInfoColor;
}

Color connection_dot_color(bool connected) { return connected ? kConnectedDot : kDisconnectedDot; }

Color card_quality_color(common::model::Rarity rarity) { return color::rarity_color(rarity); }

Color tier_quality_color(common::model::Tier tier) {
    // Tiers 2 to 4 get their own colours, and any other value, 0 and 1 included, gets the dark
    // default.
    switch (tier.value) {
    case 2: return color::from_hex("#0070dd");
    case 3: return color::from_hex("#a335ee");
    case 4: return color::from_hex("#ff8000");
    default: return color::from_hex("#393942");
    }
}

Notice make_notice(NoticeRequest request, Point text_size, Point screen, bool right_corner, Clock::time_point now) {
    Notice notice;
    notice.color = notice_color(request.kind);
    notice.text = std::move(request.text);
    // The notice starts centred on the screen. A 200×74 text on a 1336×900 screen starts at (568,
    // 413).
    notice.position = screen * 0.5f - text_size * 0.5f;
    // The target lies kNoticeCorner below the top edge and kNoticeCorner in from the chosen side.
    notice.target = {right_corner ? screen.x - kNoticeCorner : kNoticeCorner, kNoticeCorner};
    notice.expiry = now + kNoticeLife;
    notice.font_size = kNoticeFontSize;
    notice.speed = kNoticeSpeed;
    return notice;
}

bool step_notice(Notice& notice, Clock::time_point now, float dt) {
    // A notice ends when it expires or reaches its target, and false tells the caller to drop it.
    if (now >= notice.expiry) return false;
    const Point to_target = notice.target - notice.position;
    const float distance = std::hypot(to_target.x, to_target.y);
    if (distance <= kNoticeArrival) return false;
    // This moves speed*dt pixels along the unit direction: speed 200 at dt 0.016 moves 3.2 pixels.
    // The arrival check above keeps distance from being zero here.
    notice.position = notice.position + to_target * (notice.speed * dt / distance);
    return true;
}

void advance_effect_list(std::vector<Effect>& effects, float dt) {
    for (Effect& effect : effects) {
        Point position{effect.rect.x, effect.rect.y};
        float rotation = effect.rotation;  // an effect keeps the rotation it was made with
        float scale = 1.0f;
        effect.animation.tick(position, rotation, scale, dt);
        effect.rect.x = position.x;
        effect.rect.y = position.y;
        // An effect with remove_when_finished false stays in the list after its animation ends.
        if (effect.remove_when_finished && effect.animation.is_finished()) effect.finished = true;
    }
    std::erase_if(effects, [](const Effect& effect) { return effect.finished; });
}

std::string status_text(std::int64_t ping, std::string_view build, int fps, bool admin) {
    return fmt::format("{}ms, {}, {}fps, {}", ping, build, fps, admin);
}

std::string tex_cache_megabytes(std::uint64_t bytes) {
    const double megabytes = static_cast<double>(bytes) / 1024.0 / 1024.0;
    // Cut in whole hundredths first so that 12.999 shows as 12.99, not 13.
    const double hundredths = std::floor(megabytes * 100.0);
    // 13,630,000 bytes is about 12.9986 MB. The floor gives 1299 hundredths, which shows as 12.99.
    return fmt::format("{}", hundredths / 100.0);
}

std::array<std::string, kDebugLines> debug_lines(const DebugFacts& facts) {
    std::vector<std::string_view> stages;
    for (const LoadStage stage : facts.loaded) stages.push_back(stage_name(stage));
    return {
        "Screen = " + renderer::to_string(facts.screen),
        "TexCacheSize = " + tex_cache_megabytes(facts.card_texture_bytes),
        fmt::format("GuiLayer = {}", facts.gui_layer),
        fmt::format("FPS = {}", facts.fps),
        fmt::format("Ping = {}", facts.ping),
        "State = " + debug_name(facts.state),
        fmt::format("Loaded = {{{}}}", fmt::join(stages, ", ")),
    };
}

Rect tooltip_rect(Point at, Point size, float screen_width) {
    float x = at.x;
    // A box that would cross the right edge flips to the left of the point, clamped at 0. With x
    // at 1200, a box 300 wide on a 1336 screen starts at 900.
    if (at.x + size.x > screen_width) x = std::max(0.0f, at.x - size.x);
    return {x, at.y, size.x, size.y};
}

}  // namespace client::app::overlay
