#include "app/app.h"

namespace client::app {

std::filesystem::path App::get_assets_path() const { return "ass.bin"; }

std::filesystem::path App::get_assets_crc_path() const { return "ass.crc"; }

void App::set_assets_dir(std::filesystem::path dir) {
    std::lock_guard lock(assets_dir_mutex_);
    assets_dir_ = std::move(dir);
}

void App::load_assets() {}

}  // namespace client::app
