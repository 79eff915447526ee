// Drawing read back from the window: shapes, textures, render textures, scissor, matrix stack.
#include "rlgl.h"
#include "window_test_env.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform_test;

namespace {

// Every window test here hands Frame a background colour and a drawing callback and gets back an
// Image of the window, which ExpectPixels checks at chosen coordinates. The test must unload that
// image, along with any texture, render texture or shader it loaded. The texture placement and
// shape suites are parameterised: each case carries its own probe list and is printed by its name.
// Together the cases pin down raylib's behaviour for exclusive right and bottom edges, texture
// source, dest, origin and rotation, flipped render-texture reads, scissor coordinates, the matrix
// stack, custom shaders and their uniforms, and mipmap averaging.
constexpr Color kRed{ 255, 0, 0, 255 };
constexpr Color kGreen{ 0, 255, 0, 255 };
constexpr Color kBlue{ 0, 0, 255, 255 };
constexpr Color kYellow{ 255, 255, 0, 255 };
constexpr Color kBlack{ 0, 0, 0, 255 };

// 4 x 2 RGBA PNG: row 0 red, green, blue, white; row 1 transparent, half-alpha red, black, yellow
const unsigned char kTinyPng[] = { 0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49,
                                   0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06,
                                   0x00, 0x00, 0x00, 0x7f, 0xa8, 0x7d, 0x63, 0x00, 0x00, 0x00, 0x1c, 0x49, 0x44,
                                   0x41, 0x54, 0x78, 0xda, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x0c, 0x19, 0xfe,
                                   0x83, 0x01, 0x03, 0x08, 0x00, 0xc9, 0x06, 0x06, 0xb0, 0x08, 0xc3, 0x7f, 0x00,
                                   0x0c, 0xa8, 0x0f, 0x72, 0xa2, 0x69, 0x07, 0x3d, 0x00, 0x00, 0x00, 0x00, 0x49,
                                   0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82 };

// Texture whose left half is red and right half blue
Texture2D TwoToneTexture(int width, int height)
{
    // The image starts all blue, then columns 0 to width/2 - 1 are painted red. Width 64 gives red
    // at x 0..31 and blue at 32..63; an odd width leaves the extra middle column blue.
    Image image = GenImageColor(width, height, kBlue);
    Color *pixels = static_cast<Color *>(image.data);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width / 2; x++) pixels[y * width + x] = kRed;
    // Only the returned texture needs unloading by the caller, because the CPU image is released
    // right after the upload.
    Texture2D texture = LoadTextureFromImage(image);
    UnloadImage(image);
    return texture;
}

// One expected colour at one window pixel, given in window coordinates with y counted from the
// top.
struct Probe
{
    int x, y;
    Color expected;
};

void ExpectPixels(const Image &image, const std::vector<Probe> &probes, int tolerance = 0)
{
    // EXPECT_TRUE does not abort, so every failing probe is reported, not just the first. The
    // colour is read a second time only to build the message.
    for (const Probe &p : probes)
        EXPECT_TRUE(SameColor(GetImageColor(image, p.x, p.y), p.expected, tolerance))
            << "pixel (" << p.x << ", " << p.y << ") is " << GetImageColor(image, p.x, p.y) << ", expected "
            << p.expected;
}

class WindowRender : public WindowTest
{
};

TEST_F(WindowRender, FilledRectangleCoversExactlyItsPixels)
{
    // A 30 x 40 rectangle at (10, 20) covers x 10..39 and y 20..59. The probes at x 40 and y 60
    // confirm that the right and bottom edges are exclusive, and those at x 9 and y 19 confirm
    // that nothing bleeds out on the left or top.
    Image image = Frame(kBlack, [] { DrawRectangle(10, 20, 30, 40, kRed); });
    ExpectPixels(image, { { 10, 20, kRed },
                          { 39, 59, kRed },
                          { 25, 40, kRed },
                          { 9, 20, kBlack },
                          { 10, 19, kBlack },
                          { 40, 59, kBlack },
                          { 39, 60, kBlack } });
    UnloadImage(image);
}

TEST_F(WindowRender, ClearFillsTheWholeWindow)
{
    // The readback must be exactly the window's size, and the clear colour must reach two opposite
    // corners.
    Image image = Frame(Color{ 89, 153, 106, 255 }, [] {});
    EXPECT_EQ(image.width, kWindowWidth);
    EXPECT_EQ(image.height, kWindowHeight);
    ExpectPixels(image,
                 { { 0, 0, { 89, 153, 106, 255 } }, { kWindowWidth - 1, kWindowHeight - 1, { 89, 153, 106, 255 } } });
    UnloadImage(image);
}

