// The market's modal windows: confirming a purchase, pricing a good for sale,
// and the server's refusal of a trade.
#include <string>

#include <fmt/format.h>

#include "network/network_manager.h"
#include "raylib.h"
#include "render/gui.h"
#include "render/palette.h"
#include "render/renderer.h"
#include "scene/market.h"
#include "scene/market_layout.h"
#include "scene/window_widgets.h"

namespace client::scene::market {

namespace {

namespace packet = common::protocol::packet;
using renderer::GuiEntity;

using palette::kInk;
// The error window's veil is darker than the one behind the buy and sell windows.
constexpr Color kVeil{0, 0, 0, 215};
constexpr Color kErrorVeil{0, 0, 0, 230};
// Offsets are measured from the content's top or bottom edge; each button row is one line of 64.
constexpr float kWindowButtonLine = 64;
constexpr float kBuyButtonsAboveBottom = 90;
constexpr float kSellTitleBelowTop = 64;
constexpr float kSellPriceBelowTop = 120;
constexpr float kSellFieldBelowTop = 200;
constexpr float kSellButtonsBelowTop = 280;

struct SellChoice {
    std::string_view label;
    std::uint64_t hours;
};
// The array order sets the order of the buttons and the duration each button index maps back to.
constexpr SellChoice kSellChoices[] = {{"Sell (6H)", 6}, {"Sell (12H)", 12}, {"Sell (24H)", 24}};

// `text` in `font`, centred on the point.
void render_text_centred(std::string_view font, std::string_view text, Point centre) {
    auto& rl = renderer::rl();
    const Point size = rl.get_text_size(text, font);
    rl.render_text(font, text, kInk, {centre.x - size.x * 0.5f, centre.y - size.y * 0.5f});
}

}  // namespace

void MarketScene::render_buy_window(network::NetworkManager& network) {
    auto& rl = renderer::rl();
    // A copy taken under the buy lock, so the lock is not held while drawing; with no candidate
    // nothing is drawn.
    const std::optional<common::protocol::MarketLot> lot = buy_candidate();
    if (!lot) return;
    const Point screen = rl.screen;
    open_modal_window(kBuyWindow, {screen.x / 2 - 300, screen.y / 2 - 125, 600, 250}, std::nullopt);
    cover_screen(kVeil);

    const std::int32_t layer = rl.gui_layer;
    bool buy = false;
    bool cancel = false;
    // The callback only records the clicks; sending and closing happen after the window has been
    // drawn.
    const renderer::WindowResult shown = renderer::gui_render_window(kBuyWindow, [&](Rect content) {
        const float mx = content.x + content.w * 0.5f;
        render_text_centred("play-40", buy_question(rl.trans("buy_confirm"), *lot),
                            {mx, content.y + content.h * 0.5f - 20});
        const renderer::GuiRow row =
            render_row_centred({window_button(layer, fmt::format("{} OK", lot->price), ButtonStyle::Green,
                                              renderer::gui::Image{"coin", 32, 32}),
                                renderer::gui::Space{32}, window_button(layer, rl.trans("cancel"), ButtonStyle::Red)},
                               mx, content.y + content.h - kBuyButtonsAboveBottom, kWindowButtonLine);
        // Results count the spacer too: index 0 is the OK button and index 2 is Cancel.
        buy = row.results[0].clicked();
        cancel = row.results[2].clicked();
    });
    // The packet carries the current filter along with the seller and lot ids.
    if (buy) network.send(packet::MarketBuy{filter(), lot->seller_id, lot->id});
    if (buy || cancel) rl.gui_remove_window(kBuyWindow);
    // Clearing the candidate on a click, or when the window reports it was removed, makes the next
    // frame return early.
    if (buy || cancel || shown.removed) clear_buy_candidate();
}

void MarketScene::render_sell_window(network::NetworkManager& network) {
    auto& rl = renderer::rl();
    // Held for the whole call, callback included, so the offer can be edited in place through the
    // reference below.
    std::lock_guard lock(offer_mutex_);
    if (!pending_offer_) return;
    if (!rl.windows.contains(kSellWindow)) {
        // Only when the window first opens: the old price text is cleared, so each new offer
        // starts with an empty field.
        rl.text_inputs[std::string(kPriceField)].text.clear();
        const Point screen = rl.screen;
        open_modal_window(kSellWindow, {screen.x / 2 - 300, screen.y / 2 - 210, 600, 420}, std::nullopt);
    }
    cover_screen(kVeil);

    common::protocol::SellRequestMessage& offer = *pending_offer_;
    const std::int32_t layer = rl.gui_layer;
    const renderer::WindowResult shown = renderer::gui_render_window(kSellWindow, [&](Rect content) {
        const float mx = content.x + content.w * 0.5f;
        render_text_centred("play-40", sell_title(offer), {mx, content.y + kSellTitleBelowTop});
        render_row_centred({renderer::gui_text(layer, 50, std::to_string(offer.price), kInk, 0),
                            renderer::gui::Space{12}, renderer::gui::Image{"coin", 64, 64}, renderer::gui::Space{12},
                            renderer::gui_text(layer, 50, "|", kInk, 0), renderer::gui::Space{12},
                            renderer::gui_text(layer, 50, per_unit_text(offer.price, offer.q) + " ea", kInk, 0)},
                           mx, content.y + kSellPriceBelowTop, 64);

        const renderer::TextInputResult price =
            renderer::gui_render_text_input(kPriceField, {mx - 100, content.y + kSellFieldBelowTop, 200, 32}, "Price");
        // The price changes only on submit; text that parses to 0 or lies out of range keeps the
        // offer from going out.
        if (price.state == renderer::gui_state::Submitted) offer.price = parse_sell_price(price.text);

        std::vector<GuiEntity> buttons;
        for (const SellChoice& choice : kSellChoices) {
            // Spacers between the buttons put button i at result index 2i, which the loop below
            // reads back.
            if (!buttons.empty()) buttons.emplace_back(renderer::gui::Space{12});
            buttons.push_back(window_button(layer, std::string(choice.label), ButtonStyle::Green));
        }
        const renderer::GuiRow row =
            render_row_centred(buttons, mx, content.y + kSellButtonsBelowTop, kWindowButtonLine);
        for (std::size_t i = 0; i < std::size(kSellChoices); ++i) {
            if (row.results[2 * i].clicked()) offer.interval_hours = kSellChoices[i].hours;
        }
    });

    // Checked every frame after drawing, so the offer goes out as soon as both a duration and a
    // valid price are set, in either order: submit 500, then press "Sell (12H)", and that frame
    // sends it with 12 hours.
    if (ready_to_sell(offer)) {
        network.send(packet::MarketSell{offer});
        rl.play_sound("gui_buy", 1.0f);
        rl.gui_remove_window(kSellWindow);
        pending_offer_.reset();
    } else if (shown.removed) {
        pending_offer_.reset();
    }
}

void MarketScene::render_error_window() {
    auto& rl = renderer::rl();
    std::lock_guard lock(error_mutex_);
    if (!error_) return;
    const std::string message = rl.trans(common::model::market_error_key(*error_));
    if (!rl.windows.contains(kErrorWindow)) {
        // Sized once on opening to the message plus 32 pixels each way, and centred; it keeps that
        // size while it stays open.
        const Point size = rl.get_text_size(message, "play-30") + Point{32, 32};
        open_modal_window(kErrorWindow, {rl.screen.x / 2 - size.x / 2, rl.screen.y / 2 - size.y / 2, size.x, size.y},
                          std::nullopt);
    }
    cover_screen(kErrorVeil);
    const renderer::WindowResult shown = renderer::gui_render_window(kErrorWindow, [&](Rect content) {
        render_text_centred("play-30", message, {content.x + content.w * 0.5f, content.y + content.h * 0.5f});
    });
    // The error stays set, and its window shown, until the window is removed.
    if (shown.removed) error_.reset();
}

}  // namespace client::scene::market
