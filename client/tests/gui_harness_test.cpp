// The GUI toolkit under real X input: the harness program (gui_harness.cpp)
// runs a scene of widgets in its own window, xdotool moves the pointer,
// clicks and types into it, and the harness reports what the widgets saw on
// its standard output. Also draws the widget sheet, a picture of every
// widget left in the build tree for a person to look at.
#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "frame_watch.h"
#include "gui_harness.h"
#include "process.h"
#include "x_input.h"

namespace gui_harness_test {
namespace {

using namespace std::chrono_literals;
using namespace gui_harness;

// One harness process in "interact" mode, its standard output read line by line.
class Harness {
  public:
    // The next line of output, or none once `timeout` has passed or the harness has gone.
    std::optional<std::string> next_line(std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            if (const std::size_t end = buffer_.find('\n'); end != std::string::npos) {
                std::string line = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                return line;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left <= 0ms) return std::nullopt;
            pollfd ready{process_.output(), POLLIN, 0};
            if (poll(&ready, 1, static_cast<int>(left.count())) <= 0) continue;
            char chunk[256];
            const ssize_t got = read(process_.output(), chunk, sizeof chunk);
            if (got <= 0) return std::nullopt;
            buffer_.append(chunk, static_cast<std::size_t>(got));
        }
    }

    // Reads lines until `wanted` comes; every line read before it goes to `before`.
    bool wait_for(const std::string& wanted, std::vector<std::string>* before = nullptr,
                  std::chrono::milliseconds timeout = 30s) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            const auto line = next_line(
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()));
            if (!line) return false;
            if (*line == wanted) return true;
            if (before != nullptr) before->push_back(*line);
        }
        return false;
    }

    // Runs xdotool with `commands` chained after finding and focusing the harness window.
    void xdotool(const std::string& commands) {
        const std::string command = test_support::xdotool_on(window_search(), commands);
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    // Runs xdotool `commands`, then waits until the harness window has shown two
    // frames drawn after them: by then a frame has read the input they gave.
    void step(const std::string& commands) {
        xdotool(commands);
        if (!frames_) frames_.emplace(window_id());
        EXPECT_TRUE(frames_->wait(2, 15s)) << "the harness drew no frames after: " << commands;
    }

    // Input is held until the harness reports what it saw: a press and its release seen in
    // the same frame would be no press at all, and frames under a loaded llvmpipe can be slow.

    // A click at window pixel (x, y), held until `answer`; the lines before it go to `before`.
    bool click_until(float x, float y, const std::string& answer, std::vector<std::string>* before = nullptr) {
        xdotool(test_support::press_at(x, y, 0.05));
        const bool seen = wait_for(answer, before, 15s);
        xdotool("mouseup 1");
        return seen;
    }
    // A key held until `answer`.
    bool key_until(const std::string& key, const std::string& answer, std::vector<std::string>* before = nullptr) {
        xdotool(fmt::format("keydown {}", key));
        const bool seen = wait_for(answer, before, 15s);
        xdotool(fmt::format("keyup {}", key));
        return seen;
    }
    // A click or a key where nothing is to answer: held until frames have seen it.
    void click(float x, float y) {
        step(fmt::format("mousemove --window {{w}} {} {} mousedown 1", x, y));
        step("mouseup 1");
    }
    void key(const std::string& name) {
        step(fmt::format("keydown {}", name));
        step(fmt::format("keyup {}", name));
    }

  private:
    std::string window_search() const { return fmt::format("--sync --name '^gui-harness-{}$'", process_.pid()); }
    unsigned long window_id() const {
        const std::string id = test_support::shell_output(fmt::format("xdotool search {} | head -1", window_search()));
        return id.empty() ? 0 : std::stoul(id);
    }

    // Asked to end with SIGTERM when the test is done with it.
    test_support::Process process_{
        {.argv = {BRASSWICK_GUI_HARNESS, "interact"}, .pipe_out = true, .grace = std::chrono::seconds(10)}};
    std::string buffer_;
    std::optional<test_support::FrameWatch> frames_;
};

class WindowGuiHarness : public ::testing::Test {
  protected:
    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display: run under xvfb-run";
        if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool not installed";
        ASSERT_TRUE(harness_.wait_for("ready")) << "the harness did not start";
    }

    Harness harness_;
};

TEST_F(WindowGuiHarness, ButtonReactsToARealClick) {
    EXPECT_TRUE(harness_.click_until(kPressX + 30, kPressY + 25, "clicked press_me"));
}

TEST_F(WindowGuiHarness, WindowFollowsItsTitleTabWhileDragged) {
    const float x = kDragX + 20, y = kDragY - 20;  // inside the title tab
    harness_.xdotool(test_support::press_at(x, y, 0.05));
    ASSERT_TRUE(harness_.wait_for("drag_started", nullptr, 15s));
    harness_.xdotool(fmt::format("mousemove --window {{w}} {} {} sleep 0.2 mousemove --window {{w}} "
                                 "{} {} sleep 0.3 mouseup 1",
                                 x + 60, y + 30, x + 150, y + 80));
    EXPECT_TRUE(harness_.wait_for(fmt::format("moved {} {}", kDragX + 150, kDragY + 80)));
}

TEST_F(WindowGuiHarness, TypedTextIsEditedAndSubmittedWithEnter) {
    // Inside the input of the window, which has not moved: its content starts at its corner.
    harness_.click(kDragX + kInputOffsetX + 20, kDragY + kInputOffsetY + 10);
    harness_.xdotool("type --delay 40 'brass wick'");
    ASSERT_TRUE(harness_.wait_for("edited brass wick"));
    EXPECT_TRUE(harness_.key_until("BackSpace", "edited brass wic"));
    EXPECT_TRUE(harness_.key_until("Return", "submitted brass wic"));

    // Enter emptied the field: a second Enter submits nothing, new text comes alone.
    harness_.key("Return");
    harness_.xdotool("type --delay 40 ok");
    std::vector<std::string> before;
    EXPECT_TRUE(harness_.key_until("Return", "submitted ok", &before));
    EXPECT_EQ(before, (std::vector<std::string>{"edited o", "edited ok"}));
}

TEST_F(WindowGuiHarness, WidgetsBeneathAModalWindowStayInertUntilItCloses) {
    ASSERT_TRUE(harness_.click_until(kOpenModalX + 30, kOpenModalY + 25, "modal_open"));
    // Beneath the open modal window: no reaction.
    harness_.click(kPressX + 30, kPressY + 25);
    std::vector<std::string> seen;
    ASSERT_TRUE(harness_.key_until("Escape", "modal_closed", &seen));
    EXPECT_TRUE(seen.empty()) << seen.front();

    // "Late" was first drawn while the modal window was open: it stays inert;
    // "Press me" was drawn before it opened and reacts again.
    harness_.click(kLateX + 20, kLateY + 25);
    seen.clear();
    EXPECT_TRUE(harness_.click_until(kPressX + 30, kPressY + 25, "clicked press_me", &seen));
    EXPECT_TRUE(seen.empty()) << seen.front();
}

}  // namespace
}  // namespace gui_harness_test
