#include "options.h"

#include "game/credentials.h"
#include "net/address.h"

#include <fmt/format.h>

namespace server {

std::string usage() {
    return "usage: brasswick-server [--listen ADDR:PORT] [--data DIR] [--assets DIR] [--admin PID]...\n"
           "                        [--port-file FILE]\n"
           "  --listen ADDR:PORT  address to serve (default 127.0.0.1:63444; port 0 picks a free one)\n"
           "  --data DIR          accounts, inventories and server.log (default ./var/server)\n"
           "  --assets DIR        catalogue and bundle sources (default: " +
           default_assets_dir().string() +
           ")\n"
           "  --admin PID         player id allowed the admin actions; repeatable\n"
           "  --port-file FILE    write the bound port there once listening\n";
}

std::variant<Options, std::string> parse_options(std::span<const std::string_view> args) {
    Options o;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        if (arg == "-h" || arg == "--help") {
            o.help = true;
            continue;
        }
        std::string_view name = arg, value;
        bool inline_value = false;
        if (auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            inline_value = true;
        }
        if (name != "--listen" && name != "--data" && name != "--assets" && name != "--admin" &&
            name != "--port-file")
            return fmt::format("unknown option {}", arg);
        if (!inline_value) {
            if (i + 1 >= args.size()) return fmt::format("{} needs a value", name);
            value = args[++i];
        }
        if (value.empty()) return fmt::format("{} needs a value", name);

        if (name == "--listen") {
            if (!net::parse_listen_address(value))
                return fmt::format("--listen {}: expected a numeric address and port such as 127.0.0.1:63444", value);
            o.config.listen = value;
        } else if (name == "--data") {
            o.config.data_dir = value;
        } else if (name == "--assets") {
            o.config.assets_dir = value;
        } else if (name == "--admin") {
            if (auto why = game::check_player_id(value)) return fmt::format("--admin {}: {}", value, *why);
            o.config.admins.emplace(value);
        } else {
            o.port_file = std::filesystem::path(value);
        }
    }
    return o;
}

} // namespace server
