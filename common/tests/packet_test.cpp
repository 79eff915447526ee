/*
 * Pins the packet catalogue and its three forms: compact binary, JSON and debug text. The sample
 * set supplies one packet per variant. The tests check that each variant's index, its name and its
 * first byte on the wire agree, and that every sample survives a round trip in both binary and
 * JSON. Malformed JSON must throw JsonFormError. Secrets are checked by type: masked as *** in the
 * debug form and the default JSON, shown only on request, and written as plain text in the compact
 * form.
 */
#include "protocol/packet.h"

#include "form/debug_form.h"
#include "form/json_form.h"
#include "protocol/compact/codec.h"
#include "sample_packets.h"
#include "test_printers.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace common::protocol;
namespace compact = common::protocol::compact;
namespace form = common::form;
using Bytes = std::vector<uint8_t>;

// The catalogue in tag order.
constexpr std::array<std::string_view, 64> kPacketNames = {
    "AdminGenCards",
    "AdminGenGold",
    "Ping",
    "Pong",
    "RequestOnlineCount",
    "ResponseOnlineCount",
    "InitRequest",
    "InitResponse",
    "HandshakeRequest",
    "HandshakeAuthRequired",
    "HandshakeRequestError",
    "HandshakeResponse",
    "ServerSettings",
    "GameCancelSearch",
    "GameRequest",
    "GameRandomRequest",
    "GameRandomBotRequest",
    "GameBotRequest",
    "GameEnemyPlacedBid",
    "GameRoundEnd",
    "GameRoundStart",
    "GameFound",
    "GamePlayerPlaceBid",
    "GameStarted",
    "GameSearching",
    "GameFinished",
    "GameNextTurn",
    "GamePlayCard",
    "GamePlayPass",
    "GamePlayerPassed",
    "GameStateMutation",
    "GameSurrender",
    "InventoryOnUpdateCompressed",
    "InventoryOnUpdate",
    "InventoryOnAddCard",
    "InventoryOnRemoveCard",
    "InventoryOnAddItem",
    "InventoryOnRemoveItem",
    "InventoryOnRemoveItems",
    "OnUpdatePlayerProfile",
    "ServerTitleMessage",
    "ServerSystemMessage",
    "AddDeckCardRequest",
    "RemoveDeckCardRequest",
    "LeaderBoardRequest",
    "LeaderBoardResponse",
    "MarketRequest",
    "MarketSearchRequest",
    "MarketResponseCompressed",
    "MarketBuy",
    "MarketSell",
    "MarketBuyOk",
    "MarketSellOk",
    "MarketError",
    "RequestInventoryCardToDeck",
    "RequestInventoryCardToBackpack",
    "RequestCardCraft",
    "RequestUpgradeCard",
    "ResponseUpgradeCardSuccess",
    "ResponseUpgradeCardFail",
    "RequestUpgradeCardChance",
    "ResponseUpgradeCardChance",
    "InventoryClearDeck",
    "Chat",
};

// The static_assert ties this name table to the variant count at compile time, so adding a variant
// without a name fails the build. The loop then checks that each sample sits at its own index and
// encodes that index as its tag.
TEST(PacketCatalogue, VariantsInTagOrder) {
    static_assert(std::variant_size_v<Packet::variant_base> == kPacketNames.size());
    const auto packets = samples::all_packets();
    ASSERT_EQ(packets.size(), kPacketNames.size());
    for (size_t tag = 0; tag < packets.size(); ++tag) {
        EXPECT_EQ(packets[tag].index(), tag);
        EXPECT_EQ(packet_name(packets[tag]), kPacketNames[tag]) << "tag " << tag;
        // The tag is the first byte on the wire.
        EXPECT_EQ(compact::encode(packets[tag]).front(), tag);
    }
}

