/*
 * Reads the asset cache and turns it into a CachedBundle, or into a CacheDamage with a reason.
 * read_cached_bundle reads the whole bundle file and compares its CRC-32 with the checksum file,
 * strictly or only with a warning. It then decodes the compact encoding into translations, and
 * every PNG and Ogg into raylib images and waves, across all cores. A BundlePrefetch runs that
 * same decoding on its own thread from an earlier read of the file, and take hands its result over
 * once, only when the bytes match. CachedBundle frees every image and wave still in it when it is
 * destroyed, so a bundle rejected partway through frees what was already decoded.
 */
#include "app/cached_bundle.h"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>

#include <fmt/format.h>

#include "app/parallel_for.h"
#include "log/log.h"
#include "log_targets.h"
#include "protocol/compact/codec.h"

namespace client::app {

namespace {

// The whole file, or the errno of the first call that failed.
std::vector<std::uint8_t> read_whole_file(const std::filesystem::path& path, int& error) {
    std::vector<std::uint8_t> bytes;
    // O_CLOEXEC keeps the descriptor from passing to any program started with exec while the file
    // is open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return bytes;
    }
    // The file arrives in 64 KiB pieces from a stack buffer and is appended until read reports end
    // of file.
    std::uint8_t chunk[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0) {
            // A read cut short by a signal is retried instead of being reported as an error.
            if (errno == EINTR) continue;
            error = errno;
            break;
        }
        if (n == 0) break;
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    ::close(fd);
    return bytes;
}

std::optional<CacheDamage> check_checksum(std::span<const std::uint8_t> bytes, const std::filesystem::path& crc_path,
                                          ChecksumCheck check) {
    // A missing, unreadable or wrongly sized checksum file reads as 0, which is then compared like
    // any other value.
    const std::uint32_t expected = read_assets_crc(crc_path);
    const std::uint32_t actual = bundle_checksum(bytes);
    if (expected == actual) return std::nullopt;
    // Advisory is for a bundle that was just downloaded: a mismatch is only logged, and the bundle
    // goes on to be decoded.
    if (check == ChecksumCheck::Advisory) {
        common::log::warn(renderer::kTarget, "The bundle's CRC-32 is {}, the server's checksum {}", actual, expected);
        return std::nullopt;
    }
    return CacheDamage{fmt::format("its CRC-32 is {}, its checksum file says {}", actual, expected)};
}

// Every picture and sound, decoded on all cores, into the bundle in bundle
// order; one that does not decode is left empty (an image without data, a
// wave without samples).
void decode_media(const common::model::AssetsFile& assets, CachedBundle& bundle) {
    // Pictures and sounds share one index range: with 3 textures and 2 sounds, indices 0 to 2 fill
    // images[0..2] and indices 3 and 4 fill waves[0] and waves[1].
    const std::size_t pictures = assets.textures.size();
    // Both vectors are sized before the parallel loop, so each worker only assigns its own
    // existing slot and nothing reallocates while threads write.
    bundle.images.resize(pictures);
    bundle.waves.resize(assets.sounds.size());
    parallel_for(pictures + assets.sounds.size(), [&](std::size_t index) {
        if (index < pictures) {
            const auto& [name, png] = assets.textures[index];
            bundle.images[index] = {name, LoadImageFromMemory(".png", png.data(), static_cast<int>(png.size()))};
            return;
        }
        const auto& [name, ogg] = assets.sounds[index - pictures];
        bundle.waves[index - pictures] = {name, LoadWaveFromMemory(".ogg", ogg.data(), static_cast<int>(ogg.size()))};
    });
}

// The bundle's bytes decoded down to pixels and samples.
std::variant<CachedBundle, CacheDamage> decode_bundle(std::span<const std::uint8_t> bytes) {
    auto decoded = common::protocol::compact::decode<common::model::AssetsFile>(bytes);
    // The first damage check: a bundle that fails the compact decoding never reaches media
    // decoding.
    if (!decoded.value) return CacheDamage{fmt::format("it does not decode: {}", decoded.error->text())};
    common::model::AssetsFile& assets = *decoded.value;

    CachedBundle bundle;
    // Translations are moved out before the media decoding, which only reads the textures and
    // sounds.
    bundle.translations = std::move(assets.translations);
    decode_media(assets, bundle);
    // The first picture without pixel data names the damage; on return the half-built bundle's
    // destructor unloads whatever did decode.
    for (const auto& [name, image] : bundle.images) {
        if (image.data == nullptr) return CacheDamage{fmt::format("its texture {} is no PNG", name)};
    }
    for (const auto& [name, wave] : bundle.waves) {
        if (!IsWaveValid(wave)) return CacheDamage{fmt::format("its sound {} is no Ogg Vorbis with samples", name)};
    }
    return bundle;
}

}  // namespace

