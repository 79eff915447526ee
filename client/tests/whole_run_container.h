// A service container as the program holds one: the container and its
// services refer to each other for the whole run and are never torn down, so
// the container is kept reachable to the end of the test process (the leak
// checker then knows it was not lost).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "service/service_container.h"

inline std::shared_ptr<common::ServiceContainer> whole_run_container(std::vector<std::string> args) {
    auto container = std::make_shared<common::ServiceContainer>(std::move(args));
    static auto* kept = new std::vector<std::shared_ptr<common::ServiceContainer>>;
    kept->push_back(container);
    return container;
}
