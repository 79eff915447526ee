// The renderer drawing into a real window (under Xvfb in the test run): what
// lands in the framebuffer is read back and checked pixel by pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "log/log.h"
#include "raylib.h"
#include "render/fonts.h"
#include "render/renderer.h"
#include "rlgl.h"

namespace window_renderer_test {
namespace {

using namespace client::renderer;

// Checks the renderer against real pixels. window_renderer opens one shared raylib window and
// renderer per process, with the shaders and two fonts loaded. Frame draws a closure on black and
// reads the back buffer into an image before the frame is presented. ink_box and near_color turn
// that image into bounding boxes and colour comparisons. Expected values come from the shader
// formulas, from the renderer's own measurements, or from a reference texture drawn directly
// through raylib. kWidth x kHeight is both the window size and the area ink_box scans.
constexpr int kWidth = 320;
constexpr int kHeight = 240;

// One window per process, with the shaders and the few fonts the tests use.
RlBackend& window_renderer() {
    // The static flag makes every later call just return rl(); the window stays open for the rest
    // of the process.
    static bool opened = false;
    if (!opened) {
        opened = true;
        SetTraceLogLevel(LOG_WARNING);
        bind_rl_thread();
        InitWindow(kWidth, kHeight, "Brasswick renderer test");
        // Records the failure and still creates the renderer, so the tests fail on their checks
        // instead of stopping here.
        if (!IsWindowReady()) ADD_FAILURE() << "no window: is DISPLAY set?";
        create_rl(kWidth, kHeight);
        auto& r = rl();
        r.load_shaders();
        const std::vector<int> codepoints = font_codepoints();
        // Only play-24 and play-40 are baked up front. The other fonts stay unbaked, which
        // AFontIsBakedTheFirstTimeItIsUsed relies on.
        for (const FontSpec& spec : font_specs()) {
            if (spec.key == "play-24" || spec.key == "play-40") {
                r.fonts.insert_or_assign(spec.key, upload_font(bake_font(spec, codepoints)));
            }
        }
    }
    return rl();
}

// A 4 x 4 single-colour texture: however it is stretched or filtered, every pixel drawn from it
// has that colour.
Texture2D solid_texture(Color color) {
    const Image image = GenImageColor(4, 4, color);
    const Texture2D texture = LoadTextureFromImage(image);
    UnloadImage(image);
    return texture;
}

// Draws on black through `draw` and returns what the frame holds before it is shown.
class Frame {
  public:
    // Makes sure the window exists before drawing.
    template <typename Draw> explicit Frame(Draw&& draw) {
        window_renderer();
        BeginDrawing();
        ClearBackground(BLACK);
        draw(rl());
        // Read before EndDrawing, so the image is this frame's back buffer and not whatever
        // follows the buffer swap.
        image_ = LoadImageFromScreen();
        EndDrawing();
    }
    ~Frame() { UnloadImage(image_); }
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

    Color at(int x, int y) const { return GetImageColor(image_, x, y); }
    // A pixel counts as ink when its channels sum to more than 192. For example, (70, 70, 70)
    // gives 210 and is ink, while black never is.
    bool ink(int x, int y) const {
        const Color c = at(x, y);
        return c.r + c.g + c.b > 3 * 64;
    }

    struct Box {
        // Starts inverted, so the first ink pixel sets all four edges. A box with no ink keeps
        // right at -1, which empty tests.
        int left = kWidth, top = kHeight, right = -1, bottom = -1;
        bool empty() const { return right < 0; }
    };
    // Scans rows y0 up to but not including y1, across the full width.
    Box ink_box(int y0 = 0, int y1 = kHeight) const {
        Box box;
        for (int y = y0; y < y1; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                if (!ink(x, y)) continue;
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
        }
        return box;
    }

