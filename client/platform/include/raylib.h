/**********************************************************************************************
*
*   raylib.h - the raylib 5.5 interface of the Brasswick platform layer
*
*   Declares the raylib 5.5 types, constants and functions the client uses, with raylib's own
*   names, signatures, field orders and values, so the client compiles unchanged against a
*   distribution's raylib 5.5 (BRASSWICK_SYSTEM_RAYLIB) or against this layer.
*
*   Index
*     1. Defines and colours
*     2. Types
*     3. Enumerations
*     4. Window, drawing modes, shaders, timing, logging        (src/core_window.cpp, shaders.cpp)
*     5. Input                                                   (src/input.cpp)
*     6. Shapes                                                  (src/shapes.cpp)
*     7. Images and textures                                     (src/textures.cpp)
*     8. Fonts and text                                          (src/text.cpp)
*     9. Audio                                                   (src/audio.cpp)
*
**********************************************************************************************/
#ifndef RAYLIB_H
#define RAYLIB_H

#include <stdarg.h>

#define RAYLIB_VERSION_MAJOR 5
#define RAYLIB_VERSION_MINOR 5
#define RAYLIB_VERSION_PATCH 0
#define RAYLIB_VERSION "5.5"

#ifndef RLAPI
#define RLAPI
#endif

//----------------------------------------------------------------------------------
// 1. Defines and colours
//----------------------------------------------------------------------------------
#ifndef PI
#define PI 3.14159265358979323846f
#endif
#ifndef DEG2RAD
#define DEG2RAD (PI / 180.0f)
#endif
#ifndef RAD2DEG
#define RAD2DEG (180.0f / PI)
#endif

#if defined(__cplusplus)
#define CLITERAL(type) type
#else
#define CLITERAL(type) (type)
#endif

#define LIGHTGRAY                                                                                                      \
    CLITERAL(Color)                                                                                                    \
    {                                                                                                                  \
        200, 200, 200, 255                                                                                             \
    }
#define GRAY                                                                                                           \
    CLITERAL(Color)                                                                                                    \
    {                                                                                                                  \
        130, 130, 130, 255                                                                                             \
    }
#define DARKGRAY                                                                                                       \
    CLITERAL(Color)                                                                                                    \
    {                                                                                                                  \
        80, 80, 80, 255                                                                                                \
    }
#define YELLOW                                                                                                         \
    CLITERAL(Color)                                                                                                    \
    {                                                                                                                  \
        253, 249, 0, 255                                                                                               \
    }
#define GOLD                                                                                                           \
    CLITERAL(Color)                                                                                                    \
    {                                                                                                                  \
        255, 203, 0, 255                                                                                               \
    }
#define ORANGE                                                                                                         \
    CLITERAL(Color)                                                                                                    \
    {                                                                                                                  \
        255, 161, 0, 255                                                                                               \
    }
#define PINK                                                                                                           \
    CLITERAL(Color)                                                                                                    \
    {                                                                                                                  \
        255, 109, 194, 255                                                                                             \
    }
#define RED                                                                                                            \
    CLITERAL(Color)                                                                                                    \
    {                                                                                                                  \
        230, 41, 55, 255                                                                                               \
    }
#define MAROON                                                                                                         \
    CLITERAL(Color)                                                                                                    \
    {                                                                                                                  \
        190, 33, 55, 255                                                                                               \
    }
#define GREEN                                                                                                          \
    CLITERAL(Color)                                                                                                    \
    {                                                                                                                  \
        0, 228, 48, 255                                                                                                \
    }
#define LIME                                                                                                           \
    CLITERAL(Color)                                                                                                    \
    {                                                                                                                  \
        0, 158, 47, 255                                                                                                \
    }
#define DARKGREEN                                                                                                      \
    CLITERAL(Color)                                                                                                    \
    {                                                                                                                  \
        0, 117, 44, 255                                                                                                \
    }
#define SKYBLUE                                                                                                        \
    CLITERAL(Color)                                                                                                    \
    {                                                                                                                  \
        102, 191, 255, 255                                                                                             \
    }
#define BLUE                                                                                                           \
    CLITERAL(Color)                                                                                                    \
    {                                                                                                                  \
        0, 121, 241, 255                                                                                               \
    }
#define DARKBLUE                                                                                                       \
    CLITERAL(Color)                                                                                                    \
    {                                                                                                                  \
        0, 82, 172, 255                                                                                                \
    }
