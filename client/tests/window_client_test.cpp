// The real brasswick program, started in a scratch working directory on the
// test run's X display: its log, its window and how it ends.
#include "files.h"
#include "process.h"
#include "scratch_dir.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

using test_support::read_file;

// Runs the built client binary as a child process in a scratch directory and checks it from
// outside. ClientRun starts it with the chosen arguments, environment and cfg file, and reads back
// its log, stdout and stderr. XClient finds its top-level window on the X display by title and
// _NET_WM_PID, reads the window's size and sends the window manager's close request. The window
// tests wait for a log record before looking for the window, then close it and expect exit status
// 0. The start-up cases wait for the process to end on its own and check for an abort or exit code
// 1.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// One run of the program in its own directory, with its own environment.
class ClientRun {
  public:
    ClientRun(const std::vector<std::string>& args, const std::vector<std::pair<std::string, std::string>>& env,
              const std::string& cfg = "") {
        // The cfg file exists before the program starts, and only when one is given, so runs
        // without it see no file at all.
        if (!cfg.empty()) std::ofstream(file("cfg")) << cfg;
        std::vector<std::string> argv{BRASSWICK_CLIENT_BINARY};
        argv.insert(argv.end(), args.begin(), args.end());
        // LOG_LEVEL and RL_TRACE inherited from the test's environment are removed, so only env
        // decides them.
        process_ = test_support::Process({.argv = std::move(argv),
                                          .env = env,
                                          .unset = {"LOG_LEVEL", "RL_TRACE"},
                                          .cwd = dir_.path(),
                                          .out = file("stdout.txt"),
                                          .err = file("stderr.txt")});
    }

    pid_t pid() const { return process_.pid(); }
    fs::path file(const char* name) const { return dir_.path() / name; }
    std::string log() const { return read_file(file("log.txt")); }
    std::string stderr_text() const { return read_file(file("stderr.txt")); }
    std::string stdout_text() const { return read_file(file("stdout.txt")); }  // raylib's own trace

    // The wait status once the program has ended within `timeout`.
    std::optional<int> wait_exit(std::chrono::milliseconds timeout) { return process_.wait(timeout); }
    bool running() { return process_.running(); }

    // Waits until the log holds `text`; false when it does not in time or the program ended.
    bool wait_for_log(const std::string& text, Clock::duration timeout) {
        const auto deadline = Clock::now() + timeout;
        while (Clock::now() < deadline) {
            if (log().find(text) != std::string::npos) return true;
            if (!running()) return false;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }

  private:
    // Declared first, so that the program has ended before its directory goes.
    test_support::TempDir dir_{"bw-client"};
    test_support::Process process_;
};

// The program's top-level window on the test's display, found by its process id.
class XClient {
  public:
    // XOpenDisplay(nullptr) reads DISPLAY and returns null when there is none; connected reports
    // that case and the fixture skips on it.
    XClient() : display_(XOpenDisplay(nullptr)) {
        // The window may be gone when it is asked about (the program ended):
        // that must fail the check, not end the test program.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    }
    ~XClient() {
        if (display_ != nullptr) XCloseDisplay(display_);
    }
    bool connected() const { return display_ != nullptr; }

    // Searches the whole window tree again every 50 ms, since the window can appear after the log
    // record the test waited for.
    std::optional<Window> find_window(pid_t pid, Clock::duration timeout) {
        const auto deadline = Clock::now() + timeout;
        while (Clock::now() < deadline) {
            if (auto window = search(DefaultRootWindow(display_), pid)) return window;
            std::this_thread::sleep_for(50ms);
        }
        return std::nullopt;
    }

    std::pair<int, int> size_of(Window window) {
        // Zeroed, so a failed query on a vanished window yields 0 x 0 instead of garbage.
        XWindowAttributes attributes{};
        XGetWindowAttributes(display_, window, &attributes);
        return {attributes.width, attributes.height};
    }

    // What a window manager sends when the user closes the window.
    void request_close(Window window) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        // A ClientMessage of type WM_PROTOCOLS with WM_DELETE_WINDOW in its first data word, in
        // format 32, as ICCCM defines the close request.
        event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display_, window, False, NoEventMask, &event);
        // Flushes the request now, since no later Xlib call on this display is there to send it.
        XFlush(display_);
    }

  private:
    std::optional<pid_t> pid_of(Window window) {
        // With only_if_exists set, this returns None when no client ever created the atom; then no
        // window can have the property.
        const Atom pid_atom = XInternAtom(display_, "_NET_WM_PID", True);
        if (pid_atom == None) return std::nullopt;
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        std::optional<pid_t> pid;
        // Asks for one CARDINAL item. Xlib returns format-32 data as an array of long, hence the
        // read through unsigned long.
        if (XGetWindowProperty(display_, window, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                               &data) == Success &&
            data != nullptr && count == 1) {
            pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
        }
        // The property buffer is freed whether or not it held a pid.
        if (data != nullptr) XFree(data);
        return pid;
    }

