/**********************************************************************************************
*
*   textures.cpp - images in CPU memory, textures and render textures in GPU memory
*
*   Images decode with stb_image (thread-safe, no GPU needed). Textures upload with one level
*   per mipmap, nearest filtering and repeat wrapping until told otherwise. Grey formats are
*   swizzled so a shader samples (g, g, g, a) like raylib's.
*
*   DrawTexturePro is the one textured-quad primitive: a negative source width mirrors the
*   image, a negative source height flips it (how a render texture is drawn upright), and the
*   rotation turns the quad about dest.x/y, where the origin point of the image lands.
*
**********************************************************************************************/
#include "platform_internal.h"

#include <epoxy/gl.h>
#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace brasswick::platform {
namespace {

//----------------------------------------------------------------------------------
// Module functions
//----------------------------------------------------------------------------------
struct GlFormat
{
    GLint internal;
    GLenum format;
    GLenum type;
    int bytesPerPixel;
    bool grey;       // swizzle red to rgb
    bool greyAlpha;  // swizzle green to alpha
};

bool ToGlFormat(int pixelFormat, GlFormat &out)
{
    switch (pixelFormat) {
        case PIXELFORMAT_UNCOMPRESSED_GRAYSCALE: out = { GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1, true, false }; return true;
        case PIXELFORMAT_UNCOMPRESSED_GRAY_ALPHA: out = { GL_RG8, GL_RG, GL_UNSIGNED_BYTE, 2, true, true }; return true;
        case PIXELFORMAT_UNCOMPRESSED_R8G8B8: out = { GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE, 3, false, false }; return true;
        case PIXELFORMAT_UNCOMPRESSED_R8G8B8A8:
            out = { GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4, false, false };
            return true;
        case PIXELFORMAT_UNCOMPRESSED_R32: out = { GL_R32F, GL_RED, GL_FLOAT, 4, true, false }; return true;
        case PIXELFORMAT_UNCOMPRESSED_R32G32B32: out = { GL_RGB32F, GL_RGB, GL_FLOAT, 12, false, false }; return true;
        case PIXELFORMAT_UNCOMPRESSED_R32G32B32A32:
            out = { GL_RGBA32F, GL_RGBA, GL_FLOAT, 16, false, false };
            return true;
        default: return false;
    }
}

int BytesPerPixel(int pixelFormat)
{
    GlFormat f;
    return ToGlFormat(pixelFormat, f) ? f.bytesPerPixel : 0;
}

bool SupportedImageType(const char *fileType)
{
    static const char *const kTypes[] = { ".png", ".bmp", ".tga", ".jpg", ".jpeg", ".gif", ".psd" };
    if (fileType == nullptr) return false;
    for (const char *type : kTypes)
        if (strcasecmp(fileType, type) == 0) return true;
    return false;
}

void SetDefaultSampling()
{
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
}

void SetFilters(unsigned id, GLint minFilter, GLint magFilter)
{
    glBindTexture(GL_TEXTURE_2D, id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
    glBindTexture(GL_TEXTURE_2D, 0);
}

}  // namespace

// Upload pixels as a 2D texture; shared by LoadTextureFromImage and the font atlas
unsigned UploadTexture(const void *data, int width, int height, int pixelFormat, int mipmaps, bool alphaOnly)
{
    GlFormat f;
    if (!ToGlFormat(pixelFormat, f)) {
        TraceLog(LOG_WARNING, "TEXTURE: Pixel format %i not supported", pixelFormat);
        return 0;
    }
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);

    // Allocating first and filling with glTexSubImage2D takes the driver's fast copy path
    const unsigned char *level = static_cast<const unsigned char *>(data);
    int w = width, h = height;
    for (int i = 0; i < std::max(mipmaps, 1); i++) {
        glTexImage2D(GL_TEXTURE_2D, i, f.internal, w, h, 0, f.format, f.type, nullptr);
        if (level != nullptr) {
            glTexSubImage2D(GL_TEXTURE_2D, i, 0, 0, w, h, f.format, f.type, level);
            level += static_cast<size_t>(w) * h * f.bytesPerPixel;
        }
        w = std::max(w / 2, 1);
        h = std::max(h / 2, 1);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, std::max(mipmaps, 1) - 1);

    if (alphaOnly) {
        const GLint swizzle[4] = { GL_ONE, GL_ONE, GL_ONE, GL_RED };
        glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    } else if (f.grey) {
        const GLint swizzle[4] = { GL_RED, GL_RED, GL_RED, f.greyAlpha ? GL_GREEN : GL_ONE };
        glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    }
    SetDefaultSampling();
    glBindTexture(GL_TEXTURE_2D, 0);
    return id;
}

}  // namespace brasswick::platform

