// brasswick-server: the local game server the client connects to.
#include "log/log.h"
#include "options.h"
#include "server.h"
#include "util/replace_file.h"
#include "version.h"

#include <fmt/format.h>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <pthread.h>
#include <sys/resource.h>
#include <vector>

namespace {

constexpr std::string_view kTarget = "server";

// The previous run's log is kept next to the new one.
void start_log(const std::filesystem::path& data_dir) {
    auto log = data_dir / "server.log";
    std::error_code ec;
    if (std::filesystem::exists(log, ec)) std::filesystem::rename(log, data_dir / "server.log.1", ec);
    common::log::init_from_env(log);
    common::log::mirror_to_stderr(true);
}

// Each client takes a descriptor; the soft limit is often far below what the
// system allows.
void raise_descriptor_limit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

// Whoever waits for the file reads the whole number or finds no file.
std::error_code write_port_file(const std::filesystem::path& file, uint16_t port) {
    return common::replace_file(file, fmt::format("{}\n", port), 0644);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string_view> args(argv + 1, argv + argc);
    auto parsed = server::parse_options(args);
    if (auto* error = std::get_if<std::string>(&parsed)) {
        std::cerr << "brasswick-server: " << *error << "\n" << server::usage();
        return 2;
    }
    auto& options = std::get<server::Options>(parsed);
    if (options.help) {
        std::cout << server::usage();
        return 0;
    }

    // Signals are taken by sigwait below; every thread started later
    // inherits this mask, so none of them is interrupted by one.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    raise_descriptor_limit();

    std::error_code ec;
    std::filesystem::create_directories(options.config.data_dir, ec);
    if (ec) {
        std::cerr << "brasswick-server: cannot create " << options.config.data_dir << ": " << ec.message() << "\n";
        return 1;
    }
    start_log(options.config.data_dir);
    common::log::info(kTarget, "brasswick-server {} starting; data in {}", common::kVersion,
                      std::filesystem::absolute(options.config.data_dir).string());

    std::unique_ptr<server::Server> srv;
    try {
        srv = std::make_unique<server::Server>(options.config);
    } catch (const std::exception& e) {
        common::log::error(kTarget, "Cannot start: {}", e.what());
        return 1;
    }
    if (options.port_file) {
        if (auto failure = write_port_file(*options.port_file, srv->port())) {
            common::log::error(kTarget, "Cannot write the port to {}: {}", options.port_file->string(),
                               failure.message());
            return 1;
        }
    }

    int signal = 0;
    sigwait(&stop_signals, &signal);
    common::log::info(kTarget, "Stopping on {}", signal == SIGINT ? "SIGINT" : "SIGTERM");
    srv->stop();
    return 0;
}
