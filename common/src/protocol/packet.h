// The one message type client and server exchange: 64 variants in tag order,
// each with its payload in wire order and the side that sends it.
#pragma once

#include "model/collections.h"

#include <concepts>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace common::protocol {

using namespace common::model;

// ---- message records ----------------------------------------------------------

struct InitRequestMessage {
    std::string client_version;
    uint32_t assets_crc = 0;
    // BW_RECORD makes a Named record: JSON and debug print field names, and for_each_field visits
    // the listed fields in list order, so the macro list rather than the declaration order fixes
    // what walkers see.
    BW_RECORD(InitRequestMessage, client_version, assets_crc)
};

struct InitResponseMessage {
    std::optional<AssetsFile> assets;
    uint32_t assets_crc = 0;
    BW_RECORD(InitResponseMessage, assets, assets_crc)
};

struct HandshakeMessage {
    // Each of the three fields is optional and may be absent independently of the others.
    std::optional<std::string> pid;
    std::optional<Secret> key;
    std::optional<std::string> name;
    BW_RECORD(HandshakeMessage, pid, key, name)
};

struct ServerSettingsMessage {
    std::vector<Card> cards;
    std::vector<CraftItem> items;
    bool is_admin = false;
    // debug sits outside the macro list, so it is not a field; packet.cpp prints only the card
    // count, e.g. "(cards: 3)" for three cards, and leaves out items and is_admin.
    BW_RECORD(ServerSettingsMessage, cards, items, is_admin)
    void debug(std::string& out) const;  // "(cards: N)": the catalogue is too long to log
};

struct GameRoundStartMessage {
    // The player's own hand and deck carry whole cards in a CardCollection, while enemy_hand and
    // enemy_deck carry only Ids.
    CardCollection<Card> player_hand;
    CardCollection<Card> player_deck;
    std::vector<Id> enemy_hand;
    std::vector<Id> enemy_deck;
    RoundAbility round_ability;
    BW_RECORD(GameRoundStartMessage, player_hand, player_deck, enemy_hand, enemy_deck, round_ability)
};

struct GameFoundMessage {
    Id id;
    // A std::map, so any walker meets the profiles sorted by Id, with each Id at most once.
    std::map<Id, PlayerPublicProfile> profiles;
    int64_t bid_timeout = 0;
    BW_RECORD(GameFoundMessage, id, profiles, bid_timeout)
};

struct GamePlayerBidMessage {
    Id id;
    int64_t bid = 0;
    BW_RECORD(GamePlayerBidMessage, id, bid)
};

struct GameNextTurnMessage {
    Id pid;
    int64_t move_end = 0;
    BW_RECORD(GameNextTurnMessage, pid, move_end)
};

struct GameStartedMessage {
    Id id;
    // turn is a whole GameNextTurnMessage record nested here, walked as one field with its own two
    // fields inside.
    GameNextTurnMessage turn;
    int64_t bank = 0;
    Id enemy_id;
    Id player_id;
    RoundAbility round_ability;
    // player_hero is either absent or an Id paired with a Card; one cannot be sent without the
    // other.
    std::optional<std::pair<Id, Card>> player_hero;
    BW_RECORD(GameStartedMessage, id, turn, bank, enemy_id, player_id, round_ability, player_hero)
};

struct GameFinishedMessage {
    // winner is optional, so the record can be sent with no winner profile at all.
    std::optional<PlayerPublicProfile> winner;
    GameResult result;
    std::vector<CraftItemStack> items;
    int64_t rating_change = 0;
    int64_t gold = 0;
    BW_RECORD(GameFinishedMessage, winner, result, items, rating_change, gold)
};

namespace incoming {
// Inside namespace incoming the name Card means this one-Id record; the mutation records below
// name the model's Card through the using-directive, a different type.
struct Card {
    Id id;
    BW_TUPLE(Card, id)
};
struct HeroCard {
    Id id;
    BW_TUPLE(HeroCard, id)
};
// A unit alternative: field_total is 0 and for_each_field visits nothing.
struct PenaltyCard {
    BW_UNIT(PenaltyCard)
};
}  // namespace incoming
// Alternative order is the std::variant index: Card 0, HeroCard 1, PenaltyCard 2.
BW_VARIANT(IncomingCard, incoming::Card, incoming::HeroCard, incoming::PenaltyCard);

