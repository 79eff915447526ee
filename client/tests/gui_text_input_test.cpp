// Editing a text input: typing, Backspace and its repeat, clearing, pasting
// and submitting, frame by frame as the focused field sees the keyboard.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "render/gui.h"

namespace gui_text_input_test {
namespace {

using namespace client::renderer;
using namespace std::chrono_literals;
using Time = std::chrono::system_clock::time_point;

// A fixed instant shared by every case, so hold times such as 199 ms and 200 ms are measured back
// from the same moment that edit_text_input is given as the current time.
const Time kNow = Time{} + 1000s;

// Only the typed code points are set; every other key field keeps its default, so a case built
// this way tests typing alone.
TextInputKeys typed(std::vector<int> chars) {
    TextInputKeys keys;
    keys.chars = std::move(chars);
    return keys;
}

// Leaves the backspace press flag unset, so any deletion in these cases comes from the repeat rule
// alone: held 199 ms before kNow deletes nothing, held 200 ms deletes one character.
TextInputKeys backspace_held_since(std::chrono::milliseconds ago) {
    TextInputKeys keys;
    keys.backspace_down = kNow - ago;
    return keys;
}

// The paste flag is set together with the modifier flags and the clipboard text; the cases show
// that a paste needs Control or Super, and with neither the field stays as it was.
TextInputKeys paste(std::string clipboard, bool control = true, bool super = false) {
    TextInputKeys keys;
    keys.control = control;
    keys.super = super;
    keys.paste = true;
    keys.clipboard = std::move(clipboard);
    return keys;
}

// Each case starts a focused field holding `text`, applies one frame's keys at kNow, and then
// checks the field's text, the returned state and the returned text, which on a submit is the text
// before the field was emptied.
TEST(GuiTextInput, EditsOfOneFrame) {
    TextInputKeys backspace;
    backspace.backspace = true;
    // A copy of the Backspace keys with Control added, which makes it Ctrl+Backspace.
    TextInputKeys clear = backspace;
    clear.control = true;
    TextInputKeys enter;
    enter.enter = true;
    // Characters and Enter in one frame; the expected report "hi!" shows that the characters are
    // appended before the submit reads the text.
    TextInputKeys typed_then_enter = typed({'!'});
    typed_then_enter.enter = true;

    struct Case {
        const char* name;
        std::string text;
        TextInputKeys keys;
        std::string after;
        std::uint8_t state;
        std::string reported;
    };
    const Case cases[] = {
        {"typing appends", "ab", typed({'c', 0x00f1}), "abc\u00f1", gui_state::Edited, "abc\u00f1"},
        {"surrogates and values past U+10FFFF are dropped", "ab", typed({0xd800, 0x110000}), "ab", gui_state::HoldsText,
         "ab"},
        {"Backspace takes the last character, not its last byte", "a\u00f1", backspace, "a", gui_state::Edited, "a"},
        {"Backspace on an empty field changes nothing", "", backspace, "", gui_state::Nothing, ""},
        {"Backspace held under 200 ms does not repeat", "abc", backspace_held_since(199ms), "abc", gui_state::HoldsText,
         "abc"},
        {"Backspace held 200 ms repeats", "abc", backspace_held_since(200ms), "ab", gui_state::Edited, "ab"},
        {"Ctrl+Backspace clears", "abc", clear, "", gui_state::Edited, ""},
        {"a paste of 127 bytes", "x", paste(std::string(127, 'p')), "x" + std::string(127, 'p'), gui_state::Edited,
         "x" + std::string(127, 'p')},
        {"a paste of 128 bytes is refused", "x", paste(std::string(128, 'p')), "x", gui_state::HoldsText, "x"},
        {"a paste that is not UTF-8 is refused", "x", paste("\xc3("), "x", gui_state::HoldsText, "x"},
        {"Super+V pastes too", "", paste("42", false, true), "42", gui_state::Edited, "42"},
        {"V alone does not paste", "", paste("42", false, false), "", gui_state::Nothing, ""},
        {"Enter submits and empties", "hello", enter, "", gui_state::Submitted, "hello"},
        {"Enter submits what was typed in the same frame", "hi", typed_then_enter, "", gui_state::Submitted, "hi!"},
        {"Enter on an empty field submits nothing", "", enter, "", gui_state::Nothing, ""},
    };
    // The second member marks the field focused; the test below builds it with false and the
    // keyboard is then ignored.
    for (const Case& c : cases) {
        TextInputState field{c.text, true};
        const TextInputResult result = edit_text_input(field, c.keys, kNow);
        EXPECT_EQ(field.text, c.after) << c.name;
        EXPECT_EQ(result.state, c.state) << c.name;
        EXPECT_EQ(result.text, c.reported) << c.name;
    }
}

// Every kind of input is set at once, yet the text stays "abc" and the state is HoldsText, because
// the field has no focus.
TEST(GuiTextInput, UnfocusedFieldIgnoresTheKeyboard) {
    TextInputState field{"abc", false};
    TextInputKeys keys = paste("more");
    keys.backspace = true;
    keys.chars = {'x'};
    keys.enter = true;
    const TextInputResult result = edit_text_input(field, keys, kNow);
    EXPECT_EQ(field.text, "abc");
    EXPECT_EQ(result.state, gui_state::HoldsText);
}

// A press deletes at once at 0 ms; later frames only carry the recorded press time, delete nothing
// before 200 ms, and from 200 ms on delete one character in each 8 ms frame.
TEST(GuiTextInput, HeldBackspaceDeletesAtThePressThenEveryFrameFrom200Ms) {
    TextInputState field{"abcdefgh", true};
    const Time down = kNow;
    const auto frame = [&](std::chrono::milliseconds at, bool pressed) {
        TextInputKeys keys;
        keys.backspace = pressed;
        keys.backspace_down = down;  // the frame loop records the press before the field sees it
        edit_text_input(field, keys, down + at);
        return field.text;
    };
    EXPECT_EQ(frame(0ms, true), "abcdefg");
    EXPECT_EQ(frame(8ms, false), "abcdefg");
    EXPECT_EQ(frame(100ms, false), "abcdefg");
    EXPECT_EQ(frame(192ms, false), "abcdefg");
    EXPECT_EQ(frame(200ms, false), "abcdef");
    EXPECT_EQ(frame(208ms, false), "abcde");
    EXPECT_EQ(frame(216ms, false), "abcd");
}

// The pushed code points take one, two, three and four UTF-8 bytes, so each pop must remove a
// whole multi-byte sequence for the expected strings to match.
TEST(GuiTextInput, Utf8Helpers) {
    std::string text;
    for (const int c : {0x41, 0x3a9, 0x20ac, 0x1f600}) EXPECT_TRUE(push_utf8_char(text, c));
    EXPECT_EQ(text, "A\u03a9\u20ac\U0001f600");
    for (const char* after : {"A\u03a9\u20ac", "A\u03a9", "A", ""}) {
        pop_utf8_char(text);
        EXPECT_EQ(text, after);
    }
    // Popping an empty string is expected to leave it empty.
    pop_utf8_char(text);
    EXPECT_EQ(text, "");
    // Rejected values, a negative one and a surrogate, return false and add no bytes, so the text
    // stays empty.
    EXPECT_FALSE(push_utf8_char(text, -1));
    EXPECT_FALSE(push_utf8_char(text, 0xdfff));
    EXPECT_TRUE(text.empty());
}

}  // namespace
}  // namespace gui_text_input_test
