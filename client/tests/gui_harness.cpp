// A small program around the GUI toolkit, run by gui_harness_test.cpp under
// Xvfb:
//
//   gui_harness interact       a scene of buttons, a draggable window with a
//                              text input and a modal window; it prints what
//                              the widgets report, one event a line ("clicked
//                              press_me", "edited abc", "moved 570 230", ...),
//                              while a test drives it with xdotool
//   gui_harness sheet <png>    draws every widget once and saves the picture
//   gui_harness bench          CPU time to build and draw a window of 200 widgets
//
// The window is titled "gui-harness-<pid>" so that xdotool finds this one.

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "picture.h"

#include <fmt/format.h>
#include <unistd.h>

#include "app/frame_input.h"
#include "gui_harness.h"
#include "raygui.h"
#include "raylib.h"
#include "render/gui.h"
#include "render/renderer.h"
#include "rlgl.h"

namespace {

using namespace client::renderer;
using namespace gui_harness;
using client::anim::Animation;

// kTable clears each frame; the other three colours are used for text, gold labels and grey
// captions and borders.
constexpr Color kTable{89, 153, 106, 255};
constexpr Color kInk{43, 42, 40, 255};
constexpr Color kGold{192, 129, 55, 255};
constexpr Color kGrey{57, 57, 66, 255};

// Flushes after each line so that a test reading stdout through a pipe gets each event as it
// happens, instead of waiting for a filled buffer.
void say(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

// Same loading as the card sheet, but a missing file ends the process at once with exit code 2.
void load_bundle_texture(const std::string& name) {
    const std::filesystem::path path = std::filesystem::path(BRASSWICK_BUNDLE_TEXTURES) / (name + ".png");
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "missing %s\n", path.c_str());
        std::exit(2);
    }
    const std::vector<unsigned char> png(std::istreambuf_iterator<char>(in), {});
    rl().textures.insert_or_assign(name, rl().load_static_tex(name, png));
}

// The window, the renderer with every font and shader, the built-in and a few bundle textures.
void open(int width, int height) {
    // Only warnings are logged; the MSAA hint is set before InitWindow, where raylib reads it.
    SetTraceLogLevel(LOG_WARNING);
    SetConfigFlags(FLAG_MSAA_4X_HINT);
    // A loaded X server now and then refuses a connection: try again before giving up.
    for (int attempt = 0; attempt < 5 && !IsWindowReady(); ++attempt) {
        if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(200));
        // The pid in the title lets xdotool pick this window when several harnesses run at once.
        InitWindow(width, height, fmt::format("gui-harness-{}", getpid()).c_str());
    }
    if (!IsWindowReady()) {
        std::fputs("no window: is DISPLAY set?\n", stderr);
        std::exit(2);
    }
    // Turns off raylib's exit key, so Escape reaches the GUI (the modal window closes on it)
    // instead of closing the program.
    SetExitKey(KEY_NULL);
    GuiSetStyle(DEFAULT, BORDER_WIDTH, 0);
    SetTargetFPS(60);
    // The renderer is created after the window and this thread binding; fonts, shaders and
    // textures are loaded only after rl() exists.
    bind_rl_thread();
    create_rl(static_cast<float>(width), static_cast<float>(height));
    auto& r = rl();
    r.load_minimum_tex();
    r.load_fonts();
    r.load_shaders();
    for (const char* name : {"coin", "medal", "item_unknown", "item_iron_ore", "item_crystal", "item_herb",
                             "item_soul_gem", "item_dragon_scale"}) {
        load_bundle_texture(name);
    }
}

// The frame loop's bookkeeping around one frame of drawing.
template <typename Draw> void frame(Draw&& draw) {
    // Input is tracked before the GUI state is reset and before drawing, so widgets drawn in this
    // frame see this frame's click and backspace state.
    auto& r = rl();
    client::app::track_frame_input(
        r, {IsMouseButtonPressed(MOUSE_BUTTON_LEFT), IsKeyPressed(KEY_BACKSPACE), IsKeyReleased(KEY_BACKSPACE)},
        Clock::now());
    r.reset_frame_gui_state();
    BeginDrawing();
    ClearBackground(kTable);
    draw(r);
    EndDrawing();
}

// ---- interact ----------------------------------------------------------------------

