/*
 * Implements named one-line text fields. gui_render_text_input finds the field's state in the
 * renderer and moves focus on a left click. When the field is focused, it builds a TextInputKeys
 * snapshot from raylib and passes it to edit_text_input. edit_text_input applies clear, paste,
 * backspace, typed characters and Enter in that order, then reports the field's state. Drawing
 * comes after editing, so the box shows this frame's text. The UTF-8 helpers keep the stored text
 * made of whole encoded characters.
 */
#include "render/gui_text_input.h"

#include <algorithm>

#include "raylib.h"
#include "render/gui_entity.h"
#include "render/gui_layout.h"
#include "render/palette.h"
#include "render/renderer.h"
#include "util/utf8.h"

namespace client::renderer {

namespace {

constexpr std::string_view kFont = "play-30";
using palette::kInk;
constexpr Color kFocusedOutline{0x39, 0x39, 0x42, 255};
constexpr Color kPlaceholder{0xc1, 0xd0, 0xe8, 255};
constexpr std::string_view kBullet = "\u2022";

TextInputKeys read_keys(const std::unordered_map<int, Clock::time_point>& held_keys) {
    TextInputKeys keys;
    keys.control = IsKeyDown(KEY_LEFT_CONTROL);
    keys.super = IsKeyDown(KEY_LEFT_SUPER);
    keys.backspace = IsKeyPressed(KEY_BACKSPACE);
    // held_keys maps a key to the moment it went down; its entry gives backspace_down the start
    // time that edit_text_input checks for repeat.
    if (const auto held = held_keys.find(KEY_BACKSPACE); held != held_keys.end()) keys.backspace_down = held->second;
    keys.paste = IsKeyPressed(KEY_V);
    // Only a paste asks the clipboard: reading it is a round trip to the X server.
    if (keys.paste && (keys.control || keys.super)) {
        if (const char* clipboard = GetClipboardText()) keys.clipboard = clipboard;
    }
    // GetCharPressed returns 0 once raylib's queue is empty, so this loop drains every character
    // typed this frame, in order.
    for (int c = GetCharPressed(); c != 0; c = GetCharPressed()) keys.chars.push_back(c);
    keys.enter = IsKeyPressed(KEY_ENTER) || IsKeyPressed(KEY_KP_ENTER);
    return keys;
}

std::string bullets(std::string_view text) {
    std::string shown;
    for (const char c : text) {
        // Characters are counted by lead bytes and continuation bytes (10xxxxxx) are skipped, so
        // "é" (0xc3 0xa9) becomes a single bullet.
        if ((static_cast<unsigned char>(c) & 0xc0) != 0x80) shown += kBullet;
    }
    return shown;
}

}  // namespace

// ---- Editing --------------------------------------------------------------------------

void pop_utf8_char(std::string& text) {
    while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xc0) == 0x80) text.pop_back();
    // After the loop has dropped trailing continuation bytes, this removes the lead byte: for "aé"
    // the loop pops 0xa9 and this pops 0xc3, leaving "a". Empty text is left unchanged.
    if (!text.empty()) text.pop_back();
}

bool push_utf8_char(std::string& text, int c) {
    // Negative values, values above U+10FFFF and the surrogate range are rejected, so only scalar
    // values get encoded.
    if (c < 0 || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff)) return false;
    const auto byte = [](int v) { return static_cast<char>(v); };
    // The byte count follows the range: 1 below 0x80, 2 below 0x800, 3 below 0x10000, otherwise 4.
    // For example, U+00E9 gives 0xc0|3 = 0xc3, then 0x80|0x29 = 0xa9.
    if (c < 0x80) {
        text += byte(c);
    } else if (c < 0x800) {
        text += byte(0xc0 | (c >> 6));
        text += byte(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
        text += byte(0xe0 | (c >> 12));
        text += byte(0x80 | ((c >> 6) & 0x3f));
        text += byte(0x80 | (c & 0x3f));
    } else {
        text += byte(0xf0 | (c >> 18));
        text += byte(0x80 | ((c >> 12) & 0x3f));
        text += byte(0x80 | ((c >> 6) & 0x3f));
        text += byte(0x80 | (c & 0x3f));
    }
    return true;
}

TextInputResult edit_text_input(TextInputState& field, const TextInputKeys& keys, Clock::time_point now) {
    if (field.focused) {
        // The copy lets any step that changed the text be reported as Edited.
        const std::string before = field.text;
        if (keys.control && keys.backspace) field.text.clear();
        // A paste is taken only when it is shorter than kPasteLimit and is valid UTF-8; otherwise
        // it is dropped whole.
        if ((keys.control || keys.super) && keys.paste && keys.clipboard && keys.clipboard->size() < kPasteLimit &&
            common::is_valid_utf8(*keys.clipboard)) {
            field.text += *keys.clipboard;
        }
        if (keys.backspace) {
            pop_utf8_char(field.text);
        } else if (keys.backspace_down && now - *keys.backspace_down >= kBackspaceRepeat) {
            pop_utf8_char(field.text);
        }
        // Code points that push_utf8_char rejects are dropped silently.
        for (const int c : keys.chars) push_utf8_char(field.text, c);
        // Enter on empty text does nothing. A submit moves the text out, which leaves the field
        // empty, and it wins over Edited.
        if (keys.enter && !field.text.empty()) return {gui_state::Submitted, std::exchange(field.text, {})};
        if (field.text != before) return {gui_state::Edited, field.text};
    }
    // An unfocused or unchanged field reports Nothing when empty and HoldsText otherwise.
    return {field.text.empty() ? gui_state::Nothing : gui_state::HoldsText, field.text};
}

// ---- Drawing --------------------------------------------------------------------------

TextInputResult gui_render_text_input(std::string_view name, Rect rect, std::optional<std::string_view> placeholder,
                                      bool masked) {
    RlBackend& rl = renderer::rl();
    TextInputState& field = rl.text_inputs.try_emplace(std::string(name)).first->second;
    // Focus changes only on a click: a click inside focuses the field and a click anywhere else
    // unfocuses it. Each field tests this independently.
    if (IsMouseButtonPressed(MOUSE_BUTTON_LEFT)) {
        const Vector2 mouse = GetMousePosition();
        field.focused = contains(rect, {mouse.x, mouse.y});
    }
    TextInputResult result =
        field.focused ? edit_text_input(field, read_keys(rl.held_keys), Clock::now()) : edit_text_input(field, {}, {});

    // For a box 32 pixels tall this gives 0.125.
    const float roundness = 4.0f / std::min(rect.w, rect.h);
    DrawRectangleRounded(rect.to_rectangle(), roundness, 5, WHITE);
    DrawRectangleRoundedLinesEx(rect.to_rectangle(), roundness, 5, 1.0f, field.focused ? kFocusedOutline : WHITE);
    const std::string shown = masked ? bullets(field.text) : field.text;
    rl.render_text(kFont, shown, kInk, {rect.x + 4, rect.y + 4});
    if (field.focused) {
        // The caret is a 20x4 bar placed after the shown text, plus the 4-pixel inset. It follows
        // the bullets when the field is masked.
        const float text_w = shown.empty() ? 0.0f : rl.get_text_size(shown, kFont).x;
        DrawRectangleRec(Rect{rect.x + text_w + 4, rect.y + rect.h - 4, 20, 4}.to_rectangle(), BLACK);
    } else if (field.text.empty() && placeholder) {
        rl.render_text(kFont, *placeholder, kPlaceholder, {rect.x + 16, rect.y});
    }
    return result;
}

}  // namespace client::renderer
