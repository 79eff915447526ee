#include "frame_watch.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>

#include <atomic>
#include <stdexcept>

namespace test_support {

namespace {

// The watched window goes with its program, and its damage with it: the X
// server then answers the watch's requests with errors, which Xlib's default
// handler would turn into this process's exit. Xlib has one handler for the
// whole process; this one passes on every error but those.
std::atomic<int> damage_opcode{-1};
XErrorHandler next_handler = nullptr;

int ignore_damage_errors(Display* display, XErrorEvent* error) {
    if (error->request_code == damage_opcode.load()) return 0;
    return next_handler != nullptr ? next_handler(display, error) : 0;
}

void install_error_handler(Display* display) {
    int opcode = 0;
    int first_event = 0;
    int first_error = 0;
    if (!XQueryExtension(display, "DAMAGE", &opcode, &first_event, &first_error)) return;
    if (damage_opcode.exchange(opcode) == -1) next_handler = XSetErrorHandler(ignore_damage_errors);
}

}  // namespace

struct FrameWatch::Connection {
    Display* display = nullptr;
    Damage damage = 0;
    int event_base = 0;

    // Handles the events already read and clears the damage they report, so the
    // next drawing is reported afresh; how many drawings were reported.
    int take_reports() {
        int reports = 0;
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == event_base + XDamageNotify) ++reports;
        }
        if (reports > 0) {
            XDamageSubtract(display, damage, None, None);
            XFlush(display);
        }
        return reports;
    }
};

FrameWatch::FrameWatch(unsigned long window) : x_(std::make_unique<Connection>()) {
    x_->display = XOpenDisplay(nullptr);
    if (x_->display == nullptr) throw std::runtime_error("no X display to watch frames on");
    int error_base = 0;
    if (!XDamageQueryExtension(x_->display, &x_->event_base, &error_base)) {
        XCloseDisplay(x_->display);
        throw std::runtime_error("the X server has no DAMAGE extension");
    }
    install_error_handler(x_->display);
    // One report each time the window's damage goes from nothing to something.
    x_->damage = XDamageCreate(x_->display, window, XDamageReportNonEmpty);
    XSync(x_->display, False);
}

// Closing the connection frees the damage too, if the window has not taken it along.
FrameWatch::~FrameWatch() { XCloseDisplay(x_->display); }

bool FrameWatch::wait(int frames, std::chrono::milliseconds timeout) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + timeout;
    // What was drawn before the call does not count: the reports read so far
    // are dropped, and the damage is cleared in the server's order of requests,
    // after them.
    XSync(x_->display, False);
    x_->take_reports();
    XDamageSubtract(x_->display, x_->damage, None, None);
    XFlush(x_->display);
    int shown = 0;
    while (shown < frames) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return false;
        pollfd fd{ConnectionNumber(x_->display), POLLIN, 0};
        if (::poll(&fd, 1, static_cast<int>(left.count())) > 0) {
            // Reading the connection only queues its events for take_reports.
            XEventsQueued(x_->display, QueuedAfterReading);
        }
        shown += x_->take_reports();
    }
    return true;
}

}  // namespace test_support
