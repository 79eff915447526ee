/*
 * Runs the server binary as a forked child that listens on an ephemeral loopback port, writes its
 * bound port to a file in the data directory and sends its standard error to another file there.
 * wait_port polls that port file, while reap collects the child's exit without blocking and
 * records it in status_. status_ stays -1 until the child is reaped. signal, wait_exit and the
 * destructor check it so that they never kill or wait on a pid already collected. The destructor
 * kills and reaps a child that is still unreaped.
 */
#include "server_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace server::testing {

ServerProcess::ServerProcess(const std::filesystem::path& data_dir, std::vector<std::string> args)
    : port_file_(data_dir / "port"), stderr_file_(data_dir / "stderr.txt") {
    std::filesystem::create_directories(data_dir);
    // Removes a port file left by an earlier run, so wait_port cannot return a stale port.
    std::filesystem::remove(port_file_);
    // Port 0 lets the system pick a free port. The real one reaches the test only through the port
    // file.
    std::vector<std::string> argv = {SERVER_BINARY, "--listen", "127.0.0.1:0", "--data", data_dir.string(),
                                     "--port-file", port_file_.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> raw;
    for (auto& a : argv) raw.push_back(a.data());
    raw.push_back(nullptr);

    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        // If the file cannot be opened, the child keeps the inherited standard error and still
        // runs the server.
        int err = ::open(stderr_file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (err >= 0) ::dup2(err, STDERR_FILENO);
        ::execv(raw[0], raw.data());
        ::_exit(127);
    }
}

ServerProcess::~ServerProcess() {
    if (status_ == -1 && pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
}

uint16_t ServerProcess::wait_port(std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        std::ifstream in(port_file_);
        unsigned port = 0;
        if (in >> port && port > 0) return static_cast<uint16_t>(port);
        // Once the child has ended, no port can come, so this returns at once instead of sleeping
        // until the deadline.
        if (status_ != -1 || reap()) return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
}

bool ServerProcess::reap() {
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the child runs and -1 on error. Only a return equal to
    // the pid means the status was collected.
    if (::waitpid(pid_, &status, WNOHANG) != pid_) return false;
    status_ = status;
    return true;
}

void ServerProcess::signal(int sig) {
    if (status_ == -1) ::kill(pid_, sig);
}

int ServerProcess::wait_exit(std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (status_ == -1 && !reap()) {
        if (std::chrono::steady_clock::now() >= deadline) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (WIFEXITED(status_)) return WEXITSTATUS(status_);
    // For example, a child killed by SIGKILL (9) reports 137.
    if (WIFSIGNALED(status_)) return 128 + WTERMSIG(status_);
    // A status that is neither an exit nor a signal gives -1, the same as a time-out.
    return -1;
}

std::string ServerProcess::error_output() const {
    std::ifstream in(stderr_file_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace server::testing
