/*
 * Reads JSON lines, turns each into a packet through the JSON form, and writes its frame as raw
 * bytes or as a hex line. Blank lines are skipped but still counted, so error messages name the
 * right input line. The first line that fails stops the run with the bad-input status, after the
 * frames already written are flushed.
 */
#include "commands.h"
#include "hex_text.h"

#include "form/json_form.h"
#include "protocol/codec_protocol.h"

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <string_view>

namespace tools::wire {

namespace {

// Only spaces, tabs, carriage returns, form feeds and vertical tabs count, since getline has
// already removed the newline. An empty line is blank too.
bool is_blank(std::string_view line) {
    return std::all_of(line.begin(), line.end(),
                       [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; });
}

// nlohmann prefixes its messages with "[json.exception.parse_error.101] ".
std::string_view without_exception_id(std::string_view what) {
    // For example, "[json.exception.parse_error.101] parse error at ..." becomes "parse error at
    // ...". Text without a closing "] " is returned whole.
    if (what.starts_with("[json.exception.")) {
        size_t end = what.find("] ");
        if (end != std::string_view::npos) return what.substr(end + 2);
    }
    return what;
}

}  // namespace

int run_encode(std::istream& in, bool hex, std::FILE* out, std::FILE* err) {
    auto fail = [&](uint64_t line_no, std::string_view what, std::string_view detail) {
        std::fflush(out);
        fmt::print(err, "brasswick-wire: line {}: {}: {}\n", line_no, what, detail);
        return kExitBadInput;
    };

    std::string line;
    uint64_t line_no = 0;
    while (std::getline(in, line)) {
        ++line_no;
        if (is_blank(line)) continue;

        common::form::Json json;
        try {
            json = common::form::Json::parse(line);
        } catch (const common::form::Json::exception& e) {
            return fail(line_no, "not valid JSON", without_exception_id(e.what()));
        }
        common::protocol::Packet packet;
        try {
            // A conversion can fail with the form's own error or with a JSON library exception;
            // both are reported as not a packet.
            common::form::from_json(json, packet);
        } catch (const common::form::JsonFormError& e) {
            return fail(line_no, "not a packet", e.what());
        } catch (const common::form::Json::exception& e) {
            return fail(line_no, "not a packet", without_exception_id(e.what()));
        }

        std::vector<uint8_t> frame = common::protocol::encode_frame(packet);
        if (hex) {
            std::string text = to_hex(frame);
            text.push_back('\n');
            std::fwrite(text.data(), 1, text.size(), out);
        } else {
            std::fwrite(frame.data(), 1, frame.size(), out);
        }
        // A peer scripted through a pipe gets each frame as soon as its line is read.
        std::fflush(out);
    }
    // bad() means a read failure. End of file is the normal way the loop ends.
    if (in.bad()) {
        fmt::print(err, "brasswick-wire: cannot read the input\n");
        return kExitUsage;
    }
    // The stream's error flag records a failure from any earlier fwrite, so one check here covers
    // every frame written.
    if (std::fflush(out) != 0 || std::ferror(out)) {
        fmt::print(err, "brasswick-wire: cannot write the output\n");
        return kExitUsage;
    }
    return kExitOk;
}

}  // namespace tools::wire
