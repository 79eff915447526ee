/**********************************************************************************************
*
*   rlgl_batch.cpp - batched renderer over OpenGL 3.3 core
*
*   Every drawing call ends here as textured triangles (or lines) in one RenderBatch. The batch
*   is drawn with one glDrawElements per run of the same texture and primitive, and flushed when
*   the shader, scissor or render target changes, when it is full, and at the end of the frame.
*   The matrix stack is applied to vertices on the CPU as they are added, so a transform change
*   never forces a flush; the shader's mvp is the target's orthographic projection.
*
**********************************************************************************************/
#include "platform_hooks.h"
#include "platform_internal.h"
#include "render_batch.h"

#include <epoxy/gl.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace brasswick::platform {

//----------------------------------------------------------------------------------
// Defines and types
//----------------------------------------------------------------------------------
namespace {

struct Mat4
{
    float m[16];  // column-major
};

// Column-major order, so this initialiser is the identity matrix whichever way it is read.
// ApplyTransform compares against it byte for byte to decide whether the transform fast path
// applies.
constexpr Mat4 kIdentity{ { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 } };

// Returns a * b for column-major matrices. Element (row, col) of the result is row `row` of a
// times column `col` of b. Applied to a point, b acts first and then a, so ApplyTransform's new
// matrix transforms vertices before every earlier transform, as in OpenGL's matrix stack.
Mat4 Multiply(const Mat4 &a, const Mat4 &b)
{
    Mat4 r{};
    for (int col = 0; col < 4; col++)
        for (int row = 0; row < 4; row++) {
            float sum = 0.0f;
            for (int k = 0; k < 4; k++) sum += a.m[k * 4 + row] * b.m[col * 4 + k];
            r.m[col * 4 + row] = sum;
        }
    return r;
}

// Maps [left, right] to clip x -1..1 and [bottom, top] to clip y -1..1. SetProjectionFor passes
// bottom = height and top = 0, so y grows downward. For height 600, m[5] = -1/300 and m[13] = 1,
// so y = 0 lands at +1 (top) and y = 600 lands at -1.
Mat4 Ortho(float left, float right, float bottom, float top, float nearPlane, float farPlane)
{
    Mat4 r{};
    r.m[0] = 2.0f / (right - left);
    r.m[5] = 2.0f / (top - bottom);
    r.m[10] = -2.0f / (farPlane - nearPlane);
    r.m[12] = -(right + left) / (right - left);
    r.m[13] = -(top + bottom) / (top - bottom);
    r.m[14] = -(farPlane + nearPlane) / (farPlane - nearPlane);
    r.m[15] = 1.0f;
    return r;
}

// Renderer GL objects and current bindings. ready stays false before InitRenderer succeeds and
// after CloseRenderer, so SubmitToGl discards flushes in those periods.
struct Renderer
{
    bool ready = false;
    GLuint vao = 0, vbo = 0, ebo = 0;
    GLuint defaultTexture = 0;
    GLuint defaultShader = 0;
    // Locations filled by BuildDefaultShader. shaderLocs points here whenever the default shader
    // is selected, and SubmitToGl falls back to it when shaderLocs is null.
    int defaultLocs[RL_MAX_SHADER_LOCATIONS];
    GLuint shader = 0;
    int *shaderLocs = nullptr;
    Mat4 projection = kIdentity;
    // The screen size is kept apart from the current target size, so BindScreenTarget can restore
    // the screen projection after drawing into a texture target.
    int screenWidth = 0, screenHeight = 0;
    int targetWidth = 0, targetHeight = 0;
    // True while a texture framebuffer is bound. ResizeScreenTarget then only records the new
    // screen size and leaves the projection alone.
    bool usingTexture = false;
};

// CPU matrix stack. identity caches whether current equals kIdentity so Transform can skip the
// multiply, and stackIdentity saves that flag next to each pushed matrix so a pop restores it
// without a compare.
struct TransformState
{
    Mat4 current = kIdentity;
    bool identity = true;
    Mat4 stack[RL_MAX_MATRIX_STACK_SIZE];
    bool stackIdentity[RL_MAX_MATRIX_STACK_SIZE];
    int depth = 0;
};

// Immediate-mode state of rlBegin/rlEnd
struct ImmediateState
{
    int mode = RL_QUADS;
    unsigned texture = 0;
    float u = 0.0f, v = 0.0f;
    Color color{ 255, 255, 255, 255 };
    // Vertices of the primitive being assembled. There are never more than four, because
    // EmitImmediatePrimitive empties the array as soon as a quad, triangle or line is complete.
    BatchVertex pending[4];
    int pendingCount = 0;
};

struct Stats
{
    // Wall-clock seconds and this thread's CPU seconds spent in flushes, plus whatever
    // AddGlSeconds reports. TakeRenderStats reads and zeroes them.
    double glSeconds = 0;
    double glCpuSeconds = 0;
    long long flushes = 0, drawCalls = 0, vertices = 0;
};

// Declared here so gBatch below can be constructed with it as its submit callback.
void SubmitToGl(const RenderBatch &batch, void *user);

//----------------------------------------------------------------------------------
// Globals
//----------------------------------------------------------------------------------
Renderer gRenderer;
TransformState gTransform;
ImmediateState gImmediate;
Stats gStats;
// The single batch behind every drawing call. Each flush reaches SubmitToGl with a null user
// pointer.
RenderBatch gBatch(SubmitToGl, nullptr);

//----------------------------------------------------------------------------------
// Module functions
//----------------------------------------------------------------------------------
inline void Transform(float &x, float &y, float &z)
{
    if (gTransform.identity) return;
    const float *m = gTransform.current.m;
    // The point is taken with w = 1, so the translation column m[12..14] is added. The fourth row
    // is not computed, so no perspective divide happens.
    float tx = m[0] * x + m[4] * y + m[8] * z + m[12];
    float ty = m[1] * x + m[5] * y + m[9] * z + m[13];
    float tz = m[2] * x + m[6] * y + m[10] * z + m[14];
    x = tx;
    y = ty;
    z = tz;
}

void ApplyTransform(const Mat4 &matrix)
{
    gTransform.current = Multiply(gTransform.current, matrix);
    // Exact byte comparison: only a matrix bit-identical to kIdentity re-enables the fast path. A
    // translate followed by its inverse that leaves rounding residue keeps transforming.
    gTransform.identity = (std::memcmp(&gTransform.current, &kIdentity, sizeof(Mat4)) == 0);
}

void SubmitToGl(const RenderBatch &batch, void *)
{
    Renderer &r = gRenderer;
    // Before InitRenderer or after CloseRenderer the pending contents are dropped. Flush still
    // empties the batch afterwards.
    if (!r.ready) return;
    double start = NowSeconds();
    double cpuStart = ThreadCpuSeconds();

    // Program and uniforms are set on every flush because SetShader may have changed the program
    // since the last one. mvp is only the target projection, since vertices arrive already
    // transformed.
    glUseProgram(r.shader);
    const int *locs = (r.shaderLocs != nullptr) ? r.shaderLocs : r.defaultLocs;
    if (locs[SHADER_LOC_MATRIX_MVP] >= 0) glUniformMatrix4fv(locs[SHADER_LOC_MATRIX_MVP], 1, GL_FALSE, r.projection.m);
    if (locs[SHADER_LOC_COLOR_DIFFUSE] >= 0) glUniform4f(locs[SHADER_LOC_COLOR_DIFFUSE], 1.0f, 1.0f, 1.0f, 1.0f);
    if (locs[SHADER_LOC_MAP_DIFFUSE] >= 0) glUniform1i(locs[SHADER_LOC_MAP_DIFFUSE], 0);

    glBindVertexArray(r.vao);
    // Fresh storage every flush: the driver never waits for a draw still reading the old one
    glBindBuffer(GL_ARRAY_BUFFER, r.vbo);
    glBufferData(GL_ARRAY_BUFFER, batch.VertexCount() * sizeof(BatchVertex), batch.Vertices(), GL_STREAM_DRAW);
    // The element-array binding belongs to the VAO bound above, so this upload goes into ebo
    // without binding it here.
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, batch.IndexCount() * sizeof(RenderBatch::Index), batch.Indices(),
                 GL_STREAM_DRAW);