#define PURPLE                                                                                                         \
    CLITERAL(Color)                                                                                                    \
    {                                                                                                                  \
        200, 122, 255, 255                                                                                             \
    }
#define VIOLET                                                                                                         \
    CLITERAL(Color)                                                                                                    \
    {                                                                                                                  \
        135, 60, 190, 255                                                                                              \
    }
#define DARKPURPLE                                                                                                     \
    CLITERAL(Color)                                                                                                    \
    {                                                                                                                  \
        112, 31, 126, 255                                                                                              \
    }
#define BEIGE                                                                                                          \
    CLITERAL(Color)                                                                                                    \
    {                                                                                                                  \
        211, 176, 131, 255                                                                                             \
    }
#define BROWN                                                                                                          \
    CLITERAL(Color)                                                                                                    \
    {                                                                                                                  \
        127, 106, 79, 255                                                                                              \
    }
#define DARKBROWN                                                                                                      \
    CLITERAL(Color)                                                                                                    \
    {                                                                                                                  \
        76, 63, 47, 255                                                                                                \
    }
#define WHITE                                                                                                          \
    CLITERAL(Color)                                                                                                    \
    {                                                                                                                  \
        255, 255, 255, 255                                                                                             \
    }
#define BLACK                                                                                                          \
    CLITERAL(Color)                                                                                                    \
    {                                                                                                                  \
        0, 0, 0, 255                                                                                                   \
    }
#define BLANK                                                                                                          \
    CLITERAL(Color)                                                                                                    \
    {                                                                                                                  \
        0, 0, 0, 0                                                                                                     \
    }
#define MAGENTA                                                                                                        \
    CLITERAL(Color)                                                                                                    \
    {                                                                                                                  \
        255, 0, 255, 255                                                                                               \
    }
#define RAYWHITE                                                                                                       \
    CLITERAL(Color)                                                                                                    \
    {                                                                                                                  \
        245, 245, 245, 255                                                                                             \
    }

//----------------------------------------------------------------------------------
// 2. Types
//----------------------------------------------------------------------------------
#if !defined(__cplusplus) && !defined(RL_BOOL_TYPE)
#include <stdbool.h>
#define RL_BOOL_TYPE
#endif

typedef struct Vector2
{
    float x;
    float y;
} Vector2;
typedef struct Vector3
{
    float x;
    float y;
    float z;
} Vector3;
typedef struct Vector4
{
    float x;
    float y;
    float z;
    float w;
} Vector4;

typedef struct Color
{
    unsigned char r;
    unsigned char g;
    unsigned char b;
    unsigned char a;
} Color;

typedef struct Rectangle
{
    float x;
    float y;
    float width;
    float height;
} Rectangle;

// Pixel data in CPU memory
typedef struct Image
{
    void *data;   // Pixel data
    int width;    // Width in pixels
    int height;   // Height in pixels
    int mipmaps;  // Mipmap levels, 1 by default
    int format;   // PixelFormat
} Image;

// Pixel data in GPU memory
typedef struct Texture
{
    unsigned int id;  // OpenGL texture id
    int width;        // Width in pixels
    int height;       // Height in pixels
    int mipmaps;      // Mipmap levels, 1 by default
    int format;       // PixelFormat
} Texture;
typedef Texture Texture2D;

// Off-screen framebuffer with a colour texture and a depth buffer
typedef struct RenderTexture
{
    unsigned int id;  // OpenGL framebuffer id
    Texture texture;  // Colour attachment
    Texture depth;    // Depth attachment
} RenderTexture;
typedef RenderTexture RenderTexture2D;

// One glyph of a font
typedef struct GlyphInfo
{
    int value;     // Unicode code point
    int offsetX;   // Drawing offset X
    int offsetY;   // Drawing offset Y
    int advanceX;  // Horizontal advance
    Image image;   // Glyph bitmap
} GlyphInfo;

// Font: glyphs plus their atlas texture
typedef struct Font
{
    int baseSize;       // Size the glyphs were baked at
    int glyphCount;     // Number of glyphs
    int glyphPadding;   // Padding around each glyph in the atlas
    Texture2D texture;  // Glyph atlas
    Rectangle *recs;    // Glyph rectangles in the atlas
    GlyphInfo *glyphs;  // Glyph metrics and bitmaps
} Font;

