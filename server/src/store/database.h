// A thin SQLite layer: one connection, statements whose values are always
// bound (never spliced into the text), and transactions that roll back
// unless committed.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace server::store {

struct StoreError : std::runtime_error {
    StoreError(const std::string& what, int code) : std::runtime_error(what), code(code) {}
    int code;
    bool is_constraint() const { return (code & 0xff) == SQLITE_CONSTRAINT; }
};

class Statement {
  public:
    Statement(sqlite3* db, std::string_view sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int index, int64_t value);
    Statement& bind(int index, std::string_view text);
    Statement& bind(int index, std::nullopt_t);

    // Binds the arguments to ?1, ?2, ... in order.
    template <class... A> Statement& bind_all(const A&... args) {
        int i = 0;
        (bind(++i, args), ...);
        return *this;
    }

    // True while a row is available.
    bool step();
    // Runs a statement that returns no rows.
    void run();

    int64_t int64(int column) const;
    std::string text(int column) const;
    bool is_null(int column) const;

  private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

class Database {
  public:
    // Opens (creating) the file in WAL mode with full synchronous commits.
    explicit Database(const std::filesystem::path& file);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    Statement prepare(std::string_view sql) { return Statement(db_, sql); }
    // Fixed statements without values (schema, pragmas).
    void exec(const char* sql);

    // The connection is shared by every worker; callers hold this while they use it.
    std::mutex& mutex() { return mu_; }

  private:
    sqlite3* db_ = nullptr;
    std::mutex mu_;
};

// BEGIN IMMEDIATE ... COMMIT; rolled back when left without commit().
class Transaction {
  public:
    explicit Transaction(Database& db);
    ~Transaction();
    void commit();

  private:
    Database& db_;
    bool done_ = false;
};

}  // namespace server::store