    glActiveTexture(GL_TEXTURE0);
    for (int i = 0; i < batch.CallCount(); i++) {
        const DrawCall &call = batch.Calls()[i];
        // Texture 0 means the 1x1 white default texture, so untextured primitives sample white and
        // show their vertex colour.
        glBindTexture(GL_TEXTURE_2D, (call.texture != 0) ? call.texture : r.defaultTexture);
        // The last argument is a byte offset into the element buffer: a call whose firstIndex is
        // 12 starts reading at byte 24.
        glDrawElements((call.primitive == Primitive::Lines) ? GL_LINES : GL_TRIANGLES, call.indexCount,
                       GL_UNSIGNED_SHORT, reinterpret_cast<const void *>(call.firstIndex * sizeof(RenderBatch::Index)));
    }
    glBindTexture(GL_TEXTURE_2D, 0);

    gStats.glSeconds += NowSeconds() - start;
    gStats.glCpuSeconds += ThreadCpuSeconds() - cpuStart;
    gStats.flushes++;
    gStats.drawCalls += batch.CallCount();
    gStats.vertices += batch.VertexCount();
}

// Sets the projection and viewport for a target of this size. Callers flush first, because
// SubmitToGl reads the projection only when the batch is submitted.
void SetProjectionFor(int width, int height)
{
    gRenderer.targetWidth = width;
    gRenderer.targetHeight = height;
    gRenderer.projection = Ortho(0.0f, static_cast<float>(width), static_cast<float>(height), 0.0f, -1.0f, 1.0f);
    glViewport(0, 0, width, height);
}