// Compiled shader program with its location table (SHADER_LOC_*)
typedef struct Shader
{
    unsigned int id;  // OpenGL program id
    int *locs;        // Locations, RL_MAX_SHADER_LOCATIONS entries
} Shader;

// Decoded audio samples
typedef struct Wave
{
    unsigned int frameCount;  // Frames (samples per channel)
    unsigned int sampleRate;  // Frames per second
    unsigned int sampleSize;  // Bits per sample: 8, 16 or 32
    unsigned int channels;    // 1 mono, 2 stereo
    void *data;               // Interleaved samples
} Wave;

typedef struct rAudioBuffer rAudioBuffer;
typedef struct rAudioProcessor rAudioProcessor;

// Playback channel of a sound
typedef struct AudioStream
{
    rAudioBuffer *buffer;        // Device-side buffer (NULL without an audio device)
    rAudioProcessor *processor;  // Unused here
    unsigned int sampleRate;
    unsigned int sampleSize;
    unsigned int channels;
} AudioStream;

// Sound loaded into the audio device
typedef struct Sound
{
    AudioStream stream;
    unsigned int frameCount;
} Sound;

//----------------------------------------------------------------------------------
// 3. Enumerations
//----------------------------------------------------------------------------------
typedef enum
{
    FLAG_VSYNC_HINT = 0x00000040,
    FLAG_FULLSCREEN_MODE = 0x00000002,
    FLAG_WINDOW_RESIZABLE = 0x00000004,
    FLAG_WINDOW_UNDECORATED = 0x00000008,
    FLAG_WINDOW_HIDDEN = 0x00000080,
    FLAG_WINDOW_MINIMIZED = 0x00000200,
    FLAG_WINDOW_MAXIMIZED = 0x00000400,
    FLAG_WINDOW_UNFOCUSED = 0x00000800,
    FLAG_WINDOW_TOPMOST = 0x00001000,
    FLAG_WINDOW_ALWAYS_RUN = 0x00000100,
    FLAG_WINDOW_TRANSPARENT = 0x00000010,
    FLAG_WINDOW_HIGHDPI = 0x00002000,
    FLAG_WINDOW_MOUSE_PASSTHROUGH = 0x00004000,
    FLAG_BORDERLESS_WINDOWED_MODE = 0x00008000,
    FLAG_MSAA_4X_HINT = 0x00000020,
    FLAG_INTERLACED_HINT = 0x00010000
} ConfigFlags;

typedef enum
{
    LOG_ALL = 0,
    LOG_TRACE,
    LOG_DEBUG,
    LOG_INFO,
    LOG_WARNING,
    LOG_ERROR,
    LOG_FATAL,
    LOG_NONE
} TraceLogLevel;

