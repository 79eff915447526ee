#include "render/text_wrap.h"

namespace client::renderer {

namespace {

constexpr float kWordGap = 10.0f;  // stands for the space between words

// Calls `piece` for every part of `text` between separators, empty parts included.
template <typename Piece> void split(std::string_view text, char separator, Piece&& piece) {
    for (;;) {
        const std::size_t end = text.find(separator);
        piece(text.substr(0, end));
        if (end == std::string_view::npos) return;
        text.remove_prefix(end + 1);
    }
}

// Calls `line` for every line of `text`: split at "\n", a "\r" before it
// dropped, and no empty last line after a final "\n" (so "" has no lines).
template <typename Line> void for_each_line(std::string_view text, Line&& line) {
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view current = text.substr(0, end);
        if (end != std::string_view::npos && current.ends_with('\r')) current.remove_suffix(1);
        line(current);
        if (end == std::string_view::npos) return;
        text.remove_prefix(end + 1);
    }
}

}  // namespace

WrappedText wrap_text(std::string_view text, Point position, float max_width, float line_height,
                      const std::function<float(std::string_view)>& width_of) {
    WrappedText out;
    const float limit = position.x + max_width;
    Point cursor = position;
    for_each_line(text, [&](std::string_view line) {
        split(line, ' ', [&](std::string_view word) {
            const float width = width_of(word);
            if (limit <= cursor.x + width) {
                cursor.y += line_height;
                out.height += line_height;
                cursor.x = position.x;
            }
            out.words.push_back({word, cursor});
            cursor.x += width + kWordGap;
        });
        out.height += line_height;
        cursor.y += line_height;
        cursor.x = position.x;
    });
    return out;
}

}  // namespace client::renderer
