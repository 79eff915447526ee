/*
 * Drives end-to-end scenarios. It starts the real server on the fixed port 63444 and the client
 * binary under an X display, signs accounts up over the protocol, and sends input to the window
 * through xdotool and Xlib. Server and Client each wrap a Process made by scenario_program, with
 * all output appended to a file in their own directory. Their waits poll log files and window
 * pixels until a deadline or until the program ends. Scenario gives each test a fresh temporary
 * root named after the test. Its helpers start the server before any sign-up and before the
 * client. TearDown stops the client, then the server, and keeps the files on failure or when
 * E2E_KEEP is set.
 */
#include "e2e_harness.h"

// Before Xlib, whose Status macro would break the frame reader's enum.
#include "server_process.h"
#include "test_client.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace e2e {

namespace {

// The last `lines` lines of `text`.
std::string tail(const std::string& text, int lines) {
    // A trailing newline is skipped, so "a\nb\nc\n" with 2 lines yields "b\nc\n". Text with fewer
    // lines than asked is returned whole.
    std::size_t start = text.size();
    if (start > 0 && text[start - 1] == '\n') --start;
    for (int i = 0; i < lines; ++i) {
        // The start == 0 guard keeps start - 1 from wrapping around when the text begins with the
        // newline found.
        const std::size_t newline = start == 0 ? std::string::npos : text.rfind('\n', start - 1);
        if (newline == std::string::npos) return text;
        start = newline;
    }
    return text.substr(start + 1);
}

std::string regex_escape(const std::string& text) {
    // In the replacement, $& is the whole match, so each metacharacter gets a backslash: "a.b"
    // becomes "a\.b".
    static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
    return std::regex_replace(text, special, R"(\$&)");
}

// "FirstStartUsesTheCache" -> "first-start-uses-the-cache".
std::string kebab(const std::string& camel) {
    // An uppercase letter starts a new word, except as the first character. Both '/' and '_'
    // become '-' as they stand, so "Foo_Bar" gives "foo--bar".
    std::string out;
    for (char c : camel) {
        if (std::isupper(static_cast<unsigned char>(c))) {
            if (!out.empty()) out += '-';
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        } else if (c == '/' || c == '_') {
            out += '-';
        } else {
            out += c;
        }
    }
    return out;
}

// A program of the scenario at debug log level, its output and errors in one
// file. It dies with the test program, even when ctest kills that: a server
// left listening on the fixed port would break every later run.
test_support::Launch scenario_program(std::vector<std::string> argv, const fs::path& cwd, const fs::path& output) {
    // Output and errors go to one file and are appended, so a restarted server adds to earlier
    // output rather than overwriting it.
    return {.argv = std::move(argv),
            .env = {{"LOG_LEVEL", "debug"}},
            .unset = {"LOG_LEVEL", "RL_TRACE"},
            .cwd = cwd,
            .out = output,
            .err = output,
            .append = true,
            .die_with_parent = true,
            .grace = 3000ms};
}

}  // namespace

// ---- Server -------------------------------------------------------------------

Server::Server(fs::path data, std::vector<std::string> extra_args)
    : data_(std::move(data)), extra_args_(std::move(extra_args)) {}

::testing::AssertionResult Server::start(std::chrono::seconds patience) {
    // Each pass of the loop is one attempt to start the server. Only a port reported as in use
    // leads to another attempt, until patience runs out.
    fs::create_directories(data_);
    const fs::path port_file = data_ / "port";
    const fs::path output = data_ / "server.out";
    const auto deadline = Clock::now() + patience;
    for (;;) {
        // Removed before each attempt, so a port written by a failed attempt cannot count as
        // success.
        fs::remove(port_file);
        std::vector<std::string> argv{BRASSWICK_SERVER_BINARY, "--listen", "127.0.0.1:63444",       "--data",
                                      data_.string(),          "--assets", BRASSWICK_SERVER_ASSETS, "--port-file",
                                      port_file.string()};
        argv.insert(argv.end(), extra_args_.begin(), extra_args_.end());
        // The output file only grows, so its size now marks where this attempt's own output
        // begins.
        const std::size_t output_before = read_file(output).size();
        process_ = Process(scenario_program(argv, data_, output));
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // Each attempt waits at least 30 s for the port file, even when less than that is left of
        // the patience.
        if (server::testing::wait_port_file(port_file, process_, std::max(left, 30000ms)) != 0) {
            return ::testing::AssertionSuccess();
        }
        const std::string said = read_file(output).substr(output_before);
        // Only output containing "in use" counts as a taken port. Any other failure ends the start
        // at once.
        const bool port_taken = said.find("in use") != std::string::npos;
        if (!port_taken || Clock::now() >= deadline) {
            return ::testing::AssertionFailure()
                   << "brasswick-server did not start" << (port_taken ? " (port 63444 stayed taken)" : "") << ":\n"
                   << tail(said, 20);
        }
        std::cerr << "port 63444 is taken, waiting for it\n";
        std::this_thread::sleep_for(2s);
    }
}

