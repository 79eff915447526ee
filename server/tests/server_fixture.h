// An in-process server on an ephemeral port, with the test assets and a data
// directory of its own.
#pragma once

#include "files.h"
#include "scratch_dir.h"
#include "server.h"
#include "test_client.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <span>
#include <string>

namespace server::testing {

inline std::filesystem::path fixture_assets() { return std::filesystem::path(SERVER_TESTS_DIR) / "fixtures/assets"; }

using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;

// A copy of the test assets to break or extend.
void copy_fixture_assets(const std::filesystem::path& to);

// Cheap hashing: the tests sign in hundreds of times, and the cost does not
// change what the protocol does.
ServerConfig test_config(const std::filesystem::path& data_dir);

class ServerTest : public ::testing::Test {
  protected:
    void SetUp() override { start(); }
    void start();
    void restart();
    uint16_t port() const { return server_->port(); }
    std::unique_ptr<TestClient> connect() const { return std::make_unique<TestClient>(port()); }

    TempDir data_;
    ServerConfig config_ = test_config(data_.path());
    std::unique_ptr<Server> server_;
};

}  // namespace server::testing
