/*
 * Pure arithmetic that RlBackend runs before calling raylib. It covers the visibility tests
 * against the screen and the scissor clip, the source rectangle of a sprite frame, the arguments
 * DrawTexturePro receives, the rotated centring of text, the chequer squares beside a section
 * title, and the conversion of a clip rectangle to rlScissor's bottom-up whole pixels. Nothing
 * here keeps state or touches the GPU.
 */
#include "render/placement.h"

#include <algorithm>
#include <cmath>

#include "model/enums.h"

namespace client::renderer {

namespace {

// Side of one chequer square. A pair is two squares on a diagonal, so the pairs step 48 pixels at
// a time.
constexpr float kChequer = 24.0f;

bool inside(float x, float y, Rect area) {
    // Both bounds are inclusive, so a point on the area's edge counts as inside.
    return area.x <= x && x <= area.x + area.w && area.y <= y && y <= area.y + area.h;
}

// Truncated to two decimals, e.g. 0.004 and -0.009 give zero.
bool zero_to_two_decimals(float v) { return std::trunc(v * 100.0f) == 0.0f; }

void add_square_pair(std::vector<Rect>& squares, float x, float band_y) {
    // One square at the band's top and one diagonally below and right of it make the two-row
    // chequer.
    squares.push_back({x, band_y, kChequer, kChequer});
    squares.push_back({x + kChequer, band_y + kChequer, kChequer, kChequer});
}

}  // namespace

bool any_corner_inside(Rect rect, Rect area) {
    return inside(rect.x, rect.y, area) || inside(rect.x + rect.w, rect.y, area) ||
           inside(rect.x, rect.y + rect.h, area) || inside(rect.x + rect.w, rect.y + rect.h, area);
}

bool text_inside_clip(Point at, float height, Rect clip) {
    // Only the text's left x is tested, so a text starting left of the clip is dropped even when
    // it reaches into the clip.
    const bool x_inside = clip.x <= at.x && at.x <= clip.x + clip.w;
    const bool top_inside = clip.y <= at.y && at.y <= clip.y + clip.h;
    const bool bottom_inside = clip.y <= at.y + height && at.y + height <= clip.y + clip.h;
    return x_inside && (top_inside || bottom_inside);
}

Rect sprite_source(float frame_w, float frame_h, float per_row, std::uint16_t index) {
    // A sheet has at least one frame to a row; fewer would divide by zero.
    const float columns = std::max(1.0f, std::floor(per_row));
    // For index 9 with 7 to a row: row 1, column 2, so the source is (2·frame_w, frame_h). A
    // per_row of 0 counts as 1, which puts each frame in its own row.
    const float row = std::floor(static_cast<float>(index) / columns);
    const float column = static_cast<float>(index) - row * columns;
    return {column * frame_w, row * frame_h, frame_w, frame_h};
}

TextureDraw place_texture(Rect source, Rect dest, Point origin, bool flip) {
    // DrawTexturePro puts the origin at dest.x, dest.y, so dest is shifted by the origin. With
    // origin (8,8) and dest (100,100), the dest becomes (108,108), and the unrotated picture's
    // corner stays at (100,100).
    if (zero_to_two_decimals(origin.x) && zero_to_two_decimals(origin.y)) origin = {0, 0};
    return {
        {source.x, source.y, source.w, flip ? -source.h : source.h},
        {dest.x + origin.x, dest.y + origin.y, dest.w, dest.h},
        origin.to_vector2(),
    };
}

bool reduces(const TextureDraw& draw) {
    // The comparison uses fabs because a flip makes the source height negative: a source 64 wide
    // drawn 32 wide reduces whichever way it is flipped.
    return std::fabs(draw.dest.width) < std::fabs(draw.source.width) ||
           std::fabs(draw.dest.height) < std::fabs(draw.source.height);
}

Point centered_text_position(Point box_position, Point box_size, Point text_size, float rotation) {
    const Point centre = box_position + box_size * 0.5f;
    const Point top_left = centre - text_size * 0.5f;
    if (rotation == 0.0f) return top_left;
    // This converts degrees to radians (π / 180). The top-left corner is then rotated about the
    // box centre.
    const float radians = rotation * 0.017453292f;
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    const Point d = top_left - centre;
    return {centre.x + c * d.x - s * d.y, centre.y + s * d.x + c * d.y};
}

std::vector<Rect> section_title_squares(float screen_w, float text_x, float text_w, float band_y) {
    std::vector<Rect> squares;
    // With text_x 200, pairs start at 0, 48, 96 and 144, and stop before reaching within 48 of the
    // text. On the right they begin one square past the text's end.
    for (float bx = 0; bx < text_x - 2 * kChequer; bx += 2 * kChequer) add_square_pair(squares, bx, band_y);
    for (float bx = text_x + text_w + kChequer; bx < screen_w; bx += 2 * kChequer) {
        add_square_pair(squares, bx, band_y);
    }
    return squares;
}

ScissorBox to_scissor_box(Rect clip, int render_height) {
    using common::model::saturating_i32;
    // The y axis is flipped: a clip at y 100, 50 high, on a render 720 high gives y 570.
    return {saturating_i32(clip.x), saturating_i32(static_cast<float>(render_height) - (clip.y + clip.h)),
            saturating_i32(clip.w), saturating_i32(clip.h)};
}

}  // namespace client::renderer
