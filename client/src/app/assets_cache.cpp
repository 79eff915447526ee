#include "app/app.h"

namespace client::app {

std::filesystem::path App::get_assets_path() { return "ass.bin"; }

std::filesystem::path App::get_assets_crc_path() { return "ass.crc"; }

void App::load_assets() {}

}  // namespace client::app