// Each row fixes the exact bytes of one packet and also decodes them back, so encoder and decoder
// are each pinned to the same bytes, not merely consistent with each other.
TEST(PacketEncoding, ByteExamples) {
    struct Case {
        Packet packet;
        Bytes bytes;
    };
    const Case cases[] = {
        {packet::InitRequest{{"0.4.3", 0}}, {0x06, 0x05, 0x30, 0x2E, 0x34, 0x2E, 0x33, 0x00}},
        {packet::GameBotRequest{Rarity::Legendary}, {0x11, 0x03}},
        {packet::HandshakeRequest{{}}, {0x08, 0x00, 0x00, 0x00}},
        {packet::MarketRequest{{0, MarketSort::Price, SortDirection::Asc, std::nullopt}},
         {0x2E, 0x00, 0x01, 0x01, 0x00}},
        {packet::GameStateMutation{{}}, {0x1E, 0x00}},
        {packet::RequestOnlineCount{}, {0x04}},
        {packet::GamePlayCard{Id::of("g"), incoming::PenaltyCard{}}, {0x1B, 0x01, 'g', 0x02}},
        {packet::GameRoundEnd{result::Winner{Id::of("w"), -1, 126}}, {0x13, 0x01, 0x01, 'w', 0x01, 0xFB, 0xFC, 0x00}},
        {packet::ResponseUpgradeCardChance{1.5f}, {0x3D, 0x00, 0x00, 0xC0, 0x3F}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(packet_name(c.packet));
        EXPECT_EQ(compact::encode(c.packet), c.bytes);
        auto back = compact::decode<Packet>(c.bytes);
        ASSERT_TRUE(back.value) << back.error->text();
        EXPECT_EQ(*back.value, c.packet);
    }
}

// consumed must equal the full length, so a decoder that stops early fails here even when the
// decoded value matches.
TEST(PacketEncoding, EverySampleRoundTrips) {
    for (const Packet& p : samples::all_packets()) {
        SCOPED_TRACE(packet_name(p));
        const Bytes bytes = compact::encode(p);
        auto back = compact::decode<Packet>(bytes);
        ASSERT_TRUE(back.value) << back.error->text();
        EXPECT_EQ(*back.value, p);
        EXPECT_EQ(back.consumed, bytes.size());
    }
}

// Through JSON text, not only the JSON tree, so numbers survive printing; keys
// come back only when shown.
TEST(PacketJson, EverySampleRoundTrips) {
    for (const Packet& p : samples::all_packets()) {
        SCOPED_TRACE(packet_name(p));
        const std::string text = form::to_json(p, form::Secrets::Shown).dump();
        Packet back;
        // from_json fills an existing Packet and signals bad input by throwing; ASSERT_NO_THROW
        // ends the test at the first sample that fails to parse.
        ASSERT_NO_THROW(form::from_json(form::Json::parse(text), back)) << text;
        EXPECT_EQ(back, p) << text;
    }
}

// A variant with no data is written as its bare name, and a variant with one value as an object
// keyed by that name. The winner's fields form an array and a record becomes an object with field
// names. The float 2.8f prints as 2.8, not as a long binary expansion.
TEST(PacketJson, Shapes) {
    struct Case {
        Packet packet;
        const char* json;
    };
    const Case cases[] = {
        {packet::RequestOnlineCount{}, R"("RequestOnlineCount")"},
        {packet::Ping{-5}, R"({"Ping":-5})"},
        {packet::GameRoundEnd{result::Draw{}}, R"({"GameRoundEnd":"Draw"})"},
        {packet::GameRoundEnd{result::Winner{Id::of("w"), 3, 1}}, R"({"GameRoundEnd":{"Winner":["w",3,1]}})"},
        {packet::MarketRequest{{2, MarketSort::Name, SortDirection::Desc, "x"}},
         R"({"MarketRequest":{"page":2,"sort":"Name","dir":"Desc","search":"x"}})"},
        {packet::ResponseUpgradeCardChance{2.8f}, R"({"ResponseUpgradeCardChance":2.8})"},
    };
    for (const Case& c : cases) EXPECT_EQ(form::to_json(c.packet).dump(), c.json);
}

// Each input must throw JsonFormError: an unknown name, a string where a number belongs, two
// variant keys in one object, an unknown rarity, a record missing a field, −1 for AdminGenCards,
// and a bare number where a name or object is required.
TEST(PacketJson, RejectsUnknownVariantsAndWrongShapes) {
    const char* bad[] = {
        R"("NoSuchPacket")",
        R"({"Ping":"five"})",
        R"({"Ping":1,"Pong":2})",
        R"({"GameBotRequest":"Mythic"})",
        R"({"MarketRequest":{"sort":"Name","dir":"Desc","search":null}})",  // page missing
        R"({"AdminGenCards":-1})",
        R"(42)",
    };
    for (const char* json : bad) {
        Packet p;
        EXPECT_THROW(form::from_json(form::Json::parse(json), p), form::JsonFormError) << json;
    }
}

// The debug form puts a variant's fields in parentheses and prints records in braces with field
// names. Optionals read Some(...) or None, floats keep a decimal point as in 1.0, and strings are
// quoted with escapes. Each Secret prints as ***, whether bare or inside an optional.
TEST(PacketDebugForm, Examples) {
    struct Case {
        Packet packet;
        std::string text;
    };
    const Case cases[] = {
        {packet::RequestOnlineCount{}, "RequestOnlineCount"},
        {packet::Ping{-5}, "Ping(-5)"},
        {packet::ResponseUpgradeCardChance{1.0f}, "ResponseUpgradeCardChance(1.0)"},
        {packet::GameBotRequest{Rarity::Legendary}, "GameBotRequest(Legendary)"},
        {packet::GamePlayPass{Id::of("g1")}, R"(GamePlayPass(Id("g1")))"},
        {packet::GameRoundEnd{result::Winner{Id::of("w"), 5, 3}}, R"(GameRoundEnd(Winner(Id("w"), 5, 3)))"},
        {packet::MarketRequest{{0, MarketSort::Price, SortDirection::Asc, std::nullopt}},
         "MarketRequest(MarketFilter { page: 0, sort: Price, dir: Asc, search: None })"},
        {packet::ServerSettings{samples::settings(3)}, "ServerSettings((cards: 3))"},
        {packet::HandshakeRequest{{"p1", "s3cr3t", std::nullopt}},
         R"(HandshakeRequest(HandshakeMessage { pid: Some("p1"), key: Some(***), name: None }))"},
        {packet::HandshakeRequest{{std::nullopt, std::nullopt, "Bob"}},
         R"(HandshakeRequest(HandshakeMessage { pid: None, key: None, name: Some("Bob") }))"},
        {packet::HandshakeResponse{Id::of("p1"), "s3cr3t"}, R"(HandshakeResponse(Id("p1"), ***))"},
        {packet::ServerTitleMessage{ServerMessageType::Info, "a \"b\"\n"}, R"(ServerTitleMessage(Info, "a \"b\"\n"))"},
    };
    for (const Case& c : cases) EXPECT_EQ(form::debug_string(c.packet), c.text);
}

