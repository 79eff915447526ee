// brasswick-server run as a child process, for what only a real process
// shows: signals, kill -9, refusing to start.
#pragma once

#include "process.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace server::testing {

// The port a server wrote to `port_file`, waited for while `server` runs: 0
// when it ended or did not write it within `timeout`.
uint16_t wait_port_file(const std::filesystem::path& port_file, test_support::Process& server,
                        std::chrono::milliseconds timeout);

class ServerProcess {
  public:
    // Starts the server on an ephemeral port with `data_dir`; `args` are added.
    ServerProcess(const std::filesystem::path& data_dir, std::vector<std::string> args);

    // Waits for the bound port; 0 when the server ended or did not say in time.
    uint16_t wait_port(std::chrono::milliseconds timeout = std::chrono::seconds(20));
    void signal(int sig) { process_.signal(sig); }
    // The exit status (or 128 + signal), -1 on time-out.
    int wait_exit(std::chrono::milliseconds timeout = std::chrono::seconds(20));
    pid_t pid() const { return process_.pid(); }
    // What the server wrote to standard error.
    std::string error_output() const;

  private:
    std::filesystem::path port_file_;
    std::filesystem::path stderr_file_;
    test_support::Process process_;
};

}  // namespace server::testing
