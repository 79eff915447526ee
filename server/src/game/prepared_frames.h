// Frames that are the same for every client, encoded once at start: the
// opening answer with and without the bundle, and the catalogue.
#pragma once

#include "content/content.h"
#include "net/connection.h"

namespace server::game {

struct PreparedFrames {
    net::Frame init_with_bundle;
    net::Frame init_without_bundle;
    net::Frame settings_for_player;
    net::Frame settings_for_admin;

    static PreparedFrames build(const content::Content& content);
};

}  // namespace server::game
