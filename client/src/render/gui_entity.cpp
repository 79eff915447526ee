/*
 * Builds the common texts and buttons as GuiEntity values and computes the hash that identifies a
 * widget across frames. Every constructor starts from text_of, a centred label with one colour for
 * both states. The button variants differ in font, padding, border and face colours.
 * gui_entity_hash feeds the widget's kind, then a set of fields chosen per kind, into a 64-bit
 * FNV-1a hash.
 */
#include "render/gui_entity.h"

#include <cmath>
#include <utility>

#include <fmt/format.h>

namespace client::renderer {

namespace {

constexpr Color kWhite{255, 255, 255, 255};
constexpr Color kTransparent{0, 0, 0, 0};
// kBigHoverFace is kBigFace through scale_rgb at 0.8, and kBigBorder is kBigFace at 0.5, with each
// channel truncated: 0xab x 0.8 = 136.8 gives 0x88, and 0xab x 0.5 = 85.5 gives 0x55. So
// gui_big_button follows gui_big_button_padding's scheme for this face.
constexpr Color kBigFace{0x1a, 0x54, 0xab, 255};
constexpr Color kBigHoverFace{0x14, 0x43, 0x88, 255};
constexpr Color kBigBorder{0x0d, 0x2a, 0x55, 255};
constexpr Color kNoBorderHover{0xd4, 0x15, 0x3b, 255};
constexpr Color kSmallBorder{0x39, 0x39, 0x42, 255};
// Padding fields run top, left, right, bottom, so this is 15 pixels on each side and none above or
// below; it serves both as label padding and as button margin.
constexpr Padding kButtonPadding{0, 15, 15, 0};

GuiText text_of(std::int32_t layer, std::string font, std::string text, Color color, float width) {
    return GuiText{std::move(text), std::move(font), {}, color, color, width, kAlignCentre, layer};
}

gui::Button small_button(std::int32_t layer, std::string font, std::string label, Color face) {
    GuiText text = text_of(layer, std::move(font), std::move(label), kWhite, 0);
    text.padding = kButtonPadding;
    Color hover = scale_rgb(face, 0.8f);
    // gui::Button fields in order: label, icon, layer, margin, border, border colour, radius,
    // face, hover face; here the border is 2 and the radius is 2.
    return gui::Button{std::move(text), std::nullopt, layer, kButtonPadding, 2.0f, kSmallBorder, 2.0f, face, hover};
}

// FNV-1a over the fields, each written with its length or at a fixed size.
class Fnv {
  public:
    void bytes(const void* data, std::size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) {
            hash_ ^= p[i];
            hash_ *= 0x100000001b3ull;
        }
    }
    void u64(std::uint64_t v) { bytes(&v, sizeof v); }
    void i64(std::int64_t v) { bytes(&v, sizeof v); }
    // The length prefix keeps ("ab", "c") and ("a", "bc") apart, which plain concatenation would
    // not.
    void text(std::string_view s) {
        u64(s.size());
        bytes(s.data(), s.size());
    }
    void color(Color c) { bytes(&c, sizeof c); }
    // Truncation toward zero puts 15.2 and 15.9 both at 15, so sub-pixel changes of padding or
    // width keep the same identity.
    void whole(float v) { i64(static_cast<std::int64_t>(v)); }  // truncated
    // Rounded to thousandths, 72.0004 and 72.0 both hash as 72000, and 72.0006 hashes as 72001.
    void thousandths(float v) { i64(static_cast<std::int64_t>(std::lround(v * 1000.0f))); }
    std::uint64_t value() const { return hash_; }

  private:
    std::uint64_t hash_ = 0xcbf29ce484222325ull;
};

void hash_text(Fnv& h, const GuiText& t) {
    h.whole(t.padding.top);
    h.whole(t.padding.left);
    h.whole(t.padding.right);
    h.whole(t.padding.bottom);
    h.text(t.text);
    h.text(t.font);
    h.color(t.color);
    h.color(t.hover_color);
    h.whole(t.width);
}

void hash_image(Fnv& h, const gui::Image& image) {
    h.text(image.name);
    h.thousandths(image.width);
    h.thousandths(image.height);
    h.thousandths(image.margin_left);
    h.thousandths(image.margin_right);
}

}  // namespace

// ---- Colours -------------------------------------------------------------------------

Color scale_rgb(Color c, float factor) {
    const auto channel = [factor](unsigned char v) { return static_cast<unsigned char>(v * factor); };
    return {channel(c.r), channel(c.g), channel(c.b), c.a};
}

