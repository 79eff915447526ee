#pragma once

// One-line text fields. The text and the focus live in the renderer under the
// field's name; a press inside the field focuses it, a press elsewhere lets it
// go. The focused field takes typed characters, Backspace (repeating once it
// has been held 200 ms), Ctrl+Backspace to clear, Ctrl/Super+V to paste, and
// Enter to submit, which empties it.
//
//   const TextInputResult chat = gui_render_text_input("pvp_chat", {x, y, w, 32}, std::nullopt);
//   if (chat.state == gui_state::Submitted) send(chat.text);
//
// Index
//   1. Drawing a field
//   2. Editing, without a window

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "render/geometry.h"
#include "render/gui_state.h"

namespace client::renderer {

// ---- 1. Drawing a field ------------------------------------------------------------

struct TextInputResult {
    std::uint8_t state = 0;  // gui_state: Nothing (empty), HoldsText, Edited or Submitted
    std::string text;        // the text; for Submitted, what was sent
};

// Edits the named field with this frame's keys and draws it: a white rounded
// box, the text in "play-30", a caret while focused, the placeholder while
// unfocused and empty. A masked field shows a bullet per character.
TextInputResult gui_render_text_input(std::string_view name, Rect rect, std::optional<std::string_view> placeholder,
                                      bool masked = false);

// ---- 2. Editing ------------------------------------------------------------------------

// Pastes of this many bytes or more are refused.
inline constexpr std::size_t kPasteLimit = 128;
// Backspace held this long repeats every frame.
inline constexpr auto kBackspaceRepeat = std::chrono::milliseconds(200);

// This frame's keyboard as a focused field sees it.
struct TextInputKeys {
    bool control = false;                                                 // left Control held
    bool super = false;                                                   // left Super held
    bool backspace = false;                                               // Backspace went down this frame
    std::optional<std::chrono::system_clock::time_point> backspace_down;  // since when it is held
    bool paste = false;                                                   // V went down this frame
    std::optional<std::string> clipboard;                                 // read only for a paste
    std::vector<int> chars;                                               // typed code points, in order
    bool enter = false;                                                   // Enter or keypad Enter went down
};

// Applies the keys to a focused field (an unfocused one is left alone) and
// says what the field reports this frame.
TextInputResult edit_text_input(TextInputState& field, const TextInputKeys& keys,
                                std::chrono::system_clock::time_point now);

// `text` without its last UTF-8 character.
void pop_utf8_char(std::string& text);
// Appends the code point as UTF-8; false (nothing appended) when it is not a
// Unicode scalar value.
bool push_utf8_char(std::string& text, int codepoint);

}  // namespace client::renderer
