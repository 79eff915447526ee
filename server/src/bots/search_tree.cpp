/*
 * Runs a Monte Carlo tree search over the bot's own moves only. Each iteration copies a sampled
 * world, reused for four iterations, and lets the opponent play by the foe policy until the bot is
 * to move. It then descends by UCB over the children that are legal in that world, expands one
 * untried move, plays out and backs the result up along the path. Nodes are keyed by move_key, so
 * moves with equal card figures share a node across worlds. At the root only moves matching a
 * candidate's key are opened, and best maps the most visited root child back to its candidate.
 */
#include "bots/search_tree.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace server::bots {

namespace {

// Exploration of the UCB rule for results in [0, 1].
constexpr double kExploration = 0.7;
// Iterations that share one sampled world: making a world costs about a
// play-out, copying one next to nothing, and the opponent's answers still
// differ from one iteration to the next.
constexpr uint32_t kWorldUses = 4;

// A hash-combine step that uses the golden-ratio constant; unsigned arithmetic wraps on overflow.
uint64_t mix(uint64_t h, uint64_t v) { return h ^ (v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2)); }

}  // namespace

uint64_t move_key(const duel::Match& world, const duel::Move& move) {
    switch (move.kind) {
    case duel::Move::Kind::Pass: return 1;
    case duel::Move::Kind::Hero: return 2;
    case duel::Move::Kind::Card: break;
    }
    const duel::CardState& c = world.state().cards[move.card];
    uint64_t h = mix(c.type, static_cast<uint64_t>(c.rarity));
    for (int64_t v : {c.attack, c.attack_bonus, c.debuff, c.debuff_bonus}) h = mix(h, static_cast<uint64_t>(v));
    // Card keys are 3 modulo 4, so they never collide with the pass key 1 or the hero key 2.
    return h * 4 + 3;  // never 1 or 2
}

SearchTree::SearchTree(const WorldMaker& maker, std::vector<Choice> candidates, std::array<Policy, 2> policies)
    : maker_(maker), candidates_(std::move(candidates)), policies_(policies) {
    // Node 0 is the root, and every path starts there.
    nodes_.push_back(Node{});
}

void SearchTree::search(duel::Rng& rng, Allowance& allowance) {
    while (allowance.more()) iterate(rng);
}

void SearchTree::opponent_moves(duel::Match& world, duel::Rng& rng) {
    // This stops at the bot's turn, at the end of the match, or when no legal move is left.
    while (!world.finished() && world.state().mover != ME) {
        world.legal_moves(scratch_);
        if (scratch_.empty()) return;
        world.apply(quick_move(world, rng, scratch_, policies_[kFoe]), 0);
    }
}

void SearchTree::open_moves(const duel::Match& world, bool root) {
    world.legal_moves(scratch_);
    moves_.clear();
    keys_.clear();
    for (const duel::Move& m : scratch_) {
        const uint64_t k = move_key(world, m);
        if (std::find(keys_.begin(), keys_.end(), k) != keys_.end()) continue;
        // At the root, moves the plan did not offer are left out, so the search weighs only the
        // candidates.
        if (root && std::find(candidate_keys_.begin(), candidate_keys_.end(), k) == candidate_keys_.end()) continue;
        keys_.push_back(k);
        moves_.push_back(m);
    }
}

uint32_t SearchTree::select(uint32_t node) const {
    uint32_t best = 0;
    double best_value = -1;
    for (uint32_t child : nodes_[node].children) {
        const Node& c = nodes_[child];
        // Children whose move is not legal in this world are skipped.
        if (std::find(keys_.begin(), keys_.end(), c.key) == keys_.end()) continue;
        const double value =
            c.score / c.visits + kExploration * std::sqrt(std::log(static_cast<double>(c.available)) / c.visits);
        if (value > best_value) {
            best_value = value;
            best = child;
        }
    }
    return best;
}

void SearchTree::iterate(duel::Rng& rng) {
    // A fresh world is drawn on the first iteration and after every four uses.
    if (!world_ || world_uses_ == kWorldUses) {
        world_ = maker_.make(rng);
        world_uses_ = 0;
    }
    ++world_uses_;
    duel::Match world = *world_;
    // The candidate keys are taken once, from the first world, and best relies on them matching
    // candidates_ by index.
    if (candidate_keys_.empty())
        for (const Choice& c : candidates_) candidate_keys_.push_back(move_key(world, WorldMaker::to_move(world, c)));

    std::vector<uint32_t> path{0};
    uint32_t node = 0;
    for (;;) {
        opponent_moves(world, rng);
        if (world.finished()) break;
        open_moves(world, node == 0);
        if (moves_.empty()) break;
        // The moves this node has not tried yet; those it has count this world as a chance.
        std::optional<size_t> untried;
        uint32_t untried_count = 0;
        for (size_t i = 0; i < keys_.size(); ++i) {
            bool known = false;
            for (uint32_t child : nodes_[node].children) {
                if (nodes_[child].key != keys_[i]) continue;
                ++nodes_[child].available;
                known = true;
            }
            // A uniform pick among the untried, in one pass.
            if (!known && rng.below(++untried_count) == 0) untried = i;
        }
        if (untried) {
            const auto id = static_cast<uint32_t>(nodes_.size());
            nodes_.push_back(Node{keys_[*untried], 0, 1, 0, {}});
            nodes_[node].children.push_back(id);
            world.apply(moves_[*untried], 0);
            path.push_back(id);
            // Each iteration expands at most one node, and the play-out continues from that node.
            break;
        }
        const uint32_t next = select(node);
        // The key is always found, because select only returns children whose keys are in keys_.
        const auto at = std::find(keys_.begin(), keys_.end(), nodes_[next].key) - keys_.begin();
        world.apply(moves_[static_cast<size_t>(at)], 0);
        path.push_back(next);
        node = next;
    }
    const double result = play_out(world, ME, rng, scratch_, policies_);
    // The root is on every path, so its visits count the iterations that ran.
    for (uint32_t id : path) {
        ++nodes_[id].visits;
        nodes_[id].score += result;
    }
}

Choice SearchTree::best() const {
    std::optional<uint32_t> best;
    for (uint32_t child : nodes_[0].children)
        if (!best || nodes_[child].visits > nodes_[*best].visits) best = child;
    if (best)
        for (size_t i = 0; i < candidate_keys_.size(); ++i)
            if (candidate_keys_[i] == nodes_[*best].key) return candidates_[i];
    // With no root child to pick, the last candidate is returned, which plan_round leaves as the
    // pass.
    return candidates_.back();
}

}  // namespace server::bots
