// brasswick-wire: the frames of the client/server stream as JSON lines, and
// JSON lines back into frames.
#include "commands.h"
#include "version.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <unistd.h>

namespace {

using namespace tools::wire;

constexpr std::string_view kHelp = R"(brasswick-wire: frames of the Brasswick stream as JSON lines, and back

Usage:
  brasswick-wire decode [--hex] [--show-secrets] [FILE]
                                         frames -> one JSON line per packet
  brasswick-wire encode [--hex] [FILE]   JSON lines -> one frame per packet
  brasswick-wire --help | --version

FILE is read instead of standard input when given; "-" is standard input.

decode reads a stream of frames and prints each packet as one line of JSON,
in stream order: a frame with several packets prints several lines, a frame
with none prints nothing. With --hex the input is hex text instead of raw
bytes: whitespace is ignored and '#' starts a comment to the end of the line.
Player keys print as "***"; --show-secrets prints them as they are, for
scripting a peer from a capture (treat such output as a secret).

encode reads one packet per line (blank lines are skipped) and writes one
frame per packet: raw bytes, or with --hex one line of lower-case hex per
frame. Each frame is flushed as soon as its line is read.

A frame is an 8-byte big-endian payload length L, then L payload bytes: an
8-byte packet count, then per packet an 8-byte length and the packet in the
compact encoding. Lengths over 268435456 (256 MiB) are refused.

Packet JSON: a variant without data is its name ("RequestOnlineCount"); one
with data is {"Name": payload}, where one unnamed field is the value itself
({"Ping": 5}), several are an array ({"HandshakeResponse": ["id", "key"]}) and
named fields an object. Ids are text, tiers numbers, optional values null
when absent, byte lists arrays of numbers, maps with text or id keys objects
and other maps arrays of [key, value].

Exit status:
  0  every frame or line converted
  1  usage error, or the input or output could not be used
  2  input that does not convert: the message goes to standard error and
     whatever was written before it stays written
)";

int usage_error(std::string_view message) {
    fmt::print(stderr, "brasswick-wire: {}\nTry 'brasswick-wire --help'.\n", message);
    return kExitUsage;
}

// The first positional word becomes the command and the second the file; a third is a usage error.
struct Arguments {
    std::string command;
    std::optional<std::string> file;
    bool hex = false;
    bool show_secrets = false;
};

}  // namespace

int main(int argc, char** argv) {
    Arguments args;
    bool options_done = false;
    // Options may come before or after the positional words until "--"; after it every word is
    // positional, even "-h". A lone "-" is never an option because of the size check, so it lands
    // as the file and later means standard input.
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        // Help and version return at once, before the command is checked, so "encode --hex -h"
        // prints help with status 0.
        if (!options_done && (arg == "--help" || arg == "-h")) {
            std::fwrite(kHelp.data(), 1, kHelp.size(), stdout);
            return kExitOk;
        }
        if (!options_done && arg == "--version") {
            fmt::print("brasswick-wire {}\n", common::kVersion);
            return kExitOk;
        }
        if (!options_done && arg == "--hex") {
            args.hex = true;
        } else if (!options_done && arg == "--show-secrets") {
            args.show_secrets = true;
        } else if (!options_done && arg == "--") {
            options_done = true;
        } else if (!options_done && arg.size() > 1 && arg[0] == '-') {
            return usage_error(fmt::format("unknown option '{}'", arg));
        } else if (args.command.empty()) {
            args.command = arg;
        } else if (!args.file) {
            args.file = std::string(arg);
        } else {
            return usage_error(fmt::format("unexpected argument '{}'", arg));
        }
    }
    // The command is only validated after all words are read, so an unknown option or surplus
    // argument is reported first.
    if (args.command.empty()) return usage_error("missing command: decode or encode");
    if (args.command != "decode" && args.command != "encode")
        return usage_error(fmt::format("unknown command '{}': decode or encode", args.command));

    // Masking exists only on the decode side, so the option is refused for encode instead of being
    // silently ignored.
    if (args.show_secrets && args.command != "decode") return usage_error("--show-secrets is an option of decode");

    bool from_stdin = !args.file || *args.file == "-";
    if (args.command == "decode") {
        int fd = STDIN_FILENO;
        if (!from_stdin) {
            // decode works on a raw descriptor; O_CLOEXEC keeps it from leaking into any process
            // the decoder might start.
            fd = ::open(args.file->c_str(), O_RDONLY | O_CLOEXEC);
            // A file that cannot be opened counts as a usage error (status 1), not as bad input
            // (status 2).
            if (fd < 0) return usage_error(fmt::format("cannot open {}: {}", *args.file, std::strerror(errno)));
        }
        int status = run_decode(fd, args.hex, args.show_secrets, stdout, stderr);
        // Only a descriptor opened here is closed; standard input is left open.
        if (fd != STDIN_FILENO) ::close(fd);
        return status;
    }

    // encode reads lines through an istream, so the file goes through std::ifstream rather than a
    // descriptor.
    if (from_stdin) return run_encode(std::cin, args.hex, stdout, stderr);
    std::ifstream file(*args.file);
    if (!file) return usage_error(fmt::format("cannot open {}: {}", *args.file, std::strerror(errno)));
    return run_encode(file, args.hex, stdout, stderr);
}
