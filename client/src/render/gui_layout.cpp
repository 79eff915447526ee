/*
 * Lays out GUI widgets. gui_render_entity first checks the renderer's active clip, then sends the
 * widget variant to its per-type render function with a WidgetPlace. gui_render_entities walks a
 * vector of widgets, moving one cursor along and wrapping to a new line when a measured widget
 * would reach the screen width. Whether a widget reacts to the mouse depends on the layer the
 * backend recorded for its hash the first time it was seen, compared with the current gui_layer.
 * The overloads without an RlBackend forward to the global rl().
 */
#include "render/gui_layout.h"

#include <type_traits>

#include "render/gui_widgets.h"
#include "render/renderer.h"

namespace client::renderer {

// ---- GUI layers ---------------------------------------------------------------------------

std::int32_t gui_entity_layer(RlBackend& rl, const GuiEntity& entity) {
    // try_emplace inserts only on the first lookup of this hash, so it records the gui_layer
    // current at that moment and later calls return that value even after gui_layer moves; widgets
    // with equal hashes share one record.
    return rl.entity_layers.try_emplace(gui_entity_hash(entity), rl.gui_layer).first->second;
}

bool gui_entity_reacts(RlBackend& rl, const GuiEntity& entity) { return gui_entity_layer(rl, entity) == rl.gui_layer; }

// ---- Layout arithmetic ---------------------------------------------------------------------

Point row_position(Point cursor, float advance, float start_x, float line_height, float screen_w) {
    // The row wraps when the widget's far end reaches or passes the edge: with cursor.x 900,
    // advance 150 and screen_w 1024, 1050 >= 1024, so the widget moves to (start_x, cursor.y +
    // line_height).
    if (screen_w <= cursor.x + advance) return {start_x, cursor.y + line_height};
    return cursor;
}

bool contains(Rect rect, Point p) {
    return p.x >= rect.x && p.x <= rect.x + rect.w && p.y >= rect.y && p.y <= rect.y + rect.h;
}

// ---- Rendering widgets --------------------------------------------------------------------

GuiResult gui_render_entity(const GuiEntity& entity, bool right_to_left, bool measure_only, float x, float y,
                            float line_height) {
    return gui_render_entity(rl(), entity, right_to_left, measure_only, x, y, line_height);
}

GuiRow gui_render_entities(const std::vector<GuiEntity>& entities, bool right_to_left, bool measure_only, float x,
                           float y, float line_height) {
    return gui_render_entities(rl(), entities, right_to_left, measure_only, x, y, line_height);
}

GuiResult gui_render_entity(RlBackend& rl, const GuiEntity& entity, bool right_to_left, bool measure_only, float x,
                            float y, float line_height) {
    if (!measure_only) {
        // Only the anchor point is tested against the clip, not the widget's whole box; measuring
        // skips the test, so a clipped widget still reports its width.
        if (const auto clip = rl.active_clip(); clip && !contains(*clip, {x, y})) return {};
    }
    // Computing reacts here records the widget's layer on first sight, even on a measuring pass.
    const WidgetPlace at{x, y, line_height, right_to_left, measure_only, gui_entity_reacts(rl, entity)};

    GuiResult result = std::visit(
        [&]<typename W>(const W& widget) -> GuiResult {
            if constexpr (std::is_same_v<W, gui::Checkbox>) return render_gui_checkbox(rl, widget, at);
            if constexpr (std::is_same_v<W, gui::Slider>) return render_gui_slider(rl, widget, at);
            if constexpr (std::is_same_v<W, GuiText>) return render_gui_text(rl, widget, at);
            if constexpr (std::is_same_v<W, gui::Image>) return render_gui_image(rl, widget, at);
            // A Space draws nothing and just reports its width as the advance.
            if constexpr (std::is_same_v<W, gui::Space>) return {gui_state::Nothing, 0, widget.width};
            if constexpr (std::is_same_v<W, gui::Button>) return render_gui_button(rl, widget, at);
            if constexpr (std::is_same_v<W, gui::Item>) return render_gui_item(rl, widget, at);
        },
        static_cast<const GuiEntity::variant&>(entity));
    // The per-widget functions return positive widths, and right-to-left placement is handled by
    // the sign flip here, so the cursor moves leftwards.
    if (right_to_left) result.advance = -result.advance;
    return result;
}

GuiRow gui_render_entities(RlBackend& rl, const std::vector<GuiEntity>& entities, bool right_to_left, bool measure_only,
                           float x, float y, float line_height) {
    GuiRow row{{}, {x, y}};
    row.results.reserve(entities.size());
    const float screen_w = rl.screen.x;
    for (const GuiEntity& entity : entities) {
        if (!measure_only) {
            // When drawing, each widget is first measured at the current cursor so that
            // row_position can wrap before anything is drawn; measuring passes never wrap.
            const float advance =
                gui_render_entity(rl, entity, right_to_left, true, row.cursor.x, row.cursor.y, line_height).advance;
            row.cursor = row_position(row.cursor, advance, x, line_height, screen_w);
        }
        const GuiResult result =
            gui_render_entity(rl, entity, right_to_left, measure_only, row.cursor.x, row.cursor.y, line_height);
        // A widget skipped by the clip returns advance 0, so the next widget takes its place on
        // the line.
        row.cursor.x += result.advance;
        row.results.push_back(result);
    }
    return row;
}

}  // namespace client::renderer