    // Depth-first search from window. A window matches only if its title is exactly "Brasswick"
    // and its _NET_WM_PID equals pid, so other programs' windows are passed over. Unnamed windows
    // are not matches, but their children are still searched.
    std::optional<Window> search(Window window, pid_t pid) {
        char* name = nullptr;
        if (XFetchName(display_, window, &name) != 0 && name != nullptr) {
            const bool ours = std::string(name) == "Brasswick" && pid_of(window) == pid;
            XFree(name);
            if (ours) return window;
        }
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        // A failed query, for example on a window that has just gone, ends this branch with
        // nothing found.
        if (XQueryTree(display_, window, &root, &parent, &children, &count) == 0) return std::nullopt;
        std::optional<Window> found;
        // Stops at the first match among the children.
        for (unsigned i = 0; i < count && !found; ++i) found = search(children[i], pid);
        if (children != nullptr) XFree(children);
        return found;
    }

    Display* display_;
};

// True only for a normal exit with the given code; a missing status, meaning the program is still
// running, is false.
bool exited_with(const std::optional<int>& status, int code) {
    return status && WIFEXITED(*status) && WEXITSTATUS(*status) == code;
}

// True only when the program ended from SIGABRT.
bool aborted(const std::optional<int>& status) {
    return status && WIFSIGNALED(*status) && WTERMSIG(*status) == SIGABRT;
}

class WindowClient : public testing::Test {
  protected:
    void SetUp() override {
        // Without a display no window can be found, so the test is skipped instead of failed.
        if (!x_.connected()) GTEST_SKIP() << "no X display";
    }
    XClient x_;
};

TEST_F(WindowClient, StartsUpAsLoggedAndEndsCleanlyWhenClosed) {
    // Trace level makes the renderer's start-up records visible. RL_TRACE is set, though empty.
    ClientRun run({"server_addr=127.0.0.1"}, {{"LOG_LEVEL", "trace"}, {"RL_TRACE", ""}});
    ASSERT_TRUE(run.wait_for_log("Connecting 127.0.0.1:63444", 60s)) << run.stderr_text() << run.log();
    const auto window = x_.find_window(run.pid(), 10s);
    ASSERT_TRUE(window);
    // Without a cfg the window opens at 1336 x 900.
    EXPECT_EQ(x_.size_of(*window), std::make_pair(1336, 900));

    const std::vector<std::string> lines = lines_of(run.log());
    // A bracket, a UTC timestamp with milliseconds, a level padded to five characters, and a
    // lower-case module path such as client::renderer, then the message.
    const std::regex line_form(
        R"(\[\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z (ERROR|WARN |INFO |DEBUG|TRACE) [a-z_]+(::[a-z_]+)*\] .*)");
    for (const std::string& line : lines) EXPECT_TRUE(std::regex_match(line, line_form)) << line;

    // The start-up's records, in this order, with nothing else of the renderer's in between.
    std::vector<std::string> expected{"TRACE client::renderer] Window init done"};
    for (const char* texture :
         {"cursor", "gui", "card_icon_normal", "card_icon_rare", "card_icon_epic", "card_icon_legendary"}) {
        expected.push_back(std::string("TRACE client::renderer] << ") + texture);
    }
    // No font is baked yet: each is baked when it is first drawn with.
    expected.push_back("INFO  client::renderer] Fonts loaded in ");
    std::vector<std::string> shaders;
    for (const char* shader :
         {"sdf", "outline", "select", "fade", "highlight", "new", "pixelart", "blur", "grayscale"}) {
        expected.push_back(std::string("TRACE client::renderer] << ") + shader);
        shaders.push_back(shader);
    }
    expected.push_back("INFO  client::network] Connecting 127.0.0.1:63444");

    std::vector<std::string> seen;
    for (const std::string& line : lines) {
        // The level starts right after the timestamp's closing "Z ", so record holds the level,
        // module and message.
        const std::size_t level = line.find("Z ") + 2;
        const std::string record = line.substr(level);
        // Shader location records are left out of the sequence; one of them, with its double
        // space, is checked separately below.
        if (record.find("shader_loc") != std::string::npos) continue;
        // The font record's duration varies, so its form is checked and it is reduced to a fixed
        // prefix before the comparison.
        if (record.starts_with("INFO  client::renderer] Fonts loaded in ")) {
            EXPECT_TRUE(std::regex_match(record, std::regex(R"(INFO  client::renderer\] Fonts loaded in \d+ms)")))
                << record;
            seen.push_back("INFO  client::renderer] Fonts loaded in ");
            continue;
        }
        seen.push_back(record);
        // The network thread starts here and logs its own attempts from then on.
        if (record.starts_with("INFO  client::network] Connecting ")) break;
    }
    // The records must match in order and with nothing extra, so a reordered or additional
    // renderer record fails here.
    EXPECT_EQ(seen, expected);
    EXPECT_NE(run.log().find("TRACE client::renderer]  << shader_loc u_outline_color "), std::string::npos);
    x_.request_close(*window);
    EXPECT_TRUE(exited_with(run.wait_exit(10s), 0)) << run.stderr_text();
    // RL_TRACE, even empty, lets raylib's informational trace through.
    EXPECT_NE(run.stdout_text().find("INFO: "), std::string::npos);
}

