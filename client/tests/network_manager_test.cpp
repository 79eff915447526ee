// The listen thread against a scripted server on 127.0.0.1: the opening
// packets, framing on a real socket, the end of a connection, reconnection,
// the attempt limit and the pingers. Timings are shortened so that the file
// runs in seconds.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "app/app.h"
#include "app/startup.h"
#include "log/log.h"
#include "log_capture.h"
#include "network/network_manager.h"
#include "scene/auth_scene.h"
#include "scene/inventory/inventory_scene.h"
#include "scene/main_menu.h"
#include "scene/market.h"
#include "scene/options.h"
#include "scene/pvp/pvp_scene.h"
#include "scene/wiki.h"
#include "scratch_dir.h"
#include "scripted_peer.h"
#include "version.h"
#include "whole_run_container.h"

namespace network_manager_test {
namespace {

namespace fs = std::filesystem;
namespace packet = common::protocol::packet;
using namespace std::chrono_literals;
using client::network::NetworkManager;
using client::network::NetworkTiming;
using client::testing::PeerConnection;
using client::testing::ScriptedPeer;
using common::log::Level;
using common::protocol::Packet;

// "WARN  client::network] Reconnecting": what a line holds after its time stamp.
std::string record(Level level, std::string_view target, std::string_view message) {
    // count matches lines that end with this tail, so the time stamp before it plays no part.
    return fmt::format(" {} {}] {}", common::log::level_name(level), target, message);
}

bool ends_with(const std::string& line, const std::string& tail) {
    // The size check comes first: when the line is shorter than the tail, line.size() -
    // tail.size() would wrap around as an unsigned value.
    return line.size() >= tail.size() && line.compare(line.size() - tail.size(), tail.size(), tail) == 0;
}

// The condition is polled every 2 ms and checked before the deadline, so a condition that turns
// true at the deadline still counts. On timeout the function returns false.
bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds timeout = 3s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

// as returns nullptr both when no packet arrived and when the packet is of another type.
template <typename P> const P* as(const std::optional<Packet>& p) { return p ? std::get_if<P>(&p->base()) : nullptr; }

// Times short enough for tests; a single attempt unless a test allows more.
NetworkTiming quick(std::int32_t max_attempts = 1, std::chrono::milliseconds pause = 50ms,
                    std::chrono::milliseconds ping_period = 10s) {
    // The first timing field is 500 ms, the pause is the gap between attempts, and the ping period
    // defaults to 10 s so that pings stay out of most tests.
    return NetworkTiming{500ms, pause, ping_period, max_attempts};
}

// A scratch working directory (it also holds the assets checksum), the log
// captured at Trace, and the services start-up registers, with the App.
class NetworkManagerTest : public testing::Test {
  protected:
    void SetUp() override {
        scratch_.emplace("bw-network");
        dir_ = scratch_->path();
        // The log is taken at Trace so that Debug and Trace records from the network and protocol
        // code can be counted.
        common::log::init(log_stream_, Level::Trace);
    }

    void TearDown() override {
        // Every thread must be gone before the captured log goes; threads that
        // stay get the capture for good, so that they cannot write into freed memory.
        for (const auto& manager : managers_) {
            // Each manager gets up to 10 s to stop its listen thread and pingers.
            if (!wait_until([&] { return !manager->listening() && manager->pingers() == 0; }, 10s)) {
                ADD_FAILURE() << "the listen thread or a pinger is still running";
                // Releasing the capture leaves it allocated, so a thread that is still running
                // keeps a valid stream to write to.
                capture_.release();
            }
        }
        // The log is shut down only while this fixture still owns the capture.
        if (capture_) common::log::shutdown();
        scratch_.reset();
    }

    // A fresh client: container, scenes, App and manager, as start-up makes them.
    std::shared_ptr<NetworkManager> make_client() {
        auto services = whole_run_container(std::vector<std::string>{"/opt/bw/brasswick", "server_addr=127.0.0.1"});
        client::app::register_services(services);
        app_ = client::app::register_with_startup(services);
        // The assets dir is the scratch dir, where the checksum test writes ass.crc.
        app_->set_assets_dir(dir_);
        auto manager = services->get<NetworkManager>();
        // The manager is kept so that TearDown can wait for its threads.
        managers_.push_back(manager);
        return manager;
    }