std::uint32_t read_assets_crc(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return 0;
    // One byte more than a checksum is requested so that a longer file can be told apart: 5 bytes
    // read gives a gcount of 5 and so 0.
    std::array<unsigned char, 5> bytes{};
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (in.gcount() != 4) return 0;
    // Most significant byte first: the bytes 01 02 03 04 give 0x01020304.
    return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) | (std::uint32_t{bytes[2]} << 8) |
           std::uint32_t{bytes[3]};
}

std::uint32_t bundle_checksum(std::span<const std::uint8_t> bytes) {
    // crc32_z takes a size_t length, so a bundle of any size is summed in one call, starting from
    // zlib's initial value 0.
    return static_cast<std::uint32_t>(::crc32_z(0L, bytes.data(), bytes.size()));
}

// std::exchange leaves the source's vectors empty, so the source's destructor frees nothing that
// this object now owns.
CachedBundle::CachedBundle(CachedBundle&& other) noexcept
    : translations(std::move(other.translations)), images(std::exchange(other.images, {})),
      waves(std::exchange(other.waves, {})) {}

CachedBundle::~CachedBundle() {
    // load_textures in assets_cache.cpp swaps each uploaded Image for an empty one, so at that
    // point this loop only reaches images still held; waves stay here after being turned into
    // sounds and are freed here.
    for (const auto& [name, image] : images) UnloadImage(image);
    for (const auto& [name, wave] : waves) UnloadWave(wave);
}

// worker_ is the last member, so bytes_ and decoded_ already exist when the thread starts writing
// them; the path is moved into the lambda.
BundlePrefetch::BundlePrefetch(std::filesystem::path bundle_path)
    : worker_([this, path = std::move(bundle_path)] {
          int read_error = 0;
          bytes_ = read_whole_file(path, read_error);
          // After a failed read decoded_ stays empty, so take returns nothing and the caller
          // decodes the file itself.
          if (read_error == 0) decoded_.emplace(decode_bundle(bytes_));
      }) {}

std::optional<std::variant<CachedBundle, CacheDamage>> BundlePrefetch::take(std::span<const std::uint8_t> bytes) {
    // Joining first means the thread no longer writes bytes_ or decoded_ while they are compared
    // or moved.
    if (worker_.joinable()) worker_.join();
    // The whole file is compared, so a bundle replaced between the prefetch and this reading is
    // decoded again instead of being served stale.
    if (!decoded_ || !std::ranges::equal(bytes_, bytes)) return std::nullopt;
    // Swapping with a temporary frees the buffer's memory, which clear would keep.
    std::vector<std::uint8_t>().swap(bytes_);
    std::optional<std::variant<CachedBundle, CacheDamage>> taken = std::move(decoded_);
    // Moving from an optional leaves it engaged, so the reset is what makes a second take return
    // nothing.
    decoded_.reset();
    return taken;
}

std::variant<CachedBundle, CacheDamage> read_cached_bundle(const std::filesystem::path& bundle_path,
                                                           const std::filesystem::path& crc_path,
                                                           ChecksumCheck checksum, BundlePrefetch* prefetch) {
    int read_error = 0;
    const std::vector<std::uint8_t> bytes = read_whole_file(bundle_path, read_error);
    if (read_error != 0) return CacheDamage{fmt::format("it cannot be read: {}", std::strerror(read_error))};
    // The checksum is always checked on the bytes just read, even when the prefetch's decoding is
    // used.
    if (auto damage = check_checksum(bytes, crc_path, checksum)) return *damage;
    if (prefetch != nullptr) {
        if (auto ahead = prefetch->take(bytes)) {
            common::log::debug(renderer::kTarget, "The bundle was decoded ahead, while the window opened");
            // A prefetched CacheDamage is returned as it is, just like a prefetched bundle.
            return std::move(*ahead);
        }
    }
    return decode_bundle(bytes);
}

}  // namespace client::app
