// The card tests that draw: the shared window (card_window.h) as a fixture.
#pragma once

#include <gtest/gtest.h>

#include "card_window.h"

namespace card_test {

class WindowCardTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ensure_renderer(); }
    void SetUp() override { ASSERT_TRUE(IsWindowReady()) << "no display: run under xvfb-run"; }
};

}  // namespace card_test
