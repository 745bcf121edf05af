/*
 * Wraps the SQLite C API. Database owns one connection plus a cache of prepared statements keyed
 * by their SQL text. Statement owns one sqlite3_stmt and turns every non-OK result into DbError
 * carrying the connection's error message. Cached resets a shared statement when its handle leaves
 * scope. Transaction begins on construction and rolls back in its destructor unless commit() ran.
 * DatabasePool hands out connections through Lease objects, whose destructors return them to the
 * idle list.
 */
#include "db.hpp"

namespace vireo::service {

namespace {
[[noreturn]] void fail(sqlite3* db, std::string_view what) {
  throw DbError(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}
}  // namespace

Database::Database(const std::filesystem::path& file, bool readOnly) {
  const int flags = readOnly ? SQLITE_OPEN_READONLY
                             : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  // NOMUTEX opens the connection in multi-thread mode, so it must not be used by two threads at
  // once; the pool gives each connection to one lease at a time.
  if (sqlite3_open_v2(file.c_str(), &db_, flags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
    // The handle may exist even on failure. The message is copied before close frees it, and the
    // handle is then closed.
    std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    db_ = nullptr;
    throw DbError("cannot open database " + file.string() + ": " + message);
  }
  // Waits up to 5000 ms for locks held by other connections before a call fails with busy.
  sqlite3_busy_timeout(db_, 5000);
  if (!readOnly) exec("PRAGMA journal_mode=WAL");
  // foreign_keys is a per-connection setting, so every new connection sets it again.
  exec("PRAGMA foreign_keys=ON; PRAGMA synchronous=NORMAL");
}

Database::~Database() {
  // Finalizing the cached statements first lets the connection close at once.
  cache_.clear();
  sqlite3_close_v2(db_);
}

Database::Cached Database::cached(const std::string& sql) {
  auto it = cache_.find(sql);
  // Two Cached handles for the same SQL at the same time share one Statement and its bindings.
  if (it == cache_.end()) it = cache_.emplace(sql, std::make_unique<Statement>(db_, sql)).first;
  return Cached(*it->second);
}

void Database::exec(std::string_view sql) {
  char* error = nullptr;
  const std::string text(sql);
  if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    std::string message = error ? error : "unknown error";
    sqlite3_free(error);
    throw DbError("SQL failed: " + message);
  }
}

Statement Database::prepare(std::string_view sql) { return Statement(db_, sql); }

std::int64_t Database::lastInsertId() const { return sqlite3_last_insert_rowid(db_); }

int Database::changes() const { return sqlite3_changes(db_); }

Statement::Statement(sqlite3* db, std::string_view sql) : db_(db) {
  // Passing the byte length means the SQL need not be null-terminated.
  if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr) != SQLITE_OK)
    fail(db, "prepare");
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

// The moved-from object keeps a null stmt_, and finalizing null does nothing.
Statement::Statement(Statement&& other) noexcept : db_(other.db_), stmt_(other.stmt_) {
  other.stmt_ = nullptr;
}

Statement& Statement::bind(int index, std::int64_t value) {
  if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) fail(db_, "bind");
  return *this;
}

Statement& Statement::bind(int index, double value) {
  if (sqlite3_bind_double(stmt_, index, value) != SQLITE_OK) fail(db_, "bind");
  return *this;
}

Statement& Statement::bind(int index, std::string_view value) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so the view need not outlive the bind.
  if (sqlite3_bind_text64(stmt_, index, value.data(), value.size(), SQLITE_TRANSIENT,
                          SQLITE_UTF8) != SQLITE_OK)
    fail(db_, "bind");
  return *this;
}

Statement& Statement::bindNull(int index) {
  if (sqlite3_bind_null(stmt_, index) != SQLITE_OK) fail(db_, "bind");
  return *this;
}

