#include "loader/loader.h"

#include <utility>

namespace client::loader {

Loader::Loader(std::optional<std::string> text, bool cancellable, float x, float y)
    : text_(std::move(text)), position_{x, y}, cancellable_(cancellable) {}

void Loader::reset_index(std::size_t /*i*/) {}

void Loader::update(float /*dt*/) {}

renderer::GuiResult Loader::render() { return {}; }

}  // namespace client::loader