    std::shared_ptr<NetworkManager> start(std::uint16_t port, NetworkTiming timing,
                                          std::optional<std::string> pid = "p-1",
                                          std::optional<std::string> key = "k-secret") {
        auto manager = make_client();
        client::network::ListenParams params;
        params.player_id = std::move(pid);
        params.key = std::move(key);
        params.port = port;
        params.timing = timing;
        manager->start_listening(std::move(params));
        return manager;
    }

    // Reads the two opening packets and checks their order; the InitRequest's checksum comes back.
    static std::optional<std::uint32_t> expect_opening(PeerConnection& conn) {
        // The first packet is kept in a local because init points into it and is read after the
        // second receive.
        const auto first = conn.receive();
        const auto* init = as<packet::InitRequest>(first);
        EXPECT_NE(init, nullptr) << "the first packet is not InitRequest";
        const auto* hello = as<packet::HandshakeRequest>(conn.receive());
        EXPECT_NE(hello, nullptr) << "the second packet is not HandshakeRequest";
        // nullopt is returned when either packet is missing, so a caller's ASSERT_TRUE stops the
        // test there.
        if (init == nullptr || hello == nullptr) return std::nullopt;
        EXPECT_EQ(init->msg.client_version, common::kVersion);
        return init->msg.assets_crc;
    }

    std::size_t count(Level level, std::string_view target, std::string_view message) {
        const std::string tail = record(level, target, message);
        const auto lines = log_.lines();
        return static_cast<std::size_t>(
            std::count_if(lines.begin(), lines.end(), [&](const std::string& line) { return ends_with(line, tail); }));
    }

    // Lines of `target` in order, without their time stamps.
    std::vector<std::string> records_of(std::string_view target) {
        std::vector<std::string> out;
        const std::string needle = fmt::format(" {}] ", target);
        for (const auto& line : log_.lines()) {
            // Lines containing " target] " are kept, with everything up to the first space cut off
            // as the time stamp.
            const auto at = line.find(needle);
            if (at != std::string::npos) out.push_back(line.substr(line.find(' ') + 1));
        }
        return out;
    }

