// A program run as a child process of the test: started with its own
// arguments, environment, working directory and output files, waited for with
// a time-out, and killed when it is still running as the test lets it go.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

struct Launch {
    std::vector<std::string> argv{};  // argv[0] is the program's path
    // Set in the child on top of the inherited environment, less `unset`.
    std::vector<std::pair<std::string, std::string>> env{};
    std::vector<std::string> unset{};
    std::filesystem::path cwd{};  // empty: the test's
    std::filesystem::path in{};   // standard input's file; empty: the test's
    std::filesystem::path out{};  // standard output's file; empty: the test's
    std::filesystem::path err{};  // standard error's file; the same as `out` for one file of both
    bool append = false;          // add to the output files instead of replacing them
    // Standard output through a pipe the test reads from Process::output(); `out` is not used.
    bool pipe_out = false;
    // Killed with the test program, even when ctest kills that: for servers on fixed ports.
    bool die_with_parent = false;
    // When the Process goes while the child runs: SIGTERM, then SIGKILL after
    // this long; zero sends SIGKILL at once.
    std::chrono::milliseconds grace{0};
};

// `line` run by /bin/sh.
Launch shell(const std::string& line);
// What `line`, run by /bin/sh, wrote to its standard output once it ended.
std::string shell_output(const std::string& line);

class Process {
  public:
    Process() = default;
    explicit Process(Launch launch);
    Process(Process&& other) noexcept;
    Process& operator=(Process&& other) noexcept;
    ~Process();

    pid_t pid() const { return pid_; }
    // The reading end of the standard output's pipe; -1 without one.
    int output() const { return output_; }
    bool running();
    // The wait status once the child has ended within `timeout`.
    std::optional<int> wait(std::chrono::milliseconds timeout);
    // The exit code once the child has ended; 128 + the signal that ended it.
    std::optional<int> exit_code();
    void signal(int sig);
    // SIGTERM, then SIGKILL when it has not ended after `grace`.
    void stop(std::chrono::milliseconds grace);
    void kill_now();

  private:
    bool reap();
    // Stops the child and closes the pipe.
    void release();

    pid_t pid_ = -1;
    int output_ = -1;
    std::optional<int> status_;
    std::chrono::milliseconds grace_{0};
};

// The exit code of a wait status; 128 + the signal that ended the process; -1 otherwise.
int exit_code(int wait_status);

}  // namespace test_support