using namespace brasswick::platform;

//----------------------------------------------------------------------------------
// Images
//----------------------------------------------------------------------------------

// Decode an image file held in memory (PNG, BMP, TGA, JPEG, GIF, PSD)
Image LoadImageFromMemory(const char *fileType, const unsigned char *fileData, int dataSize)
{
    Image image{};
    if ((fileData == nullptr) || (dataSize <= 0)) {
        TraceLog(LOG_WARNING, "IMAGE: Invalid file data");
        return image;
    }
    if (!SupportedImageType(fileType)) {
        TraceLog(LOG_WARNING, "IMAGE: Data format not supported");
        return image;
    }
    int channels = 0;
    image.data = stbi_load_from_memory(fileData, dataSize, &image.width, &image.height, &channels, 0);
    if (image.data == nullptr) {
        TraceLog(LOG_WARNING, "IMAGE: Failed to load image data: %s", stbi_failure_reason());
        return Image{};
    }
    image.mipmaps = 1;
    switch (channels) {
        case 1: image.format = PIXELFORMAT_UNCOMPRESSED_GRAYSCALE; break;
        case 2: image.format = PIXELFORMAT_UNCOMPRESSED_GRAY_ALPHA; break;
        case 3: image.format = PIXELFORMAT_UNCOMPRESSED_R8G8B8; break;
        default: image.format = PIXELFORMAT_UNCOMPRESSED_R8G8B8A8; break;
    }
    return image;
}

// Read back the current target, top row first, alpha forced opaque
Image LoadImageFromScreen(void)
{
    Image image{};
    if (!GpuReady()) return image;
    rlDrawRenderBatchActive();
    int width = CurrentTargetWidth(), height = CurrentTargetHeight();
    size_t rowBytes = static_cast<size_t>(width) * 4;
    unsigned char *bottomUp = static_cast<unsigned char *>(std::malloc(rowBytes * height));
    unsigned char *topDown = static_cast<unsigned char *>(std::malloc(rowBytes * height));
    if ((bottomUp == nullptr) || (topDown == nullptr)) {
        std::free(bottomUp);
        std::free(topDown);
        return image;
    }
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp);
    for (int y = 0; y < height; y++) {
        unsigned char *row = topDown + (height - 1 - y) * rowBytes;
        std::memcpy(row, bottomUp + y * rowBytes, rowBytes);
        for (int x = 0; x < width; x++) row[x * 4 + 3] = 255;
    }
    std::free(bottomUp);
    return Image{ topDown, width, height, 1, PIXELFORMAT_UNCOMPRESSED_R8G8B8A8 };
}

// Image of one colour, RGBA
Image GenImageColor(int width, int height, Color color)
{
    if ((width <= 0) || (height <= 0)) return Image{};
    Color *pixels = static_cast<Color *>(std::malloc(static_cast<size_t>(width) * height * sizeof(Color)));
    if (pixels == nullptr) return Image{};
    std::fill(pixels, pixels + static_cast<size_t>(width) * height, color);
    return Image{ pixels, width, height, 1, PIXELFORMAT_UNCOMPRESSED_R8G8B8A8 };
}

// Image has pixels, a size and a format
bool IsImageValid(Image image)
{
    return (image.data != nullptr) && (image.width > 0) && (image.height > 0) && (image.format > 0) &&
           (image.mipmaps > 0);
}

// Free image pixels
void UnloadImage(Image image)
{
    std::free(image.data);
}

// Colour of the pixel at (x, y); blank outside the image or for unsupported formats
Color GetImageColor(Image image, int x, int y)
{
    if ((image.data == nullptr) || (x < 0) || (y < 0) || (x >= image.width) || (y >= image.height)) {
        TraceLog(LOG_WARNING, "Requested image pixel (%i, %i) out of bounds", x, y);
        return Color{};
    }
    const unsigned char *p = static_cast<const unsigned char *>(image.data);
    size_t i = static_cast<size_t>(y) * image.width + x;
    switch (image.format) {
        case PIXELFORMAT_UNCOMPRESSED_GRAYSCALE: return Color{ p[i], p[i], p[i], 255 };
        case PIXELFORMAT_UNCOMPRESSED_GRAY_ALPHA: return Color{ p[i * 2], p[i * 2], p[i * 2], p[i * 2 + 1] };
        case PIXELFORMAT_UNCOMPRESSED_R8G8B8: return Color{ p[i * 3], p[i * 3 + 1], p[i * 3 + 2], 255 };
        case PIXELFORMAT_UNCOMPRESSED_R8G8B8A8: return Color{ p[i * 4], p[i * 4 + 1], p[i * 4 + 2], p[i * 4 + 3] };
        default: return Color{};
    }
}

