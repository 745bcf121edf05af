// Thin RAII layer over SQLite: connections, prepared statements with bound
// parameters, transactions and a small connection pool for the server threads.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

namespace vireo::service {

class DbError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A value bound to a statement parameter.
using DbValue = std::variant<std::monostate, std::int64_t, double, std::string>;

class Statement;

class Database {
 public:
  // Opens (and creates) the file; WAL journal, foreign keys, busy timeout.
  explicit Database(const std::filesystem::path& file, bool readOnly = false);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  void exec(std::string_view sql);
  Statement prepare(std::string_view sql);
  // A statement kept for reuse on this connection; it is reset when the
  // returned handle goes out of scope.
  class Cached;
  Cached cached(const std::string& sql);
  std::int64_t lastInsertId() const;
  int changes() const;
  sqlite3* handle() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
  std::unordered_map<std::string, std::unique_ptr<Statement>> cache_;
};

class Statement {
 public:
  Statement(sqlite3* db, std::string_view sql);
  ~Statement();
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&&) = delete;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& bind(int index, std::int64_t value);
  Statement& bind(int index, int value) { return bind(index, static_cast<std::int64_t>(value)); }
  Statement& bind(int index, double value);
  Statement& bind(int index, std::string_view value);
  Statement& bind(int index, const char* value) { return bind(index, std::string_view(value)); }
  Statement& bind(int index, const std::string& value) { return bind(index, std::string_view(value)); }
  Statement& bind(int index, const DbValue& value);
  Statement& bindNull(int index);

  // Advances to the next row; false when done.
  bool step();
  // Runs a statement that returns no rows.
  void run();
  void reset();

  int parameterCount() const;
  int columnCount() const;
  std::string columnName(int i) const;
  bool isNull(int i) const;
  std::int64_t getInt(int i) const;
  double getDouble(int i) const;
  std::string getText(int i) const;
  int columnType(int i) const;

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

class Database::Cached {
 public:
  explicit Cached(Statement& stmt) : stmt_(&stmt) {}
  ~Cached() { stmt_->reset(); }
  Cached(const Cached&) = delete;
  Cached& operator=(const Cached&) = delete;
  Statement& operator*() const { return *stmt_; }
  Statement* operator->() const { return stmt_; }

 private:
  Statement* stmt_;
};

// The current row as a JSON object keyed by column name; `columns` limits it
// to the first columns (all when negative).
nlohmann::json rowObject(const Statement& stmt, int columns = -1);

// Commits on commit(), rolls back when destroyed without it. A read
// transaction sees one snapshot of the database for its whole length.
class Transaction {
 public:
  enum class Kind { Write, Read };
  explicit Transaction(Database& db, Kind kind = Kind::Write);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void commit();

 private:
  Database& db_;
  bool done_ = false;
};

// Connections handed out to request threads, one at a time each.
class DatabasePool {
 public:
  explicit DatabasePool(std::filesystem::path file) : file_(std::move(file)) {}

  class Lease {
   public:
    Lease(DatabasePool& pool, std::unique_ptr<Database> db) : pool_(&pool), db_(std::move(db)) {}
    ~Lease();
    Lease(Lease&& other) noexcept = default;
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    Lease& operator=(Lease&&) = delete;
    Database& operator*() const { return *db_; }
    Database* operator->() const { return db_.get(); }

   private:
    DatabasePool* pool_;
    std::unique_ptr<Database> db_;
  };

  Lease acquire();
  const std::filesystem::path& file() const { return file_; }

 private:
  std::filesystem::path file_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<Database>> idle_;
};

}  // namespace vireo::service
