#pragma once

// The client's one renderer. It wraps the raylib drawing, text and sound calls
// the screens need, owns every loaded resource (textures, fonts, sounds,
// shaders, translations) under a name, and keeps the bit of per-frame input
// and GUI state the GUI toolkit and the overlays share.
//
// It belongs to the thread that opened the window: start-up binds that thread
// (bind_rl_thread), opens the window and creates the renderer (create_rl);
// everybody else reaches it through rl(), which checks the thread first.
//
//   auto& r = client::renderer::rl();
//   r.render_text("play-24", "Hello", WHITE, {20, 20});
//
// Index
//   1. Texture references
//   2. RlBackend: textures, text, fonts, shaders, sound, clipping, GUI state
//   3. The global renderer

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <variant>

#include "model/enums.h"
#include "raylib.h"
#include "render/fonts.h"
#include "render/geometry.h"
#include "render/gui_state.h"
#include "render/gui_window.h"
#include "render/scissor_stack.h"
#include "render/shaders.h"

namespace client::renderer {

// ---- 1. Texture references ---------------------------------------------------

// What render_tex draws.
namespace tex {
struct Canvas {};  // the card canvas, while one exists
struct Static {    // a texture handle, as get_static_tex returns it
    Texture2D texture{};
};
struct Sprite {  // one frame of a named sheet
    std::string name;
    float frame_w = 0;
    float frame_h = 0;
    float per_row = 1;
    std::uint16_t index = 0;
};
}  // namespace tex

struct TextureRef : std::variant<tex::Canvas, tex::Static, tex::Sprite> {
    using variant::variant;
};

// Heterogeneous lookup, so maps keyed by std::string take string_views.
struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const noexcept { return std::hash<std::string_view>{}(name); }
};
template <typename V> using NameMap = std::unordered_map<std::string, V, NameHash, std::equal_to<>>;

struct SliderState {
    float value = 0;  // 0..1
    bool dragging = false;
};

using Clock = std::chrono::system_clock;

// ---- 2. RlBackend ---------------------------------------------------------------

class RlBackend {
  public:
    RlBackend(float width, float height);
    RlBackend(const RlBackend&) = delete;
    RlBackend& operator=(const RlBackend&) = delete;

    // -- Textures
    // A texture of the bundle or built into the program is sampled with point
    // filtering; its mipmaps are made the first time render_tex draws it smaller
    // than its source, or while a shader with uniforms may be on, before that
    // draw, so no draw can see them missing.
    Texture2D load_static_tex(std::string_view name, std::span<const unsigned char> png);  // decode, upload, not stored
    // The upload half of load_static_tex, for an image decoded beforehand (the image stays the caller's).
    Texture2D upload_static_tex(std::string_view name, const Image& image);
    // Unloads a texture of the map (the caller takes it out of the map).
    void release_texture(Texture2D texture);
    void load_minimum_tex();                                    // store the six built-in textures
    TextureRef get_static_tex(std::string_view name) const;     // missing: error record, exit 1
    TextureRef get_static_tex_or(std::string_view name) const;  // falls back to "item_unknown"
    void render_tex(const TextureRef& texture, Rect dest, Point origin, bool flip, float rotation);

    // -- Text (every font at its base size, letter spacing 1)
    Point get_text_size(std::string_view text, std::string_view font);                      // missing font: "play-24"
    void render_text(std::string_view font, std::string_view text, Color color, Point at);  // top-left at `at`
    float render_text_auto(std::string_view font, std::string_view text, bool measure_only, Point at,
                           float max_width);  // word-wrapped, in white; height used
    void render_text_right(std::string_view font, std::string_view text, Rect rect, Color color);
    Point get_text_centered_position(std::string_view text, std::string_view font, Rect rect);
    void render_text_centered_ex(std::string_view font, std::string_view text, Point box_position, Point box_size,
                                 float rotation, Color color);
    void render_label(std::string_view title, std::string_view value, Point position, Point size, Color value_color);
    void render_section_title(std::string_view text, float y, Color color);

    // -- Fonts and shaders, set up once at start-up
    void load_fonts();  // makes all 86 known (render/fonts.h), each baked on first use; logs how long it took
    bool has_font(std::string_view name) const;  // baked already or known to the font book
    void load_shaders();                         // the catalogue, in order
    void use_shader(std::string_view name);      // unknown name: nothing happens
    void use_shader_uniforms(std::string_view name, const ShaderUniforms& uniforms);

