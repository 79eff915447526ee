// platform_internal.h - what the platform layer's modules share with each other (not public).
#pragma once

#include "raylib.h"
#include "rlgl.h"

#include <string>

struct GLFWwindow;

namespace brasswick::platform {

//------------------------------------------------------------------------------------
// Window and context (core_window.cpp)
//------------------------------------------------------------------------------------
GLFWwindow *Window();  // the window, nullptr before InitWindow
bool GpuReady();       // an OpenGL context is current

//------------------------------------------------------------------------------------
// Batch renderer (rlgl_batch.cpp)
//------------------------------------------------------------------------------------
bool InitRenderer(int framebufferWidth, int framebufferHeight);  // GL objects, default shader and texture
void CloseRenderer();
void ResizeScreenTarget(int framebufferWidth, int framebufferHeight);  // window framebuffer changed
void BindScreenTarget();                                               // draw into the window (flushes)
void BindTextureTarget(unsigned framebuffer, int width, int height);   // draw into a render texture (flushes)
int CurrentTargetWidth();
int CurrentTargetHeight();
void ClearTarget(Color color);           // flush, then clear colour and depth
void SetShader(unsigned id, int *locs);  // flushes when the shader changes
unsigned CurrentShaderId();
void FlushIfTextureUsed(unsigned texture);  // before a texture is deleted or changed

// Corners in drawing order top-left, bottom-left, bottom-right, top-right; the current
// transform is applied. Texture 0 draws plain colour.
struct QuadCorners
{
    float x[4];
    float y[4];
};
struct QuadUv
{
    float u[4];
    float v[4];
};
void PushQuad(unsigned texture, const QuadCorners &corners, const QuadUv &uv, Color color);
void PushQuadColors(unsigned texture, const QuadCorners &corners, const QuadUv &uv, const Color colors[4]);

//------------------------------------------------------------------------------------
// Shaders (shaders.cpp)
//------------------------------------------------------------------------------------
// Attribute locations bound before every program is linked
constexpr unsigned kAttribPosition = 0;
constexpr unsigned kAttribTexCoord = 1;
constexpr unsigned kAttribNormal = 2;
constexpr unsigned kAttribColor = 3;
constexpr unsigned kAttribTangent = 4;
constexpr unsigned kAttribTexCoord2 = 5;

unsigned BuildDefaultShader(int *locs);  // the default program; fills its location table

//------------------------------------------------------------------------------------
// Input (input.cpp)
//------------------------------------------------------------------------------------
void InstallInputCallbacks(GLFWwindow *window);
void BeginInputFrame();  // current state becomes previous, queues empty (before polling)
void ResetInputState();

//------------------------------------------------------------------------------------
// Textures (textures.cpp)
//------------------------------------------------------------------------------------
// Upload pixels (mipmap levels one after another); alphaOnly samples one channel as (1, 1, 1, a)
unsigned UploadTexture(const void *data, int width, int height, int pixelFormat, int mipmaps, bool alphaOnly);

//------------------------------------------------------------------------------------
// Audio output (audio_output.cpp)
//------------------------------------------------------------------------------------
// Where a machine shows that it can play sound; the defaults are the real places
struct SoundPlaces
{
    std::string devices = "/dev/snd";             // ALSA device nodes
    std::string runtimeDir;                       // $XDG_RUNTIME_DIR: PulseAudio and PipeWire sockets
    std::string home;                             // $HOME: a user's ALSA configuration
    std::string alsaConfig = "/etc/asound.conf";  // the machine's ALSA configuration
    bool serverNamed = false;                     // $PULSE_SERVER or $ALSOFT_DRIVERS is set
};
SoundPlaces SoundPlacesOfThisMachine();
// A playback device node, a sound server's socket, an ALSA configuration or a backend
// chosen by hand; false means OpenAL could only fail, noisily, on every backend
bool HasSoundOutput(const SoundPlaces &places);

//------------------------------------------------------------------------------------
// Text (text.cpp)
//------------------------------------------------------------------------------------
void ForgetGlyphLookup(const GlyphInfo *glyphs);  // glyph array freed

//------------------------------------------------------------------------------------
// Timing of GL submission, for the frame benchmark
//------------------------------------------------------------------------------------
void AddGlSeconds(double seconds, double cpuSeconds);  // wall and this thread's CPU time in OpenGL
double NowSeconds();                                   // monotonic clock
double ThreadCpuSeconds();                             // CPU time of the calling thread

}  // namespace brasswick::platform
