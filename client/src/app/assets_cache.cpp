#include <chrono>
#include <string>
#include <system_error>
#include <utility>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "app/app.h"
#include "app/cached_bundle.h"
#include "log/log.h"
#include "network/network_manager.h"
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

// Card faces go with the rest: each is composed again from the new art the
// first time a card of its type and rarity is drawn.
void unload_textures(renderer::RlBackend& rl) {
    for (const auto& [name, texture] : rl.textures) rl.release_texture(texture);
    rl.textures.clear();
    rl.card_texture_bytes = 0;
}

void unload_sounds(renderer::RlBackend& rl) {
    for (const auto& [name, sound] : rl.sounds) UnloadSound(sound);
    rl.sounds.clear();
}

// The bundle's decoded pictures and sounds take the place of the old ones.
// Each picture's pixels are freed as soon as the GPU holds them.
void load_textures(renderer::RlBackend& rl, std::vector<std::pair<std::string, Image>>& images) {
    for (auto& [name, image] : images) {
        const Texture2D texture = rl.upload_static_tex(name, image);
        UnloadImage(std::exchange(image, Image{}));
        if (const auto old = rl.textures.find(name); old != rl.textures.end()) rl.release_texture(old->second);
        rl.textures.insert_or_assign(name, texture);
    }
}

void load_sounds(renderer::RlBackend& rl, std::vector<std::pair<std::string, Wave>>& waves) {
    for (const auto& [name, wave] : waves) {
        const Sound sound = LoadSoundFromWave(wave);
        if (const auto old = rl.sounds.find(name); old != rl.sounds.end()) UnloadSound(old->second);
        rl.sounds.insert_or_assign(name, sound);
    }
}

// The built-in textures win over bundle textures of the same name; the
// bundle's copies are released first.
void restore_builtin_textures(renderer::RlBackend& rl) {
    for (const renderer::embedded::Texture& builtin : renderer::embedded::kTextures) {
        if (const auto old = rl.textures.find(builtin.name); old != rl.textures.end()) {
            rl.release_texture(old->second);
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

    const bool fresh = bundle_fresh_.load();
    const std::unique_ptr<BundlePrefetch> prefetch = std::move(bundle_prefetch_);
    auto read = read_cached_bundle(get_assets_path(), get_assets_crc_path(),
                                   fresh ? ChecksumCheck::Advisory : ChecksumCheck::Required, prefetch.get());
    if (auto* damage = std::get_if<CacheDamage>(&read)) {
        drop_damaged_cache(damage->reason, fresh);
        return;
    }
    CachedBundle& bundle = std::get<CachedBundle>(read);

    rl.translations.clear();
    for (const auto& [lang, texts] : bundle.translations) {
        auto& target = rl.translations[lang];
        for (const auto& [key, text] : texts.texts) target.insert_or_assign(key, text);
    }

    unload_textures(rl);
    load_textures(rl, bundle.images);
    unload_sounds(rl);
    load_sounds(rl, bundle.waves);
    restore_builtin_textures(rl);

    bundle_fresh_.store(false);
    alter_state([](GlobalState& global) {
        global.loaded.insert(LoadStage::VideoAssets);
        global.assets_ready = false;
    });

    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    common::log::info(kRendererTarget, "Assets loaded in {}ms ({} textures, {} sounds)", elapsed.count(),
                      bundle.images.size(), bundle.waves.size());
}

void App::note_fresh_bundle() { bundle_fresh_.store(true); }

void App::prefetch_bundle() { bundle_prefetch_ = std::make_unique<BundlePrefetch>(get_assets_path()); }

void App::drop_damaged_cache(std::string_view reason, bool fresh) {
    // Fetching the server's bundle again cannot mend the server's own bundle.
    if (fresh) common::exit_with_error(kRendererTarget, fmt::format("Unable to load local assets: {}", reason));

    common::log::error(kRendererTarget, "Damaged local assets ({}): dropped, the server sends them again", reason);
    std::error_code ignored;
    std::filesystem::remove(get_assets_crc_path(), ignored);  // without it the next connection offers 0
    std::filesystem::remove(get_assets_path(), ignored);
    alter_state([](GlobalState& global) { global.assets_ready = false; });
    container_->get<network::NetworkManager>()->end_connection();
}

}  // namespace client::app
