/*
 * Turns content problems into one start-up failure: refuse joins a heading and up to
 * kShownProblems problem lines into a ContentError, and read_json_file reads a whole file and
 * parses it, reporting an unreadable file or invalid JSON as a ContentError that names the file.
 */
#include "content/content_error.h"

#include <fstream>
#include <sstream>

namespace server::content {

namespace {
// Enough to fix a batch of mistakes without drowning the start-up message.
constexpr size_t kShownProblems = 25;
}  // namespace

void refuse(std::string_view what, const std::vector<std::string>& problems) {
    std::string text(what);
    for (size_t i = 0; i < problems.size() && i < kShownProblems; ++i) text += "\n  - " + problems[i];
    // With 30 problems, 25 are listed and then "... and 5 more".
    if (problems.size() > kShownProblems)
        text += "\n  ... and " + std::to_string(problems.size() - kShownProblems) + " more";
    throw ContentError(text);
}

common::form::Json read_json_file(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw ContentError("cannot read " + file.string());
    std::ostringstream text;
    text << in.rdbuf();
    try {
        return common::form::Json::parse(text.str());
    } catch (const common::form::Json::exception& e) {
        throw ContentError(file.string() + ": not valid JSON: " + e.what());
    }
}

}  // namespace server::content
