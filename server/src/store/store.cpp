/*
 * Opens the database, migrates its schema inside the initializer list, then builds each view over
 * the already migrated file.
 */
#include "store/store.h"

#include "store/schema.h"

namespace server::store {

namespace {
// Runs the migration and hands the same database back, so the call can sit in the initializer list
// before the first view (players) is built over it.
Database& migrated(Database& db) {
    migrate(db);
    return db;
}
}  // namespace

Store::Store(const std::filesystem::path& file, std::string house_id)
    : db_(file), players(migrated(db_)), inventories(db_), market(db_, std::move(house_id)), matches(db_) {}

}  // namespace server::store
