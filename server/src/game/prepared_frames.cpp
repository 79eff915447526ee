/*
 * Encodes the four frames shared by every client once, so each session sends the same bytes
 * without encoding them again.
 */
#include "game/prepared_frames.h"

#include "protocol/codec_protocol.h"

namespace server::game {

namespace {

using namespace common::protocol;

net::Frame frame_of(const Packet& p) { return std::make_shared<const std::vector<uint8_t>>(encode_frame(p)); }

}  // namespace

PreparedFrames PreparedFrames::build(const content::Content& content) {
    PreparedFrames f;
    f.init_with_bundle = frame_of(packet::InitResponse{{content.bundle.file, content.bundle.crc}});
    // Sent when the client's bundle CRC already matches: only the CRC goes out, without the bundle
    // file.
    f.init_without_bundle = frame_of(packet::InitResponse{{std::nullopt, content.bundle.crc}});
    ServerSettingsMessage settings{content.catalogue.cards, content.catalogue.items, false};
    f.settings_for_player = frame_of(packet::ServerSettings{settings});
    // The same settings with the admin flag set make the administrators' frame.
    settings.is_admin = true;
    f.settings_for_admin = frame_of(packet::ServerSettings{settings});
    return f;
}

}  // namespace server::game
