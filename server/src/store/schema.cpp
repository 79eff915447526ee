#include "store/schema.h"

#include "log/log.h"

#include <fmt/format.h>

#include <array>

namespace server::store {

namespace {

// Step N turns version N into version N + 1. Never edit a released step:
// add one.
constexpr std::array<const char*, 3> kSteps = {
    R"sql(
CREATE TABLE accounts (
    id       TEXT PRIMARY KEY,
    name     TEXT NOT NULL UNIQUE COLLATE NOCASE,
    key_hash TEXT NOT NULL,
    created  INTEGER NOT NULL
);
CREATE TABLE profiles (
    player            TEXT PRIMARY KEY REFERENCES accounts(id),
    gold              INTEGER NOT NULL CHECK (gold >= 0),
    rating            INTEGER NOT NULL,
    games             INTEGER NOT NULL DEFAULT 0 CHECK (games >= 0),
    wins              INTEGER NOT NULL DEFAULT 0 CHECK (wins >= 0),
    loses             INTEGER NOT NULL DEFAULT 0 CHECK (loses >= 0),
    last_poor_bonus   INTEGER NOT NULL DEFAULT 0,
    inventory_updated INTEGER NOT NULL
);
CREATE INDEX profiles_by_rating ON profiles (rating DESC);
CREATE TABLE inventory_cards (
    player TEXT NOT NULL REFERENCES accounts(id),
    ty     TEXT NOT NULL,
    rarity TEXT NOT NULL CHECK (rarity IN ('Normal', 'Rare', 'Epic', 'Legendary')),
    place  TEXT NOT NULL CHECK (place IN ('deck', 'backpack')),
    count  INTEGER NOT NULL CHECK (count > 0),
    PRIMARY KEY (player, place, ty, rarity)
) WITHOUT ROWID;
CREATE TABLE inventory_items (
    player TEXT NOT NULL REFERENCES accounts(id),
    ty     TEXT NOT NULL,
    count  INTEGER NOT NULL CHECK (count > 0),
    seq    INTEGER NOT NULL,
    PRIMARY KEY (player, ty)
);
)sql",
    // The market. A lot keeps its good in escrow while it is active; sold and
    // expired lots stay as the record of where the good went. The page
    // indexes cover active lots only, in every order a page is asked for,
    // and hold the searched name, so a search never reads the table.
    R"sql(
CREATE TABLE market_lots (
    id          INTEGER PRIMARY KEY,
    seller      TEXT NOT NULL,
    seller_name TEXT NOT NULL,
    seller_key  TEXT NOT NULL,
    kind        TEXT NOT NULL CHECK (kind IN ('card', 'item')),
    ty          TEXT NOT NULL,
    rarity      TEXT CHECK ((kind = 'card' AND rarity IN ('Normal', 'Rare', 'Epic', 'Legendary')) OR
                            (kind = 'item' AND rarity IS NULL)),
    q           INTEGER NOT NULL CHECK (q > 0),
    good_name   TEXT NOT NULL,
    good_key    TEXT NOT NULL,
    price       INTEGER NOT NULL CHECK (price > 0),
    listed_at   INTEGER NOT NULL,
    expires     INTEGER NOT NULL,
    state       TEXT NOT NULL CHECK (state IN ('active', 'sold', 'expired')),
    buyer       TEXT,
    fee         INTEGER,
    closed_at   INTEGER
);
CREATE INDEX market_newest ON market_lots (id, good_key) WHERE state = 'active';
CREATE INDEX market_by_price ON market_lots (price, id, good_key) WHERE state = 'active';
CREATE INDEX market_by_good ON market_lots (good_key, id) WHERE state = 'active';
CREATE INDEX market_by_seller_name ON market_lots (seller_key, id, good_key) WHERE state = 'active';
CREATE INDEX market_by_expiry ON market_lots (expires) WHERE state = 'active';
CREATE INDEX market_by_seller ON market_lots (seller) WHERE state = 'active';
-- How many lots are active, kept by every change that opens or closes one:
-- a deep page is read from whichever end is nearer.
CREATE TABLE market_counts (
    name TEXT PRIMARY KEY,
    n    INTEGER NOT NULL CHECK (n >= 0)
);
INSERT INTO market_counts (name, n) VALUES ('active', 0);
)sql",
    // The stakes of running matches: taken when the bank forms, deleted with
    // the match's result. Rows left at a start belong to matches a stop cut
    // short, and their stakes go back.
    R"sql(
CREATE TABLE match_stakes (
    match    TEXT NOT NULL,
    player   TEXT NOT NULL REFERENCES accounts(id),
    stake    INTEGER NOT NULL CHECK (stake >= 0),
    taken_at INTEGER NOT NULL,
    PRIMARY KEY (match, player)
) WITHOUT ROWID;
)sql",
};

}  // namespace

int latest_schema_version() { return static_cast<int>(kSteps.size()); }

int schema_version(Database& db) {
    db.exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
    auto st = db.prepare("SELECT version FROM schema_version");
    return st.step() ? static_cast<int>(st.int64(0)) : 0;
}

void migrate(Database& db) {
    std::lock_guard lock(db.mutex());
    int version = schema_version(db);
    if (version > latest_schema_version())
        throw StoreError(fmt::format("the store has schema version {}, newer than this server's {}", version,
                                     latest_schema_version()),
                         0);
    for (; version < latest_schema_version(); ++version) {
        Transaction tx(db);
        db.exec(kSteps[static_cast<size_t>(version)]);
        db.exec("DELETE FROM schema_version");
        db.prepare("INSERT INTO schema_version (version) VALUES (?1)").bind_all(int64_t{version + 1}).run();
        tx.commit();
        common::log::info("server::store", "Store upgraded to schema version {}", version + 1);
    }
}

}  // namespace server::store
