// A shell command run in a child process beside the caller's frame loop, so
// a window keeps answering X while xdotool drives it. Killed if still running
// when it goes.
#pragma once

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>

class Command {
public:
    explicit Command(const std::string& line) {
        pid_ = fork();
        if (pid_ == 0) {
            execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~Command() {
        if (pid_ > 0 && !status_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;

    // The exit status once the command has ended.
    std::optional<int> status() {
        int raw = 0;
        if (!status_ && pid_ > 0 && waitpid(pid_, &raw, WNOHANG) == pid_) status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128;
        return status_;
    }

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

