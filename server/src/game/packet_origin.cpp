#include "game/packet_origin.h"

#include <array>

namespace server::game {

namespace {

constexpr Origin C = Origin::Client, S = Origin::Server, B = Origin::Both, N = Origin::Nobody;

// By tag, ten to a row.
constexpr std::array<Origin, 64> ORIGIN = {
    C, C, C, S, C, S, C, S, C, S, //  0 AdminGenCards .. 9 HandshakeAuthRequired
    S, S, S, C, C, C, C, C, S, S, // 10 HandshakeRequestError .. 19 GameRoundEnd
    S, S, C, S, S, S, S, C, C, S, // 20 GameRoundStart .. 29 GamePlayerPassed
    S, C, S, S, S, S, S, S, S, S, // 30 GameStateMutation .. 39 OnUpdatePlayerProfile
    S, S, N, N, C, S, C, C, S, C, // 40 ServerTitleMessage .. 49 MarketBuy
    C, S, S, S, C, C, C, C, S, S, // 50 MarketSell .. 59 ResponseUpgradeCardFail
    C, S, C, B,                   // 60 RequestUpgradeCardChance .. 63 Chat
};

static_assert(ORIGIN.size() == std::variant_size_v<common::protocol::Packet::variant_base>);

} // namespace

Origin packet_origin(const common::protocol::Packet& packet) { return ORIGIN[packet.index()]; }

} // namespace server::game
