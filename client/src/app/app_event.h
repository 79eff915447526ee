#pragma once

// Work the network thread hands to the main thread: queued by the dispatch,
// run by App::update once per frame, oldest first.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "model/enums.h"

namespace client::app {

namespace event {
struct PlaySound {
    std::string name;
    float volume = 1.0f;
    bool operator==(const PlaySound&) const = default;
};
struct Loading {
    std::optional<std::string> key;  // translation key of the loader's text
    bool operator==(const Loading&) const = default;
};
struct AddItem {
    std::uint64_t quantity = 0;
    std::string ty;
    bool operator==(const AddItem&) const = default;
};
struct AddCard {
    std::string ty;
    common::model::Rarity rarity = common::model::Rarity::Normal;
    bool operator==(const AddCard&) const = default;
};
}  // namespace event

using AppEvent = std::variant<event::PlaySound, event::Loading, event::AddItem, event::AddCard>;

}  // namespace client::app
