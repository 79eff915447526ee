#include "util/fatal.h"

#include <cstdlib>
#include <string>

#include <unistd.h>

#include "log/log.h"
#include "util/write_all.h"

namespace common {

void fatal(std::string_view msg) {
    // One write(2) straight to the descriptor: no stdio buffer that abort()
    // could leave unflushed, and no interleaving with other threads' output.
    std::string line;
    line.reserve(msg.size() + 1);
    line.append(msg);
    line.push_back('\n');
    (void)write_all(STDERR_FILENO, line);
    std::abort();
}

void exit_with_error(std::string_view target, std::string_view msg) {
    log::error(target, "{}", msg);
    log::flush();
    std::exit(1);
}

}  // namespace common
