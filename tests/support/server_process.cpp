/*
 * Launches the server binary as a child on an ephemeral loopback port and learns the bound port by
 * polling a file the server writes. The port file is deleted before launch, so a stale one from an
 * earlier run is never read. Standard error is redirected to a file that error_output reads back.
 */
#include "server_process.h"

#include "files.h"

#include <fstream>
#include <thread>

namespace server::testing {

uint16_t wait_port_file(const std::filesystem::path& port_file, test_support::Process& server,
                        std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        std::ifstream in(port_file);
        unsigned port = 0;
        // An empty or half-written file fails the extraction or reads 0, so polling goes on until
        // a positive number appears.
        if (in >> port && port > 0) return static_cast<uint16_t>(port);
        // Checked after the read, so a server that wrote its port and then exited still reports
        // it.
        if (!server.running()) return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
}

ServerProcess::ServerProcess(const std::filesystem::path& data_dir, std::vector<std::string> args)
    : port_file_(data_dir / "port"), stderr_file_(data_dir / "stderr.txt") {
    std::filesystem::create_directories(data_dir);
    std::filesystem::remove(port_file_);
    std::vector<std::string> argv = {SERVER_BINARY,     "--listen",    "127.0.0.1:0",      "--data",
                                     data_dir.string(), "--port-file", port_file_.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    process_ = test_support::Process({.argv = std::move(argv), .err = stderr_file_});
}

uint16_t ServerProcess::wait_port(std::chrono::milliseconds timeout) {
    return wait_port_file(port_file_, process_, timeout);
}

int ServerProcess::wait_exit(std::chrono::milliseconds timeout) {
    const auto status = process_.wait(timeout);
    // An empty status means the wait timed out.
    return status ? test_support::exit_code(*status) : -1;
}

std::string ServerProcess::error_output() const { return test_support::read_file(stderr_file_); }

}  // namespace server::testing
