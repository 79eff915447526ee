/*
 * Drives one client connection. The network thread rejects packets by direction and posts the rest
 * to the session's strand, where handle runs them in order against the phase. The phase goes from
 * Opened to Ready after a matching InitRequest, then to SignedIn after a handshake whose key check
 * runs on the sign-in pool while the strand is paused; Ended stops everything. Other threads reach
 * a signed-in session through notify and deliver, which post to the same strand so their packets
 * keep order with the player's own answers. Sign-in registers the session online and with the
 * match service, and closing undoes both.
 */
#include "game/session.h"

#include "form/debug_form.h"
#include "game/admin_grants.h"
#include "game/player_view.h"
#include "game/sign_in.h"
#include "log/log.h"
#include "log_targets.h"
#include "protocol/codec_protocol.h"
#include "version.h"

#include <fmt/format.h>

#include <chrono>

namespace server::game {

namespace {

using namespace common::protocol;
using common::model::ServerMessageType;

// Rows of the leader board.
constexpr size_t kLeaderRows = 100;
// The client draws a row's place plus one, so the top row carries 0.
constexpr uint64_t kFirstPlace = 0;

// Before sign-in, only the opening, the handshake and ping get through. InitRequest and
// HandshakeRequest still check the phase themselves.
bool allowed_before_sign_in(const Packet& p) {
    return std::holds_alternative<packet::InitRequest>(p) || std::holds_alternative<packet::HandshakeRequest>(p) ||
           std::holds_alternative<packet::Ping>(p);
}

}  // namespace

Session::Session(ServerContext& ctx, std::shared_ptr<net::Connection> conn)
    : ctx_(ctx), conn_(std::move(conn)), strand_(std::make_shared<net::Strand>(ctx.pool)),
      rng_(std::random_device{}()) {}

void Session::on_packet(Packet packet) {
    // A client that sends anything else is not a client of this game.
    if (!sent_by_client(direction(packet))) {
        conn_->close(fmt::format("sent {}, which no client sends", packet_name(packet)));
        return;
    }
    // The packet moves into the posted task. The shared pointer keeps the session alive until the
    // task runs, even if the connection closes meanwhile.
    strand_->post([self = shared_from_this(), p = std::move(packet)] { self->handle(p); });
}

void Session::on_closed() {
    // Cleanup runs on the strand, after any packets already queued. remove drops the registry
    // entry only while it still points at this session, so a replaced connection leaves its
    // successor registered.
    strand_->post([self = shared_from_this()] {
        if (self->phase_ == Phase::SignedIn) {
            self->ctx_.online.remove(self->pid_, self.get());
            self->ctx_.match_service.left(self->pid_, self);
            common::log::info(kTarget, "{} signed out", self->pid_);
        }
        self->phase_ = Phase::Ended;
        self->key_.clear();
    });
}

// Runs on the caller's thread, not on the strand. The danger title is queued, and the connection
// closes only after it is flushed.
void Session::kick(std::string_view reason) {
    send(packet::ServerTitleMessage{ServerMessageType::Danger, "You signed in from another place"});
    conn_->close_after_flush(reason);
}

void Session::notify(PlayerNotice notice) {
    strand_->post([self = shared_from_this(), n = std::move(notice)] {
        if (self->phase_ != Phase::SignedIn || !self->conn_->is_open()) return;
        if (n.profile_changed) self->send_profile();
        // Inventory packets stamped at or before the last whole inventory sent are skipped,
        // because that inventory already holds the change. For example, a notice stamped 500 after
        // a whole send stamped 500 is dropped, while one stamped 501 is sent.
        if (n.changed_at > self->inventory_sent_at_)
            for (const auto& p : n.inventory) self->send(p);
        for (const auto& p : n.messages) self->send(p);
    });
}

void Session::deliver(std::vector<Packet> packets, bool profile_after) {
    strand_->post([self = shared_from_this(), packets = std::move(packets), profile_after] {
        if (self->phase_ != Phase::SignedIn || !self->conn_->is_open()) return;
        for (const auto& p : packets) self->send(p);
        // A missing profile is only logged here: the packets before it have already gone out, and
        // the task has no caller to report to.
        try {
            if (profile_after) self->send_profile();
        } catch (const std::exception& e) {
            common::log::error(kTarget, "{}: no profile to send: {}", self->conn_->peer(), e.what());
        }
    });
}

void Session::handle(const Packet& packet) {
    if (phase_ == Phase::Ended || !conn_->is_open()) return;
    if (phase_ != Phase::SignedIn && !allowed_before_sign_in(packet)) {
        common::log::warn(kTarget, "{}: refused {} before sign-in", conn_->peer(), packet_name(packet));
        return;
    }
    try {
        // Match packets go straight to the match service with the player id and this session.
        // Everything else is dispatched by type to an on overload, and the template overload
        // catches any packet without one of its own.
        if (match::is_match_packet(packet)) return ctx_.match_service.handle(pid_, shared_from_this(), packet);
        std::visit([this](const auto& p) { on(p); }, packet.base());
    } catch (const std::exception& e) {
        common::log::error(kTarget, "{}: {} failed: {}", conn_->peer(), packet_name(packet), e.what());
    }
}

// ---- opening ---------------------------------------------------------------

void Session::on(const packet::InitRequest& p) {
    if (phase_ != Phase::Opened) {
        common::log::warn(kTarget, "{}: InitRequest again, ignored", conn_->peer());
        return;
    }
    // Any version other than the server's own ends the session. The mismatch message is flushed
    // before the close, and phase Ended turns later packets into no-ops.
    if (p.msg.client_version != common::kVersion) {
        common::log::info(kTarget, "{}: client version {} refused", conn_->peer(),
                          common::form::debug_string(p.msg.client_version));
        phase_ = Phase::Ended;
        send(packet::ServerSystemMessage{common::model::ServerSystemMessageKind::VersionMismatch});
        conn_->close_after_flush("client version mismatch");
        return;
    }
    phase_ = Phase::Ready;
    if (p.msg.assets_crc == ctx_.content.bundle.crc)
        send(ctx_.frames.init_without_bundle, "InitResponse (bundle cached)");
    else
        send(ctx_.frames.init_with_bundle, "InitResponse (with bundle)");
}

void Session::on(const packet::HandshakeRequest& p) {
    if (phase_ == Phase::Opened) {
        common::log::warn(kTarget, "{}: refused HandshakeRequest before InitRequest", conn_->peer());
        return;
    }
    if (phase_ == Phase::SignedIn) {
        common::log::warn(kTarget, "{}: {} is signed in already, HandshakeRequest ignored", conn_->peer(), pid_);
        return;
    }
    // The key hash takes a while: it runs on the sign-in threads while this
    // session's later packets wait their turn.
    strand_->pause();
    // The message is copied into the task, and resume comes after finish_handshake returns,
    // whatever its answer.
    ctx_.sign_in_pool.post([self = shared_from_this(), msg = p.msg] {
        self->finish_handshake(msg);
        self->strand_->resume();
    });
}

void Session::finish_handshake(const HandshakeMessage& m) {
    // A client gone while its key was checked must not take the place of
    // the player's other connection.
    if (!conn_->is_open()) return;
    try {
        SignInResult r = sign_in(ctx_, m, {conn_->peer(), sign_ups_});
        switch (r.kind) {
        case SignInResult::Kind::AuthRequired: send(packet::HandshakeAuthRequired{}); return;
        case SignInResult::Kind::Error: send(packet::HandshakeRequestError{r.error}); return;
        // On success, the client's own key is revealed and kept for the profile. The other
        // outcomes only answer and leave the phase Ready, so the client can try again.
        case SignInResult::Kind::SignedIn: enter(r.account, m.key->reveal(), r.created); return;
        }
    } catch (const std::exception& e) {
        common::log::error(kTarget, "{}: sign-in failed: {}", conn_->peer(), e.what());
        send(packet::HandshakeRequestError{"The server cannot sign you in right now: try again later"});
    }
}

void Session::enter(const store::Account& account, const std::string& key, bool created) {
    pid_ = account.id;
    name_ = account.name;
    key_ = key;
    admin_ = ctx_.admins.contains(pid_);
    fresh_ = created;
    phase_ = Phase::SignedIn;
    // add returns the older connection under the same id, or null. The older connection is kicked
    // only after this one is registered, so its close cannot remove the new entry.
    if (auto older = ctx_.online.add(pid_, shared_from_this())) {
        common::log::info(kTarget, "{} signed in again: the older connection ends", pid_);
        older->kick("signed in from another connection");
    }
    common::log::info(kTarget, "{}: signed in as {} ({}){}", conn_->peer(), pid_, account.name,
                      admin_ ? ", administrator" : "");
    send(packet::HandshakeResponse{common::model::Id::of(pid_), key_});
    send(admin_ ? ctx_.frames.settings_for_admin : ctx_.frames.settings_for_player, "ServerSettings");
    send_profile();
    send_inventory();
    send_title(ServerMessageType::Info, created ? fmt::format("Welcome to Brasswick, {}!", account.name)
                                                : fmt::format("Welcome back, {}!", account.name));
    // After the catalogue and the profile: the match screen needs both.
    ctx_.match_service.joined(pid_, shared_from_this());
}

// ---- requests of a signed-in player ------------------------------------------

void Session::on(const packet::Ping& p) { send(packet::Pong{p.time}); }

void Session::on(const packet::RequestOnlineCount&) { send(packet::ResponseOnlineCount{ctx_.online.count()}); }

void Session::on(const packet::LeaderBoardRequest&) {
    std::vector<LeaderBoardRow> rows;
    // Places start at kFirstPlace and rise by one per row, in the order leaders returns them.
    uint64_t place = kFirstPlace;
    for (auto& leader : ctx_.store.leaders(kLeaderRows))
        rows.push_back({place++, std::move(leader.name), leader.rating});
    send(packet::LeaderBoardResponse{std::move(rows)});
}

bool Session::admin_only(std::string_view action) {
    if (admin_) return true;
    common::log::warn(kTarget, "{}: refused {} from {}: not an administrator", conn_->peer(), action, pid_);
    send_title(ServerMessageType::Danger, "Only administrators may do that");
    return false;
}

void Session::on(const packet::AdminGenCards& p) {
    if (!admin_only("AdminGenCards")) return;
    // The count is capped at kMaxGeneratedCards. A count of zero, or a refused store write, sends
    // nothing back.
    uint64_t count = std::min(p.count, kMaxGeneratedCards);
    if (count == 0) return;
    auto cards = random_cards(ctx_.content.catalogue, count, rng_);
    if (!ctx_.store.add_to_backpack(pid_, cards, ctx_.clock_ms())) return;
    common::log::info(kTarget, "{} generated {} cards", pid_, count);
    send_inventory();
    send_title(ServerMessageType::Info, fmt::format("{} cards went to your backpack", count));
}

void Session::on(const packet::AdminGenGold& p) {
    if (!admin_only("AdminGenGold")) return;
    // The amount is capped at kMaxGrantedGold before the signed cast. Zero, or a refused store
    // write, sends nothing back.
    auto amount = static_cast<int64_t>(std::min(p.amount, kMaxGrantedGold));
    if (amount == 0) return;
    if (!ctx_.store.add_gold(pid_, amount, GOLD_CAP)) return;
    common::log::info(kTarget, "{} granted themselves {} gold", pid_, amount);
    send_profile();
    send_title(ServerMessageType::Info, fmt::format("{} gold granted", amount));
}

template <class P> void Session::on(const P&) {
    common::log::info(kTarget, "{}: {} is not handled yet, ignored", conn_->peer(), P::record_name);
}

// ---- sending -------------------------------------------------------------------

void Session::send_profile() {
    auto row = ctx_.store.profile(pid_);
    // Throws when the store has no profile. Callers such as handle and deliver log the error, and
    // the throw skips their remaining sends.
    if (!row) throw std::runtime_error("the profile of " + pid_ + " is missing");
    send(packet::OnUpdatePlayerProfile{make_profile(*row, key_, fresh_)});
}

void Session::send_inventory() {
    auto rows = ctx_.store.inventory(pid_);
    // The stamp is kept so that later notices stamped at or before it skip their inventory
    // packets.
    inventory_sent_at_ = rows.updated;
    auto inventory = make_inventory(pid_, rows, ctx_.content.catalogue, fresh_);
    send(packet::InventoryOnUpdateCompressed{compress_inventory(inventory)});
}

void Session::send_title(ServerMessageType kind, std::string text) {
    send(packet::ServerTitleMessage{kind, std::move(text)});
}

void Session::send(const Packet& packet) {
    // Each packet is encoded into a shared frame. Debug logging prints the whole packet only for
    // frames up to kLoggedFrameLimit; larger frames log just their name and size.
    auto frame = std::make_shared<const std::vector<uint8_t>>(encode_frame(packet));
    if (common::log::enabled(common::log::Level::Debug)) {
        if (frame->size() <= kLoggedFrameLimit)
            common::log::debug(kTarget, "{} >> {}", conn_->peer(), common::form::debug_string(packet));
        else
            common::log::debug(kTarget, "{} >> {} {}b", conn_->peer(), packet_name(packet), frame->size());
    }
    conn_->send(std::move(frame));
}

void Session::send(const net::Frame& frame, std::string_view what) {
    common::log::debug(kTarget, "{} >> {} {}b", conn_->peer(), what, frame->size());
    conn_->send(frame);
}

}  // namespace server::game
