/*
 * Runs the App's per-frame overlay work. advance_notices and advance_effects move the notices and
 * effects. After the scene, render draws the notices, effects, loader, status line, debug panel,
 * leader board, tooltip and warning, then the cursor. Each shared list has its own mutex, held
 * only while that list is touched. The loader's cancel click is handled under the loader lock, and
 * set_loaded runs only after that lock is released.
 */
#include <mutex>
#include <utility>

#include "app/app.h"
#include "app/overlays.h"
#include "log/log.h"
#include "log_targets.h"
#include "network/network_manager.h"
#include "render/renderer.h"

namespace client::app {

namespace {

using renderer::Point;
using renderer::Rect;

constexpr float kCursorSize = 48.0f;
constexpr Point kShadowOffset{4, 4};
constexpr float kStatusDotInset = 10.0f;
constexpr float kStatusDotRadius = 5.0f;
constexpr float kStatusTextInset = 20.0f;
constexpr Rect kDebugArea{0, 0, 600, 175};
constexpr float kDebugX = 16.0f;
constexpr float kDebugLineStep = 25.0f;

// The application's own mouse pointer, drawn last so it lies above everything.
void render_cursor() {
    auto& rl = renderer::rl();
    const char* name = "cursor";
    // cursor_kind 1 and 2 pick other pictures, and any other value keeps the plain one.
    if (rl.cursor_kind == 1) name = "cursor_active";
    if (rl.cursor_kind == 2) name = "cursor_pick";
    const renderer::TextureRef texture = rl.get_static_tex(name);
    const Vector2 mouse = GetMousePosition();
    // Only the active cursor is drawn through the select shader, and EndShaderMode below closes
    // exactly that case.
    if (rl.cursor_kind == 1) rl.use_shader("select");
    rl.render_tex(texture, {mouse.x, mouse.y, kCursorSize, kCursorSize}, {0, 0}, false, 0.0f);
    if (rl.cursor_kind == 1) EndShaderMode();
}

void render_status_line(const network::NetworkManager& network, std::string_view build, bool admin) {
    auto& rl = renderer::rl();
    const std::string text = overlay::status_text(network.ping(), build, GetFPS(), admin);
    DrawCircle(static_cast<int>(kStatusDotInset), static_cast<int>(rl.screen.y - kStatusDotInset), kStatusDotRadius,
               overlay::connection_dot_color(network.connected()));
    // The dot's centre and the text's top sit 10 and 20 pixels above the bottom edge.
    rl.render_text("play-20", text, WHITE, {kStatusTextInset, rl.screen.y - kStatusTextInset});
}

void render_debug_overlay(const GlobalState& snapshot, const network::NetworkManager& network) {
    auto& rl = renderer::rl();
    const overlay::DebugFacts facts{rl.screen,      rl.card_texture_bytes, rl.gui_layer,   GetFPS(),
                                    network.ping(), snapshot.state,        snapshot.loaded};
    DrawRectangleRec(kDebugArea.to_rectangle(), overlay::kDebugBox);
    float y = 0;
    // Lines step 25 pixels down from the top, so seven lines fill the 175 pixels of kDebugArea.
    for (const std::string& line : overlay::debug_lines(facts)) {
        rl.render_text("play-24", line, WHITE, {kDebugX, y});
        y += kDebugLineStep;
    }
}

// Ends the search when the cancel button of a cancellable loader was clicked.
// The caller holds the loader lock, so no frame sees the menu's state under a
// search loader; the loader itself goes once the lock is released.
bool cancel_search_if_clicked(App& app, network::NetworkManager& network, const loader::Loader& loader,
                              const renderer::GuiResult& result) {
    // Only a cancellable loader whose render reported a click ends the search. The server is told
    // first, then the app returns to the main menu.
    if (!loader.cancellable() || !result.clicked()) return false;
    network.send(common::protocol::packet::GameCancelSearch{});
    app.set_state(AppStateKind::MainMenu);
    return true;
}

}  // namespace

void App::advance_notices(float dt) {
    const auto now = overlay::Clock::now();
    {
        // Requests are drained under the queue lock, and notices_mutex_ is taken inside it for
        // each insert, so here the queue lock always comes first.
        std::lock_guard queue_lock(notice_queue_mutex_);
        auto& rl = renderer::rl();
        while (!notice_queue_.empty()) {
            NoticeRequest request = std::move(notice_queue_.front());
            notice_queue_.pop_front();
            const Point size = rl.get_text_size(request.text, "play-74");
            // One random bit picks the left or the right corner.
            const bool right_corner = (renderer::random_u32() & 1u) != 0;
            Notice notice = overlay::make_notice(std::move(request), size, rl.screen, right_corner, now);
            common::log::debug(kTarget, "Notice shown: {}", notice.text);
            std::lock_guard notices_lock(notices_mutex_);
            // Each notice is keyed by a fresh random Id's text, so two notices with equal text
            // both stay.
            notices_.insert_or_assign(common::model::Id::random().text, std::move(notice));
        }
    }
    std::lock_guard lock(notices_mutex_);
    // erase returns the next iterator, so the loop advances by hand only past notices that stay.
    for (auto it = notices_.begin(); it != notices_.end();) {
        if (overlay::step_notice(it->second, now, dt)) {
            ++it;
        } else {
            common::log::debug(kTarget, "Notice gone: {}", it->second.text);
            it = notices_.erase(it);
        }
    }
}

void App::advance_effects(float dt) {
    std::lock_guard lock(effects_mutex_);
    overlay::advance_effect_list(effects_, dt);
}

void App::react_to_loader(const renderer::GuiResult& result) {
    const auto network = container_->get<network::NetworkManager>();
    bool cancelled = false;
    {
        std::lock_guard lock(loader_mutex_);
        // The && skips the cancel check when no loader is shown.
        cancelled = loader_ && cancel_search_if_clicked(*this, *network, *loader_, result);
    }
    if (cancelled) set_loaded();  // takes the loader lock itself
}

void App::render_overlays(const GlobalState& snapshot) {
    auto& rl = renderer::rl();
    {
        std::lock_guard lock(notices_mutex_);
        for (const auto& [id, notice] : notices_) {
            // The font name follows the size: font_size 74 gives "play-74", the font
            // advance_notices measured the text with.
            const std::string font = "play-" + std::to_string(notice.font_size);
            // A dark copy offset by kShadowOffset is drawn first, so the coloured text sits on its
            // shadow.
            rl.render_text(font, notice.text, overlay::kDarkText, notice.position + kShadowOffset);
            rl.render_text(font, notice.text, notice.color, notice.position);
        }
    }
    {
        std::lock_guard lock(effects_mutex_);
        for (const Effect& effect : effects_) {
            if (effect.shader) rl.use_shader_uniforms(effect.shader->name, effect.shader->uniforms);
            // Effects rotate about their centre, because the origin is half the rect's size.
            rl.render_tex(rl.get_static_tex(effect.texture), effect.rect, {effect.rect.w / 2, effect.rect.h / 2}, false,
                          effect.rotation);
            if (effect.shader) EndShaderMode();
        }
    }

    const auto network = container_->get<network::NetworkManager>();
    bool cancelled = false;
    {
        std::lock_guard lock(loader_mutex_);
        if (loader_) {
            // The veil dims everything drawn so far, before the loader draws itself.
            DrawRectangleRec(Rect{0, 0, rl.screen.x, rl.screen.y}.to_rectangle(), overlay::kLoaderVeil);
            cancelled = cancel_search_if_clicked(*this, *network, *loader_, loader_->render());
        }
    }
    if (cancelled) set_loaded();  // takes the loader lock itself

    render_status_line(*network, build_description_, admin());
    if (debug()) render_debug_overlay(snapshot, *network);

    {
        std::lock_guard lock(leaders_mutex_);
        if (leaders_.empty()) {
            // A board emptied behind the window's back must not leave an unseen
            // modal window holding the GUI layer.
            rl.gui_remove_window(overlay::kLeadersWindow);
        } else if (overlay::render_leader_board(leaders_)) {
            // The board is cleared once its window is closed; otherwise render_leader_board would
            // create the window again next frame.
            leaders_.clear();
        }
    }

    // Drawing the tooltip after the windows puts it above them, and ingredient lookups go through
    // get_item_by.
    overlay::render_tooltip([this](std::string_view ty) { return get_item_by(ty); });

    if (!snapshot.message) {
        rl.gui_remove_window(overlay::kWarningWindow);  // the same for a message cleared elsewhere
    } else if (overlay::render_warning(*snapshot.message)) {
        // Closing clears the message in the shared state and removes the window now, without
        // waiting for the next frame's empty-message check.
        alter_state([](GlobalState& global) { global.message.reset(); });
        rl.gui_remove_window(overlay::kWarningWindow);
    }
}

void App::render() {
    // The state is taken once per frame, so the scene's overlays all see the same message, state
    // and loaded stages.
    const GlobalState snapshot = get_state();
    if (const auto scene = shown_scene()) scene->render();
    render_overlays(snapshot);
    render_cursor();
}

}  // namespace client::app