TEST_F(WindowClient, OpensAtTheConfiguredSizeIgnoresEscapeAndSavesANewSize) {
    // A cfg that sets the window to 800 x 600; its exact text is kept for the checks that follow.
    const std::string cfg = R"({"window": {"x": 800, "y": 600}, "key": null, "pid": null})";
    ClientRun run({"server_addr=127.0.0.1"}, {{"LOG_LEVEL", "DEBUG"}}, cfg);
    ASSERT_TRUE(run.wait_for_log("Connecting 127.0.0.1:63444", 60s)) << run.stderr_text() << run.log();
    const auto window = x_.find_window(run.pid(), 10s);
    ASSERT_TRUE(window);
    EXPECT_EQ(x_.size_of(*window), std::make_pair(800, 600));
    // At debug level the log holds no trace records.
    EXPECT_EQ(run.log().find("TRACE"), std::string::npos) << "debug level lets trace records through";

    // xdotool takes the X window id in decimal.
    const std::string id = std::to_string(*window);
    // Held for a while: a press and release within one frame would never be seen as pressed.
    ASSERT_EQ(
        std::system(("xdotool keydown --window " + id + " Escape sleep 0.3 keyup --window " + id + " Escape").c_str()),
        0);
    std::this_thread::sleep_for(1s);
    EXPECT_TRUE(run.running()) << "Escape closed the window";
    // The window kept its size, so the configuration was not rewritten.
    EXPECT_EQ(read_file(run.file("cfg")), cfg);

    // A resize should make the program rewrite the cfg, logged as "Write local cfg".
    ASSERT_EQ(std::system(("xdotool windowsize " + id + " 900 700").c_str()), 0);
    ASSERT_TRUE(run.wait_for_log("DEBUG client::app] Write local cfg", 10s)) << run.log();
    // The rewrite holds the new size as floats, indented by two spaces, and keeps the other
    // fields.
    EXPECT_EQ(read_file(run.file("cfg")),
              "{\n  \"window\": {\n    \"x\": 900.0,\n    \"y\": 700.0\n  },\n  \"key\": null,\n  \"pid\": null\n}");
    // The rewritten file is readable and writable by its owner only.
    EXPECT_EQ(fs::status(run.file("cfg")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    x_.request_close(*window);
    EXPECT_TRUE(exited_with(run.wait_exit(10s), 0)) << run.stderr_text();
    // Without RL_TRACE raylib reports warnings only.
    EXPECT_EQ(run.stdout_text().find("INFO: "), std::string::npos);
}

TEST_F(WindowClient, StopsBeforeTheWindowOnBadStartingConditions) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::pair<std::string, std::string>> env;
        std::string cfg;
        bool abort;  // else exit status 1
        const char* stderr_has;
        const char* log_has;
    };
    // Each case stops the program before it opens a window: either an abort with a message on
    // stderr, or exit 1 with an error record in the log.
    const Case cases[] = {
        {"LOG_LEVEL not a level", {"server_addr=127.0.0.1"}, {{"LOG_LEVEL", "verbose"}}, "", true, "verbose", nullptr},
        {"cfg without a window", {"server_addr=127.0.0.1"}, {}, "{}", true, "missing field `window`", nullptr},
        {"server name that does not resolve",
         {"server_addr="},
         {},
         "",
         false,
         nullptr,
         "ERROR client::app] Unable to resolve server addr"},
    };
    for (const Case& c : cases) {
        ClientRun run(c.args, c.env, c.cfg);
        // Waits up to 20 s for the program to end on its own, since these runs never open a window
        // that could be closed.
        const auto status = run.wait_exit(20s);
        ASSERT_TRUE(status) << c.name << ": still running";
        EXPECT_EQ(aborted(status), c.abort) << c.name;
        if (!c.abort) {
            EXPECT_TRUE(exited_with(status, 1)) << c.name;
        }
        if (c.stderr_has != nullptr) {
            EXPECT_NE(run.stderr_text().find(c.stderr_has), std::string::npos) << c.name;
        }
        if (c.log_has != nullptr) {
            EXPECT_NE(run.log().find(c.log_has), std::string::npos) << c.name << run.log();
        }
        // None of the cases reached window creation.
        EXPECT_EQ(run.log().find("Window init done"), std::string::npos) << c.name;
    }
    // A bad level is found before the log file is made.
    ClientRun verbose({"server_addr=127.0.0.1"}, {{"LOG_LEVEL", "verbose"}});
    verbose.wait_exit(20s);
    // The bad level stops the program before it creates log.txt in its working directory.
    EXPECT_FALSE(fs::exists(verbose.file("log.txt")));
}

}  // namespace