    // scratch_ is optional so that TearDown can remove the directory only after the log has shut
    // down.
    std::optional<test_support::ScratchDir> scratch_;
    fs::path dir_;
    // Buffer and stream live in one allocation that a single pointer owns. log_ and log_stream_
    // are declared after capture_ and refer into it, so member order makes them valid.
    struct Capture {
        LogCapture buffer;
        std::ostream stream{&buffer};
    };
    std::unique_ptr<Capture> capture_ = std::make_unique<Capture>();
    LogCapture& log_ = capture_->buffer;
    std::ostream& log_stream_ = capture_->stream;
    std::shared_ptr<client::app::App> app_;
    std::vector<std::shared_ptr<NetworkManager>> managers_;
};

// The checksum is read from ass.crc as exactly four bytes, most significant first: {1,2,3,4} gives
// 16909060, which is 0x01020304. A missing file, or one of any other length, sends 0. The
// handshake carries the player id and key as given, or empty when absent.
TEST_F(NetworkManagerTest, OpensWithInitRequestCarryingTheCachedChecksumThenTheHandshake) {
    struct Case {
        const char* name;
        std::optional<std::vector<std::uint8_t>> crc_file;
        std::uint32_t sent;
        std::optional<std::string> pid;
        std::optional<std::string> key;
    };
    const Case cases[] = {
        {"no file", std::nullopt, 0, "p-7", "k-secret"},
        {"four bytes, most significant first", std::vector<std::uint8_t>{1, 2, 3, 4}, 16909060, std::nullopt,
         std::nullopt},
        {"all ones", std::vector<std::uint8_t>{0xff, 0xff, 0xff, 0xff}, 4294967295u, "p-8", std::nullopt},
        {"three bytes", std::vector<std::uint8_t>{1, 2, 3}, 0, std::nullopt, "k-secret"},
        {"five bytes", std::vector<std::uint8_t>{1, 2, 3, 4, 5}, 0, "p-9", "k-secret"},
        {"empty file", std::vector<std::uint8_t>{}, 0, "p-9", "k-secret"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case removes the file first, so a case without one does not see the bytes an
        // earlier case wrote.
        fs::remove(dir_ / "ass.crc");
        if (c.crc_file) {
            // The temporary stream is flushed and closed at the end of the statement, before the
            // client starts and reads the file.
            std::ofstream(dir_ / "ass.crc", std::ios::binary)
                .write(reinterpret_cast<const char*>(c.crc_file->data()),
                       static_cast<std::streamsize>(c.crc_file->size()));
        }
        ScriptedPeer peer;
        const auto manager = start(peer.port(), quick(), c.pid, c.key);
        auto conn = peer.accept();
        ASSERT_TRUE(conn);

        const auto init = conn->receive();
        ASSERT_NE(as<packet::InitRequest>(init), nullptr);
        EXPECT_EQ(as<packet::InitRequest>(init)->msg,
                  (common::protocol::InitRequestMessage{std::string(common::kVersion), c.sent}));
        const auto hello = conn->receive();
        ASSERT_NE(as<packet::HandshakeRequest>(hello), nullptr);
        EXPECT_EQ(as<packet::HandshakeRequest>(hello)->msg,
                  (common::protocol::HandshakeMessage{c.pid, c.key, std::nullopt}));
        EXPECT_EQ(count(Level::Debug, "client::network", fmt::format("Assets crc {}", c.sent)), 1u);
        EXPECT_TRUE(manager->connected());

        // With a single attempt allowed, the end of the connection stops the listen thread for
        // good.
        conn->close();
        ASSERT_TRUE(wait_until([&] { return !manager->listening(); }));
        EXPECT_EQ(count(Level::Warn, "client::network", "Will not try to reconnect any more"), 1u);
        // The key must not appear anywhere in the captured log.
        EXPECT_EQ(log_.text().find("k-secret"), std::string::npos) << "the key reached the log";
        log_.clear();  // the next case counts its own records
    }
}

TEST_F(NetworkManagerTest, DeliversEveryCompleteFrameOnceAndInOrder) {
    ScriptedPeer peer;
    const auto manager = start(peer.port(), quick());
    auto conn = peer.accept();
    ASSERT_TRUE(conn);
    ASSERT_TRUE(expect_opening(*conn));
    // The app's online count follows the last ResponseOnlineCount, so it shows which frame was
    // delivered last.
    const auto online = [&] { return app_->get_state().online; };

    // A frame split inside its payload waits for the second half.
    const auto split = PeerConnection::frame(packet::ResponseOnlineCount{7});
    // Only the first 12 bytes go out; after 50 ms the count is still 0, so a partial frame is not
    // delivered.
    ASSERT_TRUE(conn->write(std::span(split).first(12)));
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(online(), 0u);
    ASSERT_TRUE(conn->write(std::span(split).subspan(12)));
    ASSERT_TRUE(wait_until([&] { return online() == 7; }));

    // Two frames in one write, and a prefix split from its payload.
    std::vector<std::uint8_t> glued = PeerConnection::frame(packet::ResponseOnlineCount{3});
    const auto second = PeerConnection::frame(packet::ResponseOnlineCount{9});
    glued.insert(glued.end(), second.begin(), second.end());
    const auto third = PeerConnection::frame(packet::ResponseOnlineCount{12});
    glued.insert(glued.end(), third.begin(), third.begin() + 5);
    ASSERT_TRUE(conn->write(glued));
    ASSERT_TRUE(wait_until([&] { return online() == 9; }));
    ASSERT_TRUE(conn->write(std::span(third).subspan(5)));
    ASSERT_TRUE(wait_until([&] { return online() == 12; }));

    // A frame that does not decode is skipped; the stream stays in step.
    std::vector<std::uint8_t> bad{0, 0, 0, 0, 0, 0, 0, 17, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 200};
    const auto after = PeerConnection::frame(packet::ResponseOnlineCount{21});
    bad.insert(bad.end(), after.begin(), after.end());
    ASSERT_TRUE(conn->write(bad));
    ASSERT_TRUE(wait_until([&] { return online() == 21; }));
    EXPECT_TRUE(manager->connected());

    std::vector<std::string> delivered;
    // The protocol log confirms the order: five delivered counts and one decode error, in the
    // order they were written.
    for (const auto& line : records_of("common::protocol::compact")) {
        if (line.find("<< ") != std::string::npos || line.find("Error decoding") != std::string::npos) {
            delivered.push_back(line);
        }
    }
    ASSERT_EQ(delivered.size(), 6u) << testing::PrintToString(delivered);
    const char* values[] = {"(7)", "(3)", "(9)", "(12)", "Error decoding packet: ", "(21)"};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_NE(delivered[i].find(values[i]), std::string::npos) << delivered[i];
    }

    conn->close();
}

// However a connection ends, the slot is emptied, "Force disconnected" is
// logged, and after the pause the next connection opens like the first one.
// A packet sent in between is lost, not held for the next connection.
TEST_F(NetworkManagerTest, ReconnectsAfterTheConnectionEnds) {
    struct Case {
        const char* name;
        std::function<void(PeerConnection&)> end;
        std::optional<std::string> error;  // the Error record (target common::protocol) the end leaves
    };
    const Case cases[] = {
        {"server closes", [](PeerConnection& c) { c.close(); }, std::nullopt},
        {"connection reset", [](PeerConnection& c) { c.reset(); }, "Error reading socket: Connection reset by peer"},
        {"length prefix beyond any frame",
         [](PeerConnection& c) {
             // Eight 0xff bytes are read as a frame length too large to accept, as the expected
             // error text shows. wait_closed then waits for the client to drop the connection.
             const std::vector<std::uint8_t> huge(8, 0xff);
             c.write(huge);
             c.wait_closed();
         },
         "Frame of 18446744073709551615 bytes is too large, dropping the connection"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPeer peer;
        // Two attempts are allowed, with a 500 ms pause, so exactly one reconnection follows the
        // end of the first connection.
        const auto manager = start(peer.port(), quick(2, 500ms));
        auto first = peer.accept();
        ASSERT_TRUE(first);
        ASSERT_TRUE(expect_opening(*first));
        ASSERT_NE(as<packet::Ping>(first->receive()), nullptr);
        EXPECT_TRUE(app_->get_state().loaded.contains(client::app::LoadStage::Connection));

        c.end(*first);
        // The pinger ends once the slot is emptied: from then on sends are dropped.
        ASSERT_TRUE(wait_until([&] { return !manager->connected() && manager->pingers() == 0; }));
        // The packet is sent after the slot is empty, so the second connection must not carry it.
        manager->send(packet::RequestOnlineCount{});

        auto second = peer.accept();
        ASSERT_TRUE(second);
        ASSERT_TRUE(expect_opening(*second));
        EXPECT_NE(as<packet::Ping>(second->receive()), nullptr);
        EXPECT_FALSE(second->receive(150ms)) << "a packet sent while disconnected came through";
        EXPECT_TRUE(manager->connected());
        // attempts counts every connection made, including the first.
        EXPECT_EQ(manager->attempts(), 2);

        second->close();
        ASSERT_TRUE(wait_until([&] { return !manager->listening(); }));
        const auto records = records_of("client::network");
        // Both connections log the same opening and the same end. Only the last end, with no
        // attempts left, gives up instead of reconnecting.
        const std::vector<std::string> expected{
            fmt::format("INFO  client::network] Connected: 127.0.0.1:{}", peer.port()),
            "DEBUG client::network] Assets crc 0",
            "WARN  client::network] Force disconnected",
            "WARN  client::network] Reconnecting",
            fmt::format("INFO  client::network] Connected: 127.0.0.1:{}", peer.port()),
            "DEBUG client::network] Assets crc 0",
            "WARN  client::network] Force disconnected",
            "WARN  client::network] Will not try to reconnect any more",
        };
        EXPECT_EQ(records, expected);
        // The protocol layer traces one "Force disconnected" for each connection that ended.
        EXPECT_EQ(count(Level::Trace, "common::protocol", "Force disconnected"), 2u);
        if (c.error) {
            EXPECT_EQ(count(Level::Error, "common::protocol", *c.error), 1u);
        }
        EXPECT_FALSE(manager->connected());
        log_.clear();
    }
}

// With N attempts allowed, the client logs N connect errors and N-1 "Reconnecting" warnings, then
// gives up. It also turns off reconnect and leaves "Unable to connect" as the app's message.
TEST_F(NetworkManagerTest, GivesUpAfterTheAttemptLimit) {
    struct Case {
        const char* name;
        std::function<std::uint16_t(std::optional<ScriptedPeer>&)> server;
        NetworkTiming timing;
        const char* error;
    };
    const Case cases[] = {
        {"nothing listens", [](std::optional<ScriptedPeer>&) { return ScriptedPeer::unused_port(); },
         NetworkTiming{500ms, 10ms, 10s, 15}, "Connection refused"},
        {"nobody answers",
         [](std::optional<ScriptedPeer>& keep) {
             keep.emplace(ScriptedPeer::unanswering());
             return keep->port();
         },
         NetworkTiming{100ms, 10ms, 10s, 3}, "Connection timed out"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The optional peer lives for the whole case, so the unanswering server stays up while the
        // client tries it.
        std::optional<ScriptedPeer> server;
        const std::uint16_t port = c.server(server);
        const auto manager = start(port, c.timing);
        ASSERT_TRUE(wait_until([&] { return !manager->listening(); }, 10s));

        // The limit is cast to size_t to compare with count, which returns a size_t.
        const auto limit = static_cast<std::size_t>(c.timing.max_attempts);
        EXPECT_EQ(manager->attempts(), c.timing.max_attempts);
        EXPECT_EQ(
            count(Level::Error, "client::network", fmt::format("Unable to connect to 127.0.0.1:{}: {}", port, c.error)),
            limit);
        EXPECT_EQ(count(Level::Warn, "client::network", "Reconnecting"), limit - 1);
        const auto records = records_of("client::network");
        ASSERT_FALSE(records.empty());
        EXPECT_EQ(records.back(), "WARN  client::network] Will not try to reconnect any more");
        EXPECT_FALSE(manager->connected());
        EXPECT_FALSE(manager->reconnect());
        EXPECT_EQ(app_->get_state().message, "Unable to connect");
        log_.clear();
    }
}

// VersionMismatch only turns reconnecting off; the live connection goes on. Once the server closes
// it, the client does not dial again, so attempts stays at 1 and no "Reconnecting" is logged.
TEST_F(NetworkManagerTest, VersionMismatchStopsReconnectingOnceTheConnectionEnds) {
    ScriptedPeer peer;
    const auto manager = start(peer.port(), quick(15, 20ms));
    auto conn = peer.accept();
    ASSERT_TRUE(conn);
    ASSERT_TRUE(expect_opening(*conn));

    ASSERT_TRUE(conn->send(packet::ServerSystemMessage{common::model::ServerSystemMessageKind::VersionMismatch}));
    ASSERT_TRUE(wait_until([&] { return !manager->reconnect(); }));
    EXPECT_TRUE(manager->connected()) << "the connection itself goes on until the server ends it";

    conn->close();
    ASSERT_TRUE(wait_until([&] { return !manager->listening(); }));
    // The pause is 20 ms, so a new dial would arrive well within the 200 ms that accept waits.
    EXPECT_FALSE(peer.accept(200ms)) << "the client dialled again";
    EXPECT_EQ(manager->attempts(), 1);
    EXPECT_FALSE(manager->connected());
    EXPECT_EQ(count(Level::Warn, "client::network", "Will not try to reconnect any more"), 1u);
    EXPECT_EQ(count(Level::Warn, "client::network", "Reconnecting"), 0u);
}

TEST_F(NetworkManagerTest, PingsKeepTheirPeriodAcrossReconnections) {
    constexpr auto kPeriod = 100ms;
    ScriptedPeer peer;
    // The pause is long enough to see the first connection's pinger gone before the second starts.
    const auto manager = start(peer.port(), quick(2, 300ms, kPeriod));

    for (int connection = 1; connection <= 2; ++connection) {
        SCOPED_TRACE(connection);
        auto conn = peer.accept();
        ASSERT_TRUE(conn);
        ASSERT_TRUE(expect_opening(*conn));
        std::vector<std::int64_t> times;
        for (int i = 0; i < 4; ++i) {
            const auto ping = conn->receive();
            ASSERT_NE(as<packet::Ping>(ping), nullptr);
            times.push_back(as<packet::Ping>(ping)->time);
        }
        // A pinger left over from the first connection would halve the gaps.
        for (std::size_t i = 1; i < times.size(); ++i) {
            // Ping times are whole milliseconds, so each gap may be 1 ms short. With a 100 ms
            // period, each gap must be at least 99.
            EXPECT_GE(times[i] - times[i - 1], kPeriod.count() - 1) << "ping " << i;
        }
        const auto now =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
                .count();
        // Each ping's time must be within 2 s of the wall clock.
        EXPECT_LE(std::abs(now - times.back()), 2000) << "pings carry the current time in ms since 1970";
        // Exactly one pinger runs while a connection is up.
        EXPECT_EQ(manager->pingers(), 1);
        conn->close();
        ASSERT_TRUE(wait_until([&] { return manager->pingers() == 0; })) << "the pinger outlived its connection";
    }
}

// A server that stops reading never holds a sender up: what the socket does not
// take waits in the queue, and a server that takes nothing for the send time-out,
// or lets the queue pass its limit, is given up like one that closed.
TEST_F(NetworkManagerTest, AServerThatStopsReadingEndsTheConnectionNotTheSender) {
    struct Case {
        const char* name;
        bool past_the_limit;  // else: stop once the socket takes no more
        std::string error;
    };
    const Case cases[] = {
        {"nothing taken for the time-out", false, "Error sending message: Connection timed out"},
        {"the queue past its limit", true, "bytes wait for a server that takes none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPeer peer;
        NetworkTiming timing = quick(2, 50ms);
        // The send time-out is cut to 300 ms so that a server that takes nothing is given up
        // quickly.
        timing.send_timeout = 300ms;
        const auto manager = start(peer.port(), timing);
        auto stuck = peer.accept();
        ASSERT_TRUE(stuck);
        ASSERT_TRUE(expect_opening(*stuck));
        // From here on the server reads nothing.

        packet::Chat chat;
        // Each chat is 64 KiB, so 512 of them make the 32 MiB the comment below mentions.
        chat.message.text = std::string(64 * 1024, 'x');
        // The limit counts as reached once the case's error is logged or the connection has ended.
        const auto limit_reached = [&] {
            return log_.text().find(c.error) != std::string::npos || !manager->connected();
        };
        std::atomic<bool> done{false};
        std::thread sender([&] {
            // At most 32 MiB: far past the socket's buffers and the queue's limit.
            for (int i = 0; i < 512; ++i) {
                manager->send(chat);
                // In the time-out case the loop stops as soon as something waits in the queue,
                // which shows the socket took no more, and the time-out then ends the connection.
                // In the limit case it keeps sending until the error shows or the connection ends.
                if (c.past_the_limit ? limit_reached() : manager->queued_bytes() > 0) break;
            }
            done.store(true);
        });
        // The sender must finish within 5 s, which shows that send() did not wait on the server.
        const bool returned = wait_until([&] { return done.load(); }, 5s);
        EXPECT_TRUE(returned) << "send() waited for a server that does not read";
        if (!returned) stuck->reset();  // lets a blocked send fail, so the thread can be joined
        sender.join();
        // The case stops here after the join, because the stuck connection was reset rather than
        // given up.
        if (!returned) return;

        auto next = peer.accept(3s);
        ASSERT_TRUE(next) << "no new connection after the stuck one";
        EXPECT_TRUE(expect_opening(*next));
        EXPECT_NE(log_.text().find(c.error), std::string::npos);
        // Exactly one forced disconnect comes before the new connection.
        EXPECT_EQ(count(Level::Warn, "client::network", "Force disconnected"), 1u);
        EXPECT_EQ(manager->attempts(), 2);
        next->close();
        ASSERT_TRUE(wait_until([&] { return !manager->listening(); }));
        log_.clear();
    }
}

// "pid=" and "key=" on the command line each replace their saved value on their own. An empty
// "key=" gives an empty key, while a bare "key" without "=" is ignored. With no saved value and no
// option, the result is nullopt.
TEST(HandshakeCredentials, CommandLineWinsOverTheSavedConfiguration) {
    struct Case {
        std::vector<std::string> args;
        std::optional<std::string> saved_pid, saved_key;
        std::optional<std::string> pid, key;
    };
    const Case cases[] = {
        {{}, "42", "saved", "42", "saved"},
        {{"key=typed"}, "42", "saved", "42", "typed"},
        {{"pid=7", "key=typed"}, std::nullopt, std::nullopt, "7", "typed"},
        {{"pid=7"}, std::nullopt, std::nullopt, "7", std::nullopt},
        {{"key="}, "42", "saved", "42", ""},      // an empty option is still given
        {{"key"}, "42", "saved", "42", "saved"},  // no value: the saved key stays
    };
    for (const Case& c : cases) {
        // The program path comes first, in front of the case's options.
        std::vector<std::string> args{"/opt/bw/brasswick"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const common::ServiceContainer container(args);
        const auto got = client::network::handshake_credentials(container, c.saved_pid, c.saved_key);
        EXPECT_EQ(got.player_id, c.pid) << testing::PrintToString(c.args);
        EXPECT_EQ(got.key, c.key) << testing::PrintToString(c.args);
    }
}

}  // namespace
}  // namespace network_manager_test
