/*
 * Implements RlBackend, the client's wrapper around raylib. It loads and looks up textures, fonts,
 * sounds and translations, draws textures and text with culling against the screen and the active
 * clip, keeps the scissor stack, swaps state for off-screen canvas drawing, and resets per-frame
 * GUI state. Mipmaps are made lazily: an upload records the texture id in mipmaps_due_, and
 * render_tex makes the mipmaps just before the first draw that reduces the picture or while a
 * uniform shader is in use this frame. Fonts are baked through font_book_ on first use and cached
 * in fonts. Every access through rl() first checks that it comes from the thread bound by
 * bind_rl_thread and that create_rl has run.
 */
#include "render/renderer.h"

#include <algorithm>
#include <atomic>
#include <sstream>
#include <thread>
#include <utility>

#include <fmt/format.h>

#include "log/log.h"
#include "log_targets.h"
#include "render/embedded.h"
#include "render/placement.h"
#include "render/text_wrap.h"
#include "rlgl.h"
#include "util/fatal.h"

namespace client::renderer {

namespace {

// get_text_size measures with this font when the one asked for cannot be found.
constexpr std::string_view kFallbackFont = "play-24";
// get_static_tex_or falls back to this texture when the name asked for is missing.
constexpr std::string_view kUnknownItem = "item_unknown";
constexpr float kLetterSpacing = 1.0f;

constexpr Color kDebugOutline{0xd4, 0x15, 0x3b, 255};
constexpr Color kShadow{0, 0, 0, 230};
constexpr Color kLabelFrame{0x26, 0x2c, 0x36, 255};
constexpr Color kLabelValueBox{0x67, 0x6b, 0x72, 255};
constexpr Color kSectionChequer{0x39, 0x39, 0x42, 255};
// render_label draws each text first at this offset in kShadow, then in place.
constexpr Point kShadowOffset{2, 2};

// raylib reads texts up to their NUL, so a text holding one is cut there.
std::string c_text(std::string_view text) { return std::string(text.substr(0, text.find('\0'))); }

// std::thread::id has no string conversion of its own, only the stream output used here.
std::string thread_name(std::thread::id id) {
    std::ostringstream out;
    out << id;
    return out.str();
}

// The owner id is atomic because assert_same_thread may read it from any thread.
std::atomic<std::thread::id> g_owner_thread{};  // the default id: not bound yet
// Never destroyed: textures, fonts and shaders live as long as the GL context,
// which outlives main's return.
RlBackend* g_renderer = nullptr;

}  // namespace

RlBackend::RlBackend(float width, float height) : screen{width, height} {}

// ---- Textures ----------------------------------------------------------------------

Texture2D RlBackend::load_static_tex(std::string_view name, std::span<const unsigned char> png) {
    // Only the GPU texture is kept; the decoded image is freed once it has been uploaded.
    const Image image = LoadImageFromMemory(".png", png.data(), static_cast<int>(png.size()));
    const Texture2D texture = upload_static_tex(name, image);
    UnloadImage(image);
    return texture;
}

Texture2D RlBackend::upload_static_tex(std::string_view name, const Image& image) {
    const Texture2D texture = LoadTextureFromImage(image);
    SetTextureFilter(texture, TEXTURE_FILTER_POINT);
    // An id of 0 marks a failed upload, which is never queued for mipmaps.
    if (texture.id != 0) mipmaps_due_.insert(texture.id);
    common::log::trace(kTarget, "<< {}", name);
    return texture;
}

void RlBackend::release_texture(Texture2D texture) {
    // The pending-mipmap entry is dropped together with the texture.
    mipmaps_due_.erase(texture.id);
    UnloadTexture(texture);
}

// Making the mipmaps of every texture up front costs the driver a shader per
// pixel format and size class (about 50 ms each with llvmpipe), for pictures
// most of which are never drawn reduced. Point filtering reads only the full
// picture until a draw reduces it (or a shader moves where it samples), so
// making them before the first such draw shows the same pixels.
void RlBackend::complete_mipmaps(Texture2D texture) {
    // erase returns 0 when the id was never queued or its mipmaps are already made, so only the
    // first qualifying draw does the work.
    if (mipmaps_due_.erase(texture.id) == 0) return;
    GenTextureMipmaps(&texture);
    SetTextureFilter(texture, TEXTURE_FILTER_POINT);
    // The table holds Texture2D values, which are copies, so every entry with this id gets the new
    // mipmap count.
    for (auto& [name, stored] : textures) {
        if (stored.id != texture.id) continue;
        stored.mipmaps = texture.mipmaps;
        common::log::trace(kTarget, "<< {} mipmaps", name);
    }
}

void RlBackend::load_minimum_tex() {
    for (const embedded::Texture& builtin : embedded::kTextures) {
        // A name already in the table is replaced by the embedded texture.
        textures.insert_or_assign(std::string(builtin.name), load_static_tex(builtin.name, builtin.png()));
    }
}

TextureRef RlBackend::get_static_tex(std::string_view name) const {
    const auto found = textures.find(name);
    if (found == textures.end()) common::exit_with_error(kTarget, fmt::format("Texture {} not found", name));
    return tex::Static{found->second};
}

TextureRef RlBackend::get_static_tex_or(std::string_view name) const {
    auto found = textures.find(name);
    // The fallback texture is used only when the name asked for is missing; the program exits only
    // when both are missing.
    if (found == textures.end()) found = textures.find(kUnknownItem);
    if (found == textures.end()) {
        common::exit_with_error(kTarget, fmt::format("Unable to find {} or {}", name, kUnknownItem));
    }
    return tex::Static{found->second};
}

void RlBackend::render_tex(const TextureRef& ref, Rect dest, Point origin, bool flip, float rotation) {
    // This skips draws that miss the screen (see any_corner_inside) before any texture lookup.
    if (!any_corner_inside(dest, {0, 0, screen.x, screen.y})) return;
    if (const auto clip = scissors_.active(); clip && !any_corner_inside(dest, *clip)) return;

    Texture2D texture{};
    Rect source;
    if (std::holds_alternative<tex::Canvas>(ref)) {
        // With no card canvas, nothing is drawn.
        if (!card_canvas) return;
        texture = card_canvas->texture;
        source = {0, 0, static_cast<float>(texture.width), static_cast<float>(texture.height)};
    } else if (const auto* fixed = std::get_if<tex::Static>(&ref)) {
        texture = fixed->texture;
        source = {0, 0, static_cast<float>(texture.width), static_cast<float>(texture.height)};
    } else {
        const auto& sprite = std::get<tex::Sprite>(ref);
        const auto found = textures.find(sprite.name);
        // A missing sprite sheet stops the program, while a missing static texture is reported in
        // get_static_tex.
        if (found == textures.end()) common::fatal(fmt::format("Sprite texture {} not found", sprite.name));
        texture = found->second;
        source = sprite_source(sprite.frame_w, sprite.frame_h, sprite.per_row, sprite.index);
    }

    const TextureDraw draw = place_texture(source, dest, origin, flip);
    // The mipmaps must exist before DrawTexturePro samples a reduced level.
    if (reduces(draw) || uniform_shader_this_frame_) complete_mipmaps(texture);
    DrawTexturePro(texture, draw.source, draw.dest, draw.origin, rotation, WHITE);
    // The outline follows the unrotated dest, whatever the rotation.
    if (debug_outline) DrawRectangleLinesEx(dest.to_rectangle(), 1.0f, kDebugOutline);
}

// ---- Text ----------------------------------------------------------------------------

const Font* RlBackend::find_font(std::string_view name) {
    if (const auto found = fonts.find(name); found != fonts.end()) return &found->second;
    // A font not yet in the cache is baked once and stored, so later lookups hit the cache. A name
    // font_book_ cannot bake gives nullptr.
    std::optional<Font> baked = font_book_.bake(name);
    if (!baked) return nullptr;
    return &fonts.insert_or_assign(std::string(name), *baked).first->second;
}

// This answers without baking the font.
bool RlBackend::has_font(std::string_view name) const { return fonts.contains(name) || font_book_.knows(name); }

Point RlBackend::get_text_size(std::string_view text, std::string_view font_name) {
    const Font* font = find_font(font_name);
    // The warning is logged on each call with the missing name. The fallback font missing too
    // stops the program.
    if (font == nullptr) {
        common::log::warn(kTarget, "Font {} does not exist", font_name);
        font = find_font(kFallbackFont);
        if (font == nullptr) common::fatal(fmt::format("Font {} does not exist", kFallbackFont));
    }
    // Measuring uses the font's base size and spacing 1, the same values the drawing calls use, so
    // sizes match what is drawn.
    const Vector2 size = MeasureTextEx(*font, c_text(text).c_str(), static_cast<float>(font->baseSize), kLetterSpacing);
    return {size.x, size.y};
}

void RlBackend::render_text(std::string_view font_name, std::string_view text, Color color, Point at) {
    // Only the top-left point is tested against the screen, and for a multi-line text that test
    // applies to all of it.
    if (at.x < 0 || at.x > screen.x || at.y < 0 || at.y > screen.y) return;
    const Point size = get_text_size(text, font_name);
    // The clip test uses the height of the whole text, every line included.
    if (const auto clip = scissors_.active(); clip && !text_inside_clip(at, size.y, *clip)) return;

    if (text.find('\n') != std::string_view::npos) {
        float y = at.y;
        for (;;) {
            const std::size_t end = text.find('\n');
            const std::string_view line = text.substr(0, end);
            // Each line goes through the full check again, so a line that falls below the screen
            // or the clip is dropped on its own. For "a\nb", "b" is drawn one measured "a"-height
            // lower.
            render_text(font_name, line, color, {at.x, y});
            if (end == std::string_view::npos) return;
            y += get_text_size(line, font_name).y;
            text.remove_prefix(end + 1);
        }
    }

    const Font* font = find_font(font_name);
    // Unlike measuring, drawing has no fallback font: a name that can be neither found nor baked
    // stops the program here.
    if (font == nullptr) common::fatal(fmt::format("Font {} is not loaded", font_name));
    DrawTextEx(*font, c_text(text).c_str(), at.to_vector2(), static_cast<float>(font->baseSize), kLetterSpacing, color);
}

float RlBackend::render_text_auto(std::string_view font_name, std::string_view text, bool measure_only, Point at,
                                  float max_width) {
    const Font* font = find_font(font_name);
    // A missing font gives a line height of 0 to the wrapping.
    const float line_height = font == nullptr ? 0.0f : static_cast<float>(font->baseSize);
    const WrappedText wrapped = wrap_text(text, at, max_width, line_height,
                                          [&](std::string_view word) { return get_text_size(word, font_name).x; });
    // The height is returned in both modes, so a caller can measure a text first and draw it
    // later.
    if (!measure_only) {
        for (const PlacedWord& word : wrapped.words) render_text(font_name, word.word, WHITE, word.at);
    }
    return wrapped.height;
}

void RlBackend::render_text_right(std::string_view font_name, std::string_view text, Rect rect, Color color) {
    const Point size = get_text_size(text, font_name);
    // The text ends at the rect's right edge and is centred vertically: 120 wide in a rect
    // (0,0,400,40) puts it at x 280.
    render_text(font_name, text, color, {rect.x + rect.w - size.x, rect.y + rect.h * 0.5f - size.y * 0.5f});
}

Point RlBackend::get_text_centered_position(std::string_view text, std::string_view font_name, Rect rect) {
    const Point size = get_text_size(text, font_name);
    return {rect.x + rect.w * 0.5f - size.x * 0.5f, rect.y + rect.h * 0.5f - size.y * 0.5f};
}

void RlBackend::render_text_centered_ex(std::string_view font_name, std::string_view text, Point box_position,
                                        Point box_size, float rotation, Color color) {
    const Point size = get_text_size(text, font_name);
    const Point at = centered_text_position(box_position, box_size, size, rotation);
    if (const auto clip = scissors_.active(); clip && !text_inside_clip(at, size.y, *clip)) return;
    const Font* font = find_font(font_name);
    // A font that is missing here draws nothing and stops nothing.
    if (font == nullptr) return;
    DrawTextPro(*font, c_text(text).c_str(), at.to_vector2(), {0.5f, 0.5f}, rotation,
                static_cast<float>(font->baseSize), kLetterSpacing, color);
}

void RlBackend::render_label(std::string_view title, std::string_view value, Point position, Point size,
                             Color value_color) {
    const Rect frame{position.x, position.y, size.x, size.y};
    // A roundness of 6 over the shorter side gives the same corner radius whatever the label's
    // size.
    DrawRectangleRounded(frame.to_rectangle(), 6.0f / std::min(frame.w, frame.h), 5, kLabelFrame);

    // The title takes the top 30%. For a label 200 × 100, the value box is (x+4, y+34, 192, 62).
    const Rect title_band{frame.x, frame.y, frame.w, frame.h * 0.3f};
    const Point title_at = get_text_centered_position(title, "play-22", title_band);
    render_text("play-22", title, kShadow, title_at + kShadowOffset);
    render_text("play-22", title, WHITE, title_at);

    const Rect box{frame.x + 4, frame.y + frame.h * 0.3f + 4, frame.w - 8, frame.h * 0.7f - 8};
    DrawRectangleRounded(box.to_rectangle(), 6.0f / std::min(box.w, box.h), 5, kLabelValueBox);
    const Point value_at = get_text_centered_position(value, "play-40", box);
    render_text("play-40", value, kShadow, value_at + kShadowOffset);
    render_text("play-40", value, value_color, value_at);
}

void RlBackend::render_section_title(std::string_view text, float y, Color color) {
    // Measured with the bold face, drawn with the regular one.
    const Point size = get_text_size(text, "play-bold-64");
    const float text_x = screen.x * 0.5f - size.x * 0.5f;
    // The squares form two rows of 24, 48 high in all, centred on the text's middle.
    const float band_y = y + size.y * 0.5f - 24.0f;
    for (const Rect& square : section_title_squares(screen.x, text_x, size.x, band_y)) {
        DrawRectangleRec(square.to_rectangle(), kSectionChequer);
    }
    render_text("play-64", text, color, {text_x, y});
}

// ---- Sound and translations ----------------------------------------------------------

void RlBackend::play_sound(std::string_view name, float volume) {
    const auto found = sounds.find(name);
    // A missing sound, or no audio device, plays nothing.
    if (found == sounds.end() || !IsAudioDeviceReady()) return;
    SetSoundVolume(found->second, volume);
    PlaySound(found->second);
}

std::string RlBackend::trans(std::string_view key) const {
    if (const auto texts = translations.find(language); texts != translations.end()) {
        if (const auto text = texts->second.find(key); text != texts->second.end()) return text->second;
    }
    // A key with no translation for the current language is shown as the key itself.
    return std::string(key);
}

// ---- Clipping ------------------------------------------------------------------------

void RlBackend::apply_scissor(Rect clip) {
    // GetRenderHeight supplies the height that turns the top-down clip into rlScissor's bottom-up
    // y.
    const ScissorBox box = to_scissor_box(clip, GetRenderHeight());
    rlScissor(box.x, box.y, box.w, box.h);
}

void RlBackend::begin_scissor_mode(Rect clip) {
    // The pending batch is flushed first, so what was queued before is not cut by the new box.
    rlDrawRenderBatchActive();
    if (scissors_.push(clip)) rlEnableScissorTest();
    apply_scissor(clip);
}

void RlBackend::end_scissor_mode() {
    rlDrawRenderBatchActive();
    // pop gives back the enclosing clip to restore; with none left, scissor testing is turned off.
    if (const auto outer = scissors_.pop()) {
        apply_scissor(*outer);
    } else {
        rlDisableScissorTest();
    }
}

// ---- Off-screen targets ----------------------------------------------------------------

void RlBackend::begin_canvas_mode(RenderTexture2D target) {
    rlDrawRenderBatchActive();
    if (scissors_.active()) rlDisableScissorTest();
    // The window's clips, screen size and debug outline are stashed, and the screen becomes the
    // target's size, so culling works in canvas coordinates. end_canvas_mode restores them and
    // must follow each begin.
    window_scissors_ = std::exchange(scissors_, ScissorStack{});
    window_screen_ = std::exchange(
        screen, Point{static_cast<float>(target.texture.width), static_cast<float>(target.texture.height)});
    window_debug_outline_ = std::exchange(debug_outline, false);
    BeginTextureMode(target);
}

void RlBackend::end_canvas_mode() {
    EndTextureMode();
    scissors_ = std::exchange(window_scissors_, ScissorStack{});
    screen = window_screen_;
    debug_outline = window_debug_outline_;
    // The clip that was active before the canvas is re-enabled and reapplied.
    if (const auto clip = scissors_.active()) {
        rlEnableScissorTest();
        apply_scissor(*clip);
    }
}

// ---- GUI state -----------------------------------------------------------------------

void RlBackend::gui_slider_set(std::string_view name, bool dragging, float value) {
    // Values are clamped, so 1.3 is stored as 1 and −0.2 as 0.
    sliders.insert_or_assign(std::string(name), SliderState{std::clamp(value, 0.0f, 1.0f), dragging});
}

void RlBackend::gui_checkbox_set(std::string_view name, bool value) {
    checkboxes.insert_or_assign(std::string(name), value);
}

void RlBackend::reset_frame_gui_state() {
    uniform_shader_this_frame_ = false;
    hover = false;
    cursor_kind = 0;
    hovered_item.reset();
    // The layer is recounted from the open modal windows, which corrects any count left by windows
    // that were created or removed.
    gui_layer = static_cast<std::int32_t>(std::count_if(
        windows.begin(), windows.end(), [](const auto& named) { return named.second.open && named.second.modal; }));
}

// ---- The global renderer -------------------------------------------------------------

void bind_rl_thread() { g_owner_thread.store(std::this_thread::get_id()); }

// A second call deletes the instance the first one made and replaces it.
void create_rl(float width, float height) { delete std::exchange(g_renderer, new RlBackend(width, height)); }

void assert_same_thread() {
    const std::thread::id owner = g_owner_thread.load();
    // This stops the program when no thread has been bound yet.
    if (owner == std::thread::id{}) common::fatal("assertion failed: RL_THREAD.is_some()");
    const std::thread::id current = std::this_thread::get_id();
    if (current != owner) {
        common::fatal(
            fmt::format("assertion `left == right` failed: renderer used off its thread\n  left: {}\n right: {}",
                        thread_name(current), thread_name(owner)));
    }
    // This exits when the thread is bound but create_rl has not run.
    if (g_renderer == nullptr) common::exit_with_error(kTarget, "Invalid RL");
}

RlBackend& rl() {
    assert_same_thread();
    return *g_renderer;
}

}  // namespace client::renderer