// Keyboard keys: GLFW's key codes
typedef enum
{
    KEY_NULL = 0,
    KEY_APOSTROPHE = 39,
    KEY_COMMA = 44,
    KEY_MINUS = 45,
    KEY_PERIOD = 46,
    KEY_SLASH = 47,
    KEY_ZERO = 48,
    KEY_ONE = 49,
    KEY_TWO = 50,
    KEY_THREE = 51,
    KEY_FOUR = 52,
    KEY_FIVE = 53,
    KEY_SIX = 54,
    KEY_SEVEN = 55,
    KEY_EIGHT = 56,
    KEY_NINE = 57,
    KEY_SEMICOLON = 59,
    KEY_EQUAL = 61,
    KEY_A = 65,
    KEY_B = 66,
    KEY_C = 67,
    KEY_D = 68,
    KEY_E = 69,
    KEY_F = 70,
    KEY_G = 71,
    KEY_H = 72,
    KEY_I = 73,
    KEY_J = 74,
    KEY_K = 75,
    KEY_L = 76,
    KEY_M = 77,
    KEY_N = 78,
    KEY_O = 79,
    KEY_P = 80,
    KEY_Q = 81,
    KEY_R = 82,
    KEY_S = 83,
    KEY_T = 84,
    KEY_U = 85,
    KEY_V = 86,
    KEY_W = 87,
    KEY_X = 88,
    KEY_Y = 89,
    KEY_Z = 90,
    KEY_LEFT_BRACKET = 91,
    KEY_BACKSLASH = 92,
    KEY_RIGHT_BRACKET = 93,
    KEY_GRAVE = 96,
    KEY_SPACE = 32,
    KEY_ESCAPE = 256,
    KEY_ENTER = 257,
    KEY_TAB = 258,
    KEY_BACKSPACE = 259,
    KEY_INSERT = 260,
    KEY_DELETE = 261,
    KEY_RIGHT = 262,
    KEY_LEFT = 263,
    KEY_DOWN = 264,
    KEY_UP = 265,
    KEY_PAGE_UP = 266,
    KEY_PAGE_DOWN = 267,
    KEY_HOME = 268,
    KEY_END = 269,
    KEY_CAPS_LOCK = 280,
    KEY_SCROLL_LOCK = 281,
    KEY_NUM_LOCK = 282,
    KEY_PRINT_SCREEN = 283,
    KEY_PAUSE = 284,
    KEY_F1 = 290,
    KEY_F2 = 291,
    KEY_F3 = 292,
    KEY_F4 = 293,
    KEY_F5 = 294,
    KEY_F6 = 295,
    KEY_F7 = 296,
    KEY_F8 = 297,
    KEY_F9 = 298,
    KEY_F10 = 299,
    KEY_F11 = 300,
    KEY_F12 = 301,
    KEY_LEFT_SHIFT = 340,
    KEY_LEFT_CONTROL = 341,
    KEY_LEFT_ALT = 342,
    KEY_LEFT_SUPER = 343,
    KEY_RIGHT_SHIFT = 344,
    KEY_RIGHT_CONTROL = 345,
    KEY_RIGHT_ALT = 346,
    KEY_RIGHT_SUPER = 347,
    KEY_KB_MENU = 348,
    KEY_KP_0 = 320,
    KEY_KP_1 = 321,
    KEY_KP_2 = 322,
    KEY_KP_3 = 323,
    KEY_KP_4 = 324,
    KEY_KP_5 = 325,
    KEY_KP_6 = 326,
    KEY_KP_7 = 327,
    KEY_KP_8 = 328,
    KEY_KP_9 = 329,
    KEY_KP_DECIMAL = 330,
    KEY_KP_DIVIDE = 331,
    KEY_KP_MULTIPLY = 332,
    KEY_KP_SUBTRACT = 333,
    KEY_KP_ADD = 334,
    KEY_KP_ENTER = 335,
    KEY_KP_EQUAL = 336,
    KEY_BACK = 4,
    KEY_MENU = 5,
    KEY_VOLUME_UP = 24,
    KEY_VOLUME_DOWN = 25
} KeyboardKey;

typedef enum
{
    MOUSE_BUTTON_LEFT = 0,
    MOUSE_BUTTON_RIGHT = 1,
    MOUSE_BUTTON_MIDDLE = 2,
    MOUSE_BUTTON_SIDE = 3,
    MOUSE_BUTTON_EXTRA = 4,
    MOUSE_BUTTON_FORWARD = 5,
    MOUSE_BUTTON_BACK = 6
} MouseButton;

typedef enum
{
    PIXELFORMAT_UNCOMPRESSED_GRAYSCALE = 1,  // 8 bpp, no alpha
    PIXELFORMAT_UNCOMPRESSED_GRAY_ALPHA,     // 8 bpp gray + 8 bpp alpha
    PIXELFORMAT_UNCOMPRESSED_R5G6B5,
    PIXELFORMAT_UNCOMPRESSED_R8G8B8,  // 24 bpp
    PIXELFORMAT_UNCOMPRESSED_R5G5B5A1,
    PIXELFORMAT_UNCOMPRESSED_R4G4B4A4,
    PIXELFORMAT_UNCOMPRESSED_R8G8B8A8,  // 32 bpp
    PIXELFORMAT_UNCOMPRESSED_R32,
    PIXELFORMAT_UNCOMPRESSED_R32G32B32,
    PIXELFORMAT_UNCOMPRESSED_R32G32B32A32,
    PIXELFORMAT_UNCOMPRESSED_R16,
    PIXELFORMAT_UNCOMPRESSED_R16G16B16,
    PIXELFORMAT_UNCOMPRESSED_R16G16B16A16,
    PIXELFORMAT_COMPRESSED_DXT1_RGB,
    PIXELFORMAT_COMPRESSED_DXT1_RGBA,
    PIXELFORMAT_COMPRESSED_DXT3_RGBA,
    PIXELFORMAT_COMPRESSED_DXT5_RGBA,
    PIXELFORMAT_COMPRESSED_ETC1_RGB,
    PIXELFORMAT_COMPRESSED_ETC2_RGB,
    PIXELFORMAT_COMPRESSED_ETC2_EAC_RGBA,
    PIXELFORMAT_COMPRESSED_PVRT_RGB,
    PIXELFORMAT_COMPRESSED_PVRT_RGBA,
    PIXELFORMAT_COMPRESSED_ASTC_4x4_RGBA,
    PIXELFORMAT_COMPRESSED_ASTC_8x8_RGBA
} PixelFormat;