//----------------------------------------------------------------------------------
// Textures
//----------------------------------------------------------------------------------

// Upload an image (and its mipmaps, if it carries them) as a texture
Texture2D LoadTextureFromImage(Image image)
{
    Texture2D texture{};
    if (!GpuReady()) {
        TraceLog(LOG_WARNING, "TEXTURE: No OpenGL context, texture not loaded");
        return texture;
    }
    if ((image.data == nullptr) || (image.width <= 0) || (image.height <= 0) || (BytesPerPixel(image.format) == 0)) {
        TraceLog(LOG_WARNING, "IMAGE: Data is not valid to load texture");
        return texture;
    }
    texture.id = UploadTexture(image.data, image.width, image.height, image.format, image.mipmaps, false);
    if (texture.id == 0) return texture;
    texture.width = image.width;
    texture.height = image.height;
    texture.mipmaps = std::max(image.mipmaps, 1);
    texture.format = image.format;
    return texture;
}

// Framebuffer with an RGBA colour texture and a 24-bit depth buffer
RenderTexture2D LoadRenderTexture(int width, int height)
{
    RenderTexture2D target{};
    if (!GpuReady() || (width <= 0) || (height <= 0)) {
        TraceLog(LOG_WARNING, "FBO: Framebuffer object can not be created");
        return target;
    }
    rlDrawRenderBatchActive();
    target.texture.id = UploadTexture(nullptr, width, height, PIXELFORMAT_UNCOMPRESSED_R8G8B8A8, 1, false);
    target.texture = Texture2D{ target.texture.id, width, height, 1, PIXELFORMAT_UNCOMPRESSED_R8G8B8A8 };

    GLuint depth = 0;
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    target.depth = Texture2D{ depth, width, height, 1, 19 };

    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glGenFramebuffers(1, &target.id);
    glBindFramebuffer(GL_FRAMEBUFFER, target.id);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.texture.id, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        TraceLog(LOG_WARNING, "FBO: [ID %u] Framebuffer object is not complete", target.id);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    return target;
}

// Texture exists on the GPU
bool IsTextureValid(Texture2D texture)
{
    return (texture.id > 0) && (texture.width > 0) && (texture.height > 0) && (texture.format > 0) &&
           (texture.mipmaps > 0);
}

// Delete a texture (pending draws with it are drawn first)
void UnloadTexture(Texture2D texture)
{
    if (!GpuReady() || (texture.id == 0)) return;
    FlushIfTextureUsed(texture.id);
    GLuint id = texture.id;
    glDeleteTextures(1, &id);
}

// Framebuffer exists and is complete
bool IsRenderTextureValid(RenderTexture2D target)
{
    if (!GpuReady() || (target.id == 0) || !IsTextureValid(target.texture)) return false;
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, target.id);
    bool complete = (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    return complete;
}

// Delete a render texture with its colour and depth buffers
void UnloadRenderTexture(RenderTexture2D target)
{
    if (!GpuReady() || (target.id == 0)) return;
    UnloadTexture(target.texture);
    GLuint depth = target.depth.id, framebuffer = target.id;
    glDeleteRenderbuffers(1, &depth);
    glDeleteFramebuffers(1, &framebuffer);
}

// Build the mipmap chain from level 0; the filter is left as it was
void GenTextureMipmaps(Texture2D *texture)
{
    if ((texture == nullptr) || (texture->id == 0) || !GpuReady()) return;
    glBindTexture(GL_TEXTURE_2D, texture->id);
    int levels = 1 + static_cast<int>(std::floor(std::log2(std::max(texture->width, texture->height))));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels - 1);
    glGenerateMipmap(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
    texture->mipmaps = levels;
}

// Sampling filter: point, bilinear, trilinear (needs mipmaps) or anisotropic
void SetTextureFilter(Texture2D texture, int filter)
{
    if (!GpuReady() || (texture.id == 0)) return;
    bool mipmapped = texture.mipmaps > 1;
    switch (filter) {
        case TEXTURE_FILTER_POINT:
            SetFilters(texture.id, mipmapped ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST, GL_NEAREST);
            break;
        case TEXTURE_FILTER_BILINEAR:
            SetFilters(texture.id, mipmapped ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR, GL_LINEAR);
            break;
        case TEXTURE_FILTER_TRILINEAR:
            if (!mipmapped)
                TraceLog(LOG_WARNING, "TEXTURE: [ID %u] No mipmaps available for TRILINEAR texture filtering",
                         texture.id);
            SetFilters(texture.id, mipmapped ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR, GL_LINEAR);
            break;
        case TEXTURE_FILTER_ANISOTROPIC_4X:
        case TEXTURE_FILTER_ANISOTROPIC_8X:
        case TEXTURE_FILTER_ANISOTROPIC_16X:
            if (epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") || (epoxy_gl_version() >= 46)) {
                float amount = (filter == TEXTURE_FILTER_ANISOTROPIC_4X)   ? 4.0f
                               : (filter == TEXTURE_FILTER_ANISOTROPIC_8X) ? 8.0f
                                                                           : 16.0f;
                glBindTexture(GL_TEXTURE_2D, texture.id);
                glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, amount);
                glBindTexture(GL_TEXTURE_2D, 0);
            }
            break;
        default: break;
    }
}

