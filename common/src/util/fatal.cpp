#include "util/fatal.h"

#include <cerrno>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "log/log.h"

namespace common {

void fatal(std::string_view msg) {
    // One write(2) straight to the descriptor: no stdio buffer that abort()
    // could leave unflushed, and no interleaving with other threads' output.
    std::string line;
    line.reserve(msg.size() + 1);
    line.append(msg);
    line.push_back('\n');
    const char* data = line.data();
    std::size_t left = line.size();
    while (left > 0) {
        const ssize_t written = ::write(STDERR_FILENO, data, left);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) break;
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    std::abort();
}

void exit_with_error(std::string_view target, std::string_view msg) {
    log::error(target, "{}", msg);
    log::flush();
    std::exit(1);
}

}  // namespace common