namespace change {
struct ModifyAttack {
    int64_t amount = 0;
    BW_TUPLE(ModifyAttack, amount)
};
struct ModifyDeBuff {
    int64_t amount = 0;
    BW_TUPLE(ModifyDeBuff, amount)
};
struct SetAttack {
    int64_t attack = 0;
    int64_t attack_bonus = 0;
    BW_TUPLE(SetAttack, attack, attack_bonus)
};
struct SetDeBuff {
    int64_t debuff = 0;
    int64_t debuff_bonus = 0;
    BW_TUPLE(SetDeBuff, debuff, debuff_bonus)
};
struct ChangeRarity {
    // Rarity{} value-initialises the enum to its zero value.
    Rarity rarity{};
    BW_TUPLE(ChangeRarity, rarity)
};
}  // namespace change
// Five alternatives, indices 0 to 4 in the listed order, from ModifyAttack at 0 to ChangeRarity at
// 4.
BW_VARIANT(ChangeCard, change::ModifyAttack, change::ModifyDeBuff, change::SetAttack, change::SetDeBuff,
           change::ChangeRarity);

namespace mutation {
// ChangeHandCard and ChangePlayedCard have identical fields; only their index in GameMutation, 0
// and 1, tells them apart.
struct ChangeHandCard {
    Id card;
    ChangeCard change;
    BW_TUPLE(ChangeHandCard, card, change)
};
struct ChangePlayedCard {
    Id card;
    ChangeCard change;
    BW_TUPLE(ChangePlayedCard, card, change)
};
struct MoveCard {
    Id card;
    Location to;
    BW_TUPLE(MoveCard, card, to)
};
struct MoveCardReveal {
    Id card;
    // revealed is the model Card, not incoming::Card, so a whole card goes with the move.
    Card revealed;
    Location to;
    BW_TUPLE(MoveCardReveal, card, revealed, to)
};
struct DestroyCard {
    Id card;
    BW_TUPLE(DestroyCard, card)
};
struct SpawnCard {
    Id card;
    Card spawned;
    Location to;
    Location from;
    BW_TUPLE(SpawnCard, card, spawned, to, from)
};
struct SwapPlayedCard {
    Id first;
    Id second;
    BW_TUPLE(SwapPlayedCard, first, second)
};
struct NewBank {
    int64_t bank = 0;
    BW_TUPLE(NewBank, bank)
};
struct ApplyEffectNext {
    Id first;
    Id second;
    Card card;
    BW_TUPLE(ApplyEffectNext, first, second, card)
};
}  // namespace mutation
// Nine alternatives, indices 0 to 8; reordering the list renumbers every mutation after the moved
// one.
BW_VARIANT(GameMutation, mutation::ChangeHandCard, mutation::ChangePlayedCard, mutation::MoveCard,
           mutation::MoveCardReveal, mutation::DestroyCard, mutation::SpawnCard, mutation::SwapPlayedCard,
           mutation::NewBank, mutation::ApplyEffectNext);

struct MarketFilter {
    uint64_t page = 0;
    MarketSort sort = MarketSort::NoSort;
    SortDirection dir = SortDirection::Desc;
    std::optional<std::string> search;
    BW_RECORD(MarketFilter, page, sort, dir, search)
};

struct SellRequestMessage {
    MarketEntry entry;
    int64_t price = 0;
    uint64_t q = 0;
    uint64_t interval_hours = 0;
    BW_RECORD(SellRequestMessage, entry, price, q, interval_hours)
};

struct ChatMessage {
    Id pid;
    int64_t ts = 0;
    std::string text;
    BW_RECORD(ChatMessage, pid, ts, text)
};

struct MarketLot {
    Id id;
    MarketEntry entry;
    int64_t price = 0;
    uint64_t q = 0;
    std::string seller;
    // The lot names its seller twice: as a string in seller and as an Id in seller_id.
    Id seller_id;
    uint64_t extra = 0;
    BW_RECORD(MarketLot, id, entry, price, q, seller, seller_id, extra)
};

struct LeaderBoardRow {
    uint64_t place = 0;
    std::string name;
    int64_t rating = 0;
    // BW_TUPLE makes this Unnamed, so JSON and debug print each row positionally as [place, name,
    // rating] rather than as an object.
    BW_TUPLE(LeaderBoardRow, place, name, rating)
};

// ---- packet variants ----------------------------------------------------------

// Which side of the connection sends a packet. A peer that receives one the
// other side never sends is not speaking this protocol.
enum class Direction {
    ToServer,  // the client sends it
    ToClient,  // the server sends it
    Both,      // either side (chat)
    Unused,    // numbered in the catalogue, sent by neither
};

