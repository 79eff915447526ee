/**********************************************************************************************
*
*   rlgl.h - the rlgl 5.5 subset of the Brasswick platform layer
*
*   The low-level layer under raylib's drawing calls: a batch of textured vertices drawn with
*   as few OpenGL calls as possible, a matrix stack applied to the vertices as they are added,
*   and the scissor test. Values and signatures as rlgl 5.5.
*
**********************************************************************************************/
#ifndef RLGL_H
#define RLGL_H

#define RLGL_VERSION "5.0"

#ifndef RLAPI
#define RLAPI
#endif

#define RL_DEFAULT_BATCH_BUFFER_ELEMENTS 8192  // Quads per batch
#define RL_DEFAULT_BATCH_DRAWCALLS 256         // Texture changes per batch
#define RL_MAX_MATRIX_STACK_SIZE 32            // rlPushMatrix depth
#define RL_MAX_SHADER_LOCATIONS 32             // Entries of Shader.locs

// Primitives of rlBegin
#define RL_LINES 0x0001
#define RL_TRIANGLES 0x0004
#define RL_QUADS 0x0007

#if defined(__cplusplus)
extern "C" {
#endif

// Matrix stack: transforms apply to the vertices added after them
RLAPI void rlPushMatrix(void);                                 // Save the current transform
RLAPI void rlPopMatrix(void);                                  // Restore the last saved transform
RLAPI void rlLoadIdentity(void);                               // Reset the current transform
RLAPI void rlTranslatef(float x, float y, float z);            // Translate the current transform
RLAPI void rlRotatef(float angle, float x, float y, float z);  // Rotate by degrees about an axis
RLAPI void rlScalef(float x, float y, float z);                // Scale the current transform
RLAPI void rlMultMatrixf(const float *matf);                   // Multiply by a column-major 4x4 matrix

// Immediate-mode vertices, batched
RLAPI void rlBegin(int mode);                      // Start RL_LINES, RL_TRIANGLES or RL_QUADS
RLAPI void rlEnd(void);                            // Finish the primitives
RLAPI void rlVertex2i(int x, int y);               // Add a vertex
RLAPI void rlVertex2f(float x, float y);           // Add a vertex
RLAPI void rlVertex3f(float x, float y, float z);  // Add a vertex
RLAPI void rlTexCoord2f(float x, float y);         // Texture coordinate of the next vertices
RLAPI void rlNormal3f(float x, float y, float z);  // Normal of the next vertices (ignored)
RLAPI void rlColor4ub(unsigned char r, unsigned char g, unsigned char b,
                      unsigned char a);                    // Colour of the next vertices
RLAPI void rlColor3f(float x, float y, float z);           // Colour of the next vertices
RLAPI void rlColor4f(float x, float y, float z, float w);  // Colour of the next vertices
RLAPI void rlSetTexture(unsigned int id);                  // Texture of the next primitives, 0 = plain white

// Batch and state
RLAPI void rlDrawRenderBatchActive(void);        // Draw and empty the pending batch
RLAPI bool rlCheckRenderBatchLimit(int vCount);  // Flush when vCount more vertices do not fit; true if flushed
RLAPI void rlEnableScissorTest(void);            // Enable clipping (flushes)
RLAPI void rlDisableScissorTest(void);           // Disable clipping (flushes)
RLAPI void rlScissor(int x, int y, int width,
                     int height);                // Clip rectangle in framebuffer pixels, y from the bottom (flushes)
RLAPI unsigned int rlGetTextureIdDefault(void);  // The 1x1 white texture
RLAPI unsigned int rlGetShaderIdDefault(void);   // The default shader program
RLAPI int *rlGetShaderLocsDefault(void);         // The default shader's location table

#if defined(__cplusplus)
}
#endif

#endif  // RLGL_H
