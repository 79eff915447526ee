// The one random source of a match: xoshiro256** seeded through splitmix64.
// Its output is fixed by the seed on every platform and standard library
// (no std:: distributions), and a copy is 32 bytes, so a simulation can fork
// a match cheaply.
#pragma once

#include <array>
#include <cstdint>

namespace server::duel {

class Rng {
  public:
    explicit Rng(uint64_t seed = 0);

    uint64_t next();
    // Uniform in [0, n); n must be at least 1.
    uint32_t below(uint32_t n);
    // True with `percent` per cent: 0 or less never, 100 or more always.
    bool percent(float percent);

    bool operator==(const Rng&) const = default;

  private:
    std::array<uint64_t, 4> s_{};
};

}  // namespace server::duel
