// The client and the local server as real processes on the test's X display:
// each scenario gets a scratch directory with the server's data, a private copy
// of the client program (so the bundle cache next to it is the scenario's own)
// and the client's working directory. xdotool drives the window, held until
// the window has shown the frames that see it (the X DAMAGE extension counts
// them), and Xlib reads pixels back for the checks and the pictures of each step.
#pragma once

#include "files.h"
#include "frame_watch.h"
#include "picture.h"
#include "process.h"

#include <gtest/gtest.h>

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace e2e {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

using test_support::Process;
using test_support::read_file;

// brasswick-server on 127.0.0.1:63444 with its data in `data`.
class Server {
  public:
    Server(fs::path data, std::vector<std::string> extra_args);
    // Starts and waits until it listens. The port is fixed, so a server left by
    // somebody else delays the start until the port is free or `patience` ends.
    ::testing::AssertionResult start(std::chrono::seconds patience = 90s);
    void stop() { process_.stop(5000ms); }
    void kill_now() { process_.kill_now(); }
    std::string log() const;  // this run's server.log

    // Which lines count: any holding the text, or only records of packets that came in or went out.
    enum class Lines { Any, Received, Sent };
    // Lines of the log holding `what`.
    int count_lines(const std::string& what, Lines which = Lines::Any) const;
    // Waits until the log holds `what` on at least `count` lines.
    ::testing::AssertionResult wait_lines(const std::string& what, int count, Lines which = Lines::Any,
                                          std::chrono::milliseconds timeout = 15s) const;

  private:
    fs::path data_;
    std::vector<std::string> extra_args_;
    Process process_;
};

// Creates an account through the wire, as a first client run would.
::testing::AssertionResult sign_up(const std::string& pid, const std::string& key, const std::string& name);

using test_support::Picture;
using test_support::Rect;

// One brasswick run: a copy of the program in <root>/bin, working directory <root>/client.
class Client {
  public:
    // Keys, buttons and the pointer are read once a frame, at its start: an
    // input step has been seen once the window has shown two frames drawn after
    // it (the first may have begun before it).
    static constexpr int kFramesToSee = 2;

    Client(fs::path root, std::vector<std::string> options);

    fs::path bin_dir() const { return root_ / "bin"; }
    fs::path work_dir() const { return root_ / "client"; }
    std::string log() const { return read_file(work_dir() / "log.txt"); }
    std::string diagnostics() const;
    bool running() { return process_.running(); }
    void stop() { process_.kill_now(); }

    // The first log match of `pattern` at or after byte `from`, waited for up to
    // `timeout`; the match and the byte offset after it.
    struct Found {
        std::vector<std::string> groups;  // [0] is the whole match; empty when not found
        std::size_t end = 0;
        explicit operator bool() const { return !groups.empty(); }
    };
    Found wait_for(const std::string& pattern, std::chrono::milliseconds timeout, std::size_t from = 0);
    // The log offset after the state change to `state` ("MainMenu", "SearchBotGame(Epic)").
    Found wait_for_state(const std::string& state, std::chrono::milliseconds timeout, std::size_t from = 0);

    // Waits until at least `shown` notices appeared after log byte `from` and
    // every notice that appeared since has gone from the screen.
    ::testing::AssertionResult wait_notices_gone(std::size_t from, int shown = 1,
                                                 std::chrono::milliseconds timeout = 20s);

    // The program's window, found with xdotool by its title and process id.
    ::testing::AssertionResult find_window(std::chrono::milliseconds timeout = 30s);
    unsigned long window() const { return window_; }

    // Input through xdotool, each step held until the window has shown a few
    // frames drawn after it, so that a frame has seen it however slow frames are.
    void click(int x, int y);
    void move(int x, int y);
    void drag(int x0, int y0, int x1, int y1);
    void key(const std::string& name);
    // `notches` turns of the mouse wheel with the pointer at (x, y); positive scrolls down.
    void wheel(int x, int y, int notches);
    void type(const std::string& text);

    Picture grab();
    // Grabs the window until `shows` holds, up to `timeout`: the picture that
    // showed it, or none.
    std::optional<Picture> wait_picture(const std::function<bool(const Picture&)>& shows,
                                        std::chrono::milliseconds timeout = 15s);
    // The window once `area` (all of it by default) has stopped changing: the
    // same in grabs spread over more than the slowest frame, or the last grab
    // after `timeout` for a screen that never rests.
    Picture settled(std::optional<Rect> area = std::nullopt, std::chrono::milliseconds timeout = 8s);
    // Saves a picture of the window as <screenshots>/<scenario>-<step>.png.
    void screenshot(const std::string& scenario, const std::string& step);
    // Saves a picture of the window as the PNG `file`; whether it did.
    bool save_picture(const fs::path& file);

  private:
    // Waits until the window has shown `frames` new frames (or `timeout` passed).
    void wait_frames(int frames, std::chrono::milliseconds timeout = 10s);
    void xdotool(const std::string& commands);
    // Runs xdotool `commands`, then waits until the window has shown `frames` new frames.
    void step(const std::string& commands, int frames = kFramesToSee);
    // xdotool's command moving the pointer to window pixel (x, y).
    static std::string pointer_to(int x, int y);

    fs::path root_;
    Process process_;
    unsigned long window_ = 0;
    std::unique_ptr<test_support::FrameWatch> frames_;
};

// A scenario's scratch directory, kept (and named in the output) when it fails.
class Scenario : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // "first-start" for the test FirstStart...; used to name screenshots.
    std::string name() const { return name_; }
    fs::path root() const { return root_; }
    fs::path server_dir() const { return root_ / "server"; }

    Server& start_server(std::vector<std::string> extra_args = {});
    // Starts the client and waits for its window.
    Client& start_client(std::vector<std::string> options = {});
    // A fresh account and a client signed in with it, in the main menu.
    Client& start_signed_in(const std::string& pid, const std::string& key, const std::string& name);

    void shot(Client& client, const std::string& step) { client.screenshot(name_, step); }

    std::optional<Server> server_;
    std::optional<Client> client_;

  private:
    std::string name_;
    fs::path root_;
};

// The screen's size the tests lay out against: the client opens at 1336 x 900
// when it has no configuration.
constexpr int kScreenW = 1336;
constexpr int kScreenH = 900;
// The main menu's entry titles start at x 360, after their icons.
constexpr int kMenuTitleX = 360;
// The gold, rating and name line at the top left.
constexpr Rect kStatusRow{10, 8, 700, 30};
inline bool shows_status_row(const Picture& picture) { return picture.count_colour(kStatusRow, 0xffffff, 40) > 150; }
// Long enough for a few frames of the slowest client build to show a change.
constexpr auto kSettle = 1500ms;

}  // namespace e2e
