// Content that cannot be served: the server refuses to start with this text.
#pragma once

#include "form/json_form.h"

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace server::content {

struct ContentError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One error listing every problem, one per line.
[[noreturn]] void refuse(std::string_view what, const std::vector<std::string>& problems);

common::form::Json read_json_file(const std::filesystem::path& file);

}  // namespace server::content
