// The loader's swing: where the four icons start, how long each leg takes
// and that every dot keeps swinging once its path has run out. Pure motion;
// drawing the loader is in overlays_window_test.cpp.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>

#include "loader/loader.h"

namespace loader_test {
namespace {

using client::loader::Loader;
using common::model::Rarity;

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kX = 668;
constexpr float kY = 386;

constexpr std::array<float, 4> kLeftEnds{636, 641, 646, 651};
constexpr std::array<float, 4> kRightEnds{680, 685, 690, 695};
constexpr std::array<float, 4> kLegSeconds{0.25f, 0.5f, 0.75f, 1.0f};

TEST(LoaderSwing, DotsStartAtTheirLeftEndsInRarityOrder) {
    const Loader loader(std::nullopt, false, kX, kY);
    constexpr std::array<Rarity, 4> rarities{Rarity::Normal, Rarity::Rare, Rarity::Epic, Rarity::Legendary};
    for (std::size_t i = 0; i < 4; ++i) {
        const auto& dot = loader.dots()[i];
        EXPECT_EQ(dot.position.x, kLeftEnds[i]) << "dot " << i;
        EXPECT_EQ(dot.position.y, kY) << "dot " << i;
        EXPECT_EQ(dot.rotation, 0.0f) << "dot " << i;
        EXPECT_EQ(dot.rarity, rarities[i]) << "dot " << i;
        EXPECT_FALSE(dot.animation.is_finished()) << "dot " << i << " swings from the start";
    }
    EXPECT_EQ(loader.size().x, 64.0f);
    EXPECT_EQ(loader.size().y, 64.0f);
}

// Frames until dot i first stands on `x`, or -1 within `limit` frames.
int frames_until(Loader& loader, std::size_t i, float x, int limit) {
    for (int frame = 1; frame <= limit; ++frame) {
        loader.update(kFrame);
        if (loader.dots()[i].position.x == x) return frame;
    }
    return -1;
}

// A leg of `seconds` at 60 frames a second across the 44-pixel swing. A path
// counts a waypoint within 3 pixels as reached, so a slow dot arrives up to
// 3/44 of its leg early; the tick that snaps it, or the first leg of a fresh
// path, costs one frame more.
void expect_leg(int frames, float seconds, const char* what, std::size_t dot) {
    const int earliest = static_cast<int>(std::floor(seconds * (41.0f / 44.0f) / kFrame));
    const int latest = static_cast<int>(std::lround(seconds / kFrame)) + 1;
    EXPECT_GE(frames, earliest) << what << ", dot " << dot;
    EXPECT_LE(frames, latest) << what << ", dot " << dot;
}

TEST(LoaderSwing, EachDotSwingsRightThenBackAtItsOwnPace) {
    for (std::size_t i = 0; i < 4; ++i) {
        Loader loader(std::nullopt, false, kX, kY);
        loader.update(kFrame);
        EXPECT_EQ(loader.dots()[i].position.x, kLeftEnds[i]) << "the first leg keeps dot " << i << " in place";
        EXPECT_EQ(loader.dots()[i].position.y, kY);

        expect_leg(1 + frames_until(loader, i, kRightEnds[i], 200), kLegSeconds[i], "out to the right end", i);
        expect_leg(frames_until(loader, i, kLeftEnds[i], 200), kLegSeconds[i], "back to the left end", i);
        expect_leg(frames_until(loader, i, kRightEnds[i], 200), kLegSeconds[i], "right again", i);
        EXPECT_EQ(loader.dots()[i].position.y, kY) << "dots swing only sideways";
        EXPECT_EQ(loader.dots()[i].rotation, 0.0f);
    }
}

TEST(LoaderSwing, SlowerDotsAreStillUnderwayWhenTheFastestArrives) {
    Loader loader(std::nullopt, false, kX, kY);
    ASSERT_NE(frames_until(loader, 0, kRightEnds[0], 100), -1);
    for (std::size_t i = 1; i < 4; ++i) {
        EXPECT_GT(loader.dots()[i].position.x, kLeftEnds[i]) << "dot " << i;
        EXPECT_LT(loader.dots()[i].position.x, kRightEnds[i]) << "dot " << i;
    }
}

TEST(LoaderSwing, ResetBeyondTheDotsChangesNothing) {
    Loader loader(std::nullopt, true, kX, kY);
    for (int frame = 0; frame < 7; ++frame) loader.update(kFrame);
    const auto before = loader.dots();
    loader.reset_index(4);
    loader.reset_index(1000);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(loader.dots()[i].position, before[i].position);
        EXPECT_EQ(loader.dots()[i].animation, before[i].animation);
    }
}

}  // namespace
}  // namespace loader_test
