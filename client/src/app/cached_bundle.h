#pragma once

// Reading the assets cache: "ass.bin", the bundle in the compact encoding, and
// "ass.crc", the server's checksum of it (4 bytes, most significant first).
// A cache is usable only whole: its bytes match the checksum (the CRC-32 of
// the bundle, the server's own number), it decodes, and every picture and
// sound in it decodes. All of that is checked, down to pixels and samples,
// before any of it replaces what the renderer holds.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "model/collections.h"
#include "raylib.h"

namespace client::app {

// The server's checksum from "ass.crc"; 0 when the file is missing,
// unreadable or not exactly 4 bytes, which makes the server send the bundle.
std::uint32_t read_assets_crc(const std::filesystem::path& path);

// What the server's checksum is computed as: the CRC-32 (zlib's) of the bundle's bytes.
std::uint32_t bundle_checksum(std::span<const std::uint8_t> bytes);

// A checked bundle, decoded down to images and waves. Owns them until they
// are taken; what is left is released with it.
struct CachedBundle {
    std::map<common::model::GuiLang, common::model::Translations> translations;
    std::vector<std::pair<std::string, Image>> images;  // in bundle order
    std::vector<std::pair<std::string, Wave>> waves;    // in bundle order

    CachedBundle() = default;
    CachedBundle(CachedBundle&& other) noexcept;
    CachedBundle& operator=(CachedBundle&&) = delete;
    CachedBundle(const CachedBundle&) = delete;
    CachedBundle& operator=(const CachedBundle&) = delete;
    ~CachedBundle();
};

// Why a cache cannot serve, in words for the log.
struct CacheDamage {
    std::string reason;
};

// How strictly the checksum counts. A bundle just received from the server is
// the server's own: a checksum that does not match it only says the server
// counts differently, not that the file is damaged.
enum class ChecksumCheck { Required, Advisory };

// The bundle file read and decoded on a thread of its own, ahead of need:
// started before the window opens, it is done by the time the server has
// said whether the cache is current. Its result serves only a reading of the
// very same bytes.
class BundlePrefetch {
  public:
    explicit BundlePrefetch(std::filesystem::path bundle_path);  // starts at once
    BundlePrefetch(const BundlePrefetch&) = delete;
    BundlePrefetch& operator=(const BundlePrefetch&) = delete;

    // Waits for the thread; then the decoded bundle (or why it cannot serve)
    // if the file held `bytes` when it was read, once; nothing otherwise.
    std::optional<std::variant<CachedBundle, CacheDamage>> take(std::span<const std::uint8_t> bytes);

  private:
    std::vector<std::uint8_t> bytes_;  // empty when the file could not be read
    std::optional<std::variant<CachedBundle, CacheDamage>> decoded_;
    std::jthread worker_;  // last: it starts once the rest exists; joined on destruction
};

// Reads and checks the cache. A prefetch of the same bytes saves decoding them again.
std::variant<CachedBundle, CacheDamage> read_cached_bundle(const std::filesystem::path& bundle_path,
                                                           const std::filesystem::path& crc_path,
                                                           ChecksumCheck checksum, BundlePrefetch* prefetch = nullptr);

}  // namespace client::app