// Both counts for either side: Chat passes sent_by_client and sent_by_server, while an Unused
// packet such as AddDeckCardRequest passes neither.
constexpr bool sent_by_client(Direction d) { return d == Direction::ToServer || d == Direction::Both; }
constexpr bool sent_by_server(Direction d) { return d == Direction::ToClient || d == Direction::Both; }

namespace packet {
// Each packet declares who sends it: `direction`, one of Direction's values.
#define BW_DIRECTION(d) static constexpr Direction direction = Direction::d;
// direction is a static member, so for_each_field never visits it, field_total leaves it out and
// the defaulted == ignores it.
#define BW_PACKET_UNIT(Name, d)                                                                                        \
    struct Name {                                                                                                      \
        BW_DIRECTION(d) BW_UNIT(Name)                                                                                  \
    };
// The one field is value-initialised by {}, and BW_TUPLE makes the packet Unnamed, so it prints as
// the field value itself: Ping with time 5 prints as 5.
#define BW_PACKET_1(Name, d, T, f)                                                                                     \
    struct Name {                                                                                                      \
        BW_DIRECTION(d) T f{};                                                                                         \
        BW_TUPLE(Name, f)                                                                                              \
    };

// Declaration order here matches the Packet list below, so AdminGenCards is index 0 and each
// packet's index is its position in that list.
BW_PACKET_1(AdminGenCards, ToServer, uint64_t, count)
BW_PACKET_1(AdminGenGold, ToServer, uint64_t, amount)
BW_PACKET_1(Ping, ToServer, int64_t, time)
BW_PACKET_1(Pong, ToClient, int64_t, time)
BW_PACKET_UNIT(RequestOnlineCount, ToServer)
BW_PACKET_1(ResponseOnlineCount, ToClient, uint64_t, count)
BW_PACKET_1(InitRequest, ToServer, InitRequestMessage, msg)
BW_PACKET_1(InitResponse, ToClient, InitResponseMessage, msg)
BW_PACKET_1(HandshakeRequest, ToServer, HandshakeMessage, msg)
BW_PACKET_UNIT(HandshakeAuthRequired, ToClient)
BW_PACKET_1(HandshakeRequestError, ToClient, std::string, reason)
struct HandshakeResponse {
    // Written by hand because BW_PACKET_1 takes a single field; BW_DIRECTION ends in a semicolon,
    // so the first field may follow on the same line.
    BW_DIRECTION(ToClient) Id pid;
    Secret key;
    BW_TUPLE(HandshakeResponse, pid, key)
};
BW_PACKET_1(ServerSettings, ToClient, ServerSettingsMessage, msg)
BW_PACKET_UNIT(GameCancelSearch, ToServer)
BW_PACKET_UNIT(GameRequest, ToServer)
BW_PACKET_UNIT(GameRandomRequest, ToServer)
BW_PACKET_1(GameRandomBotRequest, ToServer, Rarity, level)
BW_PACKET_1(GameBotRequest, ToServer, Rarity, level)
BW_PACKET_UNIT(GameEnemyPlacedBid, ToClient)
BW_PACKET_1(GameRoundEnd, ToClient, GameResult, result)
BW_PACKET_1(GameRoundStart, ToClient, GameRoundStartMessage, msg)
BW_PACKET_1(GameFound, ToClient, GameFoundMessage, msg)
BW_PACKET_1(GamePlayerPlaceBid, ToServer, GamePlayerBidMessage, msg)
BW_PACKET_1(GameStarted, ToClient, GameStartedMessage, msg)
BW_PACKET_UNIT(GameSearching, ToClient)
BW_PACKET_1(GameFinished, ToClient, GameFinishedMessage, msg)
BW_PACKET_1(GameNextTurn, ToClient, GameNextTurnMessage, msg)
struct GamePlayCard {
    // card is an IncomingCard, so the played card is named by Id, by hero Id, or as the field-less
    // PenaltyCard.
    BW_DIRECTION(ToServer) Id game;
    IncomingCard card;
    BW_TUPLE(GamePlayCard, game, card)
};
BW_PACKET_1(GamePlayPass, ToServer, Id, game)
BW_PACKET_1(GamePlayerPassed, ToClient, Id, player)
BW_PACKET_1(GameStateMutation, ToClient, std::vector<GameMutation>, mutations)
BW_PACKET_UNIT(GameSurrender, ToServer)
BW_PACKET_1(InventoryOnUpdateCompressed, ToClient, std::vector<uint8_t>, zlib)
BW_PACKET_1(InventoryOnUpdate, ToClient, PlayerInventory, inventory)
struct InventoryOnAddCard {
    // InventoryOnAddCard and InventoryOnRemoveCard share ty, rarity and count; only their Packet
    // index separates them.
    BW_DIRECTION(ToClient) std::string ty;
    Rarity rarity{};
    uint64_t count = 0;
    BW_TUPLE(InventoryOnAddCard, ty, rarity, count)
};
struct InventoryOnRemoveCard {
    BW_DIRECTION(ToClient) std::string ty;
    Rarity rarity{};
    uint64_t count = 0;
    BW_TUPLE(InventoryOnRemoveCard, ty, rarity, count)
};
// Like the card notices but without rarity: only ty and count.
struct InventoryOnAddItem {
    BW_DIRECTION(ToClient) std::string ty;
    uint64_t count = 0;
    BW_TUPLE(InventoryOnAddItem, ty, count)
};
struct InventoryOnRemoveItem {
    BW_DIRECTION(ToClient) std::string ty;
    uint64_t count = 0;
    BW_TUPLE(InventoryOnRemoveItem, ty, count)
};
struct InventoryOnRemoveItems {
    // Each pair holds the same two values as one InventoryOnRemoveItem, ty then count.
    BW_DIRECTION(ToClient) std::vector<std::pair<std::string, uint64_t>> items;
    BW_TUPLE(InventoryOnRemoveItems, items)
};
BW_PACKET_1(OnUpdatePlayerProfile, ToClient, PlayerProfile, profile)
struct ServerTitleMessage {
    BW_DIRECTION(ToClient) ServerMessageType kind{};
    std::string text;
    BW_TUPLE(ServerTitleMessage, kind, text)
};
// AddDeckCardRequest and RemoveDeckCardRequest just below are Unused but stay in Packet at indices
// 42 and 43, so LeaderBoardRequest and every later packet keep their indices.
BW_PACKET_1(ServerSystemMessage, ToClient, ServerSystemMessageKind, kind)
BW_PACKET_UNIT(AddDeckCardRequest, Unused)
BW_PACKET_UNIT(RemoveDeckCardRequest, Unused)
BW_PACKET_UNIT(LeaderBoardRequest, ToServer)
BW_PACKET_1(LeaderBoardResponse, ToClient, std::vector<LeaderBoardRow>, rows)
BW_PACKET_1(MarketRequest, ToServer, MarketFilter, filter)
BW_PACKET_1(MarketSearchRequest, ToServer, std::string, text)
BW_PACKET_1(MarketResponseCompressed, ToClient, std::vector<uint8_t>, zlib)
struct MarketBuy {
    // MarketBuy carries a whole MarketFilter besides seller_id and lot, and the filter's four
    // fields are walked first.
    BW_DIRECTION(ToServer) MarketFilter filter;
    Id seller_id;
    Id lot;
    BW_TUPLE(MarketBuy, filter, seller_id, lot)
};
// Below, MarketError's field type is spelled common::model::MarketError: inside the struct
// packet::MarketError the bare name finds the packet itself, not the model type.
BW_PACKET_1(MarketSell, ToServer, SellRequestMessage, msg)
BW_PACKET_UNIT(MarketBuyOk, ToClient)
BW_PACKET_1(MarketSellOk, ToClient, Id, lot)
BW_PACKET_1(MarketError, ToClient, common::model::MarketError, error)
struct RequestInventoryCardToDeck {
    // RequestInventoryCardToDeck and RequestInventoryCardToBackpack have the same two fields; only
    // their Packet index, 54 and 55, separates them.
    BW_DIRECTION(ToServer) std::string ty;
    Rarity rarity{};
    BW_TUPLE(RequestInventoryCardToDeck, ty, rarity)
};
struct RequestInventoryCardToBackpack {
    BW_DIRECTION(ToServer) std::string ty;
    Rarity rarity{};
    BW_TUPLE(RequestInventoryCardToBackpack, ty, rarity)
};
BW_PACKET_1(RequestCardCraft, ToServer, std::string, ty)
struct RequestUpgradeCard {
    BW_DIRECTION(ToServer) std::string ty;
    Rarity rarity{};
    int64_t amount = 0;
    BW_TUPLE(RequestUpgradeCard, ty, rarity, amount)
};
struct ResponseUpgradeCardSuccess {
    BW_DIRECTION(ToClient) std::string ty;
    Rarity old_rarity{};
    Rarity new_rarity{};
    BW_TUPLE(ResponseUpgradeCardSuccess, ty, old_rarity, new_rarity)
};
BW_PACKET_UNIT(ResponseUpgradeCardFail, ToClient)
struct RequestUpgradeCardChance {
    // Same three fields as RequestUpgradeCard, in the same order; only the Packet index, 60
    // against 57, differs.
    BW_DIRECTION(ToServer) std::string ty;
    Rarity rarity{};
    int64_t amount = 0;
    BW_TUPLE(RequestUpgradeCardChance, ty, rarity, amount)
};
// The only float field in this header; chance{} starts at 0.0f.
BW_PACKET_1(ResponseUpgradeCardChance, ToClient, float, chance)
BW_PACKET_UNIT(InventoryClearDeck, ToServer)
struct Chat {
    // The only packet here declared Both, so it is the one alternative for which both
    // sent_by_client and sent_by_server hold.
    BW_DIRECTION(Both) Id game;
    ChatMessage message;
    BW_TUPLE(Chat, game, message)
};

#undef BW_DIRECTION
#undef BW_PACKET_UNIT
#undef BW_PACKET_1
}  // namespace packet

