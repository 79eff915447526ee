/*
 * Loads the bundle directory into an AssetsFile and its wire form. load_bundle reads textures and
 * sounds through read_named_files, then checks each file's signature and name. It reads each
 * language's translations the same way. Every complaint goes into one list, so a single refusal
 * names them all. Only when that list is empty is the file encoded and its crc32 taken. Sorting
 * the file lists by name keeps the encoding, and so the checksum, independent of directory listing
 * order.
 */
#include "content/bundle.h"

#include "content/content_error.h"
#include "log/log.h"
#include "protocol/compact/codec.h"
#include "util/utf8.h"

#include <fmt/format.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <fstream>

namespace server::content {

namespace {

using common::model::GuiLang;
namespace fs = std::filesystem;

// The log target for this module's warnings.
constexpr std::string_view kTarget = "server::content";
// The client composes card faces under this prefix in the same texture map.
constexpr std::string_view kReservedTexturePrefix = "_card_";

// One translation file: the language it fills, its file name under translations/, and whether it
// must exist.
struct Language {
    GuiLang lang;
    const char* file;
    bool required;
};
// English is what the client shows; the others are optional translations.
constexpr Language kLanguages[] = {
    {GuiLang::EN, "en.json", true},
    {GuiLang::RU, "ru.json", false},
    {GuiLang::ES, "es.json", false},
    {GuiLang::EL, "el.json", false},
};

using Named = std::pair<std::string, std::vector<uint8_t>>;

std::vector<uint8_t> read_file(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    // An unreadable file aborts the whole load at once rather than joining the problem list.
    if (!in) throw ContentError("cannot read " + file.string());
    // Reads the whole file as raw bytes; the binary mode keeps line endings untouched.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Every "<name><ext>" file of `dir`, sorted by name. Hidden files are skipped,
// anything else is mentioned and left out.
std::vector<Named> read_named_files(const fs::path& dir, std::string_view ext, std::vector<std::string>& problems) {
    std::vector<Named> out;
    std::error_code ec;
    // The error_code overload keeps a missing or odd path from throwing; it becomes a problem
    // instead.
    if (!fs::is_directory(dir, ec)) {
        problems.push_back(fmt::format("{} is not a directory", dir.string()));
        return out;
    }
    for (const auto& entry : fs::directory_iterator(dir)) {
        std::string file = entry.path().filename().string();
        // Dotfiles are skipped without a warning.
        if (file.starts_with('.')) continue;
        // Directories, other extensions and a name that would be empty after stripping the
        // extension are warned about and left out, not refused.
        if (!entry.is_regular_file() || !file.ends_with(ext) || file.size() == ext.size()) {
            common::log::warn(kTarget, "Not part of the bundle: {}", entry.path().string());
            continue;
        }
        // The key is the file name without its extension, e.g. "board.png" gives "board".
        out.emplace_back(file.substr(0, file.size() - ext.size()), read_file(entry.path()));
    }
    // std::string's < compares bytes, which gives the byte order the header promises.
    std::sort(out.begin(), out.end(), [](const Named& a, const Named& b) { return a.first < b.first; });
    return out;
}

common::model::Translations read_translations(const fs::path& file, std::vector<std::string>& problems) {
    common::model::Translations out;
    auto json = read_json_file(file);
    if (!json.is_object()) {
        problems.push_back(file.filename().string() + ": expected an object of key → text");
        return out;
    }
    for (const auto& [key, value] : json.items()) {
        if (!value.is_string()) {
            problems.push_back(fmt::format("{}: \"{}\" is not a text", file.filename().string(), key));
            continue;
        }
        auto text = value.get<std::string>();
        // The wire carries texts with their length, but the client's text
        // drawing stops at NUL.
        if (key.find('\0') != std::string::npos || text.find('\0') != std::string::npos) {
            problems.push_back(fmt::format("{}: \"{}\" holds a NUL character", file.filename().string(), key));
            continue;
        }
        out.texts.emplace(key, std::move(text));
    }
    return out;
}

}  // namespace

bool Bundle::has_texture(std::string_view name) const {
    return std::any_of(file.textures.begin(), file.textures.end(), [&](const Named& t) { return t.first == name; });
}

bool looks_like_png(std::span<const uint8_t> bytes) {
    static constexpr uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // Strictly longer than the signature, so a file of only those 8 bytes is not taken as a PNG.
    return bytes.size() > sizeof kSignature && std::memcmp(bytes.data(), kSignature, sizeof kSignature) == 0;
}

bool looks_like_ogg_vorbis(std::span<const uint8_t> bytes) {
    // Page header "OggS", version 0, the beginning-of-stream flag; the page's
    // segment table, then the first packet: 0x01 "vorbis".
    if (bytes.size() < 27 || std::memcmp(bytes.data(), "OggS", 4) != 0 || bytes[4] != 0 || !(bytes[5] & 0x02))
        return false;
    size_t segments = bytes[26];
    // Example: one segment puts the first packet at 28, so the file needs at least 35 bytes.
    size_t packet = 27 + segments;
    return bytes.size() >= packet + 7 && bytes[packet] == 0x01 && std::memcmp(&bytes[packet + 1], "vorbis", 6) == 0;
}

Bundle load_bundle(const fs::path& dir) {
    Bundle b;
    std::vector<std::string> problems;

    b.file.textures = read_named_files(dir / "textures", ".png", problems);
    for (const auto& [name, bytes] : b.file.textures) {
        if (!looks_like_png(bytes)) problems.push_back(fmt::format("texture {}.png is not a PNG file", name));
        if (name.starts_with(kReservedTexturePrefix))
            problems.push_back(fmt::format("texture {}.png: names starting with {} are the client's own", name,
                                           kReservedTexturePrefix));
        // The message leaves the name out, since it is the very thing that is not valid text.
        if (!common::is_valid_utf8(name)) problems.push_back(fmt::format("texture file name is not UTF-8"));
    }
    b.file.sounds = read_named_files(dir / "sounds", ".ogg", problems);
    for (const auto& [name, bytes] : b.file.sounds) {
        if (!looks_like_ogg_vorbis(bytes)) problems.push_back(fmt::format("sound {}.ogg is not Ogg Vorbis", name));
        if (!common::is_valid_utf8(name)) problems.push_back(fmt::format("sound file name is not UTF-8"));
    }

    // A missing required language is a problem; a missing optional one only warns and leaves its
    // slot unset.
    for (const Language& lang : kLanguages) {
        fs::path file = dir / "translations" / lang.file;
        std::error_code ec;
        if (!fs::exists(file, ec)) {
            if (lang.required)
                problems.push_back(fmt::format("{} is missing", file.string()));
            else
                common::log::warn(kTarget, "No translations in {}", file.string());
            continue;
        }
        b.file.translations[lang.lang] = read_translations(file, problems);
    }

    // Nothing is encoded while any problem stands, so a bundle with a checksum always passed every
    // check.
    if (!problems.empty()) refuse("The assets bundle cannot be built from " + dir.string() + ":", problems);

    b.encoded = common::protocol::compact::encode(b.file);
    // zlib crc32 seeded with 0 over the encoded bytes, so the same files give the same crc.
    b.crc = static_cast<uint32_t>(::crc32_z(0L, b.encoded.data(), b.encoded.size()));
    return b;
}

}  // namespace server::content