std::string Server::log() const { return read_file(data_ / "server.log"); }

// A line containing " << " counts as a received packet and one containing " >> " as a sent packet.
// Lines::Any counts every line that holds the text.
int Server::count_lines(const std::string& what, Lines which) const {
    int count = 0;
    std::istringstream in(log());
    for (std::string line; std::getline(in, line);) {
        if (line.find(what) == std::string::npos) continue;
        const bool in_packet = line.find(" << ") != std::string::npos;
        const bool out_packet = line.find(" >> ") != std::string::npos;
        if (which == Lines::Any || (which == Lines::Received && in_packet) || (which == Lines::Sent && out_packet))
            ++count;
    }
    return count;
}

::testing::AssertionResult Server::wait_lines(const std::string& what, int count, Lines which,
                                              std::chrono::milliseconds timeout) const {
    // Rereads the whole log every 100 ms, and on time-out reports how many matching lines it did
    // see.
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        const int seen = count_lines(what, which);
        if (seen >= count) return ::testing::AssertionSuccess();
        if (Clock::now() >= deadline) {
            const char* kind = which == Lines::Received ? " received" : which == Lines::Sent ? " sent" : "";
            return ::testing::AssertionFailure()
                   << "the server's log holds " << seen << kind << " " << what << ", not " << count;
        }
        std::this_thread::sleep_for(100ms);
    }
}

::testing::AssertionResult sign_up(const std::string& pid, const std::string& key, const std::string& name) {
    // Uses its own protocol connection, separate from any client window. An exception, such as no
    // answer, becomes a failure that names the id.
    try {
        server::testing::TestClient connection(63444);
        connection.set_patience(30s);
        const auto signed_in = server::testing::sign_in(connection, pid, key, name);
        // A different name means the id already belonged to an account, which keeps its own name.
        if (signed_in.profile.public_.name != name) {
            return ::testing::AssertionFailure() << "signed up as " << signed_in.profile.public_.name;
        }
        return ::testing::AssertionSuccess();
    } catch (const std::exception& e) {
        return ::testing::AssertionFailure() << "sign-up of " << pid << " failed: " << e.what();
    }
}

// ---- Client -------------------------------------------------------------------

Client::Client(fs::path root, std::vector<std::string> options) : root_(std::move(root)) {
    // The client binary is copied into this scenario's bin directory once and reused if it is
    // already there.
    fs::create_directories(bin_dir());
    fs::create_directories(work_dir());
    const fs::path program = bin_dir() / "brasswick";
    if (!fs::exists(program)) fs::copy_file(BRASSWICK_CLIENT_BINARY, program);
    // Line-buffered, so that what the window layer prints survives an abort.
    std::vector<std::string> argv{"/usr/bin/stdbuf", "-oL", "-eL", program.string(), "server_addr=127.0.0.1"};
    // The options follow the server address as further command-line words.
    argv.insert(argv.end(), options.begin(), options.end());
    process_ = Process(scenario_program(argv, work_dir(), work_dir() / "output.txt"));
}

std::string Client::diagnostics() const {
    return "client log (last lines):\n" + tail(log(), 60) + "\nclient output:\n" +
           tail(read_file(work_dir() / "output.txt"), 20);
}

