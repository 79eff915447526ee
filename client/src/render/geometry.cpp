/*
 * Draws random numbers and points from one Mersenne Twister per thread, seeded once from
 * std::random_device. random_range builds on 24-bit fractions, and the rectangle and circle
 * helpers build on random_range.
 */
#include "render/geometry.h"

#include <cmath>
#include <random>

#include <fmt/format.h>

namespace client::renderer {

namespace {

constexpr float kOutsideBand = 250.0f;

std::mt19937& thread_generator() {
    thread_local std::mt19937 generator{std::random_device{}()};
    return generator;
}

// The 24 high bits of a draw, as a float in [0, 1).
float unit_from_24_bits(std::uint32_t bits) { return static_cast<float>(bits >> 8) * 0x1p-24f; }

}  // namespace

std::string to_string(Point p) { return fmt::format("{:.2f},{:.2f}", p.x, p.y); }

std::uint32_t random_u32() { return static_cast<std::uint32_t>(thread_generator()()); }

float random_range(float lo, float hi) {
    // Rounding can land lo + u * (hi - lo) on hi itself; draw again then.
    for (;;) {
        const float value = lo + unit_from_24_bits(random_u32()) * (hi - lo);
        if (value < hi) return value;
    }
}

Point Rect::get_random_point() const {
    // A w or h of 0 would give random_range lo == hi, where no draw can be below hi.
    const float px = random_range(x, x + w);
    const float py = random_range(y, y + h);
    return {px, py};
}

Point Rect::random_outside() const {
    // The top two bits pick one of the four sides with equal chance. The left and right strips
    // span the full height plus the band above and below, corners included, while the strips above
    // and below span only the width.
    const std::uint32_t side = random_u32() >> 30;
    float px = 0;
    float py = 0;
    switch (side) {
    case 0:  // left
        px = random_range(x - kOutsideBand, x);
        py = random_range(y - kOutsideBand, y + h + kOutsideBand);
        break;
    case 1:  // right
        px = random_range(x + w, x + w + kOutsideBand);
        py = random_range(y - kOutsideBand, y + h + kOutsideBand);
        break;
    case 2:  // above
        px = random_range(x, x + w);
        py = random_range(y - kOutsideBand, y);
        break;
    default:  // below
        px = random_range(x, x + w);
        py = random_range(y + h, y + h + kOutsideBand);
        break;
    }
    return {px, py};
}

Point random_in_circle(float cx, float cy, float radius) {
    const float u1 = static_cast<float>(random_u32() >> 9) * 0x1p-23f;
    const float angle = u1 * 6.2831855f;
    const float u2 = unit_from_24_bits(random_u32());
    // The square root spreads points evenly by area: u2 = 0.25 gives half the radius, and a
    // quarter of the disc lies within half the radius.
    const float r = radius * std::sqrt(u2);
    return {cx + std::cos(angle) * r, cy + std::sin(angle) * r};
}

}  // namespace client::renderer