// Emits the pending immediate-mode primitive into the batch once it is complete
void EmitImmediatePrimitive()
{
    ImmediateState &im = gImmediate;
    // Every mode other than quads and triangles is lines, because rlBegin admits only these three
    // modes.
    int needed = (im.mode == RL_QUADS) ? 4 : (im.mode == RL_TRIANGLES) ? 3 : 2;
    if (im.pendingCount < needed) return;

    if (im.mode == RL_QUADS) {
        // A quad becomes two triangles sharing the 0-2 diagonal. With base 40 the indices are 40,
        // 41, 42, 40, 42, 43.
        RenderBatch::Slot s = gBatch.Reserve(Primitive::Triangles, im.texture, 4, 6);
        std::memcpy(s.vertices, im.pending, 4 * sizeof(BatchVertex));
        const RenderBatch::Index b = s.base;
        s.indices[0] = b;
        s.indices[1] = b + 1;
        s.indices[2] = b + 2;
        s.indices[3] = b;
        s.indices[4] = b + 2;
        s.indices[5] = b + 3;
    } else {
        Primitive primitive = (im.mode == RL_TRIANGLES) ? Primitive::Triangles : Primitive::Lines;
        RenderBatch::Slot s = gBatch.Reserve(primitive, im.texture, needed, needed);
        std::memcpy(s.vertices, im.pending, needed * sizeof(BatchVertex));
        // Triangles and lines index their vertices in order, one index per vertex.
        for (int i = 0; i < needed; i++) s.indices[i] = static_cast<RenderBatch::Index>(s.base + i);
    }
    // Primitives are separate, not strips: the next vertex always starts a new one.
    im.pendingCount = 0;
}

