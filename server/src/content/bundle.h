// The assets bundle every client caches: textures, sounds and translations,
// read from the bundle directory of the assets.
//
//   bundle/textures/<name>.png     texture <name>
//   bundle/sounds/<name>.ogg       sound <name>
//   bundle/translations/{en,ru,es,el}.json   flat {"key": "text"} per language
//
// Textures and sounds go in byte order of their names, so the same files
// always give the same bytes and the same checksum.
#pragma once

#include "model/collections.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

namespace server::content {

struct Bundle {
    common::model::AssetsFile file;
    // The bundle in the compact encoding; the checksum covers exactly these bytes.
    std::vector<uint8_t> encoded;
    // zlib crc32 of `encoded`: the assets_crc of InitResponse.
    uint32_t crc = 0;

    bool has_texture(std::string_view name) const;
};

// Throws ContentError listing every file that cannot go into the bundle.
Bundle load_bundle(const std::filesystem::path& bundle_dir);

// Signature checks: a PNG file, an Ogg stream whose first packet is a Vorbis
// identification header.
bool looks_like_png(std::span<const uint8_t> bytes);
bool looks_like_ogg_vorbis(std::span<const uint8_t> bytes);

}  // namespace server::content
