// brasswick-server run as a child process, for what only a real process
// shows: signals, kill -9, refusing to start.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace server::testing {

class ServerProcess {
  public:
    // Starts the server on an ephemeral port with `data_dir`; `args` are added.
    ServerProcess(const std::filesystem::path& data_dir, std::vector<std::string> args);
    ~ServerProcess();

    // Waits for the bound port; 0 when the server ended or did not say in time.
    uint16_t wait_port(std::chrono::milliseconds timeout = std::chrono::seconds(20));
    void signal(int sig);
    // The exit status (or 128 + signal), -1 on time-out.
    int wait_exit(std::chrono::milliseconds timeout = std::chrono::seconds(20));
    pid_t pid() const { return pid_; }
    // What the server wrote to standard error.
    std::string error_output() const;

  private:
    bool reap();

    std::filesystem::path port_file_;
    std::filesystem::path stderr_file_;
    pid_t pid_ = -1;
    int status_ = -1;
};

} // namespace server::testing