int interact() {
    // Runs until the window is asked to close, printing one line per widget event for the driving
    // test to match.
    open(kWidth, kHeight);
    bool late_shown = false;
    bool was_dragging = false;
    bool ready = false;
    while (!WindowShouldClose()) {
        frame([&](RlBackend& r) {
            // Captured before anything this frame opens a window, so the press and open-modal
            // buttons use the layer they had at the start of the frame.
            const int layer = r.gui_layer;
            if (gui_render_entity(gui_big_button(layer, kPressLabel), false, false, kPressX, kPressY, kButtonLine)
                    .clicked()) {
                say("clicked press_me");
            }
            if (gui_render_entity(gui_big_button(layer, kOpenModalLabel), false, false, kOpenModalX, kOpenModalY,
                                  kButtonLine)
                    .clicked()) {
                // Opening the modal sets late_shown, so the late button appears in this same
                // frame.
                r.gui_create_window("harness_modal", Animation::default_bubble(), {kModalX, kModalY, kModalW, kModalH},
                                    true, false, false, std::nullopt, false, true);
                late_shown = true;
                say("modal_open");
            }
            // Built with the layer of the moment, as scenes do; drawn first under the modal window.
            if (late_shown &&
                gui_render_entity(gui_big_button(r.gui_layer, kLateLabel), false, false, kLateX, kLateY, kButtonLine)
                    .clicked()) {
                say("clicked late");
            }

            // Recreated every frame with the same rect, as the scene loop does for its windows.
            r.gui_create_window("drag_me", Animation(), {kDragX, kDragY, kDragW, kDragH}, false, false, true,
                                kDragTitle, false, false);
            gui_render_window("drag_me", [](Rect content) {
                const TextInputResult input = gui_render_text_input(
                    "harness_input", {content.x + kInputOffsetX, content.y + kInputOffsetY, kInputW, kInputH},
                    "Type here");
                if (input.state == gui_state::Edited) say("edited " + input.text);
                if (input.state == gui_state::Submitted) say("submitted " + input.text);
            });
            // at() finds the window because it was created just above in this frame.
            const AnimatedWindow& dragged = r.windows.at("drag_me");
            // Drag state is compared with the previous frame: false to true prints drag_started,
            // true to false prints the window's final position.
            if (!was_dragging && dragged.dragging) say("drag_started");
            if (was_dragging && !dragged.dragging) say(fmt::format("moved {} {}", dragged.rect.x, dragged.rect.y));
            was_dragging = dragged.dragging;

            const WindowResult modal = gui_render_window("harness_modal", [&](Rect content) {
                r.render_text("play-30", "Escape closes me", kInk, {content.x + 40, content.y + 80});
            });
            // removed is reported after the modal has gone, for example after Escape.
            if (modal.removed) say("modal_closed");
        });
        // Printed once, after the first full frame, so the test knows the window is on screen
        // before it starts sending input.
        if (!ready) {
            ready = true;
            say("ready");
        }
    }
    return 0;
}

// ---- sheet -------------------------------------------------------------------------------

GuiEntity bid_button(int layer, int amount) {
    // The amount goes into the label, with a 24 by 24 coin icon beside it.
    GuiText label{std::to_string(amount), "play-30", {0, 10, 10, 0}, kGold, kGold, 0, kAlignCentre, layer};
    return gui::Button{
        label, gui::Image{"coin", 24, 24, 5, 5}, layer, {0, 10, 10, 0}, 2.5f, kGrey, 2.0f, WHITE, {216, 216, 216, 255}};
}

GuiEntity green_button(int layer, std::string label) {
    GuiText text{std::move(label), "play-34", {0, 15, 15, 0}, WHITE, WHITE, 0, kAlignCentre, layer};
    // The green and red buttons differ only in their three colours.
    return gui::Button{text,
                       std::nullopt,
                       layer,
                       {},
                       4.0f,
                       {0x07, 0x4b, 0x11, 255},
                       5.0f,
                       {0x0e, 0x96, 0x22, 255},
                       {0x0b, 0x78, 0x1b, 255}};
}