TEST_F(WindowRender, PngDecodesAndDrawsItsPixels)
{
    Image png = LoadImageFromMemory(".png", kTinyPng, sizeof(kTinyPng));
    ASSERT_TRUE(IsImageValid(png));
    EXPECT_EQ(png.width, 4);
    EXPECT_EQ(png.height, 2);
    EXPECT_EQ(png.format, PIXELFORMAT_UNCOMPRESSED_R8G8B8A8);
    // Texel (1, 1) keeps alpha 128 after decoding, so the blend check below relies on real
    // translucency rather than premultiplied colour.
    EXPECT_TRUE(SameColor(GetImageColor(png, 1, 1), Color{ 255, 0, 0, 128 }));
    Texture2D texture = LoadTextureFromImage(png);
    UnloadImage(png);
    ASSERT_TRUE(IsTextureValid(texture));

    // Each texel becomes a 10 x 10 block; the half-transparent red blends over blue
    Image image = Frame(kBlue, [&] {
        // Source 4 x 2 stretched to a 40 x 20 dest makes every texel a 10 x 10 block. The probes
        // sit at block centres, +5 from each block's corner.
        DrawTexturePro(texture, { 0, 0, 4, 2 }, { 100, 100, 40, 20 }, { 0, 0 }, 0, WHITE);
    });
    // Half-alpha red over blue gives 255 * 128/255 = 128 red and 255 * 127/255 = 127 blue, hence
    // (128, 0, 127). Tolerance 1 absorbs rounding in the blend. The fully transparent texel at
    // (105, 115) shows the blue background.
    ExpectPixels(image,
                 { { 105, 105, kRed },
                   { 115, 105, kGreen },
                   { 125, 105, kBlue },
                   { 135, 105, WHITE },
                   { 105, 115, kBlue },
                   { 115, 115, { 128, 0, 127, 255 } },
                   { 125, 115, kBlack },
                   { 135, 115, kYellow } },
                 1);
    UnloadImage(image);
    UnloadTexture(texture);
}

TEST_F(WindowRender, PngRejectsWrongTypeAndCorruptData)
{
    // These bytes are valid PNG data, but the ".ogg" extension makes the load fail anyway.
    EXPECT_FALSE(IsImageValid(LoadImageFromMemory(".ogg", kTinyPng, sizeof(kTinyPng))));
    // Keeping only the first 40 bytes truncates the file, and that must also produce an invalid
    // image rather than a partial one.
    std::vector<unsigned char> corrupt(kTinyPng, kTinyPng + 40);
    EXPECT_FALSE(IsImageValid(LoadImageFromMemory(".png", corrupt.data(), static_cast<int>(corrupt.size()))));
    // Loading a texture from an empty Image gives id 0 instead of uploading anything.
    EXPECT_EQ(LoadTextureFromImage(Image{}).id, 0u);
}

// source is in texels, dest in window pixels, origin is measured from dest's top-left and is both
// the anchor and the pivot, and rotation is in degrees clockwise on screen.
struct PlacementCase
{
    const char *name;
    Rectangle source;
    Rectangle dest;
    Vector2 origin;
    float rotation;
    std::vector<Probe> probes;
};

// Printed by name in test listings
void PrintTo(const PlacementCase &c, std::ostream *out)
{
    *out << c.name;
}

class WindowTexturePlacement : public WindowTest, public ::testing::WithParamInterface<PlacementCase>
{
};

// A 64 x 32 texture, left half red and right half blue, on black
TEST_P(WindowTexturePlacement, MatchesRaylibGeometry)
{
    const PlacementCase &c = GetParam();
    Texture2D texture = TwoToneTexture(64, 32);
    // Each case gets a fresh 64 x 32 two-tone texture drawn with a WHITE tint, so the probes see
    // the texel colours unchanged.
    Image image = Frame(kBlack, [&] { DrawTexturePro(texture, c.source, c.dest, c.origin, c.rotation, WHITE); });
    ExpectPixels(image, c.probes);
    UnloadImage(image);
    UnloadTexture(texture);
}

