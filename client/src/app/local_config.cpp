/*
 * Reads and writes the local configuration as JSON. Parsing runs nlohmann's parser with a
 * DuplicateKeys callback that records each repeated key under its path. read_config then walks the
 * document and checks repeats only for the fields it reads, so a repeated unknown key passes.
 * Failures come back as text worded like another JSON reader's messages, which
 * read_local_config_file turns into a fatal stop. Writing builds the fixed layout by hand and
 * hands it to replace_file with mode 0600.
 */
#include "app/local_config.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <set>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "util/fatal.h"
#include "util/replace_file.h"
#include "util/utf8.h"

namespace client::app {

namespace {

using Json = nlohmann::json;

// nlohmann keeps the last of two equal keys without a word, while a repeated
// field must be an error; so keys are watched while parsing. A place in the
// document is a path of ".key" and "[index]" steps ("" is the top).
class DuplicateKeys {
  public:
    // The parser calls this for each event, and returning true keeps every value. The open_ stack
    // mirrors the containers being parsed, and each container knows its own path, so a key's place
    // is known when the key is read.
    bool operator()(int /*depth*/, Json::parse_event_t event, Json& parsed) {
        using Event = Json::parse_event_t;
        switch (event) {
        case Event::object_start:
        case Event::array_start: {
            std::string path;
            if (!open_.empty()) {
                Container& parent = open_.back();
                // A child's path comes from its parent: the parent object's latest key, or the
                // parent array's index, which is used and then advanced. In {"window": {…}} the
                // inner object gets ".window". In [{…}] the first element gets "[0]", and the
                // array's index becomes 1.
                path = parent.path + (parent.object ? "." + parent.key : fmt::format("[{}]", parent.index++));
            }
            Container container;
            container.object = event == Event::object_start;
            container.path = std::move(path);
            open_.push_back(std::move(container));
            break;
        }
        case Event::key: {
            Container& object = open_.back();
            object.key = parsed.get<std::string>();
            // A key already seen in the same object is recorded with that object's path. For
            // example, a second top-level "key" records ("", "key").
            if (!object.keys.insert(object.key).second) repeated_.emplace(object.path, object.key);
            break;
        }
        case Event::value:
            // Inside an array, a finished value moves the index on. Inside an object, the key
            // already names the place.
            if (!open_.empty() && !open_.back().object) ++open_.back().index;
            break;
        case Event::object_end:
        case Event::array_end: open_.pop_back(); break;
        }
        return true;
    }

    bool repeated(std::string_view path, std::string_view key) const {
        return repeated_.contains({std::string(path), std::string(key)});
    }

