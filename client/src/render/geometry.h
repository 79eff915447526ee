#pragma once

// Positions, areas and the random points screens start things from. Screen
// pixels, origin at the top left, y growing downwards.

#include <cstdint>
#include <string>

#include "raylib.h"

namespace client::renderer {

struct Point {
    float x = 0;
    float y = 0;

    Point operator+(Point o) const { return {x + o.x, y + o.y}; }
    Point operator-(Point o) const { return {x - o.x, y - o.y}; }
    Point operator*(float s) const { return {x * s, y * s}; }
    bool operator==(const Point&) const = default;

    Vector2 to_vector2() const { return {x, y}; }
};

// x and y with exactly two decimals, joined by a comma: "1920.00,1080.00".
std::string to_string(Point p);

// Same layout as raylib's Rectangle, and handed to raylib as one.
struct Rect {
    float x = 0;
    float y = 0;
    float w = 0;
    float h = 0;

    bool operator==(const Rect&) const = default;

    Rectangle to_rectangle() const { return {x, y, w, h}; }

    // A uniform point inside (x first, then y). Needs w > 0 and h > 0.
    Point get_random_point() const;
    // A uniform point in the 250-pixel band on a random side of the rectangle,
    // where objects start just off an area.
    Point random_outside() const;
};

// A point uniform over the disc's area.
Point random_in_circle(float cx, float cy, float radius);

// The calling thread's random generator; every draw of the client goes here.
std::uint32_t random_u32();
// Uniform in [lo, hi); needs lo < hi.
float random_range(float lo, float hi);

}  // namespace client::renderer
