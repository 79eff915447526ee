/*
 * Starts a child with fork and execve, setting up its environment and standard streams in the
 * child before exec, and tracks its wait status so the child is reaped once. running() polls
 * waitpid with WNOHANG and caches the status; the other queries go through it, so once status_ is
 * set it stays final. release(), run by the destructor and by move-assignment, stops the child
 * with its grace time and closes the pipe. A default or moved-from Process holds pid -1, so every
 * call on it does nothing.
 */
#include "process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace test_support {

namespace {

using Clock = std::chrono::steady_clock;

// Copies each inherited entry whose name is not in `unset`, then appends `env`. Matching on the
// name plus '=' keeps FOO from dropping FOOBAR.
std::vector<std::string> child_environment(const Launch& launch) {
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        const bool dropped = std::any_of(launch.unset.begin(), launch.unset.end(),
                                         [&](const std::string& name) { return entry.starts_with(name + "="); });
        if (!dropped) environment.push_back(entry);
    }
    for (const auto& [name, value] : launch.env) environment.push_back(name + "=" + value);
    return environment;
}

// The pointers point into `strings`, which must stay alive and unresized while they are used; the
// trailing null ends the array, as execve needs.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (auto& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// An empty path leaves the inherited descriptor in place, and so does an open that fails.
void redirect(const std::filesystem::path& file, int fd, bool append) {
    if (file.empty()) return;
    const int opened = ::open(file.c_str(), O_WRONLY | O_CREAT | (append ? O_APPEND : O_TRUNC), 0644);
    if (opened >= 0) ::dup2(opened, fd);
}

// In the child: never returns. `pipe_end` is the writing end of the output's pipe, or -1.
[[noreturn]] void become(Launch& launch, pid_t parent, std::vector<std::string>& environment, int pipe_end) {
    // The kernel sends SIGKILL when the parent dies. Checking getppid afterwards catches a parent
    // that died before the prctl, because the child would already have been reparented.
    if (launch.die_with_parent) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(127);
    }
    // Every failure before exec ends the child with 127, which exit_code() then reports as 127.
    if (!launch.cwd.empty() && ::chdir(launch.cwd.c_str()) != 0) ::_exit(127);
    if (!launch.in.empty()) {
        const int input = ::open(launch.in.c_str(), O_RDONLY);
        if (input < 0) ::_exit(127);
        ::dup2(input, STDIN_FILENO);
    }
    // The pipe was made with O_CLOEXEC, so both original ends close at exec and only the
    // duplicated standard output stays open.
    if (pipe_end >= 0) {
        ::dup2(pipe_end, STDOUT_FILENO);
    } else {
        redirect(launch.out, STDOUT_FILENO, launch.append);
    }
    // Equal non-empty paths make standard error a duplicate of standard output, so both share one
    // file offset instead of writing over each other; two empty paths leave both streams
    // inherited.
    if (launch.err == launch.out) {
        if (!launch.out.empty()) ::dup2(STDOUT_FILENO, STDERR_FILENO);
    } else {
        redirect(launch.err, STDERR_FILENO, launch.append);
    }
    // Built after fork, in the child, so the vectors stay alive until execve copies them.
    std::vector<char*> argv = pointers(launch.argv);
    std::vector<char*> envp = pointers(environment);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
}

}  // namespace

// Only argv is set, and every other field keeps its default.
Launch shell(const std::string& line) { return Launch{.argv = {"/bin/sh", "-c", line}}; }

// Reads in 256-byte chunks until fread returns 0 at the end of the output; when popen fails, the
// result is empty.
std::string shell_output(const std::string& line) {
    std::string out;
    if (FILE* pipe = ::popen(line.c_str(), "r")) {
        char chunk[256];
        while (const std::size_t got = std::fread(chunk, 1, sizeof chunk, pipe)) out.append(chunk, got);
        ::pclose(pipe);
    }
    return out;
}

// The parent's pid is taken before fork so that the child can compare it with getppid. Without
// pipe_out both ends stay -1, and so output_ is -1.
Process::Process(Launch launch) : grace_(launch.grace) {
    if (launch.argv.empty()) throw std::invalid_argument("no program to start");
    std::vector<std::string> environment = child_environment(launch);
    int ends[2] = {-1, -1};
    if (launch.pipe_out && ::pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("no pipe for " + launch.argv[0]);
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed for " + launch.argv[0]);
    if (pid_ == 0) become(launch, parent, environment, ends[1]);
    // The parent closes its copy of the writing end; otherwise reads on output_ would never see
    // end of file after the child exits.
    if (launch.pipe_out) ::close(ends[1]);
    output_ = ends[0];
}

Process::Process(Process&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), output_(std::exchange(other.output_, -1)),
      status_(std::exchange(other.status_, std::nullopt)), grace_(other.grace_) {}

Process& Process::operator=(Process&& other) noexcept {
    if (this != &other) {
        // Stops and reaps this object's own child before taking the other's.
        release();
        pid_ = std::exchange(other.pid_, -1);
        output_ = std::exchange(other.output_, -1);
        status_ = std::exchange(other.status_, std::nullopt);
        grace_ = other.grace_;
    }
    return *this;
}

Process::~Process() { release(); }

void Process::release() {
    stop(grace_);
    if (output_ >= 0) ::close(output_);
    output_ = -1;
}

bool Process::reap() {
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the child runs and -1 on error; neither equals pid_,
    // so both count as not yet ended.
    if (::waitpid(pid_, &status, WNOHANG) != pid_) return false;
    status_ = status;
    return true;
}

// Once status_ holds a value, waitpid is not called again for this pid.
bool Process::running() { return pid_ > 0 && !status_ && !reap(); }

std::optional<int> Process::wait(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (running() && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return status_;
}

std::optional<int> Process::exit_code() {
    // Called only for its side effect of reaping a child that has ended.
    running();
    if (!status_) return std::nullopt;
    return test_support::exit_code(*status_);
}

void Process::signal(int sig) {
    if (running()) ::kill(pid_, sig);
}

// A grace of zero or less skips SIGTERM. For example, with 500 ms the call sends SIGTERM, polls
// for about 500 ms, and then sends SIGKILL if the child still runs.
void Process::stop(std::chrono::milliseconds grace) {
    if (!running()) return;
    if (grace.count() > 0) {
        ::kill(pid_, SIGTERM);
        if (wait(grace)) return;
    }
    kill_now();
}

void Process::kill_now() {
    if (!running()) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    status_ = status;
}

int exit_code(int wait_status) {
    if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
    // For example, a child ended by SIGKILL (9) gives 137; any status that is neither an exit nor
    // a signal gives -1.
    if (WIFSIGNALED(wait_status)) return 128 + WTERMSIG(wait_status);
    return -1;
}

}  // namespace test_support
