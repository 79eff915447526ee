// Chat: the players' lines, checked and echoed to both under the sender's
// id, and the server's own lines, written as "sys" so the client shows them
// without a name.
#include "duel/engine.h"

#include "util/utf8.h"

#include <algorithm>

namespace server::duel::detail {

namespace packet = common::protocol::packet;

namespace {

std::string without_control_characters(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        const auto u = static_cast<unsigned char>(ch);
        if (u >= 0x20 && u != 0x7f) out.push_back(ch);
    }
    return out;
}

}  // namespace

void Engine::player_line(Seat seat, std::string_view text) {
    if (!common::is_valid_utf8(text)) return refuse(seat, "That message is not valid text");
    std::string line = without_control_characters(text);
    if (line.empty()) return;
    if (line.size() > rules.chat_max_bytes) return refuse(seat, "That message is too long");
    // A virtual-clock token bucket: `free_at` runs ahead of the clock by one
    // interval per line and may lead it by at most the burst.
    ChatAllowance& allowance = s.side(seat).chat;
    const int64_t interval = rules.chat_interval_ms;
    if (allowance.free_at - now > interval * (rules.chat_burst - 1))
        return refuse(seat, "Not so fast: one message a second");
    allowance.free_at = std::max(allowance.free_at, now) + interval;
    send_both(packet::Chat{s.match_id, {s.player_id(seat), now, std::move(line)}});
}

void Engine::sys_line(std::string text) {
    if (!emit) return;
    send_both(packet::Chat{s.match_id, {Id::of("sys"), now, std::move(text)}});
}

}  // namespace server::duel::detail