typedef enum
{
    TEXTURE_FILTER_POINT = 0,  // No filter, nearest texel
    TEXTURE_FILTER_BILINEAR,   // Linear within a level
    TEXTURE_FILTER_TRILINEAR,  // Linear across mipmap levels
    TEXTURE_FILTER_ANISOTROPIC_4X,
    TEXTURE_FILTER_ANISOTROPIC_8X,
    TEXTURE_FILTER_ANISOTROPIC_16X
} TextureFilter;

typedef enum
{
    SHADER_LOC_VERTEX_POSITION = 0,
    SHADER_LOC_VERTEX_TEXCOORD01,
    SHADER_LOC_VERTEX_TEXCOORD02,
    SHADER_LOC_VERTEX_NORMAL,
    SHADER_LOC_VERTEX_TANGENT,
    SHADER_LOC_VERTEX_COLOR,
    SHADER_LOC_MATRIX_MVP,
    SHADER_LOC_MATRIX_VIEW,
    SHADER_LOC_MATRIX_PROJECTION,
    SHADER_LOC_MATRIX_MODEL,
    SHADER_LOC_MATRIX_NORMAL,
    SHADER_LOC_VECTOR_VIEW,
    SHADER_LOC_COLOR_DIFFUSE,
    SHADER_LOC_COLOR_SPECULAR,
    SHADER_LOC_COLOR_AMBIENT,
    SHADER_LOC_MAP_ALBEDO,
    SHADER_LOC_MAP_METALNESS,
    SHADER_LOC_MAP_NORMAL,
    SHADER_LOC_MAP_ROUGHNESS,
    SHADER_LOC_MAP_OCCLUSION,
    SHADER_LOC_MAP_EMISSION,
    SHADER_LOC_MAP_HEIGHT,
    SHADER_LOC_MAP_CUBEMAP,
    SHADER_LOC_MAP_IRRADIANCE,
    SHADER_LOC_MAP_PREFILTER,
    SHADER_LOC_MAP_BRDF,
    SHADER_LOC_VERTEX_BONEIDS,
    SHADER_LOC_VERTEX_BONEWEIGHTS,
    SHADER_LOC_BONE_MATRICES
} ShaderLocationIndex;

#define SHADER_LOC_MAP_DIFFUSE SHADER_LOC_MAP_ALBEDO
#define SHADER_LOC_MAP_SPECULAR SHADER_LOC_MAP_METALNESS

typedef enum
{
    SHADER_UNIFORM_FLOAT = 0,
    SHADER_UNIFORM_VEC2,
    SHADER_UNIFORM_VEC3,
    SHADER_UNIFORM_VEC4,
    SHADER_UNIFORM_INT,
    SHADER_UNIFORM_IVEC2,
    SHADER_UNIFORM_IVEC3,
    SHADER_UNIFORM_IVEC4,
    SHADER_UNIFORM_SAMPLER2D
} ShaderUniformDataType;

typedef enum
{
    FONT_DEFAULT = 0,  // Anti-aliased
    FONT_BITMAP,       // No anti-aliasing
    FONT_SDF           // Signed distance field
} FontType;