// Searches every sample's debug text and default JSON for the text s3cr3t-key and expects no hit.
// The profile case then checks a key nested inside a record inside the packet.
TEST(PacketDebugForm, NeverShowsTheKey) {
    for (const Packet& p : samples::all_packets()) {
        const std::string text = form::debug_string(p);
        EXPECT_EQ(text.find("s3cr3t-key"), std::string::npos) << text;
        const std::string json = form::to_json(p).dump();
        EXPECT_EQ(json.find("s3cr3t-key"), std::string::npos) << json;
    }
    PlayerProfile profile{Id::of("p1"), 10, 0, false, {Id::of("p1"), "Ann", 1, 2, 3, 4}, "s3cr3t"};
    EXPECT_EQ(form::debug_string(Packet{packet::OnUpdatePlayerProfile{profile}}),
              R"(OnUpdatePlayerProfile(PlayerProfile { id: Id("p1"), gold: 10, last_poor_bonus: 0, )"
              R"(is_fresh: false, public: PlayerPublicProfile { id: Id("p1"), name: "Ann", rating: 1, )"
              R"(games: 2, wins: 3, loses: 4 }, key: *** }))");
}

// A record of no packet: its secrets sit under names that say nothing of a key.
struct Vault {
    std::string label;
    Secret token;
    // spare nests secrets in optionals inside a vector, so the test reaches masking through two
    // container layers.
    std::vector<std::optional<Secret>> spare;
    BW_RECORD(Vault, label, token, spare)
};
// PlainVault mirrors Vault field for field, with std::string in place of Secret, so equal compact
// bytes show that a Secret adds nothing on the wire.
struct PlainVault {
    std::string label;
    std::string token;
    std::vector<std::optional<std::string>> spare;
    BW_RECORD(PlainVault, label, token, spare)
};

// A secret hides by its type, under any field name and inside containers, in
// the debug and the JSON form alike; on the wire it is the plain text.
TEST(SecretForms, HiddenByTypeWhateverTheFieldIsCalled) {
    const Vault vault{"v", "s3cr3t", {std::nullopt, Secret{"0ther"}}};
    EXPECT_EQ(form::debug_string(vault), R"(Vault { label: "v", token: ***, spare: [None, Some(***)] })");
    EXPECT_EQ(form::to_json(vault).dump(), R"({"label":"v","token":"***","spare":[null,"***"]})");

    // With Secrets::Shown the JSON carries the real values, which is what lets from_json rebuild a
    // Vault equal to the original.
    const form::Json shown = form::to_json(vault, form::Secrets::Shown);
    EXPECT_EQ(shown.dump(), R"({"label":"v","token":"s3cr3t","spare":[null,"0ther"]})");
    Vault back;
    form::from_json(shown, back);
    EXPECT_EQ(back, vault);

    const PlainVault plain{"v", "s3cr3t", {std::nullopt, "0ther"}};
    // Identical bytes mean a Secret is encoded as its plain text. Decoding the plain bytes as
    // Vault recovers the value, read back through reveal.
    EXPECT_EQ(compact::encode(vault), compact::encode(plain));
    const auto decoded = compact::decode<Vault>(compact::encode(plain));
    ASSERT_TRUE(decoded.value);
    EXPECT_EQ(decoded.value->token.reveal(), "s3cr3t");
}

// For an inventory the debug form embeds indented JSON instead of the usual style. Each card entry
// is a pair of [type, rarity] and count, and items show both the stack list and the per-type
// totals.
TEST(PacketDebugForm, InventoryIsIndentedJson) {
    PlayerInventory inv;
    inv.id = Id::of("p1");
    inv.cards.add("IceElf", Rarity::Rare, 2);
    inv.items.add(CraftItemStack{CraftItem{"Ore", Tier{2}, std::nullopt}, 3});
    inv.is_fresh = true;
    inv.updated = 1700000000;
    EXPECT_EQ(form::debug_string(Packet{packet::InventoryOnUpdate{inv}}), R"(InventoryOnUpdate({
  "id": "p1",
  "deck": [],
  "cards": [
    [
      [
        "IceElf",
        "Rare"
      ],
      2
    ]
  ],
  "items": {
    "vec": [
      {
        "item": {
          "ty": "Ore",
          "tier": 2,
          "recipe": null
        },
        "num": 3
      }
    ],
    "map": {
      "Ore": 3
    }
  },
  "is_fresh": true,
  "updated": 1700000000
}))");
}

}  // namespace