  private:
    Image image_{};
};

::testing::AssertionResult near_color(Color actual, Color expected, int tolerance = 2) {
    const auto off = [&](unsigned char a, unsigned char b) { return std::abs(int(a) - int(b)) > tolerance; };
    if (off(actual.r, expected.r) || off(actual.g, expected.g) || off(actual.b, expected.b)) {
        return ::testing::AssertionFailure()
               << "got (" << int(actual.r) << ", " << int(actual.g) << ", " << int(actual.b) << "), expected ("
               << int(expected.r) << ", " << int(expected.g) << ", " << int(expected.b) << ")";
    }
    return ::testing::AssertionSuccess();
}

TEST(WindowRenderer, ShadersChangePixelsAsTheirTextsSay) {
    struct Case {
        const char* name;
        const char* shader;  // none: raylib's default
        ShaderUniforms uniforms;
        Color texel;
        Color expected;  // on black, with alpha blending
    };
    // Expected values on black: select multiplies by 1.15, so 100, 120, 140 becomes 115, 138, 161.
    // With alpha 200, 115 x 200/255 x 1.15 gives about 104, against 100 x 200/255 = 78 without the
    // shader. Grayscale gives 200 x 0.299 + 100 x 0.587 + 50 x 0.114 = 124, and pure blue gives
    // 255 x 0.114 = 29. Fade gives 100 x 0.55 = 55. Highlight at 0.5 mixes blue and red to 128, 0,
    // 128.
    const Case cases[] = {
        {"default draw", nullptr, {}, {100, 120, 140, 255}, {100, 120, 140, 255}},
        {"unknown name keeps the default", "nope", {}, {100, 120, 140, 255}, {100, 120, 140, 255}},
        {"select brightens by 1.15", "select", {}, {100, 120, 140, 255}, {115, 138, 161, 255}},
        {"select scales alpha too", "select", {}, {100, 100, 100, 200}, {104, 104, 104, 255}},
        {"default blend of the same texel", nullptr, {}, {100, 100, 100, 200}, {78, 78, 78, 255}},
        {"grayscale weighs 0.299, 0.587, 0.114", "grayscale", {}, {200, 100, 50, 255}, {124, 124, 124, 255}},
        {"grayscale of pure blue", "grayscale", {}, {0, 0, 255, 255}, {29, 29, 29, 255}},
        {"fade dims rgb to 0.55", "fade", {}, {100, 120, 140, 255}, {55, 66, 77, 255}},
        {"highlight mixes towards its colour",
         "highlight",
         {{"u_color", Color{255, 0, 0, 255}}, {"u_intensity", 0.5f}},
         {0, 0, 255, 255},
         {128, 0, 128, 255}},
    };
    window_renderer();
    for (const Case& c : cases) {
        const Texture2D texture = solid_texture(c.texel);
        const Frame frame([&](RlBackend& r) {
            if (c.shader != nullptr) r.use_shader_uniforms(c.shader, c.uniforms);
            r.render_tex(tex::Static{texture}, {100, 100, 40, 40}, {0, 0}, false, 0);
            // Flushes the batched quad while the case's shader is still bound.
            rlDrawRenderBatchActive();
            EndShaderMode();
        });
        EXPECT_TRUE(near_color(frame.at(120, 120), c.expected)) << c.name;
        // The pixel at (90, 120) is left of the 100-pixel edge, so any colour there means the quad
        // spread outside its rectangle.
        EXPECT_TRUE(near_color(frame.at(90, 120), BLACK)) << c.name << ": drawn outside its rectangle";
    }
}

TEST(WindowRenderer, TextLeavesInkWhereItIsMeasured) {
    Point size;
    const Frame frame([&](RlBackend& r) {
        // The size is measured on the same frame that draws, so both use the same baked font.
        size = r.get_text_size("Brasswick", "play-40");
        r.render_text("play-40", "Brasswick", WHITE, {20, 30});
    });
    ASSERT_GT(size.x, 100);
    EXPECT_EQ(size.y, 40);
    const Frame::Box box = frame.ink_box();
    ASSERT_FALSE(box.empty());
    // Allows one pixel of anti-aliased ink outside the measured box on each side.
    EXPECT_GE(box.left, 19);
    EXPECT_LE(box.right, 20 + size.x + 1);
    EXPECT_GE(box.top, 29);
    EXPECT_LE(box.bottom, 30 + size.y + 1);
    // The ink must also fill most of the measured box, so a measurement far too large fails as
    // well.
    EXPECT_GE(box.right - box.left, 0.8 * size.x);
    EXPECT_GE(box.bottom - box.top, 0.5 * size.y);
}

TEST(WindowRenderer, LineFeedDrawsTheNextLineOneMeasuredHeightLower) {
    Point line;
    const Frame frame([&](RlBackend& r) {
        line = r.get_text_size("T", "play-40");
        r.render_text("play-40", "T\nT", WHITE, {20, 10});
    });
    // Splits the frame at the drawing origin plus one measured line height: first-line ink above,
    // second-line ink below.
    const Frame::Box first = frame.ink_box(0, 10 + static_cast<int>(line.y));
    const Frame::Box second = frame.ink_box(10 + static_cast<int>(line.y), kHeight);
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    // The second line starts exactly one measured height lower, at the same left edge.
    EXPECT_EQ(second.top - first.top, static_cast<int>(line.y));
    EXPECT_EQ(second.left, first.left);
}

TEST(WindowRenderer, WrappedTextMeasuresWhatItDraws) {
    float drawn = 0;
    float measured = 0;
    const Frame frame([&](RlBackend& r) {
        // With true, render_text_auto only measures and returns the wrapped height, drawing
        // nothing.
        measured = r.render_text_auto("play-24", "one two three four five six", true, {10, 10}, 120);
    });
    EXPECT_TRUE(frame.ink_box().empty()) << "measuring must not draw";
    const Frame drawn_frame([&](RlBackend& r) {
        drawn = r.render_text_auto("play-24", "one two three four five six", false, {10, 10}, 120);
    });
    // Measuring and drawing give the same height, so callers can reserve space before drawing.
    EXPECT_EQ(drawn, measured);
    EXPECT_GE(measured, 3 * 24);  // six words do not fit two to a 120-pixel line
    const Frame::Box box = drawn_frame.ink_box();
    // Wrapping keeps every line inside the 120-pixel width from x = 10.
    EXPECT_LE(box.right, 10 + 120);
    EXPECT_LE(box.bottom, 10 + measured);
}

TEST(WindowRenderer, ImagesTurnAboutTheOriginAndKeepTheirCorner) {
    window_renderer();
    const Texture2D white = solid_texture(WHITE);
    struct Case {
        const char* name;
        Point origin;
        float rotation;
        Frame::Box expected;
    };
    // A 20 x 20 image at (50, 50); a quarter turn clockwise about (50, 50) + origin.
    const Case cases[] = {
        {"unturned with an origin stays at its corner", {10, 0}, 0, {50, 50, 69, 69}},
        {"turned about its corner", {0, 0}, 90, {30, 50, 49, 69}},
        {"origin below a hundredth is no origin", {0.004f, 0.003f}, 90, {30, 50, 49, 69}},
        {"turned about its top edge's middle", {10, 0}, 90, {40, 40, 59, 59}},
    };
    // For the turn about the corner, a point at offset (dx, dy) from (50, 50) moves to (-dy, dx).
    // So x spans 50 - 19 to 50, giving a box from 31 to 50, which the one-pixel tolerance covers.
    // An origin does not move an unturned image, unlike raylib's DrawTexturePro.
    for (const Case& c : cases) {
        const Frame frame([&](RlBackend& r) {
            r.render_tex(tex::Static{white}, {50, 50, 20, 20}, c.origin, false, c.rotation);
        });
        const Frame::Box box = frame.ink_box();
        EXPECT_NEAR(box.left, c.expected.left, 1) << c.name;
        EXPECT_NEAR(box.top, c.expected.top, 1) << c.name;
        EXPECT_NEAR(box.right, c.expected.right, 1) << c.name;
        EXPECT_NEAR(box.bottom, c.expected.bottom, 1) << c.name;
    }
}

TEST(WindowRenderer, NestedClipsReplaceInsteadOfIntersecting) {
    const Frame frame([](RlBackend& r) {
        r.begin_scissor_mode({0, 0, 100, 100});
        r.begin_scissor_mode({50, 50, 100, 100});  // reaches outside the outer clip
        DrawRectangle(0, 0, kWidth, kHeight, GREEN);
        r.end_scissor_mode();
        DrawRectangle(0, 0, 60, 60, BLUE);  // the outer clip again
        DrawRectangle(120, 0, 60, 60, BLUE);
        r.end_scissor_mode();
        DrawRectangle(200, 200, 10, 10, WHITE);  // no clip at all
    });
    // Only the inner clip was in force, so green reaches (120, 120) even though that point lies
    // outside the outer clip.
    EXPECT_TRUE(near_color(frame.at(120, 120), GREEN, 0)) << "inner clip beyond the outer one";
    EXPECT_TRUE(near_color(frame.at(49, 75), BLACK, 0)) << "outside the inner clip";
    EXPECT_TRUE(near_color(frame.at(55, 55), BLUE, 0)) << "outer clip restored";
    EXPECT_TRUE(near_color(frame.at(130, 10), BLACK, 0)) << "outside the outer clip";
    EXPECT_TRUE(near_color(frame.at(205, 205), WHITE, 0)) << "clipping switched off";
}

TEST(WindowRenderer, OffScreenTexturesAreSkipped) {
    window_renderer();
    const Texture2D white = solid_texture(WHITE);
    const Frame frame([&](RlBackend& r) {
        // Covers the whole screen, but all four corners are off-screen, so the renderer skips it,
        // and the centre stays black below.
        r.render_tex(tex::Static{white}, {-10, -10, kWidth + 20.0f, kHeight + 20.0f}, {0, 0}, false, 0);
        r.begin_scissor_mode({0, 0, 50, 50});
        // Has one corner inside the clip, so it is drawn and the clip cuts it to the part inside.
        r.render_tex(tex::Static{white}, {40, 40, 20, 20}, {0, 0}, false, 0);  // one corner in the clip
        r.render_tex(tex::Static{white}, {60, 0, 20, 20}, {0, 0}, false, 0);   // none in the clip
        r.end_scissor_mode();
    });
    EXPECT_TRUE(near_color(frame.at(160, 120), BLACK, 0)) << "covering rectangle with every corner outside";
    EXPECT_TRUE(near_color(frame.at(45, 45), WHITE, 0));
}

TEST(WindowRenderer, UnknownFontIsMeasuredWithPlay24) {
    auto& r = window_renderer();
    const Point fallback = r.get_text_size("Brasswick", "play-24");
    const Point odd = r.get_text_size("Brasswick", "play-23");
    // A font name that is not known is measured as play-24.
    EXPECT_EQ(odd, fallback);
}

TEST(WindowRenderer, AFontIsBakedTheFirstTimeItIsUsed) {
    auto& r = window_renderer();
    // load_fonts leaves play-bold-60 unbaked, while has_font still accepts its name.
    r.load_fonts();
    ASSERT_FALSE(r.fonts.contains("play-bold-60"));
    EXPECT_TRUE(r.has_font("play-bold-60"));
    EXPECT_FALSE(r.has_font("play-61")) << "odd sizes are no font";

    // Measuring is the first use, so it bakes the font; the measured height equals its size, 60.
    const Point measured = r.get_text_size("Brasswick", "play-bold-60");
    ASSERT_TRUE(r.fonts.contains("play-bold-60"));
    EXPECT_EQ(measured.y, 60.0f);
    EXPECT_GT(measured.x, r.get_text_size("Brasswick", "play-24").x);
    const unsigned atlas = r.fonts.at("play-bold-60").texture.id;

    const Frame frame([](RlBackend& rr) { rr.render_text("play-bold-60", "Brasswick", WHITE, {10, 10}); });
    const Frame::Box box = frame.ink_box();
    ASSERT_FALSE(box.empty());
    EXPECT_GE(box.left, 10);
    EXPECT_LE(box.right, 10 + measured.x);
    EXPECT_LE(box.bottom, 10 + measured.y);
    // Drawing later reuses the atlas baked while measuring, so the texture id stays the same.
    EXPECT_EQ(r.fonts.at("play-bold-60").texture.id, atlas) << "baked once, then reused";
}

// One-pixel black and white squares: every mipmap level below the picture is grey.
Image checkerboard(int side) {
    // Allocated with MemAlloc because the returned Image owns the buffer and UnloadImage frees it;
    // the image has a single mipmap level.
    auto* pixels = static_cast<Color*>(MemAlloc(static_cast<unsigned>(side * side) * sizeof(Color)));
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) pixels[y * side + x] = (x + y) % 2 == 0 ? BLACK : WHITE;
    }
    return Image{pixels, side, side, 1, PIXELFORMAT_UNCOMPRESSED_R8G8B8A8};
}

