/*
 * Drives raygui scroll panels whose offset and view persist by name in the renderer's
 * scroll_panels map. The covering check reads the views already stored, the wheel is applied to
 * the stored offset, raygui then draws the bars and may change the offset, and the results are
 * written back. A panel drawn later in a frame therefore sees this frame's view of panels drawn
 * earlier.
 */
#include "render/gui_scroll.h"

#include <algorithm>

#include "raygui.h"
#include "raylib.h"
#include "render/gui_layout.h"
#include "util/fatal.h"

namespace client::renderer {

bool scroll_panel_covered(const NameMap<ScrollPanelState>& panels, std::initializer_list<std::string_view> covering,
                          Point mouse) {
    // A covering panel that has no entry yet counts as not covering.
    return std::ranges::any_of(covering, [&](std::string_view name) {
        const auto panel = panels.find(name);
        return panel != panels.end() && contains(panel->second.view, mouse);
    });
}

Point scroll_with_wheel(Point scroll, Rect bounds, Point mouse, float wheel, bool covered) {
    if (!covered && contains(bounds, mouse)) scroll.y += wheel * kWheelStep;
    return scroll;
}

ScrollPanelResult gui_render_scroll_panel(std::string_view name, std::initializer_list<std::string_view> covering,
                                          Rect bounds, Rect content) {
    // The panel and those covering it are looked at together; one of them twice is a caller's
    // mistake.
    if (std::ranges::find(covering, name) != covering.end()) common::fatal("duplicate keys found");

    RlBackend& rl = renderer::rl();
    const Vector2 pointer = GetMousePosition();
    const Point mouse{pointer.x, pointer.y};
    const bool covered = scroll_panel_covered(rl.scroll_panels, covering, mouse);
    // The entry is created after the covering check, and a panel's first use starts from default
    // state.
    ScrollPanelState& panel = rl.scroll_panels.try_emplace(std::string(name)).first->second;

    const Point wheeled = scroll_with_wheel(panel.scroll, bounds, mouse, GetMouseWheelMove(), covered);
    Vector2 scroll{wheeled.x, wheeled.y};
    Rectangle view{};
    GuiScrollPanel(bounds.to_rectangle(), nullptr, content.to_rectangle(), &scroll, &view);
    // While covered, raygui's change to the offset is discarded as well, but the view, bounds and
    // content are still refreshed.
    if (!covered) panel.scroll = {scroll.x, scroll.y};
    panel.view = {view.x, view.y, view.width, view.height};
    panel.bounds = bounds;
    panel.content = content;
    return {panel.scroll, panel.view};
}

}  // namespace client::renderer
