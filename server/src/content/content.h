// Everything the server serves from its assets directory, loaded and
// cross-checked once at start.
//
//   <assets>/catalogue.json, <assets>/round_abilities.json   (catalogue.h)
//   <assets>/bundle/...                                       (bundle.h)
#pragma once

#include "content/bundle.h"
#include "content/catalogue.h"

#include <filesystem>

namespace server::content {

struct Content {
    Catalogue catalogue;
    Bundle bundle;
};

// Throws ContentError with every problem found, e.g. a card without art.
Content load_content(const std::filesystem::path& assets_dir);

// Problems between a catalogue and a bundle: every card type needs its art.
std::vector<std::string> check_art(const Catalogue& catalogue, const Bundle& bundle);

}  // namespace server::content