// In origin_shifts, dest.x 200 minus origin 10 places the picture at x 190..253. In
// rotated_about_origin, origin (32, 16) is the centre and lands at (300, 200); after turning 90
// degrees the picture spans x 284..316 and y 168..232, so (285, 199) is red and (282, 200) is
// black. A negative source width swaps which side shows red. scaled_part squeezes the all-red left
// 32 x 32 into x 200..215.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowTexturePlacement,
    ::testing::Values(
        PlacementCase{ "plain",
                       { 0, 0, 64, 32 },
                       { 200, 100, 64, 32 },
                       { 0, 0 },
                       0,
                       { { 201, 101, kRed }, { 262, 130, kBlue }, { 199, 110, kBlack }, { 264, 110, kBlack } } },
        // dest.x/y is where the origin lands: origin (10, 0) moves the picture 10 pixels left
        PlacementCase{ "origin_shifts",
                       { 0, 0, 64, 32 },
                       { 200, 100, 64, 32 },
                       { 10, 0 },
                       0,
                       { { 190, 110, kRed }, { 252, 110, kBlue }, { 189, 110, kBlack }, { 254, 110, kBlack } } },
        // 90 degrees clockwise about the centre: the red left half ends up on top
        PlacementCase{ "rotated_about_origin",
                       { 0, 0, 64, 32 },
                       { 300, 200, 64, 32 },
                       { 32, 16 },
                       90,
                       { { 300, 180, kRed },
                         { 300, 220, kBlue },
                         { 285, 199, kRed },
                         { 314, 200, kBlue },
                         { 282, 200, kBlack },
                         { 317, 200, kBlack },
                         { 300, 166, kBlack },
                         { 300, 233, kBlack } } },
        PlacementCase{ "negative_source_width_mirrors",
                       { 0, 0, -64, 32 },
                       { 200, 100, 64, 32 },
                       { 0, 0 },
                       0,
                       { { 201, 101, kBlue }, { 262, 130, kRed } } },
        PlacementCase{ "scaled_part",
                       { 0, 0, 32, 32 },
                       { 200, 100, 16, 16 },
                       { 0, 0 },
                       0,
                       { { 214, 114, kRed }, { 216, 110, kBlack } } }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(WindowRender, RenderTextureDrawsUprightWithNegativeSourceHeight)
{
    // A 64 x 64 off-screen target. The test fails at once if it could not be created.
    RenderTexture2D target = LoadRenderTexture(64, 64);
    ASSERT_TRUE(IsRenderTextureValid(target));
    BeginDrawing();
    // The texture pass is nested inside BeginDrawing, and the window is cleared to black only
    // after EndTextureMode, so this second clear does not touch the target.
    BeginTextureMode(target);
    ClearBackground(BLANK);
    DrawRectangle(0, 0, 64, 16, kGreen);  // top band, in the target's own coordinates
    DrawRectangle(48, 48, 16, 16, kRed);  // bottom-right corner
    EndTextureMode();
    ClearBackground(kBlack);
    // Render textures read upside down, so a source height of -64 flips the copy upright: the
    // green band lands at y 100..115 and the red corner at x 148..163, y 148..163.
    DrawTexturePro(target.texture, { 0, 0, 64, -64 }, { 100, 100, 64, 64 }, { 0, 0 }, 0, WHITE);
    // With a positive height the copy at x 300 is inverted: green moves to y 148..163 and red to x
    // 348..363, y 100..115.
    DrawTexturePro(target.texture, { 0, 0, 64, 64 }, { 300, 100, 64, 64 }, { 0, 0 }, 0, WHITE);
    // The screen is read before EndDrawing, while this frame's drawing is still in the buffer.
    Image image = LoadImageFromScreen();
    EndDrawing();

    ExpectPixels(image, { { 130, 105, kGreen },
                          { 160, 160, kRed },
                          { 130, 130, kBlack },
                          // without the flip the picture is upside down
                          { 330, 160, kGreen },
                          { 360, 105, kRed } });
    EXPECT_EQ(GetScreenWidth(), kWindowWidth) << "the window projection is back after EndTextureMode";
    UnloadImage(image);
    UnloadRenderTexture(target);
}

TEST_F(WindowRender, NestedScissorsClipToTheInnerRectangleThenTheOuterAgain)
{
    // Window-space rectangles converted to GL scissor coordinates (y from the bottom)
    auto scissor = [](int x, int y, int w, int h) { rlScissor(x, GetRenderHeight() - (y + h), w, h); };
    // The probes show that every draw keeps the scissor that was set when it was issued, including
    // the yellow square queued before any scissor existed.
    Image image = Frame(kBlack, [&] {
        DrawRectangle(0, 0, 20, 20, kYellow);  // pending when the scissor starts: unclipped
        rlEnableScissorTest();
        scissor(100, 100, 200, 100);
        DrawRectangle(0, 0, kWindowWidth, kWindowHeight, kRed);
        scissor(150, 120, 50, 40);
        DrawRectangle(0, 0, kWindowWidth, kWindowHeight, kGreen);
        scissor(100, 100, 200, 100);
        DrawRectangle(280, 190, 100, 100, kBlue);  // clipped by the outer rectangle again
        rlDisableScissorTest();
        DrawRectangle(600, 440, 10, 10, kYellow);
    });
    // The outer scissor covers x 100..299 and y 100..199, and the inner one x 150..199, y
    // 120..159. The blue rectangle at 280..379 x 190..289 is cut back to x 280..299, y 190..199,
    // so (300, 195) and (290, 200) stay black.
    ExpectPixels(image, { { 5, 5, kYellow },
                          { 101, 101, kRed },
                          { 299, 101, kRed },
                          { 99, 150, kBlack },
                          { 150, 120, kGreen },
                          { 199, 159, kGreen },
                          { 200, 159, kRed },
                          { 150, 160, kRed },
                          { 290, 195, kBlue },
                          { 300, 195, kBlack },
                          { 290, 200, kBlack },
                          { 605, 445, kYellow } });
    UnloadImage(image);
}

TEST_F(WindowRender, ScissorModeTakesYFromTheTopAndClearStaysInside)
{
    // BeginScissorMode takes its y from the top of the window, unlike raw rlScissor. The clear
    // inside it only fills x 10..29, y 10..29.
    Image image = Frame(kBlack, [] {
        DrawRectangle(0, 0, 5, 5, kYellow);  // pending: drawn before the clear, not wiped by it
        BeginScissorMode(10, 10, 20, 20);
        ClearBackground(kRed);
        DrawRectangle(0, 0, 15, 15, kGreen);
        EndScissorMode();
    });
    // The green rectangle 0..14 is clipped to 10..14. The rest of the scissor box keeps the red
    // clear, and everything outside keeps the black background.
    ExpectPixels(image, { { 2, 2, kYellow },
                          { 10, 10, kGreen },
                          { 14, 14, kGreen },
                          { 29, 29, kRed },
                          { 9, 12, kBlack },
                          { 30, 15, kBlack },
                          { 15, 30, kBlack } });
    UnloadImage(image);
}

TEST_F(WindowRender, MatrixStackTransformsFollowingShapesOnly)
{
    Image image = Frame(kBlack, [] {
        rlPushMatrix();
        // The translation comes before the rotation, so the shapes are turned about (100, 100)
        // rather than about the origin. Local +x maps to screen +y and local +y to screen -x.
        rlTranslatef(100, 100, 0);
        rlRotatef(90, 0, 0, 1);
        // Local x 0..20 maps to screen y 100..120, and local y 0..10 to screen x 90..100.
        DrawRectangle(0, 0, 20, 10, kRed);  // turned about (100, 100): x 90..100, y 100..120
        rlPushMatrix();
        // The nested push adds local (0, 50), which is screen x 100 - 50 = 50. The 4 x 4 square
        // therefore covers x 46..50.
        rlTranslatef(0, 50, 0);             // local y of the rotated frame is screen -x
        DrawRectangle(0, 0, 4, 4, kGreen);  // x 46..50, y 100..104
        rlPopMatrix();
        // Two pushes are matched by two pops. If a pop were dropped, the blue square would stay
        // rotated and move off (2, 2).
        rlPopMatrix();
        DrawRectangle(0, 0, 5, 5, kBlue);  // identity again
    });
    ExpectPixels(image, { { 91, 101, kRed },
                          { 99, 118, kRed },
                          { 101, 101, kBlack },
                          { 95, 121, kBlack },
                          { 47, 101, kGreen },
                          { 2, 2, kBlue } });
    UnloadImage(image);
}

struct ShapeCase
{
    const char *name;
    // A plain function pointer, so each case's draw is a lambda with no captures.
    void (*draw)();
    std::vector<Probe> probes;
    // The allowed colour difference for this case; it stays 0 unless the case sets it.
    int tolerance = 0;
};

// Printed by name in test listings
void PrintTo(const ShapeCase &c, std::ostream *out)
{
    *out << c.name;
}

class WindowShapes : public WindowTest, public ::testing::WithParamInterface<ShapeCase>
{
};

TEST_P(WindowShapes, CoverWhatRaylibCovers)
{
    Image image = Frame(kBlack, GetParam().draw);
    ExpectPixels(image, GetParam().probes, GetParam().tolerance);
    UnloadImage(image);
}

// gradient_corner_order samples the extreme corners of an interpolated fill, so tolerance 4 is
// allowed there. lines_ex_inside draws its 4-pixel border inward: x 100..103 and 146..149 are red
// and x 104 is black.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowShapes,
    ::testing::Values(
        // Colours land counter-clockwise from the top left: the third on the bottom-right corner
        ShapeCase{ "gradient_corner_order",
                   [] {
                       DrawRectangleGradientEx({ 100, 100, 100, 100 }, kRed, kGreen, kBlue, kYellow);
                   },
                   { { 100, 100, kRed }, { 100, 199, kGreen }, { 199, 199, kBlue }, { 199, 100, kYellow } },
                   4 },
        ShapeCase{
            "lines_ex_inside",
            [] {
                DrawRectangleLinesEx({ 100, 100, 50, 50 }, 4, kRed);
            },
            { { 100, 100, kRed }, { 103, 125, kRed }, { 104, 125, kBlack }, { 99, 125, kBlack }, { 146, 125, kRed } } },
        // The card frame: a rectangle inset by 8 with an 8-pixel outline reaches the canvas edge
        ShapeCase{ "rounded_lines_ex_outside",
                   [] {
                       // The radius is roundness * min(width, height)/2 = (16/240) * 240/2 = 8.
                       // The 8-pixel outline grows outward, covering x 0..7 and 248..255 and y
                       // 0..7 and 384..391, while the rounded corner leaves (0, 0) black.
                       DrawRectangleRoundedLinesEx({ 8, 8, 240, 376 }, 16.0f / 240, 5, 8, kRed);
                   },
                   { { 0, 200, kRed },
                     { 7, 200, kRed },
                     { 8, 200, kBlack },
                     { 255, 200, kRed },
                     { 256, 200, kBlack },
                     { 128, 0, kRed },
                     { 128, 391, kRed },
                     { 0, 0, kBlack } } },
        ShapeCase{ "rounded_fill_cuts_corners",
                   [] {
                       // The radius is 0.8 * 50/2 = 20. The corner pixels fall outside the arcs,
                       // while the middle of the top edge (150, 100) is filled.
                       DrawRectangleRounded({ 100, 100, 100, 50 }, 0.8f, 5, kRed);
                   },
                   { { 100, 100, kBlack },
                     { 101, 125, kRed },
                     { 150, 100, kRed },
                     { 198, 148, kBlack },
                     { 150, 149, kRed } } },
        ShapeCase{ "rounded_zero_roundness_is_rectangle",
                   [] {
                       DrawRectangleRounded({ 100, 100, 10, 10 }, 0, 5, kRed);
                   },
                   { { 100, 100, kRed }, { 109, 109, kRed } } },
        ShapeCase{
            "translucent_rounded_blends_evenly",
            [] {
                // Alpha 128 over black gives 128 red wherever the shape is. Equal values in the
                // middle, at the side and near the top mean that the arcs and bands never overlap
                // and blend twice.
                DrawRectangleRounded({ 100, 100, 100, 50 }, 0.5f, 5, { 255, 0, 0, 128 });
            },
            { { 150, 125, { 128, 0, 0, 255 } }, { 103, 125, { 128, 0, 0, 255 } }, { 150, 102, { 128, 0, 0, 255 } } } },
        ShapeCase{ "circle",
                   [] { DrawCircle(200, 200, 20, kGreen); },
                   { { 200, 200, kGreen },
                     { 200, 182, kGreen },
                     { 217, 200, kGreen },
                     { 185, 185, kBlack },
                     { 222, 200, kBlack } } },
        ShapeCase{ "thick_line",
                   [] {
                       // A width of 6 centred on y 100 fills y 97..102. The line has no cap, so x
                       // 99, before the start point, stays black.
                       DrawLineEx({ 100, 100 }, { 200, 100 }, 6, kBlue);
                   },
                   { { 150, 97, kBlue },
                     { 150, 102, kBlue },
                     { 150, 95, kBlack },
                     { 150, 104, kBlack },
                     { 99, 100, kBlack } } },
        ShapeCase{ "rotated_rectangle",
                   [] {
                       // Origin (20, 5) is the rectangle's centre, so turning 90 degrees stands
                       // the 40 x 10 bar upright about (200, 200): x 195..204 and y 180..219.
                       DrawRectanglePro({ 200, 200, 40, 10 }, { 20, 5 }, 90, kRed);
                   },
                   { { 200, 182, kRed }, { 200, 218, kRed }, { 210, 200, kBlack }, { 215, 200, kBlack } } }),
    [](const auto &info) { return std::string(info.param.name); });