Color lighten(Color c, float amount) {
    // With amount 0.5 a channel of 0 becomes 127, which is 127.5 truncated; amounts within 0..1
    // keep every channel within 0..255.
    const auto channel = [amount](unsigned char v) { return static_cast<unsigned char>(v + (255 - v) * amount); };
    return {channel(c.r), channel(c.g), channel(c.b), c.a};
}

// ---- Constructors ----------------------------------------------------------------------

GuiEntity gui_text(std::int32_t layer, int size, std::string text, Color color, float width) {
    return text_of(layer, fmt::format("play-{}", size), std::move(text), color, width);
}

GuiEntity gui_text_bold(std::int32_t layer, int size, std::string text, Color color, float width) {
    color.a = 255;
    return text_of(layer, fmt::format("play-bold-{}", size), std::move(text), color, width);
}

GuiEntity gui_text_right(std::int32_t layer, std::string text) {
    GuiText right = text_of(layer, "play-60", std::move(text), kWhite, 400);
    right.alignment = kAlignRight;
    return right;
}

GuiEntity gui_big_button(std::int32_t layer, std::string label) {
    GuiText text = text_of(layer, "play-34", std::move(label), kWhite, 0);
    text.padding = kButtonPadding;
    return gui::Button{std::move(text), std::nullopt, layer,    kButtonPadding, 4.0f,
                       kBigBorder,      5.0f,         kBigFace, kBigHoverFace};
}

GuiEntity gui_big_button_padding(std::int32_t layer, std::string label, Color face, Padding padding) {
    GuiText text = text_of(layer, "play-34", std::move(label), kWhite, 220);
    text.padding = padding;
    Color hover = scale_rgb(face, 0.8f);
    // scale_rgb keeps the face's alpha, so the hover face is made opaque here, while the border at
    // 0.5 keeps the face's alpha.
    hover.a = 255;
    return gui::Button{std::move(text), std::nullopt, layer, padding, 4.0f, scale_rgb(face, 0.5f), 5.0f, face, hover};
}

GuiEntity gui_big_button_no_border(std::int32_t layer, std::string label) {
    GuiText text = text_of(layer, "play-64", std::move(label), kWhite, 0);
    text.hover_color = kNoBorderHover;
    // With no border, no faces and no margin, only the label's hover colour shows that the button
    // is hovered.
    return gui::Button{std::move(text), std::nullopt, layer, {}, 0.0f, kTransparent, 0.0f, kTransparent, kTransparent};
}

GuiEntity gui_small_button(std::int32_t layer, std::string label, Color face) {
    return small_button(layer, "play-24", std::move(label), face);
}

GuiEntity gui_smallest_button(std::int32_t layer, std::string label, Color face) {
    return small_button(layer, "play-20", std::move(label), face);
}

// ---- Identity --------------------------------------------------------------------------

std::uint64_t gui_entity_hash(const GuiEntity& entity) {
    Fnv h;
    // The kind index goes in first, so a checkbox and a slider with the same state name, each of
    // which hashes only that name, still differ.
    h.u64(entity.index());
    std::visit(
        [&h]<typename W>(const W& w) {
            if constexpr (std::is_same_v<W, gui::Checkbox> || std::is_same_v<W, gui::Slider>) {
                h.text(w.name);
            } else if constexpr (std::is_same_v<W, GuiText>) {
                hash_text(h, w);
            } else if constexpr (std::is_same_v<W, gui::Image>) {
                hash_image(h, w);
            } else if constexpr (std::is_same_v<W, gui::Space>) {
                h.thousandths(w.width);
            } else if constexpr (std::is_same_v<W, gui::Button>) {
                hash_text(h, w.label);
                for (float m : {w.margin.top, w.margin.left, w.margin.right, w.margin.bottom}) h.thousandths(m);
                h.color(w.border_color);
                h.color(w.face);
                h.color(w.hover_face);
                h.u64(w.icon.has_value());
                if (w.icon) hash_image(h, *w.icon);
            } else {
                h.text(w.name);
                h.i64(w.rarity ? static_cast<std::int64_t>(*w.rarity) : -1);
                const auto& recipe = w.item.recipe;
                // The value is the size plus one when there is a recipe and 0 when there is none,
                // so an empty recipe (1) and no recipe (0) hash differently.
                h.u64(recipe ? recipe->ingredients.size() + 1 : 0);
                if (recipe) {
                    for (const auto& [ty, count] : recipe->ingredients) {
                        h.text(ty);
                        h.u64(count);
                    }
                }
                h.u64(w.quantity);
                h.u64(w.selected);
            }
        },
        static_cast<const GuiEntity::variant&>(entity));
    return h.value();
}

}  // namespace client::renderer