// colors points to one Color when perCorner is false and to four when it is true. Only the corner
// positions go through the current transform; uv and colour are copied as given.
inline void WriteQuad(unsigned texture, const QuadCorners &c, const QuadUv &uv, const Color *colors, bool perCorner)
{
    // Reserve may flush first, so the slot stays valid only until the next Reserve or Flush.
    RenderBatch::Slot s = gBatch.Reserve(Primitive::Triangles, texture, 4, 6);
    for (int i = 0; i < 4; i++) {
        BatchVertex &v = s.vertices[i];
        v.x = c.x[i];
        v.y = c.y[i];
        v.z = 0.0f;
        Transform(v.x, v.y, v.z);
        v.u = uv.u[i];
        v.v = uv.v[i];
        const Color &col = perCorner ? colors[i] : colors[0];
        v.r = col.r;
        v.g = col.g;
        v.b = col.b;
        v.a = col.a;
    }
    const RenderBatch::Index b = s.base;
    s.indices[0] = b;
    s.indices[1] = b + 1;
    s.indices[2] = b + 2;
    s.indices[3] = b;
    s.indices[4] = b + 2;
    s.indices[5] = b + 3;
}

}  // namespace

//----------------------------------------------------------------------------------
// Internal interface
//----------------------------------------------------------------------------------
double NowSeconds()
{
    using clock = std::chrono::steady_clock;
    // Steady clock, so differences are never negative. The epoch is arbitrary, so only differences
    // carry meaning.
    return std::chrono::duration<double>(clock::now().time_since_epoch()).count();
}