Client::Found Client::wait_for(const std::string& pattern, std::chrono::milliseconds timeout, std::size_t from) {
    const std::regex wanted(pattern);
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        // Checks whether the program is alive before reading the log, so output written just
        // before it ended is still searched once more.
        const bool alive = running();
        const std::string text = log();
        std::smatch match;
        // A start offset past the end of the text finds nothing, rather than building an invalid
        // iterator.
        if (from <= text.size() &&
            std::regex_search(text.cbegin() + static_cast<std::ptrdiff_t>(from), text.cend(), match, wanted)) {
            Found found;
            for (const auto& group : match) found.groups.push_back(group.str());
            // The end is an offset into the whole log, not one measured from `from`, so it can be
            // passed as the next call's `from`.
            found.end = static_cast<std::size_t>(match[0].second - text.cbegin());
            return found;
        }
        // An empty Found means time-out or a program that ended without printing the pattern.
        if (!alive || Clock::now() >= deadline) return {};
        std::this_thread::sleep_for(50ms);
    }
}

Client::Found Client::wait_for_state(const std::string& state, std::chrono::milliseconds timeout, std::size_t from) {
    // Matches a state-change line ending in the escaped state. Group 1 holds the state it left:
    // for "DEBUG client::app] State Loading -> MainMenu\n" and "MainMenu", the groups are the
    // whole line and "Loading".
    return wait_for(R"(DEBUG client::app\] State (\S+) -> )" + regex_escape(state) + "\n", timeout, from);
}

::testing::AssertionResult Client::wait_notices_gone(std::size_t from, int shown, std::chrono::milliseconds timeout) {
    const auto count = [](const std::string& text, std::size_t at, const std::string& what) {
        int n = 0;
        // Counts every occurrence from the offset onward, moving one character past each hit.
        for (at = text.find(what, at); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    };
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        const std::string text = log();
        const int appeared = count(text, from, "] Notice shown: ");
        const int gone = count(text, from, "] Notice gone: ");
        // Succeeds only when at least `shown` notices appeared and every one of them has also
        // gone.
        if (appeared >= shown && gone >= appeared) {
            // The frame drawn without it reaches the window a moment later.
            std::this_thread::sleep_for(200ms);
            return ::testing::AssertionSuccess();
        }
        if (Clock::now() >= deadline || !running()) {
            return ::testing::AssertionFailure()
                   << appeared << " notices appeared (" << shown << " expected), " << gone << " of them went";
        }
        std::this_thread::sleep_for(50ms);
    }
}

::testing::AssertionResult Client::find_window(std::chrono::milliseconds timeout) {
    // Looks for a visible window whose title is exactly Brasswick and which belongs to this
    // client's pid.
    const std::string command =
        "xdotool search --onlyvisible --pid " + std::to_string(process_.pid()) + " --name '^Brasswick$' 2>/dev/null";
    const auto deadline = Clock::now() + timeout;
    // The window exists once the fonts are loaded; asking X about it earlier
    // only races the program's own connection to the display.
    if (!wait_for("Fonts loaded in", timeout)) {
        return ::testing::AssertionFailure() << "the program ended before its window opened\n" << diagnostics();
    }
    while (Clock::now() < deadline && running()) {
        const std::string ids = test_support::shell_output(command);
        if (!ids.empty()) {
            // stoul stops at the first newline, so if several windows match, the first id listed
            // is used.
            window_ = std::stoul(ids);
            // Frame counting is tied to this window, and wait_frames does nothing until this has
            // run.
            frames_ = std::make_unique<test_support::FrameWatch>(window_);
            return ::testing::AssertionSuccess();
        }
        std::this_thread::sleep_for(100ms);
    }
    return ::testing::AssertionFailure() << "no visible window named Brasswick\n" << diagnostics();
}

void Client::xdotool(const std::string& commands) {
    // Without a window manager the keyboard follows the focus set here.
    const std::string id = std::to_string(window_);
    std::string expanded = commands;
    // Every {w} is replaced by the window id. The search restarts from the beginning, which works
    // because an id holds no braces.
    for (std::size_t at = expanded.find("{w}"); at != std::string::npos; at = expanded.find("{w}"))
        expanded.replace(at, 3, id);
    // timeout bounds a hung xdotool at 30 s. A non-zero status, including a time-out, throws.
    const std::string command = "timeout 30 xdotool windowfocus --sync " + id + " " + expanded;
    if (std::system(command.c_str()) != 0) throw std::runtime_error("xdotool failed: " + command);
}

