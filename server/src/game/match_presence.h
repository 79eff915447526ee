// Whether a player is in a match. Their deck must not change while one runs,
// so inventory moves ask first. The match service answers; without one,
// nobody is ever in a match.
#pragma once

#include <string_view>

namespace server::game {

class MatchPresence {
  public:
    virtual ~MatchPresence() = default;
    virtual bool in_match(std::string_view pid) const = 0;
};

class NoMatches final : public MatchPresence {
  public:
    bool in_match(std::string_view) const override { return false; }
};

}  // namespace server::game