// Shaders as the client writes them: the sampler is called `tex`, the vertex shader reads vertexNormal too
const char *kVertexShader = R"(#version 330
in vec3 vertexPosition;
in vec2 vertexTexCoord;
in vec3 vertexNormal;
in vec4 vertexColor;
uniform mat4 mvp;
out vec2 fragTexCoord;
out vec4 fragColor;
void main()
{
    fragTexCoord = vertexTexCoord;
    fragColor = vertexColor;
    gl_Position = mvp*vec4(vertexPosition, 1.0);
}
)";

// Multiplying rgb by 0.55 turns 255 into 140.25, so the probes expect 140. Alpha is passed
// through.
const char *kFadeShader = R"(#version 330
in vec2 fragTexCoord;
in vec4 fragColor;
uniform sampler2D tex;
out vec4 finalColor;
void main()
{
    vec4 texelColor = texture(tex, fragTexCoord);
    finalColor = vec4(texelColor.rgb*0.55, texelColor.a);
}
)";

// With u_intensity 1 the output is u_color alone, whatever the texture or the vertex colour is.
const char *kTintShader = R"(#version 330
in vec2 fragTexCoord;
in vec4 fragColor;
uniform sampler2D tex;
uniform vec4 u_color;
uniform float u_intensity;
out vec4 finalColor;
void main()
{
    finalColor = mix(texture(tex, fragTexCoord), u_color, u_intensity);
}
)";