GuiEntity red_button(int layer, std::string label) {
    GuiText text{std::move(label), "play-34", {0, 15, 15, 0}, WHITE, WHITE, 0, kAlignCentre, layer};
    return gui::Button{text,
                       std::nullopt,
                       layer,
                       {},
                       4.0f,
                       {0x6a, 0x0a, 0x1d, 255},
                       5.0f,
                       {0xd4, 0x15, 0x3b, 255},
                       {0xa9, 0x10, 0x2f, 255}};
}

// The texture name is "item_" plus the type, so a type without a loaded texture, such as
// no_such_item, shows the unknown-texture case.
gui::Item item(std::string ty, std::uint64_t quantity, bool selected = false,
               std::optional<common::model::Rarity> rarity = std::nullopt, float size = 72) {
    gui::Item cell;
    cell.name = ty;
    cell.tex_name = "item_" + ty;
    cell.rarity = rarity;
    cell.quantity = quantity;
    cell.selected = selected;
    cell.size = size;
    cell.item.ty = std::move(ty);
    return cell;
}

void caption(RlBackend& r, float x, float y, std::string_view text) { r.render_text("play-20", text, kGrey, {x, y}); }

void draw_sheet(RlBackend& r) {
    const int layer = r.gui_layer;
    // Content is laid out top to bottom inside the window, with y moved down by a fixed amount
    // after each row.
    r.gui_create_window("sheet", Animation(), {40, 70, 1000, 960}, true, true, true, "Every widget", false, false);
    gui_render_window("sheet", [&](Rect w) {
        const float x = w.x + 40;
        float y = w.y + 36;
        caption(r, x, y, "buttons: big, padding, small, smallest, with an icon, no border");
        y += 28;
        gui_render_entities({gui_big_button(layer, "Big button"), gui::Space{16},
                             gui_big_button_padding(layer, "Pass", {235, 213, 16, 255}, {}), gui::Space{16},
                             gui_small_button(layer, "Small", {0x1a, 0x54, 0xab, 255}), gui::Space{16},
                             gui_smallest_button(layer, "Smallest", {0xe6, 0x9f, 0x12, 255}), gui::Space{16},
                             bid_button(layer, 50), gui::Space{5}, bid_button(layer, 100)},
                            false, false, x, y, 44);
        y += 64;
        gui_render_entities({gui_big_button_no_border(layer, "No border"), gui::Space{24}, green_button(layer, "OK"),
                             gui::Space{12}, red_button(layer, "NO")},
                            false, false, x, y, 70);
        y += 90;
        caption(r, x, y, "texts and images: plain, bold, coin, medal, a right-aligned label");
        y += 28;
        gui_render_entities({gui_text(layer, 30, "Gold", WHITE, 0), gui::Space{12}, gui::Image{"coin", 32, 32},
                             gui::Space{12}, gui_text_bold(layer, 30, "1250", kGold, 0), gui::Space{24},
                             gui::Image{"medal", 32, 32}, gui::Space{12}, gui_text(layer, 30, "1480", kInk, 100)},
                            false, false, x, y, 40);
        y += 50;
        caption(r, x, y, "settings rows: slider, checkboxes");
        y += 10;
        gui_render_entities({gui_text_right(layer, "Volume"), gui::Space{24},
                             gui::Slider{"sheet_volume",
                                         20,
                                         40,
                                         200,
                                         6,
                                         0.3f,
                                         {0xe6, 0x9f, 0x12, 255},
                                         {0x1a, 0x54, 0xab, 255},
                                         {0, 0, 0, 255},
                                         layer}},
                            false, false, x, y, 60);
        y += 60;
        gui_render_entities({gui_text_right(layer, "Limit FPS"), gui::Space{24},
                             gui::Checkbox{"sheet_fps", 40, 40, 16, 16, kInk, kGold, {0x1a, 0x54, 0xab, 255}, true},
                             gui::Space{24},
                             gui::Checkbox{"sheet_debug", 40, 40, 16, 16, kInk, kGold, {0x1a, 0x54, 0xab, 255}, false}},
                            false, false, x, y, 60);
        y += 76;
        caption(r, x, y, "item cells: rarity frames, selected, unknown texture, a 48-pixel cell");
        y += 28;
        gui_render_entities(
            {item("iron_ore", 3), gui::Space{4}, item("crystal", 12, false, common::model::Rarity::Rare), gui::Space{4},
             item("soul_gem", 1, false, common::model::Rarity::Epic), gui::Space{4},
             item("dragon_scale", 7, false, common::model::Rarity::Legendary), gui::Space{4}, item("herb", 25, true),
             gui::Space{4}, item("no_such_item", 2), gui::Space{12}, item("herb", 4, false, std::nullopt, 48)},
            false, false, x, y, 72);
        y += 96;
        caption(r, x, y, "text inputs: with text, focused, placeholder, masked");
        y += 28;
        // The inputs are set again in every frame, so each frame draws the same text, focus and
        // masking whatever happened before.
        r.text_inputs["sheet_text"].text = "Hello, Brasswick";
        r.text_inputs["sheet_focused"] = {"typing", true};
        r.text_inputs["sheet_key"].text = "secret";
        gui_render_text_input("sheet_text", {x, y, 300, 32}, "Name");
        gui_render_text_input("sheet_focused", {x + 320, y, 200, 32}, std::nullopt);
        gui_render_text_input("sheet_empty", {x + 540, y, 160, 32}, "Search");
        gui_render_text_input("sheet_key", {x + 720, y, 160, 32}, "Key", true);
        y += 56;
        caption(r, x, y, "scroll panel; a right-to-left row ending at the right edge");
        y += 28;
        // The content area is 408 by 600 inside a 420 by 200 view; the twelve 50 pixel rows fill
        // exactly 600, and they are shifted by the scroll offset and clipped to the view.
        const ScrollPanelResult panel = gui_render_scroll_panel("sheet_panel", {}, {x, y, 420, 200}, {0, 0, 408, 600});
        r.begin_scissor_mode(panel.view);
        ClearBackground({240, 232, 210, 255});
        for (int row = 0; row < 12; ++row) {
            const float ry = y + panel.scroll.y + 50.0f * static_cast<float>(row);
            gui_render_entities({gui_text_bold(layer, 30, std::to_string(row + 1), kInk, 50), gui::Space{12},
                                 gui::Image{"medal", 32, 32}, gui::Space{12},
                                 gui_text(layer, 30, fmt::format("Player {}", row + 1), kInk, 0)},
                                false, false, x + panel.scroll.x, ry, 50);
            DrawLineEx({x, ry + 50}, {x + 408, ry + 50}, 1, {0, 0, 0, 215});
        }
        r.end_scissor_mode();
        // The true first flag lays this row out right to left, ending 40 pixels inside the
        // window's right edge.
        gui_render_entities({gui::Space{24}, gui_text_bold(layer, 30, "Me", {89, 153, 106, 255}, 0), gui::Space{24},
                             gui::Image{"medal", 48, 48}, gui_text(layer, 30, "1500", kInk, 0), gui::Space{24},
                             gui::Image{"coin", 32, 32}, gui::Space{12}, gui_text(layer, 30, "990", kGold, 0)},
                            true, false, w.x + w.w - 40, y, 50);
    });

    // Starts near the right screen edge: what does not fit goes on at the row's start, one line
    // lower.
    gui_render_entities({gui_small_button(layer, "one", {0x1a, 0x54, 0xab, 255}), gui::Space{8},
                         gui_small_button(layer, "two", {0x1a, 0x54, 0xab, 255}), gui::Space{8},
                         gui_small_button(layer, "three", {0x1a, 0x54, 0xab, 255})},
                        false, false, 1230, 700, 44);

    r.gui_create_window("chat", Animation(), {1080, 110, 280, 300}, false, true, true, "Chat", true, false);
    gui_render_window("chat", [](Rect) {});

    r.gui_create_window("modal", Animation::default_bubble(), {1080, 400, 280, 200}, true, false, true, "Confirm",
                        false, true);
    gui_render_window("modal", [&](Rect w) {
        r.render_text("play-24", "Clear the deck?", kInk, {w.x + 50, w.y + 40});
        const int top = r.gui_layer;
        // This first call only measures (third flag true); its cursor.x is the row width, used to
        // centre the drawn row: x = centre - width / 2.
        const GuiRow measured = gui_render_entities({green_button(top, "OK"), gui::Space{12}, red_button(top, "NO")},
                                                    false, true, 0, 0, 64);
        gui_render_entities({green_button(top, "OK"), gui::Space{12}, red_button(top, "NO")}, false, false,
                            w.x + w.w / 2 - measured.cursor.x / 2, w.y + 96, 64);
    });
}

