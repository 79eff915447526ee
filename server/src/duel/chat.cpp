// The server's own chat lines, written as "sys" so the client shows them
// without a name.
#include "duel/engine.h"

namespace server::duel::detail {

void Engine::sys_line(std::string text) {
    if (!emit) return;
    send_both(common::protocol::packet::Chat{s.match_id, {Id::of("sys"), now, std::move(text)}});
}

} // namespace server::duel::detail
