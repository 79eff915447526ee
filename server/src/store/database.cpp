/*
 * Wraps one SQLite connection. Database opens it with WAL, full sync and foreign keys; Statement
 * prepares, binds, steps and reads; Transaction brackets several statements. Every failure becomes
 * a StoreError carrying SQLite's text and code. The extended code is kept, so is_constraint masks
 * it down to its primary code.
 */
#include "store/database.h"

#include "log/log.h"

#include <fmt/format.h>

namespace server::store {

namespace {

// With a connection the message comes from it; without one only the return code can be described.
[[noreturn]] void fail(sqlite3* db, int code, std::string_view what) {
    throw StoreError(fmt::format("{}: {}", what, db ? sqlite3_errmsg(db) : sqlite3_errstr(code)),
                     db ? sqlite3_extended_errcode(db) : code);
}

}  // namespace

Statement::Statement(sqlite3* db, std::string_view sql) : db_(db) {
    int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr);
    if (rc != SQLITE_OK) fail(db, rc, "prepare");
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

Statement& Statement::bind(int index, int64_t value) {
    int rc = sqlite3_bind_int64(stmt_, index, value);
    if (rc != SQLITE_OK) fail(db_, rc, "bind");
    return *this;
}

Statement& Statement::bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the view may end right after bind.
    int rc = sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    if (rc != SQLITE_OK) fail(db_, rc, "bind");
    return *this;
}

Statement& Statement::bind(int index, std::nullopt_t) {
    int rc = sqlite3_bind_null(stmt_, index);
    if (rc != SQLITE_OK) fail(db_, rc, "bind");
    return *this;
}

bool Statement::step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    fail(db_, rc, "step");
}

void Statement::run() {
    while (step()) {
    }
}

int64_t Statement::int64(int column) const { return sqlite3_column_int64(stmt_, column); }

bool Statement::is_null(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

std::string Statement::text(int column) const {
    auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    // A NULL column yields a null pointer and thus an empty string. The byte count keeps text with
    // embedded NUL bytes whole.
    return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(stmt_, column))) : std::string();
}

Database::Database(const std::filesystem::path& file) {
    int rc = sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) {
        // sqlite3_open_v2 can hand back a handle even when it fails, so the message is read from
        // it and the handle is closed before throwing.
        std::string why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        sqlite3_close(db_);
        throw StoreError(fmt::format("cannot open {}: {}", file.string(), why), rc);
    }
    // Waits up to 5 seconds on a locked database before a statement fails as busy.
    sqlite3_busy_timeout(db_, 5000);
    // WAL keeps readers off the writer's back; FULL makes every commit durable
    // on disk, not only in the page cache, before a change is reported.
    exec("PRAGMA journal_mode=WAL");
    exec("PRAGMA synchronous=FULL");
    exec("PRAGMA foreign_keys=ON");
}

Database::~Database() {
    if (db_) sqlite3_close(db_);
}

void Database::exec(const char* sql) {
    char* message = nullptr;
    int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        std::string why = message ? message : sqlite3_errstr(rc);
        sqlite3_free(message);
        throw StoreError(fmt::format("{}: {}", sql, why), rc);
    }
}

// IMMEDIATE takes the write lock at BEGIN, so a started transaction is not refused it halfway
// through.
Transaction::Transaction(Database& db) : db_(db) { db_.exec("BEGIN IMMEDIATE"); }

Transaction::~Transaction() {
    if (done_) return;
    // A destructor must not throw, so a failed rollback is only logged.
    try {
        db_.exec("ROLLBACK");
    } catch (const StoreError& e) {
        common::log::error("server::store", "Rollback failed: {}", e.what());
    }
}

void Transaction::commit() {
    // If COMMIT throws, done_ stays false and the destructor rolls back.
    db_.exec("COMMIT");
    done_ = true;
}

}  // namespace server::store