void Client::wait_frames(int frames, std::chrono::milliseconds timeout) {
    // Returns at once if the window was never found or the program has ended.
    if (frames_ && running()) frames_->wait(frames, timeout);
}

void Client::step(const std::string& commands, int frames) {
    xdotool(commands);
    wait_frames(frames);
}

std::string Client::pointer_to(int x, int y) {
    return "mousemove --window {w} " + std::to_string(x) + " " + std::to_string(y);
}

// The frame that sees the press sees the pointer there too, and the pointer
// stays until a frame has seen the release.
void Client::click(int x, int y) {
    step(pointer_to(x, y) + " mousedown 1");
    step("mouseup 1");
}

void Client::move(int x, int y) { step(pointer_to(x, y)); }

// A card picked up follows the pointer, and is let go where a frame last saw it.
void Client::drag(int x0, int y0, int x1, int y1) {
    move(x0, y0);
    step("mousedown 1");
    // Three in-between points at quarters of the way. From (0,0) to (100,40) they are (25,10),
    // (50,20) and (75,30), each waiting one frame.
    for (int i = 1; i < 4; ++i) step(pointer_to(x0 + (x1 - x0) * i / 4, y0 + (y1 - y0) * i / 4), 1);
    move(x1, y1);
    step("mouseup 1");
}

void Client::key(const std::string& name) {
    step("keydown " + name);
    step("keyup " + name);
}

void Client::wheel(int x, int y, int notches) {
    // Buttons 4 and 5 are the wheel's turns up and down under X.
    const std::string button = notches < 0 ? "4" : "5";
    move(x, y);
    step("click --repeat " + std::to_string(std::abs(notches)) + " --delay 20 " + button);
}

void Client::type(const std::string& text) {
    // The text is wrapped in single quotes for the shell, so a quote inside it would end the
    // argument early.
    if (text.find('\'') != std::string::npos) throw std::invalid_argument("quote in typed text");
    // `type` takes every later word as text, so nothing may follow it. Typed
    // characters queue up in the program, whatever its frame rate.
    step("type --delay 20 '" + text + "'");
}

Picture Client::grab() {
    Picture picture;
    // Opens its own display connection for each grab and closes it before returning.
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) throw std::runtime_error("no X display");
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, window_, &attributes);
    XImage* image = XGetImage(display, window_, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image != nullptr) {
        picture.width = attributes.width;
        picture.height = attributes.height;
        picture.pixels.reserve(static_cast<std::size_t>(picture.width) * picture.height);
        for (int y = 0; y < picture.height; ++y) {
            for (int x = 0; x < picture.width; ++x) {
                // Keeps the low 24 bits. save_picture reads them as red, green and blue from the
                // high byte down.
                picture.pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xffffffu);
            }
        }
        XDestroyImage(image);
    }
    XCloseDisplay(display);
    // A failed XGetImage leaves no pixels, which is turned into an exception here.
    if (picture.pixels.empty()) throw std::runtime_error("could not read the window's pixels");
    return picture;
}

std::optional<Picture> Client::wait_picture(const std::function<bool(const Picture&)>& shows,
                                            std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        // Grabs at least once, even with a zero timeout, then every 150 ms until the test passes,
        // the deadline is reached or the program ends.
        Picture picture = grab();
        if (shows(picture)) return picture;
        if (Clock::now() >= deadline || !running()) return std::nullopt;
        std::this_thread::sleep_for(150ms);
    }
}

// Three grabs 300 ms apart that differ in fewer than a few pixels span more
// than one frame of a slow client, so a running animation shows between them.
Picture Client::settled(std::optional<Rect> area, std::chrono::milliseconds timeout) {
    constexpr int kAlikeGrabs = 3;
    constexpr int kStrayPixels = 8;
    const auto deadline = Clock::now() + timeout;
    Picture last = grab();
    // Without an area, the whole window of the first grab is compared.
    const Rect watched = area.value_or(Rect{0, 0, last.width, last.height});
    int alike = 1;
    while (alike < kAlikeGrabs && Clock::now() < deadline && running()) {
        std::this_thread::sleep_for(300ms);
        Picture next = grab();
        // A grab that differs in 8 or more watched pixels resets the run to 1. At least two 300 ms
        // sleeps are needed to reach three alike.
        alike = next.count_changed(last, watched) < kStrayPixels ? alike + 1 : 1;
        last = std::move(next);
    }
    // At the deadline or when the program ends, the last grab is returned even if the picture
    // never settled.
    return last;
}