//----------------------------------------------------------------------------------
// Texture drawing
//----------------------------------------------------------------------------------

// Draw a whole texture with its top-left corner at (posX, posY)
void DrawTexture(Texture2D texture, int posX, int posY, Color tint)
{
    DrawTextureEx(texture, Vector2{ static_cast<float>(posX), static_cast<float>(posY) }, 0.0f, 1.0f, tint);
}

// Draw a whole texture with its top-left corner at position
void DrawTextureV(Texture2D texture, Vector2 position, Color tint)
{
    DrawTextureEx(texture, position, 0.0f, 1.0f, tint);
}

// Draw a whole texture scaled and rotated about its top-left corner
void DrawTextureEx(Texture2D texture, Vector2 position, float rotation, float scale, Color tint)
{
    Rectangle source{ 0.0f, 0.0f, static_cast<float>(texture.width), static_cast<float>(texture.height) };
    Rectangle dest{ position.x, position.y, texture.width * scale, texture.height * scale };
    DrawTexturePro(texture, source, dest, Vector2{ 0.0f, 0.0f }, rotation, tint);
}

// Draw part of a texture at its own size
void DrawTextureRec(Texture2D texture, Rectangle source, Vector2 position, Color tint)
{
    Rectangle dest{ position.x, position.y, std::fabs(source.width), std::fabs(source.height) };
    DrawTexturePro(texture, source, dest, Vector2{ 0.0f, 0.0f }, 0.0f, tint);
}

// Draw the source part of a texture into dest, rotated by degrees about dest.x/y, where the
// point `origin` of the destination rectangle lands
void DrawTexturePro(Texture2D texture, Rectangle source, Rectangle dest, Vector2 origin, float rotation, Color tint)
{
    if (texture.id == 0) return;
    const float width = static_cast<float>(texture.width), height = static_cast<float>(texture.height);

    bool flipX = false;
    if (source.width < 0) {
        flipX = true;
        source.width = -source.width;
    }
    if (source.height < 0) source.y -= source.height;
    if (dest.width < 0) dest.width = -dest.width;
    if (dest.height < 0) dest.height = -dest.height;

    QuadCorners c;
    if (rotation == 0.0f) {
        float x = dest.x - origin.x, y = dest.y - origin.y;
        c = QuadCorners{ { x, x, x + dest.width, x + dest.width }, { y, y + dest.height, y + dest.height, y } };
    } else {
        float s = std::sin(rotation * DEG2RAD), co = std::cos(rotation * DEG2RAD);
        float dx = -origin.x, dy = -origin.y;
        float left = dx, right = dx + dest.width, top = dy, bottom = dy + dest.height;
        c = QuadCorners{ { dest.x + left * co - top * s, dest.x + left * co - bottom * s,
                           dest.x + right * co - bottom * s, dest.x + right * co - top * s },
                         { dest.y + left * s + top * co, dest.y + left * s + bottom * co,
                           dest.y + right * s + bottom * co, dest.y + right * s + top * co } };
    }

    float u0 = source.x / width, u1 = (source.x + source.width) / width;
    float v0 = source.y / height, v1 = (source.y + source.height) / height;
    if (flipX) std::swap(u0, u1);
    PushQuad(texture.id, c, QuadUv{ { u0, u0, u1, u1 }, { v0, v1, v1, v0 } }, tint);
}

//----------------------------------------------------------------------------------
// Colours
//----------------------------------------------------------------------------------

// Colour with alpha set to 0..1 of full
Color Fade(Color color, float alpha)
{
    alpha = std::clamp(alpha, 0.0f, 1.0f);
    return Color{ color.r, color.g, color.b, static_cast<unsigned char>(255.0f * alpha) };
}

// Colour from a 0xRRGGBBAA value
Color GetColor(unsigned int hexValue)
{
    return Color{ static_cast<unsigned char>(hexValue >> 24), static_cast<unsigned char>(hexValue >> 16),
                  static_cast<unsigned char>(hexValue >> 8), static_cast<unsigned char>(hexValue) };
}
