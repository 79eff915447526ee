// Counts the frames a window shows. Every buffer swap of the program's GL
// context draws into its window, and the X server's DAMAGE extension reports
// that drawing: input held until the window has shown a few new frames has
// been seen by the program, however slow its frames are, without waiting a
// fixed time meant for the slowest machine.
#pragma once

#include <chrono>
#include <memory>

namespace test_support {

class FrameWatch {
  public:
    // Watches `window` through a connection of its own to the display; throws
    // when the display or its DAMAGE extension is missing.
    explicit FrameWatch(unsigned long window);
    ~FrameWatch();
    FrameWatch(const FrameWatch&) = delete;
    FrameWatch& operator=(const FrameWatch&) = delete;

    // Waits until the window has shown `frames` frames drawn after the call
    // began; false when `timeout` ran out first. Two swaps that the X server
    // reports together count once, so the count errs on the side of waiting.
    bool wait(int frames, std::chrono::milliseconds timeout);

  private:
    struct Connection;
    std::unique_ptr<Connection> x_;
};

}  // namespace test_support