bool save_png(const std::string& path, Image image) {
    return test_support::write_png(path, image.width, image.height, image.data);
}

int sheet(const std::string& path) {
    // Up to 600 frames are drawn until the modal window's animation reaches Idle, so the picture
    // never shows it halfway through.
    open(1400, 1060);
    // Until the modal window's pop-in has settled.
    for (int i = 0; i < 600; ++i) {
        frame(draw_sheet);
        if (rl().windows.at("modal").animation.is<client::anim::motion::Idle>()) break;
    }
    Image picture{};
    frame([&](RlBackend& r) {
        draw_sheet(r);
        // Flushes batched draw calls into the framebuffer before it is read, still inside the
        // frame and before EndDrawing.
        rlDrawRenderBatchActive();
        picture = LoadImageFromScreen();
    });
    const bool saved = save_png(path, picture);
    UnloadImage(picture);
    // A failed write returns 1 with no message of its own.
    if (!saved) return 1;
    say("saved " + path);
    return 0;
}

// ---- bench -------------------------------------------------------------------------------

double thread_cpu_ms() {
    // Per-thread CPU time in milliseconds, so time the thread spends waiting is left out.
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// 200 widgets in rows of ten: buttons, texts, images, spaces, item cells.
std::vector<std::vector<GuiEntity>> bench_rows(int layer) {
    // 20 rows of 10 entities make 200 widgets; the rows are rebuilt on every call.
    std::vector<std::vector<GuiEntity>> rows;
    for (int row = 0; row < 20; ++row) {
        const std::string label = fmt::format("B{}", row);
        const std::string text = fmt::format("text {}", row);
        const auto count = static_cast<std::uint64_t>(row);
        rows.push_back({gui_small_button(layer, label, {0x1a, 0x54, 0xab, 255}), gui::Space{8},
                        gui_text(layer, 24, text, kInk, 0), gui::Image{"coin", 24, 24},
                        item("crystal", count, false, std::nullopt, 36),
                        gui_small_button(layer, label + "b", {0x1a, 0x54, 0xab, 255}), gui::Space{8},
                        gui_text(layer, 24, text + "b", kInk, 0), gui::Image{"medal", 24, 24},
                        item("herb", count, false, std::nullopt, 36)});
    }
    return rows;
}

int bench() {
    open(1400, 920);
    constexpr int kFrames = 300;
    // The same scene is run twice, first with measure_only passed as the measuring flag and then
    // drawn, so each timing is printed separately.
    for (const bool measure_only : {true, false}) {
        double build_draw = 0, submit = 0;
        for (int i = 0; i < kFrames; ++i) {
            const double start = thread_cpu_ms();
            double drawn = 0;
            frame([&](RlBackend& r) {
                r.gui_create_window("bench", Animation(), {20, 60, 1360, 840}, true, true, true, "Bench", false, false);
                gui_render_window("bench", [&](Rect w) {
                    float y = w.y + 30;
                    for (const auto& row : bench_rows(r.gui_layer)) {
                        gui_render_entities(row, false, measure_only, w.x + 30, y, 40);
                        y += 40;
                    }
                });
                // Read at the end of the draw callback, before EndDrawing; the rest of the frame,
                // submission and buffer swap, is counted under submit.
                drawn = thread_cpu_ms();
            });
            build_draw += drawn - start;
            submit += thread_cpu_ms() - drawn;
        }
        // Both totals are divided by kFrames to give CPU milliseconds per frame.
        say(fmt::format("gui 200 widgets {}: build+{} {:.3f} ms/frame CPU, submit+swap {:.3f} ms/frame CPU",
                        measure_only ? "measure-only" : "drawn", measure_only ? "measure" : "draw",
                        build_draw / kFrames, submit / kFrames));
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "interact") return interact();
    // The sheet mode needs an output path; without one it falls through to the usage message.
    if (mode == "sheet" && argc > 2) return sheet(argv[2]);
    if (mode == "bench") return bench();
    // An unknown or missing mode prints usage and exits with 2.
    std::fputs("usage: gui_harness interact | sheet <png> | bench\n", stderr);
    return 2;
}
