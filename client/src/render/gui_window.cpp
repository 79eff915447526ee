/*
 * Keeps the renderer's table of named windows and draws one window per call each frame.
 * gui_create_window adds an entry once. gui_render_window ticks the entry's animation, draws the
 * frame from the "gui" sheet, the title tab and the minimise and close buttons, then runs the
 * caller's content clipped to the drawn rectangle. Position, scale, drag, minimised and open state
 * live in the AnimatedWindow entry and carry over between frames, while rl.hover is only set for
 * the current frame. A modal window raises gui_layer when it is created and lowers it when it is
 * removed. The geometry helpers at the end are pure functions used by both drawing and dragging.
 */
#include "render/gui_window.h"

#include <utility>

#include "raylib.h"
#include "render/gui_layout.h"
#include "render/palette.h"
#include "render/renderer.h"
#include "util/fatal.h"

namespace client::renderer {

namespace {

// The four corner colours of the gradient filled inside the frame inset.
constexpr Color kBackgroundTopLeft{0xc0, 0xb9, 0xa8, 255};
constexpr Color kBackgroundBottomLeft{0xf1, 0xea, 0xd6, 255};
constexpr Color kBackgroundTopRight{0xd8, 0xd0, 0xbd, 255};
constexpr Color kBackgroundBottomRight{0xf3, 0xec, 0xdb, 255};
constexpr Color kEdgeOuter{0x39, 0x39, 0x42, 255};
constexpr Color kEdgeInner{0xf0, 0xe8, 0xd2, 255};
constexpr Color kTabFace{0xc0, 0x81, 0x37, 255};
using palette::kInk;
constexpr std::string_view kTitleFont = "play-bold-34";
constexpr std::string_view kSheet = "gui";

constexpr float kFrameInset = 16;  // the background starts this far in
constexpr float kEdge = 8;         // thickness of the frame's edges
// The frame's corner pieces are drawn at this size, so the background inset and the edge bands are
// laid out to leave exactly these 16 x 16 corners free.
constexpr float kPiece = 16;       // side of a piece of the "gui" sheet

// The pieces of the "gui" sheet, 16 x 16 each, left to right.
enum class Piece : std::uint16_t { TopLeft, TopRight, BottomLeft, BottomRight, Close, Minimise, Restore };

TextureRef piece(Piece which) {
    // Seven pieces to a row keeps every Piece in row 0, so the enum value is the column: Close (4)
    // is read from x 64.
    return tex::Sprite{std::string(kSheet), kPiece, kPiece, 7, static_cast<std::uint16_t>(which)};
}

Point mouse_point() {
    const Vector2 at = GetMousePosition();
    return {at.x, at.y};
}

// An edge: the dark band with the light one along its middle.
void draw_edge(Rect band) {
    DrawRectangleRec(band.to_rectangle(), kEdgeOuter);
    // A square band counts as horizontal. The light band is inset 2 pixels on each side across the
    // thin axis, so an 8-pixel edge shows a 4-pixel light line.
    const bool horizontal = band.w >= band.h;
    const Rect inner =
        horizontal ? Rect{band.x, band.y + 2, band.w, band.h - 4} : Rect{band.x + 2, band.y, band.w - 4, band.h};
    DrawRectangleRec(inner.to_rectangle(), kEdgeInner);
}

void draw_frame(RlBackend& rl, Rect r) {
    // For a window at (0,0) of 400 x 300, the background is (16,16,368,268). The edges sit in the
    // 8-pixel strips just outside it (top y 8–16, bottom y 284–292, left x 8–16, right x 384–392),
    // and they span only the background's length, so the corner pieces drawn last fill the 16 x 16
    // squares at the four corners.
    const Rect inside{r.x + kFrameInset, r.y + kFrameInset, r.w - 2 * kFrameInset, r.h - 2 * kFrameInset};
    DrawRectangleGradientEx(inside.to_rectangle(), kBackgroundTopLeft, kBackgroundBottomLeft, kBackgroundTopRight,
                            kBackgroundBottomRight);
    draw_edge({inside.x, r.y + kEdge, inside.w, kEdge});
    draw_edge({inside.x, r.y + r.h - 2 * kEdge, inside.w, kEdge});
    draw_edge({r.x + kEdge, inside.y, kEdge, inside.h});
    draw_edge({r.x + r.w - 2 * kEdge, inside.y, kEdge, inside.h});
    rl.render_tex(piece(Piece::TopLeft), {r.x, r.y, kPiece, kPiece}, {0, 0}, false, 0.0f);
    rl.render_tex(piece(Piece::TopRight), {r.x + r.w - kPiece, r.y, kPiece, kPiece}, {0, 0}, false, 0.0f);
    rl.render_tex(piece(Piece::BottomLeft), {r.x, r.y + r.h - kPiece, kPiece, kPiece}, {0, 0}, false, 0.0f);
    rl.render_tex(piece(Piece::BottomRight), {r.x + r.w - kPiece, r.y + r.h - kPiece, kPiece, kPiece}, {0, 0}, false,
                  0.0f);
}

void draw_tab(RlBackend& rl, Rect tab, const std::optional<std::string>& title) {
    DrawRectangleRec(tab.to_rectangle(), kTabFace);
    // The outline is inset 4 pixels at the top and the sides, but only the height shrinks by 4, so
    // it runs down to the tab's lower edge and meets the window.
    DrawRectangleLinesEx(Rect{tab.x + 4, tab.y + 4, tab.w - 8, tab.h - 4}.to_rectangle(), 2.0f, kEdgeInner);
    if (title) rl.render_text(kTitleFont, *title, kInk, rl.get_text_centered_position(*title, kTitleFont, tab));
}

// A button piece of the sheet, lit with "select" under the mouse; true when pressed.
bool window_button(RlBackend& rl, Piece which, Rect at) {
    // rl.hover is set whenever the mouse is over the button. The shader is only begun when
    // hovered, so EndShaderMode is only called in that case too.
    const bool hovered = contains(at, mouse_point());
    if (hovered) {
        rl.hover = true;
        rl.use_shader("select");
    }
    rl.render_tex(piece(which), at, {0, 0}, false, 0.0f);
    if (hovered) EndShaderMode();
    // A press counts only on the frame the left button goes down over the button, not while it is
    // held.
    return hovered && IsMouseButtonPressed(MOUSE_BUTTON_LEFT);
}

// The title tab: dragging starts with a press in it and ends when the left button goes up.
void drag_by_tab(RlBackend& rl, AnimatedWindow& window, Rect tab) {
    // grab is the pointer's offset from the tab's top-left corner at the press.
    const Point pointer = mouse_point();
    if (contains(tab, pointer)) {
        rl.hover = true;
        if (IsMouseButtonPressed(MOUSE_BUTTON_LEFT)) {
            window.dragging = true;
            window.grab = pointer - Point{tab.x, tab.y};
        }
    }
    // Once started, the drag keeps following the mouse even when the pointer leaves the tab, and
    // it only ends when the left button is up.
    if (!window.dragging) return;
    if (IsMouseButtonDown(MOUSE_BUTTON_LEFT)) {
        // At scale 1, take a tab at (100,60) pressed at (130,70): grab is (30,10). With the mouse
        // at (230,170), the window moves to (200,200), which puts its tab back at (200,160) under
        // the same grab offset.
        const Point at = dragged_window_position(pointer, window.grab);
        window.rect.x = at.x;
        window.rect.y = at.y;
    } else {
        window.dragging = false;
    }
}

}  // namespace

// ---- The window table ---------------------------------------------------------------------

void RlBackend::gui_create_window(std::string_view name, anim::Animation animation, Rect rect, bool closable,
                                  bool minimisable, bool titled, std::optional<std::string> title, bool minimised,
                                  bool modal) {
    // A name already in the table is left untouched, so calling this every frame keeps the first
    // window's state and raises gui_layer only once.
    if (windows.contains(name)) return;
    AnimatedWindow window;
    // The initial scale is read before the animation is moved into the entry.
    window.scale = initial_window_scale(animation);
    window.animation = std::move(animation);
    window.title = std::move(title);
    window.rect = rect;
    window.closable = closable;
    window.minimisable = minimisable;
    window.titled = titled;
    window.minimised = minimised;
    window.modal = modal;
    windows.emplace(std::string(name), std::move(window));
    if (modal) ++gui_layer;
}

bool RlBackend::gui_remove_window(std::string_view name) {
    const auto found = windows.find(name);
    if (found == windows.end()) return false;
    // This undoes the increment made at creation for a modal window.
    if (found->second.modal) --gui_layer;
    windows.erase(found);
    return true;
}

// ---- Drawing --------------------------------------------------------------------------------

WindowResult gui_render_window(std::string_view name, const std::function<void(Rect)>& content) {
    // rl() stops the program when it is called off the renderer's thread.
    RlBackend& rl = renderer::rl();
    const auto found = rl.windows.find(name);
    if (found == rl.windows.end()) return {};
    AnimatedWindow& window = found->second;

    Point corner{window.rect.x, window.rect.y};
    float rotation = 0;  // windows do not turn
    // The animation can move the corner and change the scale. The rotation it produces is thrown
    // away.
    window.animation.tick(corner, rotation, window.scale, GetFrameTime());
    window.rect.x = corner.x;
    window.rect.y = corner.y;
    // A finished animation is replaced with a default one, so later ticks leave the corner and
    // scale as they are.
    if (window.animation.is_finished()) window.animation = anim::Animation();
    // For example, a rect (100,100,400,300) at scale 0.5 is drawn at (200,175,200,150).
    const Rect drawn = scale_about_centre(window.rect, window.scale);
    // This runs after the tick, so a window that is no longer open still advances its animation
    // but draws nothing and reports an empty content rectangle.
    if (!window.open) return {};

    // The check is made before anything is drawn, and it also covers minimised windows, whose
    // buttons come from the same sheet.
    if (!rl.textures.contains(kSheet)) common::fatal("Texture gui not found: the window frame needs it");
    if (contains(drawn, mouse_point())) rl.hover = true;
    // A minimised window skips the frame and the content, but its tab and buttons are still drawn
    // below.
    if (!window.minimised) draw_frame(rl, drawn);

    const std::optional<float> title_w =
        window.title ? std::optional(rl.get_text_size(*window.title, kTitleFont).x) : std::nullopt;
    const Rect tab = title_tab_rect(drawn, title_w);
    // The tab is drawn and can be dragged only when the window is titled or has a title; a window
    // without one cannot be dragged.
    if (window.titled || window.title) {
        draw_tab(rl, tab, window.title);
        drag_by_tab(rl, window, tab);
    }
    // The button's place comes from the tab rectangle, which is computed even when the tab is not
    // drawn. Its piece shows Restore while the window is minimised.
    if (window.minimisable &&
        window_button(rl, window.minimised ? Piece::Restore : Piece::Minimise, minimise_button_rect(tab))) {
        window.minimised = !window.minimised;
    }
    // The removal waits until after the content has run, so the content is still drawn on the
    // frame the button is pressed.
    bool close_pressed = false;
    if (window.closable && window_button(rl, Piece::Close, close_button_rect(drawn))) {
        window.open = false;
        close_pressed = true;
    }

    if (!window.minimised) {
        rl.begin_scissor_mode(drawn);
        content(drawn);
        rl.end_scissor_mode();
    }

    // The content may have created or removed windows: look the window up again.
    const auto still = rl.windows.find(name);
    // IsKeyPressed is true for the whole frame, so on a frame with Escape every closable window
    // drawn on that frame removes itself.
    const bool escape = still != rl.windows.end() && still->second.closable && IsKeyPressed(KEY_ESCAPE);
    if (close_pressed || escape) {
        // Removing a modal window also lowers gui_layer.
        rl.gui_remove_window(name);
        return {drawn, true};
    }
    return {drawn, false};
}

// ---- Geometry ---------------------------------------------------------------------------------

float initial_window_scale(const anim::Animation& animation) {
    using namespace anim::motion;
    // A Bubble starts at its first step's starting scale. An empty Bubble falls through and ends
    // at 1.
    if (const auto* bubble = std::get_if<Bubble>(&animation.kind); bubble && !bubble->bubble.steps.empty()) {
        return bubble->bubble.steps.front().start;
    }
    if (const auto* path = std::get_if<Path>(&animation.kind); path && !path->waypoints.empty()) {
        return path->waypoints.front().way.scale;
    }
    // The first member that is a Bubble, Path or Sequence decides the scale, through recursion,
    // even when it yields 1. Members of other kinds are skipped.
    if (const auto* sequence = std::get_if<Sequence>(&animation.kind)) {
        for (const anim::Animation& member : sequence->members) {
            if (member.is<Bubble>() || member.is<Path>() || member.is<Sequence>()) return initial_window_scale(member);
        }
    }
    return 1.0f;
}

Rect scale_about_centre(Rect rect, float scale) {
    const float w = rect.w * scale;
    const float h = rect.h * scale;
    return {rect.x + (rect.w - w) * 0.5f, rect.y + (rect.h - h) * 0.5f, w, h};
}

Rect title_tab_rect(Rect window, std::optional<float> title_width) {
    // The title gets 32 pixels of padding around it; a tab without a title is 100 wide.
    const float width = title_width ? *title_width + 32 : 100;
    // The tab sits on top of the window, ending at the window's top edge.
    return {window.x, window.y - kTitleTabHeight, width, kTitleTabHeight};
}

Rect minimise_button_rect(Rect tab) {
    // The button is 4 pixels right of the tab and vertically centred in it: (40 − 32) / 2 gives 4
    // pixels above and below.
    return {tab.x + tab.w + 4, tab.y + (tab.h - kWindowButtonSize) * 0.5f, kWindowButtonSize, kWindowButtonSize};
}

Rect close_button_rect(Rect window) {
    // The button is right-aligned with the window and ends 4 pixels above its top edge.
    return {window.x + window.w - kWindowButtonSize, window.y - kWindowButtonSize - 4, kWindowButtonSize,
            kWindowButtonSize};
}

Point dragged_window_position(Point mouse, Point grab) {
    // Adding kTitleTabHeight turns the tab's top-left corner into the window's corner, because the
    // tab stands that far above the window.
    return {mouse.x - grab.x, mouse.y - grab.y + kTitleTabHeight};
}

}  // namespace client::renderer