#if defined(__cplusplus)
extern "C" {
#endif

//----------------------------------------------------------------------------------
// 4. Window, drawing modes, shaders, timing, logging
//----------------------------------------------------------------------------------
RLAPI void InitWindow(int width, int height, const char *title);  // Open the window and its OpenGL context
RLAPI void CloseWindow(void);                                     // Close the window and release the context
RLAPI bool WindowShouldClose(void);                               // Close requested (close button or exit key)
RLAPI bool IsWindowReady(void);                                   // Window opened successfully
RLAPI bool IsWindowResized(void);                                 // Window resized during the last frame
RLAPI void MaximizeWindow(void);                                  // Maximize a resizable window
RLAPI void SetWindowPosition(int x, int y);                       // Move the window on the screen
RLAPI void SetWindowSize(int width, int height);                  // Resize the window
RLAPI int GetScreenWidth(void);                                   // Window width
RLAPI int GetScreenHeight(void);                                  // Window height
RLAPI int GetRenderWidth(void);                                   // Framebuffer width
RLAPI int GetRenderHeight(void);                                  // Framebuffer height
RLAPI void SetClipboardText(const char *text);                    // Put UTF-8 text on the clipboard
RLAPI const char *GetClipboardText(void);                         // UTF-8 text of the clipboard
RLAPI void ShowCursor(void);                                      // Show the system cursor
RLAPI void HideCursor(void);                                      // Hide the system cursor
RLAPI bool IsCursorHidden(void);                                  // System cursor hidden

RLAPI void ClearBackground(Color color);                           // Fill the target (within the scissor) with a colour
RLAPI void BeginDrawing(void);                                     // Start a frame
RLAPI void EndDrawing(void);                                       // Finish a frame: flush, swap, pace, poll input
RLAPI void BeginTextureMode(RenderTexture2D target);               // Draw into a render texture
RLAPI void EndTextureMode(void);                                   // Back to the window
RLAPI void BeginShaderMode(Shader shader);                         // Draw with a custom shader
RLAPI void EndShaderMode(void);                                    // Back to the default shader
RLAPI void BeginScissorMode(int x, int y, int width, int height);  // Clip to a rectangle (y from the top)
RLAPI void EndScissorMode(void);                                   // Stop clipping

RLAPI Shader LoadShaderFromMemory(const char *vsCode, const char *fsCode);  // Compile and link; id 0 on failure
RLAPI bool IsShaderValid(Shader shader);                                    // Shader compiled and has a location table
RLAPI int GetShaderLocation(Shader shader, const char *uniformName);        // Uniform location, -1 when absent
RLAPI int GetShaderLocationAttrib(Shader shader, const char *attribName);   // Attribute location, -1 when absent
RLAPI void SetShaderValue(Shader shader, int locIndex, const void *value, int uniformType);  // Set a uniform
RLAPI void SetShaderValueV(Shader shader, int locIndex, const void *value, int uniformType,
                           int count);   // Set a uniform array
RLAPI void UnloadShader(Shader shader);  // Delete a shader program

RLAPI void SetTargetFPS(int fps);     // Frame rate to pace to, 0 = unlimited
RLAPI float GetFrameTime(void);       // Seconds the previous frame took
RLAPI double GetTime(void);           // Seconds since InitWindow
RLAPI int GetFPS(void);               // Frames per second, averaged
RLAPI void WaitTime(double seconds);  // Sleep, finishing with a short busy wait

RLAPI void SetConfigFlags(unsigned int flags);             // Flags applied by InitWindow
RLAPI void TraceLog(int logLevel, const char *text, ...);  // Log to standard output
RLAPI void SetTraceLogLevel(int logLevel);                 // Minimum level that TraceLog prints

RLAPI void *MemAlloc(unsigned int size);  // Zeroed allocation
RLAPI void MemFree(void *ptr);            // Free a MemAlloc allocation

//----------------------------------------------------------------------------------
// 5. Input
//----------------------------------------------------------------------------------
RLAPI bool IsKeyPressed(int key);        // Key went down this frame
RLAPI bool IsKeyPressedRepeat(int key);  // Key auto-repeated this frame
RLAPI bool IsKeyDown(int key);           // Key is held
RLAPI bool IsKeyReleased(int key);       // Key went up this frame
RLAPI bool IsKeyUp(int key);             // Key is not held
RLAPI int GetKeyPressed(void);           // Next queued key press, 0 when empty
RLAPI int GetCharPressed(void);          // Next queued Unicode code point, 0 when empty
RLAPI void SetExitKey(int key);          // Key that requests closing, KEY_NULL for none

RLAPI bool IsMouseButtonPressed(int button);   // Button went down this frame
RLAPI bool IsMouseButtonDown(int button);      // Button is held
RLAPI bool IsMouseButtonReleased(int button);  // Button went up this frame
RLAPI bool IsMouseButtonUp(int button);        // Button is not held
RLAPI int GetMouseX(void);                     // Mouse X in window pixels
RLAPI int GetMouseY(void);                     // Mouse Y in window pixels
RLAPI Vector2 GetMousePosition(void);          // Mouse position in window pixels
RLAPI float GetMouseWheelMove(void);           // Wheel movement of this frame (larger axis)
RLAPI Vector2 GetMouseWheelMoveV(void);        // Wheel movement of this frame, both axes

//----------------------------------------------------------------------------------
// 6. Shapes
//----------------------------------------------------------------------------------
RLAPI void DrawLineV(Vector2 startPos, Vector2 endPos, Color color);                // One-pixel line
RLAPI void DrawLineEx(Vector2 startPos, Vector2 endPos, float thick, Color color);  // Thick line
RLAPI void DrawCircle(int centerX, int centerY, float radius, Color color);         // Filled circle
RLAPI void DrawCircleV(Vector2 center, float radius, Color color);                  // Filled circle
RLAPI void DrawCircleSector(Vector2 center, float radius, float startAngle, float endAngle, int segments,
                            Color color);                                          // Filled pie slice
RLAPI void DrawRectangle(int posX, int posY, int width, int height, Color color);  // Filled rectangle
RLAPI void DrawRectangleV(Vector2 position, Vector2 size, Color color);            // Filled rectangle
RLAPI void DrawRectangleRec(Rectangle rec, Color color);                           // Filled rectangle
RLAPI void DrawRectanglePro(Rectangle rec, Vector2 origin, float rotation,
                            Color color);  // Filled rectangle rotated about origin
RLAPI void DrawRectangleGradientV(int posX, int posY, int width, int height, Color top,
                                  Color bottom);  // Vertical gradient
RLAPI void DrawRectangleGradientH(int posX, int posY, int width, int height, Color left,
                                  Color right);  // Horizontal gradient
RLAPI void DrawRectangleGradientEx(Rectangle rec, Color topLeft, Color bottomLeft, Color topRight,
                                   Color bottomRight);  // Corner colours, counter-clockwise from the top left
RLAPI void DrawRectangleLines(int posX, int posY, int width, int height, Color color);  // One-pixel outline
RLAPI void DrawRectangleLinesEx(Rectangle rec, float lineThick, Color color);           // Outline inside the rectangle
RLAPI void DrawRectangleRounded(Rectangle rec, float roundness, int segments, Color color);  // Filled rounded rectangle
RLAPI void DrawRectangleRoundedLines(Rectangle rec, float roundness, int segments,
                                     Color color);  // One-pixel rounded outline
RLAPI void DrawRectangleRoundedLinesEx(Rectangle rec, float roundness, int segments, float lineThick,
                                       Color color);                       // Rounded outline outside the rectangle
RLAPI void DrawTriangle(Vector2 v1, Vector2 v2, Vector2 v3, Color color);  // Filled triangle, counter-clockwise
RLAPI void DrawTriangleStrip(const Vector2 *points, int pointCount, Color color);  // Filled triangle strip

RLAPI bool CheckCollisionPointRec(Vector2 point, Rectangle rec);  // Point inside rectangle

//----------------------------------------------------------------------------------
// 7. Images and textures
//----------------------------------------------------------------------------------
RLAPI Image LoadImageFromMemory(const char *fileType, const unsigned char *fileData,
                                int dataSize);                  // Decode an image (".png")
RLAPI Image LoadImageFromScreen(void);                          // Read back the window's framebuffer
RLAPI Image GenImageColor(int width, int height, Color color);  // Image of one colour
RLAPI bool IsImageValid(Image image);                           // Image has data and a size
RLAPI void UnloadImage(Image image);                            // Free image data
RLAPI Color GetImageColor(Image image, int x, int y);           // Pixel colour at (x, y)

RLAPI Texture2D LoadTextureFromImage(Image image);               // Upload an image
RLAPI RenderTexture2D LoadRenderTexture(int width, int height);  // Create an off-screen target
RLAPI bool IsTextureValid(Texture2D texture);                    // Texture exists on the GPU
RLAPI void UnloadTexture(Texture2D texture);                     // Delete a texture
RLAPI bool IsRenderTextureValid(RenderTexture2D target);         // Framebuffer complete
RLAPI void UnloadRenderTexture(RenderTexture2D target);          // Delete a render texture
RLAPI void GenTextureMipmaps(Texture2D *texture);                // Build the mipmap chain
RLAPI void SetTextureFilter(Texture2D texture, int filter);      // Sampling filter (TextureFilter)

RLAPI void DrawTexture(Texture2D texture, int posX, int posY, Color tint);  // Texture at a position
RLAPI void DrawTextureV(Texture2D texture, Vector2 position, Color tint);   // Texture at a position
RLAPI void DrawTextureEx(Texture2D texture, Vector2 position, float rotation, float scale,
                         Color tint);  // Texture rotated and scaled
RLAPI void DrawTextureRec(Texture2D texture, Rectangle source, Vector2 position, Color tint);  // Part of a texture
RLAPI void DrawTexturePro(Texture2D texture, Rectangle source, Rectangle dest, Vector2 origin, float rotation,
                          Color tint);  // Part of a texture into a rectangle, rotated about origin

RLAPI Color Fade(Color color, float alpha);   // Colour with alpha scaled to 0..1
RLAPI Color GetColor(unsigned int hexValue);  // Colour from 0xRRGGBBAA

//----------------------------------------------------------------------------------
// 8. Fonts and text
//----------------------------------------------------------------------------------
RLAPI Font LoadFontFromMemory(const char *fileType, const unsigned char *fileData, int dataSize, int fontSize,
                              int *codepoints, int codepointCount);  // Bake a TrueType font (".ttf")
RLAPI bool IsFontValid(Font font);                                   // Font has glyphs and an atlas
RLAPI GlyphInfo *LoadFontData(const unsigned char *fileData, int dataSize, int fontSize, int *codepoints,
                              int codepointCount, int type);  // Rasterise glyphs (CPU only, thread-safe)
RLAPI Image GenImageFontAtlas(const GlyphInfo *glyphs, Rectangle **glyphRecs, int glyphCount, int fontSize, int padding,
                              int packMethod);                 // Pack glyphs into an atlas (CPU only, thread-safe)
RLAPI void UnloadFontData(GlyphInfo *glyphs, int glyphCount);  // Free LoadFontData's glyphs
RLAPI void UnloadFont(Font font);                              // Free a font and its atlas

RLAPI void SetTextLineSpacing(int spacing);  // Extra pixels between lines, 2 by default
RLAPI void DrawTextEx(Font font, const char *text, Vector2 position, float fontSize, float spacing,
                      Color tint);  // Draw UTF-8 text
RLAPI void DrawTextPro(Font font, const char *text, Vector2 position, Vector2 origin, float rotation, float fontSize,
                       float spacing, Color tint);  // Draw text rotated about origin
RLAPI void DrawTextCodepoint(Font font, int codepoint, Vector2 position, float fontSize, Color tint);  // Draw one glyph
RLAPI Vector2 MeasureTextEx(Font font, const char *text, float fontSize, float spacing);  // Size of UTF-8 text
RLAPI int GetGlyphIndex(Font font, int codepoint);                 // Glyph index, '?' when absent
RLAPI int GetCodepointNext(const char *text, int *codepointSize);  // Decode one UTF-8 code point, '?' when malformed

//----------------------------------------------------------------------------------
// 9. Audio
//----------------------------------------------------------------------------------
RLAPI void InitAudioDevice(void);          // Open the default output device
RLAPI void CloseAudioDevice(void);         // Close the device
RLAPI bool IsAudioDeviceReady(void);       // Device open
RLAPI void SetMasterVolume(float volume);  // Global volume 0..1
RLAPI float GetMasterVolume(void);         // Global volume

RLAPI Wave LoadWaveFromMemory(const char *fileType, const unsigned char *fileData,
                              int dataSize);           // Decode audio (".ogg"), no device needed
RLAPI bool IsWaveValid(Wave wave);                     // Wave has samples
RLAPI void UnloadWave(Wave wave);                      // Free wave samples
RLAPI Sound LoadSoundFromWave(Wave wave);              // Copy a wave into the device
RLAPI void UnloadSound(Sound sound);                   // Release a sound
RLAPI void PlaySound(Sound sound);                     // Play from the start
RLAPI void StopSound(Sound sound);                     // Stop playing
RLAPI bool IsSoundPlaying(Sound sound);                // Sound is playing
RLAPI void SetSoundVolume(Sound sound, float volume);  // Sound volume 0..1

#if defined(__cplusplus)
}
#endif

#endif  // RAYLIB_H
