/*
 * Draws random seven-letter identifiers from a per-thread engine seeded once from the system's
 * random device, so threads never share engine state.
 */
#include "model/id.h"

#include <random>

namespace common::model {

Id Id::random() {
    thread_local std::mt19937_64 rng{std::random_device{}()};
    std::uniform_int_distribution<int> letter(0, 25);
    std::bernoulli_distribution lower(0.5);
    std::string text(7, 'a');
    for (char& c : text) {
        c = static_cast<char>('a' + letter(rng));
        if (!lower(rng)) c = static_cast<char>(c - 'a' + 'A');
    }
    return Id{std::move(text)};
}

}  // namespace common::model