class WindowShader : public WindowTest
{
};

TEST_F(WindowShader, CustomShaderWithTexSamplerChangesPixels)
{
    // This is compiled with the vertex shader above, which also declares vertexNormal, and a
    // sampler named tex.
    Shader fade = LoadShaderFromMemory(kVertexShader, kFadeShader);
    ASSERT_NE(fade.id, 0u);
    ASSERT_NE(fade.locs, nullptr);
    EXPECT_GE(GetShaderLocation(fade, "tex"), 0);
    // The loader must have found the mvp uniform in the vertex shader by its standard name.
    EXPECT_GE(fade.locs[SHADER_LOC_MATRIX_MVP], 0);
    Texture2D texture = TwoToneTexture(64, 32);

    Image image = Frame(kBlack, [&] {
        BeginShaderMode(fade);
        DrawTexturePro(texture, { 0, 0, 64, 32 }, { 100, 100, 64, 32 }, { 0, 0 }, 0, WHITE);
        EndShaderMode();
        // The second copy is drawn after EndShaderMode and must come out plain red, which shows
        // that the custom shader is turned off again.
        DrawTexturePro(texture, { 0, 0, 64, 32 }, { 300, 100, 64, 32 }, { 0, 0 }, 0, WHITE);
    });
    ExpectPixels(image, { { 110, 110, { 140, 0, 0, 255 } }, { 150, 110, { 0, 0, 140, 255 } }, { 310, 110, kRed } }, 1);
    UnloadImage(image);
    UnloadTexture(texture);
    UnloadShader(fade);
}

