// Text identifiers of players, cards, matches and lots.
#pragma once

#include "reflect/reflect.h"

#include <compare>
#include <string>
#include <string_view>

namespace common::model {

struct Id {
    std::string text;

    BW_TUPLE(Id, text)
    auto operator<=>(const Id&) const = default;

    static Id of(std::string_view t) { return Id{std::string(t)}; }
    // Seven ASCII letters, each a uniformly drawn a–z whose case a fair bit decides.
    static Id random();
};

}  // namespace common::model

template <> struct std::hash<common::model::Id> {
    size_t operator()(const common::model::Id& id) const noexcept { return std::hash<std::string>{}(id.text); }
};
