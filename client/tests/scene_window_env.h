// What the scene window tests share: the real bundle art and English texts
// in the card tests' window, the server's catalogue, an App and a network
// manager whose sent packets the test reads back, and mouse and key input fed
// through the platform's own input handlers (so no X pointer moves).
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "card_window_env.h"
#include "model/card.h"
#include "network/network_manager.h"
#include "protocol/frame_reader.h"
#include "protocol/packet.h"
#include "raylib.h"
#include "render/geometry.h"
#include "service/service_container.h"

namespace scene_test {

using client::renderer::Point;

// The built-in textures, every texture of the bundle and its English
// translations, loaded once.
void load_bundle();
// The server's card catalogue, read with the shared JSON form.
std::vector<common::model::Card> load_catalogue();
// The server's crafting items.
std::vector<common::model::CraftItem> load_items();

// The far end of a network manager's stream: what the client sends, read back.
class PeerStream {
  public:
    // Attaches one end of a new socket pair to `network`, which owns it from then on.
    explicit PeerStream(std::shared_ptr<client::network::NetworkManager> network);
    ~PeerStream();
    PeerStream(const PeerStream&) = delete;
    PeerStream& operator=(const PeerStream&) = delete;

    // The payloads of the frames that arrived whole since the last call; a
    // frame still arriving waits for the next.
    std::vector<std::vector<std::uint8_t>> read_payloads();
    // The packets of those frames, in order.
    std::vector<common::protocol::Packet> read_packets();

  private:
    std::shared_ptr<client::network::NetworkManager> network_;
    int peer_ = -1;
    common::protocol::FrameReader reader_;
};

// Runs xdotool `commands` on this process's window while `run_frames(done,
// timeout)` runs frames of the window until xdotool has ended.
using FrameRunner = std::function<bool(const std::function<bool()>& done, std::chrono::milliseconds timeout)>;
void xdotool_during_frames(const std::string& commands, const FrameRunner& run_frames);

// The App and the network manager a scene finds in its container. What the
// manager sends goes into a socket pair whose other end the test reads.
class SceneServices {
  public:
    SceneServices();
    ~SceneServices();
    SceneServices(const SceneServices&) = delete;
    SceneServices& operator=(const SceneServices&) = delete;

    std::shared_ptr<common::ServiceContainer> container;
    std::shared_ptr<client::app::App> app;
    std::shared_ptr<client::network::NetworkManager> network;

    // Each packet sent so far and not read yet, as its bytes in the payload.
    std::vector<std::vector<std::uint8_t>> sent_packet_bytes();
    // The same, decoded.
    std::vector<common::protocol::Packet> sent_packets();

  private:
    PeerStream peer_;
};

// One frame: BeginDrawing, `draw`, EndDrawing (which takes the next input).
void frame(const std::function<void()>& draw);

// A left click at (x, y) held over one frame of `draw`, released over the next.
void click(Point at, const std::function<void()>& draw);
void move_mouse(Point to);
void left_button(bool down);
void press_key(int key, const std::function<void()>& draw);
// Types the characters, then draws one frame.
void type_text(const std::string& text, const std::function<void()>& draw);
// Ends the named window's pop-in at once, so it stands at its full size.
void settle_window(std::string_view name);

// Draws one frame and saves it as `name` in the build tree's test directory.
std::string screenshot(const std::string& name, Color background, const std::function<void()>& draw);

// One frame, saved as `name` like a screenshot and kept for checking what it shows.
struct Picture {
    Picture(const std::string& name, Color background, const std::function<void()>& draw);
    ~Picture();
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    // Pixels of `area` within `tolerance` of `color`.
    int count(client::renderer::Rect area, Color color, int tolerance = 8) const;

    Image image;
};

class WindowSceneTest : public card_test::WindowCardTest {
  protected:
    static void SetUpTestSuite();
    void SetUp() override;
};

}  // namespace scene_test
