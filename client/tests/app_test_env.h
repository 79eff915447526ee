// An App wired to a network manager whose connection is one end of a socket
// pair: tests hand packets to the dispatch and read back, from the other end,
// the frames the client wrote. The working directory is a fresh temporary
// directory (cfg lands there), the assets cache sits in it too, and log
// records are captured in memory.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/cached_bundle.h"
#include "log/log.h"
#include "network/network_manager.h"
#include "protocol/codec_protocol.h"
#include "protocol/frame_reader.h"
#include "scene/inventory/inventory_scene.h"
#include "scene/market.h"
#include "scene/pvp/pvp_scene.h"
#include "scratch_dir.h"
#include "service/service_container.h"
#include "whole_run_container.h"

namespace app_test {

namespace fs = std::filesystem;

inline common::model::Card catalogue_card(std::string ty, std::int64_t attack = 1) {
    common::model::Card card;
    card.ty = std::move(ty);
    card.attack = attack;
    return card;
}

inline common::model::CraftItem catalogue_item(std::string ty, std::int16_t tier = 1) {
    common::model::CraftItem item;
    item.ty = std::move(ty);
    item.tier.value = tier;
    return item;
}

inline common::model::InventoryCardCollection
stock(std::initializer_list<std::tuple<std::string, common::model::Rarity, std::uint64_t>> entries) {
    common::model::InventoryCardCollection collection;
    for (const auto& [ty, rarity, count] : entries) collection.cards[{ty, rarity}] = count;
    return collection;
}

// A fresh inventory record of player "p1", updated at 99, with five Iron and two Oak.
inline common::model::PlayerInventory inventory(common::model::InventoryCardCollection deck,
                                                common::model::InventoryCardCollection backpack) {
    common::model::PlayerInventory record;
    record.id = common::model::Id::of("p1");
    record.deck = std::move(deck);
    record.cards = std::move(backpack);
    record.items.add({catalogue_item("Iron"), 5});
    record.items.add({catalogue_item("Oak"), 2});
    record.is_fresh = true;
    record.updated = 99;
    return record;
}

// The assets cache as the dispatch leaves it: the bundle, and its checksum
// (the bundle's own CRC-32 unless the test gives another) most significant first.
inline void write_assets_cache(const fs::path& dir, const std::vector<std::uint8_t>& bundle,
                               std::optional<std::uint32_t> crc = std::nullopt) {
    std::ofstream(dir / "ass.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(bundle.data()), static_cast<std::streamsize>(bundle.size()));
    const std::uint32_t value = crc.value_or(client::app::bundle_checksum(bundle));
    const char bytes[4] = {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
                           static_cast<char>(value >> 8), static_cast<char>(value)};
    std::ofstream(dir / "ass.crc", std::ios::binary).write(bytes, 4);
}

class AppTest : public ::testing::Test {
  protected:
    void SetUp() override {
        scratch_.emplace("brasswick-app");
        dir_ = scratch_->path();

        container_ = whole_run_container(std::vector<std::string>{"brasswick"});
        network_ = std::make_shared<client::network::NetworkManager>(container_);
        container_->insert(network_);
        pvp_ = std::make_shared<client::scene::pvp::PvpScene>(container_);
        market_ = std::make_shared<client::scene::market::MarketScene>(container_);
        inventory_ = std::make_shared<client::scene::inventory::InventoryScene>(container_);
        container_->insert(pvp_);
        container_->insert(market_);
        container_->insert(inventory_);
        app_ = std::make_shared<client::app::App>(
            container_, std::vector<std::shared_ptr<client::app::Scene>>{pvp_, market_, inventory_}, "test");
        container_->insert(app_);
        app_->set_assets_dir(dir_);

        int fds[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
        network_->attach_stream(fds[0]);
        peer_ = fds[1];
        ::fcntl(peer_, F_SETFL, ::fcntl(peer_, F_GETFL) | O_NONBLOCK);

        common::log::init(log_, common::log::Level::Debug);
    }

    void TearDown() override {
        common::log::shutdown();
        network_->detach_stream();
        ::close(peer_);
        scratch_.reset();
    }

    void receive(const common::protocol::Packet& packet) { network_->on_server_message(packet); }

    // Every packet the client has written since the last call, in order.
    std::vector<common::protocol::Packet> sent() {
        std::uint8_t chunk[4096];
        for (;;) {
            const ssize_t n = ::read(peer_, chunk, sizeof chunk);
            if (n <= 0) break;
            reader_.append({chunk, static_cast<std::size_t>(n)});
        }
        std::vector<common::protocol::Packet> packets;
        for (auto next = reader_.next(); next.status == common::protocol::FrameReader::Status::Frame;
             next = reader_.next()) {
            auto decoded = common::protocol::decode_payload(next.payload);
            EXPECT_EQ(decoded.error, "");
            for (auto& packet : decoded.packets) packets.push_back(std::move(packet));
        }
        return packets;
    }

    std::string log_text() const { return log_.str(); }
    bool logged(const std::string& fragment) const { return log_.str().find(fragment) != std::string::npos; }

    client::app::AppStateKind state() const { return app_->get_state().state.kind; }

    // Fills the catalogue as a ServerSettings would, without the log records.
    void stock_catalogue(std::initializer_list<const char*> card_types, std::initializer_list<const char*> items = {}) {
        for (const char* ty : card_types) app_->store_card(catalogue_card(ty));
        for (const char* ty : items) app_->store_item(catalogue_item(ty));
    }

    std::optional<test_support::ScratchDir> scratch_;
    fs::path dir_;
    std::shared_ptr<common::ServiceContainer> container_;
    std::shared_ptr<client::network::NetworkManager> network_;
    std::shared_ptr<client::scene::pvp::PvpScene> pvp_;
    std::shared_ptr<client::scene::market::MarketScene> market_;
    std::shared_ptr<client::scene::inventory::InventoryScene> inventory_;
    std::shared_ptr<client::app::App> app_;
    int peer_ = -1;
    common::protocol::FrameReader reader_;
    std::ostringstream log_;
};

}  // namespace app_test
