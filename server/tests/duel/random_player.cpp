/*
 * Supplies shipped content and random play for the duel tests. The catalogue and card book load
 * once into function statics. random_setup builds two players with decks from random_deck, and
 * play_out drives a match from bidding to its end through random legal moves. Every choice comes
 * from an Rng the caller passes or one seeded from the setup seed, so one seed gives one setup.
 */
#include "random_player.h"

#include <algorithm>

namespace server::duel::testing {

const content::Catalogue& shipped_catalogue() {
    // Loaded on the first call only; every later call returns the same object.
    static const content::Catalogue catalogue = content::load_catalogue(
        std::string(SERVER_ASSETS_DIR) + "/catalogue.json", std::string(SERVER_ASSETS_DIR) + "/round_abilities.json");
    return catalogue;
}

const std::shared_ptr<const CardBook>& shipped_book() {
    static const std::shared_ptr<const CardBook> book = CardBook::from_catalogue(shipped_catalogue());
    return book;
}

std::vector<Card> random_deck(const content::Catalogue& catalogue, Rng& rng) {
    std::vector<const Card*> plain, heroes;
    for (const Card& c : catalogue.cards) {
        // Unlisted cards and the penalty card type never enter a deck.
        if (!c.listed || c.ty == common::model::kPenaltyCardType) continue;
        (c.kinds.contains(CardKind::Hero) ? heroes : plain).push_back(&c);
    }
    std::vector<Card> deck;
    // 1 + rng.below(4) / 3 is 2 only when the draw is 3, and 1 otherwise; with no hero in the
    // catalogue it is 0.
    const size_t hero_count = heroes.empty() ? 0 : 1 + rng.below(4) / 3;  // mostly one, sometimes two
    for (size_t i = 0; i < 32; ++i) {
        // The first hero_count slots draw from the heroes and the rest from plain cards.
        const auto& pool = i < hero_count ? heroes : plain;
        Card card = *pool[rng.below(static_cast<uint32_t>(pool.size()))];
        card.rarity = static_cast<Rarity>(rng.below(4));
        deck.push_back(std::move(card));
    }
    return deck;
}

MatchSetup random_setup(const content::Catalogue& catalogue, uint64_t seed, Rules rules) {
    Rng rng(seed * 7919 + 17);
    MatchSetup setup;
    setup.match_id = Id::of("match-" + std::to_string(seed));
    setup.seed = seed;
    setup.rules = rules;
    setup.players[0].profile = {Id::of("Ann"), "Ann", 1000, 3, 2, 1};
    setup.players[0].gold = 5000;
    setup.players[0].deck = random_deck(catalogue, rng);
    setup.players[1].profile = {Id::of("Bob"), "Bob", 1200, 10, 5, 5};
    // Bob's gold is left unset.
    setup.players[1].deck = random_deck(catalogue, rng);
    return setup;
}

int play_out(Match& match, Rng& rng, int64_t now) {
    const Id& id = match.state().match_id;
    for (Seat seat : {Seat{0}, Seat{1}})
        match.bid(seat, id, kValidBids[rng.below(static_cast<uint32_t>(kValidBids.size()))], now);
    // Bidding closes once the clock passes the bid window, given in seconds and converted to
    // milliseconds.
    match.advance(now + match.rules().bid_seconds * 1000);
    std::vector<Move> moves;
    int count = 0;
    while (!match.finished()) {
        now += 10;
        match.legal_moves(moves);
        // With no legal move, the match can only go on by reaching its next deadline.
        if (moves.empty()) {
            match.advance(*match.next_deadline());
            continue;
        }
        // The pass is the last move; taking it one time in six lets rounds be played out.
        const bool pass = moves.size() == 1 || rng.below(6) == 0;
        // Non-pass moves are picked from all but the last entry, so the pass is never chosen here
        // by accident.
        match.apply(pass ? moves.back() : moves[rng.below(static_cast<uint32_t>(moves.size() - 1))], now);
        ++count;
    }
    return count;
}

}  // namespace server::duel::testing