// A static texture's mipmaps are made on demand; every draw shows what it
// would with them made at upload, as every static texture used to have them.
TEST(WindowRenderer, StaticTexturesDrawAsIfTheirMipmapsWereMadeAtOnce) {
    auto& r = window_renderer();
    struct Case {
        const char* name;
        Rect dest;
        bool pixelart;  // drawn through a shader that snaps where it samples to a grid
        bool mipmaps_made;
        std::optional<bool> grey;  // (108, 108) shows a mipmap level, the squares averaged
    };
    const Case cases[] = {
        {"full size", {100, 100, 64, 64}, false, false, false},
        {"enlarged", {100, 100, 128, 128}, false, false, false},
        {"a quarter", {100, 100, 16, 16}, false, true, true},
        {"narrower only", {100, 100, 24, 64}, false, true, true},
        {"full size through a shader with uniforms", {100, 100, 64, 64}, true, true, std::nullopt},
    };
    for (const Case& c : cases) {
        // Resets the frame state, so that each case starts as a new frame would.
        r.reset_frame_gui_state();  // a new frame, as the frame loop starts one
        const Image image = checkerboard(64);
        // The lazy upload makes no mipmaps yet; the draws below decide whether they are made.
        const Texture2D lazy = r.upload_static_tex("checker", image);
        r.textures.insert_or_assign("checker", lazy);
        // The reference gets its mipmaps at upload and point filtering, and the lazy texture must
        // draw the same as it pixel for pixel.
        Texture2D eager = LoadTextureFromImage(image);
        GenTextureMipmaps(&eager);
        SetTextureFilter(eager, TEXTURE_FILTER_POINT);
        UnloadImage(image);

        const auto draw = [&](Texture2D texture) {
            return [&, texture](RlBackend& rr) {
                if (c.pixelart) rr.use_shader_uniforms("pixelart", {{"u_grain", 16.0f}});
                rr.render_tex(tex::Static{texture}, c.dest, {0, 0}, false, 0);
                if (c.pixelart) EndShaderMode();
            };
        };
        const Frame shown(draw(lazy));
        const Frame reference(draw(eager));
        // Drawing at full size or larger leaves the lazy texture without mipmaps. Drawing it
        // smaller in either direction, or through a shader with uniforms, makes them.
        EXPECT_EQ(r.textures.at("checker").mipmaps > 1, c.mipmaps_made) << c.name;
        int differing = 0;
        // Only the destination rectangle is compared; the rest of both frames is black.
        for (int y = 100; y < 100 + static_cast<int>(c.dest.h); ++y) {
            for (int x = 100; x < 100 + static_cast<int>(c.dest.w); ++x) {
                if (!near_color(shown.at(x, y), reference.at(x, y), 0)) ++differing;
            }
        }
        EXPECT_EQ(differing, 0) << c.name;
        // At a quarter size, or narrower, the pixel at (108, 108) comes from a mipmap level, so it
        // averages black and white squares into grey.
        if (c.grey) {
            const Color middle = shown.at(108, 108);
            EXPECT_EQ(middle.r > 64 && middle.r < 192, *c.grey) << c.name << ": " << int(middle.r);
        }

        // Each case releases its textures and the "checker" entry, so the next upload starts from
        // nothing.
        r.release_texture(lazy);
        r.textures.erase("checker");
        UnloadTexture(eager);
    }
}

class WindowRendererDeathTest : public testing::Test {
  protected:
    void SetUp() override {
        // Threadsafe death tests run the test binary again from the start in the child, so
        // window_renderer opens a fresh window there.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        // The child's error records go to stderr, where EXPECT_EXIT and EXPECT_DEATH match their
        // messages.
        common::log::mirror_to_stderr(true);
        common::log::set_max_level(common::log::Level::Error);
    }
};

TEST_F(WindowRendererDeathTest, UniformOutsideTheShadersListEnds) {
    // u_time is not a uniform of the fade shader's list, so the call logs the name and exits with
    // code 1.
    EXPECT_EXIT(window_renderer().use_shader_uniforms("fade", {{"u_time", 1.0f}}), testing::ExitedWithCode(1),
                "Wrong uniform loc u_time");
}

TEST_F(WindowRendererDeathTest, DrawingWithAnUnknownFontStops) {
    // Measuring with an unknown font falls back to play-24, but drawing with one stops the program
    // with the font's name in the message.
    EXPECT_DEATH(window_renderer().render_text("play-23", "x", WHITE, {10, 10}), "play-23");
}

}  // namespace
}  // namespace window_renderer_test