// The draws are batched, but each rectangle must still use the uniform values that were set when
// it was drawn.
TEST_F(WindowShader, UniformSetBetweenDrawsAppliesOnlyToLaterDraws)
{
    Shader tint = LoadShaderFromMemory(kVertexShader, kTintShader);
    ASSERT_NE(tint.id, 0u);
    int colorLoc = GetShaderLocation(tint, "u_color");
    int intensityLoc = GetShaderLocation(tint, "u_intensity");
    ASSERT_GE(colorLoc, 0);
    ASSERT_GE(intensityLoc, 0);

    Image image = Frame(kBlack, [&] {
        const float green[4] = { 0, 1, 0, 1 }, blue[4] = { 0, 0, 1, 1 }, full = 1.0f;
        BeginShaderMode(tint);
        // Intensity 1 makes the tint replace the white colour completely, so the probes see pure
        // green and then pure blue.
        SetShaderValue(tint, intensityLoc, &full, SHADER_UNIFORM_FLOAT);
        SetShaderValue(tint, colorLoc, green, SHADER_UNIFORM_VEC4);
        DrawRectangle(10, 10, 20, 20, WHITE);
        SetShaderValue(tint, colorLoc, blue, SHADER_UNIFORM_VEC4);
        DrawRectangle(40, 10, 20, 20, WHITE);
        EndShaderMode();
        // This rectangle is drawn after EndShaderMode with the default shader, so it comes out
        // WHITE.
        DrawRectangle(70, 10, 20, 20, WHITE);
    });
    ExpectPixels(image, { { 20, 20, kGreen }, { 50, 20, kBlue }, { 80, 20, WHITE } });
    UnloadImage(image);
    UnloadShader(tint);
}

