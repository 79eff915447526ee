// The game shown on a machine without a display: the local server in a
// scratch directory, a demo player signed up, and one match against a Normal
// bot played through the window with real input, its pictures kept.
//
// pvp_demo DIR: the server's data, the client's files and the pictures
// (DIR/screenshots) go under DIR, which is emptied first. Run it on an X
// display (run.sh starts Xvfb); it needs port 63444 free.
#include <exception>
#include <iostream>
#include <thread>

#include "e2e_harness.h"
#include "pvp_driver.h"

namespace {

using namespace e2e;

int play_demo(const fs::path& root) {
    fs::remove_all(root);
    const fs::path shots = root / "screenshots";
    const auto picture = [&](Client& client, const std::string& name) {
        const fs::path file = shots / (name + ".png");
        if (client.save_picture(file)) std::cout << "picture: " << file.string() << std::endl;
    };

    // Bots take their time, so that each move's cards can be seen flying.
    Server server(root / "server", {"--bot-delay-ms", "700"});
    if (auto started = server.start(); !started) {
        std::cerr << started.message() << "\n";
        return 1;
    }
    std::cout << "Signing up the player \"Demo\"" << std::endl;
    if (auto made = sign_up("demo", "demo-key-1", "Demo"); !made) {
        std::cerr << made.message() << "\n";
        return 1;
    }
    Client client(root, {"pid=demo", "key=demo-key-1"});
    if (auto found = client.find_window(); !found) {
        std::cerr << found.message() << "\n";
        return 1;
    }
    if (!client.wait_for_state("MainMenu", 120s)) {
        std::cerr << "the client never reached the main menu\n" << client.diagnostics() << "\n";
        return 1;
    }
    std::this_thread::sleep_for(kSettle);
    picture(client, "1-main-menu");

    pvp::Driver driver(client, "demo");
    std::cout << "Searching a match against a Normal bot" << std::endl;
    if (!driver.search_bot("Normal", 250)) {
        std::cerr << "no match was found\n" << client.diagnostics() << "\n";
        return 1;
    }
    picture(client, "2-bid");
    if (!driver.bid_lowest()) {
        std::cerr << "the match did not start\n" << client.diagnostics() << "\n";
        return 1;
    }
    std::cout << "Playing: three cards dragged onto the row each round, then a pass" << std::endl;
    pvp::Driver::Shots shots_of_match;
    shots_of_match.mid_round = [&] { picture(client, "3-table"); };
    shots_of_match.round_results = [&] { picture(client, "4-round-results"); };
    const pvp::Played played = driver.play_to_the_end(3, shots_of_match);
    if (!played.finished) {
        std::cerr << "the match did not end\n" << client.diagnostics() << "\n";
        return 1;
    }
    driver.let_notices_pass();
    picture(client, "5-final");
    std::cout << "Match over after " << played.rounds << " rounds: " << played.cards_played << " cards played, "
              << played.my_moves << " moves" << std::endl;
    if (driver.leave_by_main_menu_button()) {
        std::this_thread::sleep_for(kSettle);
        picture(client, "6-main-menu");
    }
    client.stop();
    server.stop();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: pvp_demo DIR\n";
        return 2;
    }
    try {
        return play_demo(argv[1]);
    } catch (const std::exception& e) {
        std::cerr << "pvp_demo: " << e.what() << "\n";
        return 1;
    }
}