  private:
    struct Container {
        bool object = false;
        std::string path;
        std::string key;        // objects: the latest key
        std::size_t index = 0;  // arrays: the next element's index
        std::set<std::string> keys;
    };
    std::vector<Container> open_;
    std::set<std::pair<std::string, std::string>> repeated_;
};

// A read failure, worded like the usual JSON reader's ("missing field `x`").
struct ReadError {
    std::string message;
};

// Strings keep their JSON quotes through dump, so the text x shows as string "x". Every kind of
// number falls to the default.
std::string describe(const Json& value) {
    switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return fmt::format("boolean `{}`", value.get<bool>());
    case Json::value_t::string: return fmt::format("string {}", value.dump());
    case Json::value_t::array: return "sequence";
    case Json::value_t::object: return "map";
    default: return fmt::format("number `{}`", value.dump());
    }
}

ReadError invalid_type(const Json& value, std::string_view expected) {
    return {fmt::format("invalid type: {}, expected {}", describe(value), expected)};
}

float read_f32(const Json& value) {
    if (!value.is_number()) throw invalid_type(value, "f32");
    // Any JSON number is accepted, integers included, and narrowed to float. For example, 1336
    // reads as 1336.0f.
    return static_cast<float>(value.get<double>());
}

std::optional<std::string> read_optional_text(const Json& value) {
    if (value.is_null()) return std::nullopt;
    if (!value.is_string()) throw invalid_type(value, "a string");
    return value.get<std::string>();
}

void reject_repeats(const DuplicateKeys& duplicates, std::string_view path,
                    std::initializer_list<std::string_view> fields) {
    for (const std::string_view field : fields) {
        // Only the listed fields are checked, so a key the reader ignores may repeat freely.
        if (duplicates.repeated(path, field)) throw ReadError{fmt::format("duplicate field `{}`", field)};
    }
}

const Json& required_field(const Json& object, const char* field) {
    const auto found = object.find(field);
    if (found == object.end()) throw ReadError{fmt::format("missing field `{}`", field)};
    return *found;
}

// The object form ignores extra keys but rejects repeats of x or y. The array form has no keys, so
// it gets no repeat check. [1336, 900] and {"x": 1336, "y": 900} read the same.
renderer::Point read_point(const Json& value, const DuplicateKeys& duplicates, std::string_view path) {
    if (value.is_object()) {
        reject_repeats(duplicates, path, {"x", "y"});
        return {read_f32(required_field(value, "x")), read_f32(required_field(value, "y"))};
    }
    if (value.is_array()) {
        if (value.size() != 2) {
            throw ReadError{fmt::format("invalid length {}, expected struct Point with 2 elements", value.size())};
        }
        return {read_f32(value[0]), read_f32(value[1])};
    }
    throw invalid_type(value, "struct Point");
}

LocalConfig read_config(const Json& document, const DuplicateKeys& duplicates) {
    LocalConfig config;
    if (document.is_object()) {
        // The top level's path is empty, which matches the path DuplicateKeys gives the outermost
        // object.
        reject_repeats(duplicates, "", {"window", "key", "pid"});
        config.window = read_point(required_field(document, "window"), duplicates, ".window");
        // A missing key and an explicit null both leave the field empty.
        if (const auto key = document.find("key"); key != document.end()) config.key = read_optional_text(*key);
        if (const auto pid = document.find("pid"); pid != document.end()) config.pid = read_optional_text(*pid);
        return config;
    }
    if (document.is_array()) {
        if (document.size() != 3) {
            throw ReadError{
                fmt::format("invalid length {}, expected struct LocalConfig with 3 elements", document.size())};
        }
        // The window's path is "[0]", the path DuplicateKeys gives the first element of a
        // top-level array.
        config.window = read_point(document[0], duplicates, "[0]");
        config.key = read_optional_text(document[1]);
        config.pid = read_optional_text(document[2]);
        return config;
    }
    throw invalid_type(document, "struct LocalConfig");
}

// Numbers as the usual JSON writer puts floats: always with a fraction or an
// exponent, non-finite ones as null.
std::string json_f32(float value) {
    if (!std::isfinite(value)) return "null";
    // fmt's shortest form drops the fraction of whole values, so ".0" is added: 1336 prints as
    // 1336 and becomes 1336.0. A value printed as 1e+20 already has an exponent and is left as it
    // is.
    std::string text = fmt::format("{}", value);
    if (text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
}

std::string json_optional_text(const std::optional<std::string>& text) {
    if (!text) return "null";
    // ensure_ascii is false, so the text stays UTF-8, and the replace handler turns invalid bytes
    // into U+FFFD instead of throwing.
    return Json(*text).dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

std::variant<LocalConfig, std::string> parse_local_config(std::string_view json) {
    DuplicateKeys duplicates;
    try {
        // std::function stores a copy of its callable, so std::ref makes the parser fill this very
        // object. A copy would leave duplicates empty for read_config.
        const Json document = Json::parse(json.begin(), json.end(), std::ref(duplicates));
        return read_config(document, duplicates);
    } catch (const Json::exception& error) {
        // Syntax errors keep nlohmann's own wording, while field errors carry ReadError's wording.
        return std::string(error.what());
    } catch (const ReadError& error) {
        return error.message;
    }
}

std::string serialize_local_config(const LocalConfig& config) {
    return fmt::format("{{\n"
                       "  \"window\": {{\n"
                       "    \"x\": {},\n"
                       "    \"y\": {}\n"
                       "  }},\n"
                       "  \"key\": {},\n"
                       "  \"pid\": {}\n"
                       "}}",
                       json_f32(config.window.x), json_f32(config.window.y),
                       json_optional_text(config.key ? std::optional(config.key->reveal()) : std::nullopt),
                       json_optional_text(config.pid));
}

std::optional<LocalConfig> read_local_config_file(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    // The whole file is read as bytes. A stream error, or text that is not UTF-8, gives none, the
    // same as a file that could not be opened.
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (file.bad() || !common::is_valid_utf8(text)) return std::nullopt;
    auto parsed = parse_local_config(text);
    if (auto* why = std::get_if<std::string>(&parsed)) {
        // Text that is UTF-8 but not a configuration ends the program instead of falling back to
        // defaults.
        common::fatal(fmt::format("Unable to parse local cfg file {}: {}", path.string(), *why));
    }
    return std::get<LocalConfig>(std::move(parsed));
}

std::error_code write_local_config_file(const std::filesystem::path& path, const LocalConfig& config) {
    // The player's key is in it: for the owner's eyes only.
    return common::replace_file(path, serialize_local_config(config), 0600);
}

}  // namespace client::app