double ThreadCpuSeconds()
{
    timespec now{};
    // CPU time of the calling thread only. Comparing it with NowSeconds over a flush separates
    // time spent working from time spent waiting.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Lets other code charge its own GL time to the same counters that flushes fill.
void AddGlSeconds(double seconds, double cpuSeconds)
{
    gStats.glSeconds += seconds;
    gStats.glCpuSeconds += cpuSeconds;
}

bool InitRenderer(int framebufferWidth, int framebufferHeight)
{
    Renderer &r = gRenderer;

    r.defaultShader = BuildDefaultShader(r.defaultLocs);
    // On failure nothing else has been created yet, and ready stays false.
    if (r.defaultShader == 0) return false;
    r.shader = r.defaultShader;
    r.shaderLocs = r.defaultLocs;

    const unsigned char white[4] = { 255, 255, 255, 255 };
    glGenTextures(1, &r.defaultTexture);
    glBindTexture(GL_TEXTURE_2D, r.defaultTexture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // A single opaque white texel. SubmitToGl binds it for draw calls with texture 0.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);

    glGenVertexArrays(1, &r.vao);
    glGenBuffers(1, &r.vbo);
    glGenBuffers(1, &r.ebo);
    glBindVertexArray(r.vao);
    glBindBuffer(GL_ARRAY_BUFFER, r.vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, r.ebo);
    // 24 bytes per vertex, the layout fixed by BatchVertex's static_assert.
    const GLsizei stride = sizeof(BatchVertex);
    glEnableVertexAttribArray(kAttribPosition);
    glVertexAttribPointer(kAttribPosition, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void *>(offsetof(BatchVertex, x)));
    glEnableVertexAttribArray(kAttribTexCoord);
    glVertexAttribPointer(kAttribTexCoord, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void *>(offsetof(BatchVertex, u)));
    glEnableVertexAttribArray(kAttribColor);
    // Normalised unsigned bytes: the shader sees colour 255 as 1.0.
    glVertexAttribPointer(kAttribColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<void *>(offsetof(BatchVertex, r)));
    glDisableVertexAttribArray(kAttribNormal);
    glVertexAttrib3f(kAttribNormal, 0.0f, 0.0f, 1.0f);  // shaders that read a normal see one facing the viewer

    // Without depth testing or culling, draw order alone decides overlap, and quads of either
    // winding are drawn.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Straight (non-premultiplied) alpha blending.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBlendEquation(GL_FUNC_ADD);

    r.screenWidth = framebufferWidth;
    r.screenHeight = framebufferHeight;
    r.usingTexture = false;
    SetProjectionFor(framebufferWidth, framebufferHeight);
    // Resets the matrix stack and immediate-mode state, so a second InitRenderer starts from
    // identity and an empty primitive.
    gTransform = TransformState{};
    gImmediate = ImmediateState{};
    // Set last, so SubmitToGl only draws once every GL object above exists.
    r.ready = true;
    return true;
}

void CloseRenderer()
{
    Renderer &r = gRenderer;
    if (!r.ready) return;
    // Pending primitives are drawn while the buffers and shader still exist.
    gBatch.Flush();
    glDeleteBuffers(1, &r.vbo);
    glDeleteBuffers(1, &r.ebo);
    glDeleteVertexArrays(1, &r.vao);
    glDeleteTextures(1, &r.defaultTexture);
    glDeleteProgram(r.defaultShader);
    // Back to defaults, including ready = false.
    r = Renderer{};
}

void ResizeScreenTarget(int framebufferWidth, int framebufferHeight)
{
    gRenderer.screenWidth = framebufferWidth;
    gRenderer.screenHeight = framebufferHeight;
    if (!gRenderer.usingTexture) {
        // The flush comes before the projection change, because pending vertices would otherwise
        // be submitted with the new projection.
        gBatch.Flush();
        SetProjectionFor(framebufferWidth, framebufferHeight);
    }
}

void BindScreenTarget()
{
    gBatch.Flush();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    gRenderer.usingTexture = false;
    SetProjectionFor(gRenderer.screenWidth, gRenderer.screenHeight);
    // Each switch of target also resets the current transform to identity. The matrix stack depth
    // is left as it is.
    rlLoadIdentity();
}

void BindTextureTarget(unsigned framebuffer, int width, int height)
{
    gBatch.Flush();
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gRenderer.usingTexture = true;
    SetProjectionFor(width, height);
    rlLoadIdentity();
}

int CurrentTargetWidth()
{
    return gRenderer.targetWidth;
}
int CurrentTargetHeight()
{
    return gRenderer.targetHeight;
}

void ClearTarget(Color color)
{
    // Keeps order: primitives added before the clear are drawn and then cleared, rather than drawn
    // over the cleared target.
    gBatch.Flush();
    glClearColor(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void SetShader(unsigned id, int *locs)
{
    // Either a zero id or null locations selects the default shader with its own locations.
    if ((id == 0) || (locs == nullptr)) {
        id = gRenderer.defaultShader;
        locs = gRenderer.defaultLocs;
    }
    // Selecting the program already in use neither flushes nor changes shaderLocs.
    if (gRenderer.shader == id) return;
    gBatch.Flush();
    gRenderer.shader = id;
    gRenderer.shaderLocs = locs;
}

unsigned CurrentShaderId()
{
    return gRenderer.shader;
}

// Flushes only when some pending draw call uses this texture; otherwise the batch is left intact.
void FlushIfTextureUsed(unsigned texture)
{
    for (int i = 0; i < gBatch.CallCount(); i++)
        if (gBatch.Calls()[i].texture == texture) {
            gBatch.Flush();
            return;
        }
}

void PushQuad(unsigned texture, const QuadCorners &corners, const QuadUv &uv, Color color)
{
    WriteQuad(texture, corners, uv, &color, false);
}

void PushQuadColors(unsigned texture, const QuadCorners &corners, const QuadUv &uv, const Color colors[4])
{
    WriteQuad(texture, corners, uv, colors, true);
}

namespace hooks {
RenderStats TakeRenderStats()
{
    // Copies the counters into RenderStats, whose field order differs from Stats: flushes, draw
    // calls and vertices sit between the two time values.
    RenderStats s{ gStats.glSeconds, gStats.flushes, gStats.drawCalls, gStats.vertices, gStats.glCpuSeconds };
    // Counters restart from zero after each read.
    gStats = Stats{};
    return s;
}
}  // namespace hooks

}  // namespace brasswick::platform

using namespace brasswick::platform;

//----------------------------------------------------------------------------------
// Matrix stack
//----------------------------------------------------------------------------------

// Save the current transform
void rlPushMatrix(void)
{
    // On overflow the push is logged and ignored, so the matching pop restores the level saved one
    // push earlier.
    if (gTransform.depth >= RL_MAX_MATRIX_STACK_SIZE) {
        TraceLog(LOG_ERROR, "RLGL: Matrix stack overflow (RL_MAX_MATRIX_STACK_SIZE)");
        return;
    }
    gTransform.stack[gTransform.depth] = gTransform.current;
    gTransform.stackIdentity[gTransform.depth] = gTransform.identity;
    gTransform.depth++;
}

// Restore the last saved transform
void rlPopMatrix(void)
{
    // Popping an empty stack is ignored and leaves the current transform unchanged.
    if (gTransform.depth == 0) return;
    gTransform.depth--;
    gTransform.current = gTransform.stack[gTransform.depth];
    gTransform.identity = gTransform.stackIdentity[gTransform.depth];
}

// Reset the current transform
void rlLoadIdentity(void)
{
    gTransform.current = kIdentity;
    gTransform.identity = true;
}

// Translate the current transform
void rlTranslatef(float x, float y, float z)
{
    // The translation lives in column 3 of the column-major layout.
    Mat4 t = kIdentity;
    t.m[12] = x;
    t.m[13] = y;
    t.m[14] = z;
    ApplyTransform(t);
}

// Rotate the current transform by degrees about an axis
void rlRotatef(float angle, float x, float y, float z)
{
    float length = std::sqrt(x * x + y * y + z * z);
    // A zero-length axis gives no rotation. Otherwise the axis is normalised before use.
    if (length == 0.0f) return;
    x /= length;
    y /= length;
    z /= length;
    float radians = angle * DEG2RAD;
    float s = std::sin(radians), c = std::cos(radians), t = 1.0f - c;
    // Axis-angle rotation, column by column. For 90 degrees about z, c = 0 and s = 1, giving m[1]
    // = 1 and m[4] = -1, so the point (1, 0) maps to (0, 1).
    Mat4 r{ { x * x * t + c, y * x * t + z * s, z * x * t - y * s, 0, x * y * t - z * s, y * y * t + c,
              z * y * t + x * s, 0, x * z * t + y * s, y * z * t - x * s, z * z * t + c, 0, 0, 0, 0, 1 } };
    ApplyTransform(r);
}

// Scale the current transform
void rlScalef(float x, float y, float z)
{
    Mat4 s = kIdentity;
    s.m[0] = x;
    s.m[5] = y;
    s.m[10] = z;
    ApplyTransform(s);
}

// Multiply the current transform by a column-major matrix
void rlMultMatrixf(const float *matf)
{
    if (matf == nullptr) return;
    Mat4 m;
    // Takes 16 floats in column-major order, the same layout as Mat4.
    std::memcpy(m.m, matf, sizeof(m.m));
    ApplyTransform(m);
}

//----------------------------------------------------------------------------------
// Immediate-mode vertices
//----------------------------------------------------------------------------------

// Start primitives of one kind
void rlBegin(int mode)
{
    // Modes other than lines and triangles are drawn as quads. Starting a mode discards any
    // half-built primitive.
    gImmediate.mode = ((mode == RL_LINES) || (mode == RL_TRIANGLES)) ? mode : RL_QUADS;
    gImmediate.pendingCount = 0;
}

// Finish primitives; an incomplete last primitive is dropped
void rlEnd(void)
{
    // Vertices already emitted stay in the batch. Only the incomplete remainder is discarded.
    gImmediate.pendingCount = 0;
}

// Add a vertex with the current texture coordinate and colour
void rlVertex3f(float x, float y, float z)
{
    ImmediateState &im = gImmediate;
    // Positions are transformed as they are added, so later matrix changes never move vertices
    // already given.
    Transform(x, y, z);
    // Texture coordinate and colour are captured now. The texture is read only when the primitive
    // completes, so rlSetTexture mid-primitive applies to the whole primitive.
    im.pending[im.pendingCount++] = BatchVertex{ x, y, z, im.u, im.v, im.color.r, im.color.g, im.color.b, im.color.a };
    EmitImmediatePrimitive();
}

// Add a vertex at depth 0
void rlVertex2f(float x, float y)
{
    rlVertex3f(x, y, 0.0f);
}
void rlVertex2i(int x, int y)
{
    rlVertex3f(static_cast<float>(x), static_cast<float>(y), 0.0f);
}

// Texture coordinate of the next vertices
void rlTexCoord2f(float x, float y)
{
    gImmediate.u = x;
    gImmediate.v = y;
}
// Normals are not batched: shaders that read one see (0, 0, 1)
void rlNormal3f(float, float, float) {}

// Colour of the next vertices
void rlColor4ub(unsigned char r, unsigned char g, unsigned char b, unsigned char a)
{
    gImmediate.color = Color{ r, g, b, a };
}

// Colour of the next vertices, channels 0..1
void rlColor4f(float x, float y, float z, float w)
{
    // Clamps to 0..1, then truncates: 0.5 gives 127, not 128.
    auto byte = [](float f) { return static_cast<unsigned char>(std::fmin(std::fmax(f, 0.0f), 1.0f) * 255.0f); };
    rlColor4ub(byte(x), byte(y), byte(z), byte(w));
}

void rlColor3f(float x, float y, float z)
{
    rlColor4f(x, y, z, 1.0f);
}

// Texture of the next primitives, 0 = plain white
void rlSetTexture(unsigned int id)
{
    // Used by every immediate-mode primitive completed from now on, until changed again.
    gImmediate.texture = id;
}

//----------------------------------------------------------------------------------
// Batch and state
//----------------------------------------------------------------------------------

// Draw and empty the pending batch
void rlDrawRenderBatchActive(void)
{
    gBatch.Flush();
}

// Flush when vCount more vertices (as quads) do not fit
bool rlCheckRenderBatchLimit(int vCount)
{
    // Counts vCount as quads plus one extra quad of indices. For vCount 10 that is 10/4*6+6 = 18
    // indices. Returns true only when it had to flush.
    if (gBatch.Fits(vCount, vCount / 4 * 6 + 6)) return false;
    gBatch.Flush();
    return true;
}

// Enable clipping to the scissor rectangle
void rlEnableScissorTest(void)
{
    // Scissor state applies when the batch is submitted, so pending primitives are flushed under
    // the old setting first.
    gBatch.Flush();
    glEnable(GL_SCISSOR_TEST);
}

// Disable clipping
void rlDisableScissorTest(void)
{
    gBatch.Flush();
    glDisable(GL_SCISSOR_TEST);
}

// Scissor rectangle in framebuffer pixels, origin at the bottom left
void rlScissor(int x, int y, int width, int height)
{
    // Flushed first, so pending primitives are clipped to the old rectangle.
    gBatch.Flush();
    glScissor(x, y, width, height);
}

// Defaults: the 1x1 white texture and the plain shader
unsigned int rlGetTextureIdDefault(void)
{
    // The texture SubmitToGl binds for draw calls with texture 0.
    return gRenderer.defaultTexture;
}
unsigned int rlGetShaderIdDefault(void)
{
    return gRenderer.defaultShader;
}
int *rlGetShaderLocsDefault(void)
{
    // The same array SetShader falls back to when it receives null locations.
    return gRenderer.defaultLocs;
}
