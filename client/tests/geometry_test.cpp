/*
 * Tests for hex colour parsing, point formatting and the random point helpers on rectangles and
 * discs. Parsing errors are checked as death tests, since from_hex ends the process instead of
 * returning an error. The random tests sample a few thousand points and check bounds, with no
 * fixed seed.
 */
#include <gtest/gtest.h>

#include "render/color.h"
#include "render/geometry.h"

namespace geometry_test {
namespace {

using client::renderer::Point;
using client::renderer::Rect;

// Compares all four channels one by one.
bool same_color(Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

TEST(GameColor, FromHexReadsPairsInEitherCase) {
    struct Case {
        const char* text;
        Color expected;
    };
    // Every expected colour has alpha 255, since the text carries only three pairs.
    const Case cases[] = {
        {"#0070dd", {0, 112, 221, 255}}, {"#0070DD", {0, 112, 221, 255}},   {"#A335eE", {163, 53, 238, 255}},
        {"#000000", {0, 0, 0, 255}},     {"#ffffff", {255, 255, 255, 255}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(same_color(client::color::from_hex(c.text), c.expected)) << c.text;
    }
}

// The threadsafe style re-runs the test binary for each death test, which keeps a forked process
// away from the parent's threads.
TEST(GameColorDeathTest, HashCountOtherThanOneExitsWithTheDigits) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A missing hash and a doubled hash both end the process with exit code 1; the empty pattern
    // accepts any output.
    EXPECT_EXIT(client::color::from_hex("0070dd"), testing::ExitedWithCode(1), "");
    EXPECT_EXIT(client::color::from_hex("##0070dd"), testing::ExitedWithCode(1), "");
}

TEST(GameColorDeathTest, NonHexPairStops) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // These expect an abnormal end whose stderr contains "hex".
    EXPECT_DEATH(client::color::from_hex("#00zz00"), "hex");
    EXPECT_DEATH(client::color::from_hex("#+10000"), "hex");
}

TEST(Point, TextHasTwoDecimals) {
    EXPECT_EQ(client::renderer::to_string({3.14159f, -2}), "3.14,-2.00");
    EXPECT_EQ(client::renderer::to_string({1920, 1080}), "1920.00,1080.00");
}

TEST(RandomPoints, RandomOutsideStaysInTheBandAroundTheRectangle) {
    const Rect rect{0, 0, 100, 50};
    // A point is put on the first side that matches, checked in order: left, right, above, then
    // below.
    bool seen_side[4] = {};
    for (int i = 0; i < 4000; ++i) {
        const Point p = rect.random_outside();
        const bool inside = p.x >= 0 && p.x < 100 && p.y >= 0 && p.y < 50;
        ASSERT_FALSE(inside) << client::renderer::to_string(p);
        // Every sample must lie within 250 pixels outside each edge of the rectangle.
        ASSERT_TRUE(p.x >= -250 && p.x < 350 && p.y >= -250 && p.y < 300) << client::renderer::to_string(p);
        if (p.x < 0) {
            seen_side[0] = true;
        } else if (p.x >= 100) {
            seen_side[1] = true;
        } else if (p.y < 0) {
            seen_side[2] = true;
        } else {
            seen_side[3] = true;
        }
    }
    // All four sides must show up at least once in 4000 draws.
    for (bool seen : seen_side) EXPECT_TRUE(seen);
}

TEST(RandomPoints, RandomPointIsInsideAndHalfOpen) {
    const Rect rect{10, 20, 2, 3};
    for (int i = 0; i < 2000; ++i) {
        const Point p = rect.get_random_point();
        // The upper bounds are exclusive on both axes.
        ASSERT_TRUE(p.x >= 10 && p.x < 12 && p.y >= 20 && p.y < 23) << client::renderer::to_string(p);
    }
}

TEST(RandomPoints, RandomInCircleStaysInTheDisc) {
    // A radius of 0 gives back the centre exactly.
    EXPECT_EQ(client::renderer::random_in_circle(7, -3, 0), (Point{7, -3}));
    for (int i = 0; i < 2000; ++i) {
        const Point p = client::renderer::random_in_circle(100, 50, 10);
        // Compares squared distance with 10 squared, allowing 1e-3 for float rounding.
        ASSERT_LE((p.x - 100) * (p.x - 100) + (p.y - 50) * (p.y - 50), 100.0f + 1e-3f);
    }
}

}  // namespace
}  // namespace geometry_test