    // -- Sound and translations
    void play_sound(std::string_view name, float volume);
    std::string trans(std::string_view key) const;  // the key itself when untranslated

    // -- Clipping; every begin needs its end in the same frame
    void begin_scissor_mode(Rect clip);
    void end_scissor_mode();

    // -- Drawing into an off-screen target (card faces). Until the end, the
    // target is the screen: culling uses its size, the window's clips and the
    // debug outline are set aside and restored afterwards.
    void begin_canvas_mode(RenderTexture2D target);
    void end_canvas_mode();

    // -- GUI state (the toolkit that draws with it: render/gui.h)
    void gui_slider_set(std::string_view name, bool dragging, float value);  // value clamped to 0..1
    void gui_checkbox_set(std::string_view name, bool value);
    // Opens a window unless one of that name exists (then nothing changes); a
    // modal one raises gui_layer at once.
    void gui_create_window(std::string_view name, anim::Animation animation, Rect rect, bool closable, bool minimisable,
                           bool titled, std::optional<std::string> title, bool minimised, bool modal);
    // Takes the window out of the table, lowering gui_layer if it was modal;
    // false when there was none.
    bool gui_remove_window(std::string_view name);
    // Frame loop, after the update: clears the per-frame GUI flags and the
    // hovered item, and counts the open modal windows into gui_layer.
    // (It also forgets that a shader with uniforms was on in the last frame.)
    void reset_frame_gui_state();
    // The innermost clip rectangle, if any.
    std::optional<Rect> active_clip() const { return scissors_.active(); }

    // Resources by name.
    NameMap<Texture2D> textures;
    NameMap<Font> fonts;  // the fonts baked so far
    NameMap<Sound> sounds;
    NameMap<ShaderEntry> shaders;
    std::map<common::model::GuiLang, NameMap<std::string>> translations;
    common::model::GuiLang language = common::model::GuiLang::EN;

    // GUI toolkit state that outlives a frame.
    NameMap<AnimatedWindow> windows;
    NameMap<SliderState> sliders;
    NameMap<bool> checkboxes;
    NameMap<TextInputState> text_inputs;
    NameMap<ScrollPanelState> scroll_panels;
    std::unordered_map<std::uint64_t, std::int32_t> entity_layers;  // entity hash -> layer first drawn in
    std::unordered_map<int, Clock::time_point> held_keys;           // key code -> when it went down

    // Per-frame input and GUI state.
    Point screen;                             // window size in pixels
    Clock::time_point last_left_press;        // the epoch until the first press
    bool double_click = false;                // this frame's left press came within 300 ms of the previous one
    std::int32_t gui_layer = 0;               // open modal windows
    bool hover = false;                       // some GUI element is under the mouse
    std::uint8_t cursor_kind = 0;             // 0 normal, 1 active, 2 pick
    std::optional<HoveredItem> hovered_item;  // tooltip of the overlays
    bool debug_outline = false;               // frame every drawn texture
    bool audio_ready = false;                 // the audio device was opened
    int target_fps = 120;                     // 0 = unlimited
    std::uint64_t card_texture_bytes = 0;
    std::optional<RenderTexture2D> card_canvas;

  private:
    // The font of that name, baked now if it was not yet; null for an unknown name.
    const Font* find_font(std::string_view name);
    void apply_scissor(Rect clip);
    // Makes the texture's mipmaps if they are still to be made.
    void complete_mipmaps(Texture2D texture);

    FontBook font_book_;
    std::unordered_set<unsigned> mipmaps_due_;  // ids of static textures not yet drawn reduced
    // A shader with uniforms was switched on this frame and may still be on. The
    // catalogue's parameterless shaders sample where the picture is drawn; one
    // with uniforms may move that ("pixelart" snaps it to a grid), which can
    // select a mipmap even where the picture is not reduced.
    bool uniform_shader_this_frame_ = false;
    ScissorStack scissors_;

    // What begin_canvas_mode set aside.
    ScissorStack window_scissors_;
    Point window_screen_;
    bool window_debug_outline_ = false;
};

// ---- 3. The global renderer ----------------------------------------------------------

// Records the calling thread as the renderer's owner (before the window opens).
void bind_rl_thread();
// Creates the renderer for a window of that size, replacing any earlier one.
void create_rl(float width, float height);
// The renderer, after the thread check: an unbound owner thread or a foreign
// thread stops the program; no renderer yet is the error record "Invalid RL"
// and exit status 1.
RlBackend& rl();
void assert_same_thread();

}  // namespace client::renderer