TEST_F(WindowShader, FailedCompileGivesIdZeroAndNullGivesDefault)
{
    // The fragment source does not compile, so the result has id 0 and does not count as valid.
    Shader broken = LoadShaderFromMemory(kVertexShader, "#version 330\nvoid main() { this is not glsl }\n");
    EXPECT_EQ(broken.id, 0u);
    EXPECT_FALSE(IsShaderValid(broken));
    // Passing null for both sources yields the default shader's id, and this shader is not
    // unloaded here.
    Shader defaults = LoadShaderFromMemory(nullptr, nullptr);
    EXPECT_EQ(defaults.id, rlGetShaderIdDefault());
    // With a null vertex source, the custom fragment shader is linked to a default vertex stage.
    Shader fragmentOnly = LoadShaderFromMemory(nullptr, kFadeShader);
    EXPECT_TRUE(IsShaderValid(fragmentOnly));
    UnloadShader(fragmentOnly);
}

TEST_F(WindowRender, MipmapsAverageAMinifiedCheckerboard)
{
    // 64 x 64 one-pixel black and white checkerboard drawn at 8 x 8
    Image checker = GenImageColor(64, 64, kBlack);
    Color *pixels = static_cast<Color *>(checker.data);
    // i % 64 is x and i / 64 is y. Pixels where x + y is even become white, giving a one-pixel
    // checkerboard.
    for (int i = 0; i < 64 * 64; i++)
        if (((i % 64) + (i / 64)) % 2 == 0) pixels[i] = WHITE;
    // Both textures are uploaded from the same image before it is unloaded, and only one of them
    // then gets mipmaps.
    Texture2D plain = LoadTextureFromImage(checker);
    Texture2D mipmapped = LoadTextureFromImage(checker);
    UnloadImage(checker);
    GenTextureMipmaps(&mipmapped);
    // A 64-pixel square halves down to 32, 16, 8, 4, 2 and 1, which makes 7 levels.
    EXPECT_EQ(mipmapped.mipmaps, 7);
    EXPECT_EQ(plain.mipmaps, 1);
    SetTextureFilter(mipmapped, TEXTURE_FILTER_TRILINEAR);
    SetTextureFilter(plain, TEXTURE_FILTER_POINT);

    Image image = Frame(kBlack, [&] {
        // Drawing 64 texels into 8 pixels is an 8x reduction. Trilinear filtering then reads a
        // level where the checkerboard has averaged to grey, about 128.
        DrawTexturePro(mipmapped, { 0, 0, 64, 64 }, { 100, 100, 8, 8 }, { 0, 0 }, 0, WHITE);
        DrawTexturePro(plain, { 0, 0, 64, 64 }, { 200, 100, 8, 8 }, { 0, 0 }, 0, WHITE);
    });
    EXPECT_NEAR(GetImageColor(image, 104, 104).r, 128, 10) << "averaged by the mipmap chain";
    // With point sampling and no mipmaps, each screen pixel takes exactly one texel, so every
    // value is 0 or 255.
    for (int x = 200; x < 208; x++) {
        unsigned char r = GetImageColor(image, x, 104).r;
        EXPECT_TRUE((r == 0) || (r == 255)) << "point sampling without mipmaps picks single texels, got " << int(r);
    }
    UnloadImage(image);
    UnloadTexture(plain);
    UnloadTexture(mipmapped);
}

}  // namespace