// BW_VARIANT_OUT_OF_LINE only declares the copy, move, destructor and ==, and packet.cpp defines
// them, so a file that copies a Packet does not compile the 64-way special members again. Each
// alternative's std::variant index is its position here: Ping is 2, Chat is 63.
BW_VARIANT_OUT_OF_LINE(
    Packet, packet::AdminGenCards, packet::AdminGenGold, packet::Ping, packet::Pong, packet::RequestOnlineCount,
    packet::ResponseOnlineCount, packet::InitRequest, packet::InitResponse, packet::HandshakeRequest,
    packet::HandshakeAuthRequired, packet::HandshakeRequestError, packet::HandshakeResponse, packet::ServerSettings,
    packet::GameCancelSearch, packet::GameRequest, packet::GameRandomRequest, packet::GameRandomBotRequest,
    packet::GameBotRequest, packet::GameEnemyPlacedBid, packet::GameRoundEnd, packet::GameRoundStart, packet::GameFound,
    packet::GamePlayerPlaceBid, packet::GameStarted, packet::GameSearching, packet::GameFinished, packet::GameNextTurn,
    packet::GamePlayCard, packet::GamePlayPass, packet::GamePlayerPassed, packet::GameStateMutation,
    packet::GameSurrender, packet::InventoryOnUpdateCompressed, packet::InventoryOnUpdate, packet::InventoryOnAddCard,
    packet::InventoryOnRemoveCard, packet::InventoryOnAddItem, packet::InventoryOnRemoveItem,
    packet::InventoryOnRemoveItems, packet::OnUpdatePlayerProfile, packet::ServerTitleMessage,
    packet::ServerSystemMessage, packet::AddDeckCardRequest, packet::RemoveDeckCardRequest, packet::LeaderBoardRequest,
    packet::LeaderBoardResponse, packet::MarketRequest, packet::MarketSearchRequest, packet::MarketResponseCompressed,
    packet::MarketBuy, packet::MarketSell, packet::MarketBuyOk, packet::MarketSellOk, packet::MarketError,
    packet::RequestInventoryCardToDeck, packet::RequestInventoryCardToBackpack, packet::RequestCardCraft,
    packet::RequestUpgradeCard, packet::ResponseUpgradeCardSuccess, packet::ResponseUpgradeCardFail,
    packet::RequestUpgradeCardChance, packet::ResponseUpgradeCardChance, packet::InventoryClearDeck, packet::Chat);

// Adding or removing an alternative fails this check until the count is changed with it.
static_assert(std::variant_size_v<Packet::variant_base> == 64);

// Satisfied when P::direction names something convertible to Direction; BW_DIRECTION supplies it
// as a static constexpr member.
template <class P>
concept DeclaresDirection = requires {
    { P::direction } -> std::convertible_to<Direction>;
};
// An immediately invoked template lambda deduces P... from a null pointer to variant_base and
// folds DeclaresDirection over them, so a packet missing BW_DIRECTION fails the build here with
// this message.
static_assert([]<class... P>(std::variant<P...>*) { return (DeclaresDirection<P> && ...); }(
                  static_cast<Packet::variant_base*>(nullptr)),
              "every packet declares its direction");

// Who sends the packet: the direction its type declares.
Direction direction(const Packet& p);

// The packet's variant name, e.g. "RequestOnlineCount".
std::string_view packet_name(const Packet& p);

}  // namespace common::protocol
