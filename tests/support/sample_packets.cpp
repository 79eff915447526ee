/*
 * Builds sample values for many packet kinds. Each helper derives every field from a counter n
 * through residues such as n % 2 or n % 29, so the same n always gives the same value and
 * consecutive n walk through the variants. The values reach edges a serializer has to carry:
 * negative numbers, the lowest int16 tier, numbers past 16 and 32 bits, empty vectors and unset
 * fields, and non-ASCII text. card() feeds the settings, mutation, game and hero samples, and
 * all_packets() gathers the packet samples in a fixed order.
 */
#include "sample_packets.h"

#include <string>
#include <utility>

namespace samples {

namespace {

// Appends n in decimal; for example, text("Ore", 3) is "Ore3".
std::string text(std::string_view base, uint64_t n) { return std::string(base) + std::to_string(n); }

// n defaults to 0, so id("me") holds "me0".
Id id(std::string_view base, uint64_t n = 0) { return Id{text(base, n)}; }

// Cycles through every effect variant so a catalogue carries all of them.
CardEffect effect_of(uint64_t n) {
    using namespace effect;
    // 28 cases plus the default cover 29 residues, so n from 0 to 28 produces each variant once.
    // For example, n 30 gives 30 % 29 = 1, which is ReturnEnemyHandToDeck.
    switch (n % 29) {
    case 0: return ReturnEnemyPlayedToDeck{2};
    case 1: return ReturnEnemyHandToDeck{1};
    case 2: return ExchangeEnemyPlayed{};
    case 3: return StealFromHand{};
    case 4: return StealFromDeck{};
    case 5: return BuffAllOfType{"FireDragon", -4};
    case 6: return BuffSameKindAttack{3};
    case 7: return BuffSameKindDebuff{-2};
    case 8: return BuffRandomAttack{2, 5};
    case 9: return BuffRandomDebuff{3, 7};
    case 10: return AttackFromTotalDebuff{0.75f};
    case 11: return DebuffFromTotalAttack{1.25f};
    case 12: return DrawCards{2};
    case 13: return StealPlayFromHand{};
    case 14: return StealPlayFromDeck{};
    case 15: return Summon{"Imp"};
    case 16: return ChanceSummon{"Ghoul", 12.5f};
    case 17: return ChanceBuffKindAttack{CardKind::Orc, 4, 33.3f};
    case 18: return ChanceBuffKindDebuff{CardKind::Elf, -3, 0.1f};
    case 19: return AttackPerKindOnTable{CardKind::Dragon, 2};
    case 20: return DebuffPerKindOnTable{CardKind::Dead, 1};
    case 21: return AttackPerKindOnEnemySide{CardKind::Royal, 3};
    case 22: return DebuffPerKindOnEnemySide{CardKind::Peasant, 6};
    case 23: return AttackPerEnemyCard{1};
    case 24: return DebuffPerEnemyCard{-1};
    case 25: return ChanceSelfAttack{10, 50.0f};
    case 26: return ChanceSelfDebuff{-8, 25.5f};
    case 27: return ChanceChangeRarity{Rarity::Legendary, 5.0f};
    // Reached only for residue 28.
    default: return MultiplyBank{1.5f};
    }
}

RoundAbility ability_of(uint64_t n) {
    using namespace ability;
    // 13 cases plus the default cover 14 residues; all_packets uses 13, which reaches the default,
    // and 4, which gives MultiplyBank.
    switch (n % 14) {
    case 0: return BuffAttackRandomCard{3};
    case 1: return BuffDebuffRandomCard{-2};
    case 2: return BuffAttackKind{CardKind::Demon, 4};
    case 3: return BuffDebuffKind{CardKind::Human, 1};
    case 4: return MultiplyBank{1.75f};
    case 5: return DrawCardsToHands{2};
    case 6: return ReduceHands{1};
    case 7: return ReduceDecks{300};
    case 8: return BuffAttackTier{Tier{-2}, 5};
    case 9: return BuffDebuffTier{Tier{3}, -5};
    case 10: return SetAttackKind{CardKind::Magical, 10};
    case 11: return SetDebuffKind{CardKind::Hero, 0};
    case 12: return DrawCardsIfScoreReached{70000, 1};
    default: return SummonCardIfScoreReached{-1, "Ωmega", Rarity::Epic};
    }
}

CraftItem craft_item(uint64_t n) {
    // The tier cycles from 0 to 3 as n % 4. Odd n get a recipe built on the even item before them;
    // for example, n 3 gives Ore3 with tier 3 and a recipe of 3 Ore2 and 70000 Wood.
    CraftItem item{text("Ore", n), Tier{static_cast<int16_t>(n % 4)}, std::nullopt};
    if (n % 2 == 1) item.recipe = Recipe{{{text("Ore", n - 1), 3}, {"Wood", 70000}}};
    return item;
}

CardCollection<Card> collection(std::string_view prefix, uint64_t n, uint64_t first) {
    CardCollection<Card> c;
    // Keys run from first to first + n - 1 under the prefix, each paired with the card of the same
    // number; for example, ("h", 3, 10) gives h10, h11 and h12 with card(10) to card(12).
    for (uint64_t i = 0; i < n; ++i) c.add(id(prefix, first + i), card(first + i));
    return c;
}

PlayerPublicProfile profile(uint64_t n) {
    // The score n * 100 - 350 is negative for n below 4, for example -250 for n 1, while
    // 5000000000 + n is past 32 bits.
    return {id("player", n), text("Игрок ", n), static_cast<int64_t>(n) * 100 - 350, 5000000000ull + n, 300 + n, n};
}

// Returns the same value on every call; 70000 does not fit in 16 bits, and the search text holds a
// non-ASCII character.
MarketFilter filter() { return {70000, MarketSort::Seller, SortDirection::Asc, "dragon ☃"}; }

}  // namespace

Card card(uint64_t n) {
    Card c;
    // Every third card is FireDragon, and the others carry their number; for example, n 4 gives
    // Orc2Warrior4.
    c.ty = n % 3 == 0 ? "FireDragon" : text("Orc2Warrior", n);
    // attack ranges from -3 to 13, and n 0 gives -3.
    c.attack = static_cast<int64_t>(n % 17) - 3;
    // Multiples of 5 get -70000, which is outside the 16-bit range.
    c.attack_bonus = n % 5 == 0 ? -70000 : 2;
    c.attack_ids = {id("a", n), id("b", n)};
    c.debuff = static_cast<int64_t>(n % 7);
    c.debuff_bonus = -1;
    c.debuff_ids = {id("d", n)};
    // kAllRarities is indexed by n % 4, so it needs at least four entries.
    c.rarity = kAllRarities[n % 4];
    // Odd n leave the name unset.
    if (n % 2 == 0) c.name = text("Drăgon ", n);
    c.effect = effect_of(n);
    // These casts give EffectTrigger values 0 to 5 and the first kind values 0 to 10.
    c.trigger = static_cast<EffectTrigger>(n % 6);
    // Even n give tiers at the bottom of int16, for example -32768 + 4 = -32764 for n 4, while odd
    // n give 0 to 299, for example 7 for n 7.
    c.tier = Tier{static_cast<int16_t>(n % 2 == 0 ? -32768 + static_cast<int>(n % 100) : static_cast<int>(n % 300))};
    c.kinds = {static_cast<CardKind>(n % 11), CardKind::Dragon};
    // Only n % 3 == 1 gets a recipe, and its gem amount is 2^40.
    if (n % 3 == 1) c.recipe = Recipe{{{"Ore", 2}, {text("Gem", n), 1ull << 40}}};
    // n % 4 == 3 leaves opt_flag unset; a residue of 0 sets it true, and 1 or 2 set it false.
    if (n % 4 != 3) c.opt_flag = n % 4 == 0;
    c.listed = n % 2 == 1;
    return c;
}

ServerSettingsMessage settings(size_t cards) {
    ServerSettingsMessage m;
    // Cards run from 0 to cards - 1, and the craft items from 0 to 3, so items 1 and 3 carry
    // recipes.
    for (size_t i = 0; i < cards; ++i) m.cards.push_back(card(i));
    for (uint64_t i = 0; i < 4; ++i) m.items.push_back(craft_item(i));
    m.is_admin = true;
    return m;
}

PlayerInventory inventory(size_t card_types) {
    PlayerInventory inv;
    inv.id = id("player", 7);
    for (size_t i = 0; i < card_types; ++i) {
        // Every fourth type goes to the deck, and each name repeats four times; for example, i 0
        // to 3 all give Card0 in the four rarities, with i 0 in the deck and 1 to 3 among the
        // cards, with counts 1 to 4.
        auto& target = i % 4 == 0 ? inv.deck : inv.cards;
        target.add(text("Card", i / 4), kAllRarities[i % 4], 1 + i % 300);
    }
    for (uint64_t i = 0; i < 3; ++i) inv.items.add(CraftItemStack{craft_item(i), 1 + i * 100});
    inv.is_fresh = true;
    inv.updated = 1'700'000'000'123;
    return inv;
}

AssetsFile assets(size_t textures, size_t texture_bytes) {
    AssetsFile a;
    for (size_t i = 0; i < textures; ++i) {
        std::vector<uint8_t> bytes(texture_bytes);
        // Each byte is b * 31 + i truncated to 8 bits, so each texture differs from the next; for
        // example, texture 1, byte 9 gives 280, which stores as 24.
        for (size_t b = 0; b < texture_bytes; ++b) bytes[b] = static_cast<uint8_t>(b * 31 + i);
        a.textures.emplace_back(text("card_", i), std::move(bytes));
    }
    a.sounds.emplace_back("click", std::vector<uint8_t>{'O', 'g', 'g', 'S', 0, 2});
    a.sounds.emplace_back("empty", std::vector<uint8_t>{});
    // Only EN has a second key, so the other languages lack market.no_gold.
    a.translations[GuiLang::EN].texts = {{"menu.play", "Play"}, {"market.no_gold", "Not enough gold"}};
    a.translations[GuiLang::RU].texts = {{"menu.play", "Играть"}};
    a.translations[GuiLang::ES].texts = {{"menu.play", "Jugar"}};
    a.translations[GuiLang::EL].texts = {{"menu.play", "Παίξε"}};
    return a;
}

std::vector<MarketLot> market_lots(size_t n) {
    std::vector<MarketLot> lots;
    for (uint64_t i = 0; i < n; ++i) {
        // Even lots hold a card and odd lots an item. The numbers are 250 + i * 1000 and 1 + i;
        // for example, lot 3 is Ore3 with 3250 and 4.
        MarketEntry entry = i % 2 == 0 ? MarketEntry{market_entry::Card{text("Elf", i), kAllRarities[i % 4]}}
                                       : MarketEntry{market_entry::Item{text("Ore", i)}};
        lots.push_back({id("lot", i), std::move(entry), static_cast<int64_t>(250 + i * 1000), 1 + i, text("Séller ", i),
                        id("seller", i), 5000000000ull});
    }
    return lots;
}

std::vector<GameMutation> mutations(size_t n) {
    using namespace mutation;
    std::vector<GameMutation> out;
    const Id me = id("me"), enemy = id("enemy");
    for (uint64_t i = 0; i < n; ++i) {
        // Eight cases plus the default give nine kinds, so mutations(9) in all_packets yields each
        // one once.
        switch (i % 9) {
        case 0: out.push_back(ChangeHandCard{id("c", i), change::ModifyAttack{-3}}); break;
        case 1: out.push_back(ChangePlayedCard{id("c", i), change::SetDeBuff{4, -70000}}); break;
        case 2: out.push_back(MoveCard{id("c", i), location::Row{me}}); break;
        case 3: out.push_back(MoveCardReveal{id("c", i), card(i), location::Hand{enemy}}); break;
        case 4: out.push_back(DestroyCard{id("c", i)}); break;
        case 5: out.push_back(SpawnCard{id("c", i), card(i), location::Deck{me}, location::Void{}}); break;
        case 6: out.push_back(SwapPlayedCard{id("c", i), id("c", i + 1)}); break;
        // 5000000000 does not fit in 32 bits.
        case 7: out.push_back(NewBank{5000000000ll}); break;
        default: out.push_back(ApplyEffectNext{id("c", i), id("c", i + 1), card(i)}); break;
        }
    }
    return out;
}

std::vector<Packet> all_packets() {
    using namespace packet;
    PlayerProfile profile_full{id("player", 1), 12345, -1, true, profile(1), "s3cr3t-key"};
    // The same bytes serve both compressed packets below.
    std::vector<uint8_t> compressed_stub{0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01};

    std::vector<Packet> p;
    p.push_back(AdminGenCards{10});
    p.push_back(AdminGenGold{1ull << 40});
    p.push_back(Ping{1'700'000'000'000});
    p.push_back(Pong{-5});
    p.push_back(RequestOnlineCount{});
    p.push_back(ResponseOnlineCount{65536});
    p.push_back(InitRequest{{"0.4.3", 0xDEADBEEF}});
    // Three textures of 40 bytes each, plus the two sounds and four languages.
    p.push_back(InitResponse{{assets(3, 40), 0x12345678}});
    p.push_back(HandshakeRequest{{"player1", "s3cr3t-key", "Ψ Name"}});
    p.push_back(HandshakeAuthRequired{});
    p.push_back(HandshakeRequestError{"name taken: «Bob»"});
    p.push_back(HandshakeResponse{id("player", 1), "s3cr3t-key"});
    // Four cards, card(0) to card(3), together with the four craft items.
    p.push_back(ServerSettings{settings(4)});
    p.push_back(GameCancelSearch{});
    p.push_back(GameRequest{});
    p.push_back(GameRandomRequest{});
    p.push_back(GameRandomBotRequest{Rarity::Epic});
    p.push_back(GameBotRequest{Rarity::Legendary});
    p.push_back(GameEnemyPlacedBid{});
    p.push_back(GameRoundEnd{result::Winner{id("player", 2), 41, -7}});
    // Hand cards are numbered 10 to 12 and deck cards 20 and 21, and ability_of(13) is the default
    // case, SummonCardIfScoreReached.
    p.push_back(GameRoundStart{
        {collection("h", 3, 10), collection("d", 2, 20), {id("eh", 1), id("eh", 2)}, {id("ed", 1)}, ability_of(13)}});
    p.push_back(GameFound{{id("game", 1), {{id("player", 1), profile(1)}, {id("player", 2), profile(2)}}, 30000}});
    p.push_back(GamePlayerPlaceBid{{id("game", 1), -250}});
    p.push_back(GameStarted{{id("game", 1),
                             {id("player", 2), 1'700'000'030'000},
                             500,
                             id("player", 2),
                             id("player", 1),
                             ability_of(4),
                             std::pair{id("hero", 1), card(10)}}});
    p.push_back(GameSearching{});
    p.push_back(GameFinished{{profile(2), result::Draw{}, {{craft_item(1), 2}, {craft_item(2), 70000}}, -12, 300}});
    p.push_back(GameNextTurn{{id("player", 1), 1'700'000'060'000}});
    p.push_back(GamePlayCard{id("game", 1), incoming::HeroCard{id("hero", 1)}});
    p.push_back(GamePlayPass{id("game", 1)});
    p.push_back(GamePlayerPassed{id("player", 2)});
    // Nine mutations, one of each kind.
    p.push_back(GameStateMutation{mutations(9)});
    p.push_back(GameSurrender{});
    p.push_back(InventoryOnUpdateCompressed{compressed_stub});
    // Six card types: i 0 and 4 go to the deck, and the other four go to the cards.
    p.push_back(InventoryOnUpdate{inventory(6)});
    p.push_back(InventoryOnAddCard{"IceElf", Rarity::Rare, 3});
    p.push_back(InventoryOnRemoveCard{"IceElf", Rarity::Normal, 70000});
    p.push_back(InventoryOnAddItem{"Ore", 251});
    p.push_back(InventoryOnRemoveItem{"Wood", 1});
    p.push_back(InventoryOnRemoveItems{{{"Ore", 2}, {"Wood", 5000000000ull}}});
    p.push_back(OnUpdatePlayerProfile{profile_full});
    p.push_back(ServerTitleMessage{ServerMessageType::Danger, "Maintenance at 03:00 ⚠"});
    p.push_back(ServerSystemMessage{ServerSystemMessageKind::NoGoldForPvp});
    p.push_back(AddDeckCardRequest{});
    p.push_back(RemoveDeckCardRequest{});
    p.push_back(LeaderBoardRequest{});
    p.push_back(LeaderBoardResponse{{{1, "Ана", 2400}, {2, "bob", -3}, {300, "carol", 0}}});
    p.push_back(MarketRequest{filter()});
    p.push_back(MarketSearchRequest{"ice elf"});
    p.push_back(MarketResponseCompressed{compressed_stub});
    p.push_back(MarketBuy{filter(), id("seller", 3), id("lot", 9)});
    p.push_back(MarketSell{{market_entry::Card{"FireDragon", Rarity::Epic}, 9000, 2, 48}});
    p.push_back(MarketBuyOk{});
    p.push_back(MarketSellOk{id("lot", 10)});
    p.push_back(packet::MarketError{common::model::MarketError::NoBuyer});
    p.push_back(RequestInventoryCardToDeck{"IceElf", Rarity::Epic});
    p.push_back(RequestInventoryCardToBackpack{"FireDragon", Rarity::Legendary});
    p.push_back(RequestCardCraft{"Orc2Warrior"});
    p.push_back(RequestUpgradeCard{"IceElf", Rarity::Rare, -2});
    p.push_back(ResponseUpgradeCardSuccess{"IceElf", Rarity::Rare, Rarity::Epic});
    p.push_back(ResponseUpgradeCardFail{});
    p.push_back(RequestUpgradeCardChance{"IceElf", Rarity::Normal, 3});
    p.push_back(ResponseUpgradeCardChance{0.3f});
    p.push_back(InventoryClearDeck{});
    p.push_back(Chat{id("game", 1), {id("player", 2), 1'700'000'000'999, "gg ✓\nwell played"}});
    return p;
}

}  // namespace samples
