// A signed-in player at the market: pages, searches, listings and buys.
#include "game/goods_packets.h"
#include "game/session.h"
#include "log/log.h"
#include "log_targets.h"
#include "protocol/compact/codec.h"
#include "protocol/zlib_body.h"

#include <fmt/format.h>

namespace server::game {

namespace {

using namespace common::protocol;
using common::model::MarketError;
using common::model::ServerMessageType;

}  // namespace

// The filter is remembered before answering, so a later MarketSell can resend the same page with
// the new lot on it. The lots are compact-encoded, then zlib-deflated.
void Session::send_market_page(const MarketFilter& filter) {
    market_filter_ = filter;
    auto lots = ctx_.market.page(filter);
    send(packet::MarketResponseCompressed{deflate_zlib(compact::encode(lots))});
}

// The client receives only the error code. The reason reaches the player only when the caller also
// sends a title.
void Session::send_market_error(MarketError error, std::string_view why) {
    common::log::info(kMarketTarget, "{}: {} ({})", pid_, common::reflect::enum_name(error), why);
    send(packet::MarketError{error});
}

void Session::on(const packet::MarketRequest& p) { send_market_page(p.filter); }

void Session::on(const packet::MarketSearchRequest& p) { send_market_page(MarketFilter{0, {}, {}, p.text}); }

void Session::on(const packet::MarketSell& p) {
    auto outcome = ctx_.market.sell({pid_, name_}, p.msg);
    // A refusal always sends the error code. The danger title follows only when the market sets
    // `tell`, and nothing else is sent.
    if (auto* refused = std::get_if<market::Refused>(&outcome)) {
        send_market_error(refused->error, refused->why);
        if (refused->tell) send_title(ServerMessageType::Danger, refused->why);
        return;
    }
    int64_t lot = std::get<market::Listed>(outcome).lot_id;
    common::log::info(kMarketTarget, "{} listed lot {} for {} gold", pid_, lot, p.msg.price);
    // The packets that remove the goods go before the confirmation, which carries the lot id in
    // its wire form. Then the remembered page is sent again.
    for (const auto& leaving : goods_leaving(p.msg.entry, p.msg.q)) send(leaving);
    send(packet::MarketSellOk{common::model::Id::of(market::lot_wire_id(lot))});
    send_market_page(market_filter_);
}

void Session::on(const packet::MarketBuy& p) {
    auto outcome = ctx_.market.buy(pid_, p.seller_id.text, p.lot.text);
    if (auto* refused = std::get_if<market::Refused>(&outcome)) {
        send_market_error(refused->error, refused->why);
        if (refused->tell) send_title(ServerMessageType::Danger, refused->why);
        return;
    }
    auto& bought = std::get<market::Bought>(outcome);
    const auto& lot = bought.lot;
    common::log::info(kMarketTarget, "{} bought lot {} from {} for {} gold", pid_, lot.id, lot.seller, lot.price);
    send(packet::MarketBuyOk{});
    send_profile();
    for (const auto& arriving : goods_arriving(lot.entry, lot.q)) send(arriving);
    send_market_page(p.filter);

    // Lots sold by the house have no player to tell. A player seller hears only if they are
    // online, and profile_changed makes their fresh profile go before the message.
    if (bought.from_house) return;
    PlayerNotice notice;
    notice.profile_changed = true;
    notice.messages.push_back(packet::ServerTitleMessage{
        ServerMessageType::Info, fmt::format("Your {} x{} sold for {} gold ({} after the fee)", lot.good_name, lot.q,
                                             lot.price, bought.seller_earned)});
    ctx_.online.notify(lot.seller, std::move(notice));
}

}  // namespace server::game