Statement& Statement::bind(int index, const DbValue& value) {
  if (std::holds_alternative<std::int64_t>(value)) return bind(index, std::get<std::int64_t>(value));
  if (std::holds_alternative<double>(value)) return bind(index, std::get<double>(value));
  if (std::holds_alternative<std::string>(value))
    return bind(index, std::string_view(std::get<std::string>(value)));
  return bindNull(index);
}

bool Statement::step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // Any other code, including busy after the timeout, throws; fail never returns.
  fail(db_, "step");
}

void Statement::run() {
  while (step()) {
  }
}

void Statement::reset() {
  sqlite3_reset(stmt_);
  // Clearing the bindings sets every parameter back to NULL, so values from one use cannot carry
  // into the next use of a cached statement.
  sqlite3_clear_bindings(stmt_);
}

int Statement::parameterCount() const { return sqlite3_bind_parameter_count(stmt_); }
int Statement::columnCount() const { return sqlite3_column_count(stmt_); }
std::string Statement::columnName(int i) const { return sqlite3_column_name(stmt_, i); }
bool Statement::isNull(int i) const { return sqlite3_column_type(stmt_, i) == SQLITE_NULL; }
int Statement::columnType(int i) const { return sqlite3_column_type(stmt_, i); }
std::int64_t Statement::getInt(int i) const { return sqlite3_column_int64(stmt_, i); }
double Statement::getDouble(int i) const { return sqlite3_column_double(stmt_, i); }

std::string Statement::getText(int i) const {
  const auto* text = sqlite3_column_text(stmt_, i);
  // A NULL column gives an empty string, the same as ''; use isNull to tell them apart. Copying by
  // byte count keeps embedded NUL bytes.
  if (!text) return {};
  return std::string(reinterpret_cast<const char*>(text),
                     static_cast<std::size_t>(sqlite3_column_bytes(stmt_, i)));
}

nlohmann::json rowObject(const Statement& stmt, int columns) {
  nlohmann::json row = nlohmann::json::object();
  const int n = columns < 0 ? stmt.columnCount() : columns;
  for (int i = 0; i < n; ++i) {
    switch (stmt.columnType(i)) {
      case SQLITE_INTEGER: row[stmt.columnName(i)] = stmt.getInt(i); break;
      case SQLITE_FLOAT: row[stmt.columnName(i)] = stmt.getDouble(i); break;
      case SQLITE_NULL: row[stmt.columnName(i)] = nullptr; break;
      // TEXT and BLOB both become JSON strings. A later column with the same name overwrites an
      // earlier one.
      default: row[stmt.columnName(i)] = stmt.getText(i); break;
    }
  }
  return row;
}

Transaction::Transaction(Database& db, Kind kind) : db_(db) {
  // BEGIN IMMEDIATE takes the write lock at the start, waiting up to the busy timeout, rather than
  // at the first write.
  db_.exec(kind == Kind::Write ? "BEGIN IMMEDIATE" : "BEGIN");
}

Transaction::~Transaction() {
  if (!done_) {
    // A destructor must not throw, so rollback errors are swallowed.
    try {
      db_.exec("ROLLBACK");
    } catch (...) {
    }
  }
}

void Transaction::commit() {
  db_.exec("COMMIT");
  // done_ is set only after COMMIT succeeds, so a failed commit is still rolled back by the
  // destructor.
  done_ = true;
}

DatabasePool::Lease::~Lease() {
  // A moved-from lease holds no connection and returns nothing.
  if (!db_) return;
  std::lock_guard lock(pool_->mutex_);
  pool_->idle_.push_back(std::move(db_));
}

DatabasePool::Lease DatabasePool::acquire() {
  {
    // The lock is released before a new connection is opened. acquire has no upper limit, so the
    // number of connections grows to match peak concurrency.
    std::lock_guard lock(mutex_);
    if (!idle_.empty()) {
      auto db = std::move(idle_.back());
      idle_.pop_back();
      return Lease(*this, std::move(db));
    }
  }
  return Lease(*this, std::make_unique<Database>(file_));
}

}  // namespace vireo::service