void Client::screenshot(const std::string& scenario, const std::string& step) {
    // Files are named scenario-step.png, so the same pair overwrites an earlier shot.
    const fs::path file = fs::path(E2E_SCREENSHOT_DIR) / (scenario + "-" + step + ".png");
    if (!save_picture(file)) ADD_FAILURE() << "screenshot failed: " << file;
}

bool Client::save_picture(const fs::path& file) {
    fs::create_directories(file.parent_path());
    const Picture picture = grab();
    std::vector<std::uint8_t> rgba;
    rgba.reserve(picture.pixels.size() * 4);
    for (const std::uint32_t rgb : picture.pixels) {
        // Each 0xRRGGBB pixel becomes four bytes with an opaque alpha of 0xff.
        rgba.insert(rgba.end(), {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                                 static_cast<std::uint8_t>(rgb), 0xff});
    }
    return test_support::write_png(file, picture.width, picture.height, rgba.data());
}

// ---- Scenario -----------------------------------------------------------------

void Scenario::SetUp() {
    // Without DISPLAY the test is skipped, not failed.
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    name_ = kebab(info->name());
    // The pid suffix keeps concurrent runs of the same test apart.
    root_ = fs::temp_directory_path() / ("bw-e2e-" + name_ + "-" + std::to_string(::getpid()));
    // Clears anything left under the same name before the test starts.
    fs::remove_all(root_);
    fs::create_directories(root_);
}

void Scenario::TearDown() {
    if (HasFailure()) {
        // The logs are printed before the processes are reset, while the scenario's objects still
        // exist.
        if (client_) std::cerr << client_->diagnostics() << "\n";
        if (server_) std::cerr << "server log (last lines):\n" << tail(server_->log(), 30) << "\n";
    }
    // The client is stopped before the server.
    client_.reset();
    server_.reset();
    // Files are kept on failure or when E2E_KEEP is set, and the kept path is printed.
    if (HasFailure() || std::getenv("E2E_KEEP") != nullptr) {
        std::cerr << "scenario files kept in " << root_ << "\n";
    } else if (!root_.empty()) {
        fs::remove_all(root_);
    }
}

Server& Scenario::start_server(std::vector<std::string> extra_args) {
    // Replaces any server this scenario already started.
    server_.emplace(server_dir(), std::move(extra_args));
    // A start failure is thrown, carrying the assertion's message, including the tail of the
    // server's output.
    if (auto started = server_->start(); !started) throw std::runtime_error(started.message());
    return *server_;
}

Client& Scenario::start_client(std::vector<std::string> options) {
    // At most four attempts, with sleeps of 2, 4 and 6 s between them.
    for (int attempt = 1;; ++attempt) {
        client_.reset();
        client_.emplace(root_, options);
        const auto found = client_->find_window();
        if (found) return *client_;
        // Xvfb now and then refuses a connection made while another one is being
        // set up. That is the X server's business, not the program's: give it a
        // few more tries.
        const bool refused = client_->diagnostics().find("IsWindowReady") != std::string::npos;
        // Only a refusal seen in the diagnostics is retried. Any other failure, or the fourth
        // refusal, throws.
        if (!refused || attempt == 4) throw std::runtime_error(found.message());
        std::cerr << "the display refused the client's window; starting it again\n";
        std::this_thread::sleep_for(attempt * 2s);
    }
}

Client& Scenario::start_signed_in(const std::string& pid, const std::string& key, const std::string& name) {
    // Starts a server with no extra arguments if none is running yet.
    if (!server_) start_server();
    if (auto made = sign_up(pid, key, name); !made) throw std::runtime_error(made.message());
    // Passing pid= and key= makes the client sign in with saved credentials, without the sign-up
    // window.
    Client& client = start_client({"pid=" + pid, "key=" + key});
    // Waits up to 120 s for the log line of the client reaching MainMenu.
    if (!client.wait_for_state("MainMenu", 120s)) {
        throw std::runtime_error("the signed-in client never reached MainMenu\n" + client.diagnostics());
    }
    return client;
}

}  // namespace e2e
