#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "app/app.h"
#include "card/card_face.h"
#include "log/log.h"
#include "protocol/compact/codec.h"
#include "render/embedded.h"
#include "render/renderer.h"
#include "util/fatal.h"

namespace client::app {

namespace {

constexpr std::string_view kRendererTarget = "client::renderer";
constexpr const char* kBundleFile = "ass.bin";
constexpr const char* kChecksumFile = "ass.crc";
constexpr float kFirstMasterVolume = 0.3f;

// The cache lives beside the program, not in the working directory, so every
// working directory shares one download.
std::filesystem::path executable_dir() {
    std::error_code failure;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", failure);
    if (failure) common::fatal(fmt::format("Unable to get the executable's path: {}", failure.message()));
    if (!exe.has_parent_path()) common::fatal(fmt::format("The executable's path {} has no parent", exe.string()));
    return exe.parent_path();
}

// The whole file, or the errno of the first call that failed.
std::vector<std::uint8_t> read_whole_file(const std::filesystem::path& path, int& error) {
    std::vector<std::uint8_t> bytes;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return bytes;
    }
    std::uint8_t chunk[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0) {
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

void unload_textures(renderer::RlBackend& rl) {
    for (const auto& [name, texture] : rl.textures) UnloadTexture(texture);
    rl.textures.clear();
    rl.card_texture_bytes = 0;
}

void unload_sounds(renderer::RlBackend& rl) {
    for (const auto& [name, sound] : rl.sounds) UnloadSound(sound);
    rl.sounds.clear();
}

void load_sounds(renderer::RlBackend& rl, const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& sounds) {
    for (const auto& [name, bytes] : sounds) {
        const Wave wave = LoadWaveFromMemory(".ogg", bytes.data(), static_cast<int>(bytes.size()));
        if (wave.sampleSize == 0) common::fatal("assertion failed: wave.sampleSize > 0");
        const Sound sound = LoadSoundFromWave(wave);
        UnloadWave(wave);
        if (sound.frameCount == 0) common::fatal("assertion failed: sound.frameCount > 0");
        if (const auto old = rl.sounds.find(name); old != rl.sounds.end()) UnloadSound(old->second);
        rl.sounds.insert_or_assign(name, sound);
    }
}

void load_textures(renderer::RlBackend& rl,
                   const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& textures) {
    for (const auto& [name, bytes] : textures) {
        const Texture2D texture = rl.load_static_tex(name, bytes);
        if (const auto old = rl.textures.find(name); old != rl.textures.end()) UnloadTexture(old->second);
        rl.textures.insert_or_assign(name, texture);
    }
}

// The built-in textures win over bundle textures of the same name; the
// bundle's copies are released first.
void restore_builtin_textures(renderer::RlBackend& rl) {
    for (const renderer::embedded::Texture& builtin : renderer::embedded::kTextures) {
        if (const auto old = rl.textures.find(builtin.name); old != rl.textures.end()) {
            UnloadTexture(old->second);
            rl.textures.erase(old);
        }
    }
    rl.load_minimum_tex();
}

}  // namespace

std::filesystem::path App::get_assets_path() const {
    {
        std::lock_guard lock(assets_dir_mutex_);
        if (assets_dir_) return *assets_dir_ / kBundleFile;
    }
    return executable_dir() / kBundleFile;
}

std::filesystem::path App::get_assets_crc_path() const {
    {
        std::lock_guard lock(assets_dir_mutex_);
        if (assets_dir_) return *assets_dir_ / kChecksumFile;
    }
    return executable_dir() / kChecksumFile;
}

void App::set_assets_dir(std::filesystem::path dir) {
    std::lock_guard lock(assets_dir_mutex_);
    assets_dir_ = std::move(dir);
}

void App::load_assets() {
    auto& rl = renderer::rl();
    const auto started = std::chrono::steady_clock::now();

    // Once per run: a reconnection loads the bundle again but keeps the
    // volume the player may have changed since.
    if (!rl.audio_ready) {
        InitAudioDevice();
        SetMasterVolume(kFirstMasterVolume);
        rl.audio_ready = true;
    }

    int read_error = 0;
    const std::vector<std::uint8_t> bytes = read_whole_file(get_assets_path(), read_error);
    if (read_error != 0) {
        common::exit_with_error(kRendererTarget,
                                fmt::format("Unable to load local assets: {}", std::strerror(read_error)));
    }

    auto decoded = common::protocol::compact::decode<common::model::AssetsFile>(bytes);
    if (!decoded.value) common::fatal(decoded.error->text());
    const common::model::AssetsFile& assets = *decoded.value;

    rl.translations.clear();
    for (const auto& [lang, texts] : assets.translations) {
        auto& target = rl.translations[lang];
        for (const auto& [key, text] : texts.texts) target.insert_or_assign(key, text);
    }

    unload_textures(rl);
    load_textures(rl, assets.textures);
    unload_sounds(rl);
    load_sounds(rl, assets.sounds);
    restore_builtin_textures(rl);

    std::size_t faces = 0;
    for (const common::model::Card& card : cards()) {
        card::RenderCard face(card, std::string(card::RenderCard::kDummyId), card.get_tex_name(), card.get_name());
        for (const common::model::Rarity rarity : common::model::ALL_RARITIES) {
            face.card.rarity = rarity;
            card::create_card_texture(rl, face);
            ++faces;
        }
    }

    alter_state([](GlobalState& global) {
        global.loaded.insert(LoadStage::VideoAssets);
        global.assets_ready = false;
    });

    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    common::log::info(kRendererTarget, "Assets loaded in {}ms ({} textures, {} sounds, {} faces)", elapsed.count(),
                      assets.textures.size(), assets.sounds.size(), faces);
}

}  // namespace client::app
