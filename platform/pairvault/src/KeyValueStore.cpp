#include "KeyValueStore.h"

#include <sqlite3.h>

#include <cstring>
#include <functional>
#include <string>
#include <system_error>

#include "Log.h"

namespace fs = std::filesystem;

namespace pairvault {

namespace {

constexpr const char* kCreateTable = "CREATE TABLE IF NOT EXISTS pairs (key TEXT PRIMARY KEY, value BLOB)";

enum class Verdict { Usable, NotUsable, Unavailable };

// Whether a failure says the file itself cannot serve as a store (not a
// database, damaged, of a format this library cannot read) rather than that
// it cannot be reached now (locked, busy, out of memory or disk, no access).
// Only the latter is worth waiting out; the former is moved aside.
bool IsDamage(int rc) {
  switch (rc & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_NOMEM:
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_INTERRUPT:
    case SQLITE_PROTOCOL:
    case SQLITE_AUTH:
      return false;
    default:
      return true;
  }
}

// Whether an opened connection holds a store we can use. The connection is
// lazy: a file that is not a database only shows itself at the first read.
// The full check, not the quick one: a key index out of step with its table
// passes the quick check, and then a write adds a second row under the key
// while reads keep finding the first.
Verdict Check(sqlite3* db, std::string& why) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check(1)", -1, &stmt, nullptr);
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
      const unsigned char* answer = sqlite3_column_text(stmt, 0);
      std::string text = answer ? reinterpret_cast<const char*>(answer) : "";
      sqlite3_finalize(stmt);
      if (text != "ok") {
        why = "integrity check: " + text;
        return Verdict::NotUsable;
      }
    } else {
      sqlite3_finalize(stmt);
      why = sqlite3_errmsg(db);
      return IsDamage(rc) ? Verdict::NotUsable : Verdict::Unavailable;
    }
  } else {
    sqlite3_finalize(stmt);
    why = sqlite3_errmsg(db);
    return IsDamage(rc) ? Verdict::NotUsable : Verdict::Unavailable;
  }

  char* error = nullptr;
  rc = sqlite3_exec(db, kCreateTable, nullptr, nullptr, &error);
  if (rc != SQLITE_OK) {
    why = error ? error : sqlite3_errstr(rc);
    sqlite3_free(error);
    return IsDamage(rc) ? Verdict::NotUsable : Verdict::Unavailable;
  }
  // A table of that name but of another shape is not ours to use.
  rc = sqlite3_prepare_v2(db, "SELECT key, value FROM pairs LIMIT 0", -1, &stmt, nullptr);
  sqlite3_finalize(stmt);
  if (rc != SQLITE_OK) {
    why = std::string("table of another shape: ") + sqlite3_errmsg(db);
    return IsDamage(rc) ? Verdict::NotUsable : Verdict::Unavailable;
  }
  return Verdict::Usable;
}

fs::path WithSuffix(const fs::path& file, const std::string& suffix) {
  fs::path result = file;
  result += suffix;
  return result;
}

// Moves the file, and any journal that belongs to it, aside under the first
// free ".corrupt" name. A stale journal left beside the fresh file would be
// played back into it, so the journals move with the file.
bool MoveAside(const fs::path& file) {
  std::string suffix = ".corrupt";
  std::error_code ec;
  for (int n = 1; fs::exists(WithSuffix(file, suffix), ec) && n < 1000; ++n) {
    suffix = ".corrupt." + std::to_string(n);
  }
  if (fs::exists(WithSuffix(file, suffix), ec)) return false;
  fs::rename(file, WithSuffix(file, suffix), ec);
  if (ec) {
    LogLine("pairvault: cannot move the damaged store " + file.string() + " aside: " + ec.message());
    return false;
  }
  LogLine("pairvault: moved the damaged store aside as " + WithSuffix(file, suffix).string());
  for (const char* journal : {"-journal", "-wal", "-shm"}) {
    fs::path from = WithSuffix(file, journal);
    if (fs::exists(from, ec)) fs::rename(from, WithSuffix(file, suffix + journal), ec);
  }
  return true;
}

}  // namespace

std::unique_ptr<KeyValueStore> KeyValueStore::Open(const fs::path& file, uint32_t lockTimeoutMs) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    // A store made here holds nothing yet: its table is created without
    // waiting for the disk, as a crash can lose nothing of it (a damaged
    // file is moved aside at the next open). Its first write syncs.
    std::error_code ec;
    const bool fresh = !fs::exists(file, ec) || fs::file_size(file, ec) == 0;
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) {
      LogLine("pairvault: cannot open " + file.string() + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
      sqlite3_close_v2(db);
      return nullptr;
    }
    sqlite3_busy_timeout(db, static_cast<int>(lockTimeoutMs));
    if (fresh) (void)sqlite3_exec(db, "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
    std::string why;
    Verdict verdict = Check(db, why);
    if (fresh) (void)sqlite3_exec(db, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
    if (verdict == Verdict::Usable) return std::unique_ptr<KeyValueStore>(new KeyValueStore(file, db));
    sqlite3_close_v2(db);
    if (verdict == Verdict::Unavailable) {
      LogLine("pairvault: cannot use " + file.string() + " now: " + why);
      return nullptr;
    }
    LogLine("pairvault: " + file.string() + " is not a usable store (" + why + ")");
    if (attempt > 0 || !MoveAside(file)) return nullptr;
  }
  return nullptr;
}

std::unique_ptr<KeyValueStore> KeyValueStore::FromBytes(const void* data, size_t size) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
    sqlite3_close_v2(db);
    return nullptr;
  }
  // SQLite owns the copy from here, and may grow it for writes.
  auto* copy = static_cast<unsigned char*>(sqlite3_malloc64(size > 0 ? size : 1));
  if (copy == nullptr) {
    sqlite3_close_v2(db);
    return nullptr;
  }
  if (size > 0) std::memcpy(copy, data, size);
  if (sqlite3_deserialize(db, "main", copy, static_cast<sqlite3_int64>(size), static_cast<sqlite3_int64>(size),
                          SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE) != SQLITE_OK) {
    sqlite3_close_v2(db);
    return nullptr;
  }
  std::string why;
  if (Check(db, why) != Verdict::Usable) {
    sqlite3_close_v2(db);
    return nullptr;
  }
  return std::unique_ptr<KeyValueStore>(new KeyValueStore("(memory)", db));
}

KeyValueStore::KeyValueStore(fs::path file, sqlite3* db) : m_file(std::move(file)), m_db(db) {}

KeyValueStore::~KeyValueStore() {
  if (m_lockDepth > 0) {
    LogLine("pairvault: " + m_file.string() + " closed while its lock is held; committing");
    m_lockDepth = 1;
    (void)Unlock();
  }
  sqlite3_close_v2(m_db);
}

void KeyValueStore::Fail(const char* what) const {
  LogLine(std::string("pairvault: ") + what + " failed on " + m_file.string() + ": " + sqlite3_errmsg(m_db));
}

bool KeyValueStore::Exec(const char* sql) {
  if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK) return true;
  Fail(sql);
  return false;
}

bool KeyValueStore::Lock() {
  std::lock_guard guard(m_mutex);
  if (m_lockDepth == 0 && !Exec("BEGIN IMMEDIATE")) return false;
  ++m_lockDepth;
  return true;
}

bool KeyValueStore::Unlock() {
  std::lock_guard guard(m_mutex);
  if (m_lockDepth == 0) return false;
  if (--m_lockDepth > 0) return true;
  if (Exec("COMMIT")) return true;
  // A commit that cannot finish leaves the transaction open; end it so the
  // file is not locked for ever, and say that the writes are gone.
  LogLine("pairvault: the writes made under the lock of " + m_file.string() + " are lost");
  (void)Exec("ROLLBACK");
  return false;
}

std::optional<KeyValueStore::Value> KeyValueStore::Read(const char* key, Kind wanted) {
  if (!key) return std::nullopt;
  std::lock_guard guard(m_mutex);
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(m_db, "SELECT value FROM pairs WHERE key = ?1", -1, &stmt, nullptr) != SQLITE_OK) {
    Fail("read");
    return std::nullopt;
  }
  sqlite3_bind_text(stmt, 1, key, -1, SQLITE_TRANSIENT);
  std::optional<Value> result;
  int rc = sqlite3_step(stmt);
  if (rc == SQLITE_ROW) {
    int type = sqlite3_column_type(stmt, 0);
    if (wanted == Kind::Integer && type == SQLITE_INTEGER) {
      result = Value{Kind::Integer, sqlite3_column_int64(stmt, 0), {}, {}};
    } else if (wanted == Kind::Text && type == SQLITE_TEXT) {
      auto* units = static_cast<const char16_t*>(sqlite3_column_text16(stmt, 0));
      int bytes = sqlite3_column_bytes16(stmt, 0);
      result = Value{Kind::Text, 0, std::u16string(units ? units : u"", static_cast<size_t>(bytes) / 2), {}};
    } else if (wanted == Kind::Blob && type == SQLITE_BLOB) {
      auto* bytes = static_cast<const uint8_t*>(sqlite3_column_blob(stmt, 0));
      int count = sqlite3_column_bytes(stmt, 0);
      result = Value{Kind::Blob, 0, {}, std::vector<uint8_t>(bytes, bytes + count)};
    }
  } else if (rc != SQLITE_DONE) {
    Fail("read");
  }
  sqlite3_finalize(stmt);
  return result;
}

std::optional<uint32_t> KeyValueStore::GetDword(const char* key) {
  auto value = Read(key, Kind::Integer);
  if (!value) return std::nullopt;
  if (value->integer < 0 || value->integer > 0xFFFFFFFFll) {
    LogLine("pairvault: the value of " + std::string(key) + " in " + m_file.string() + " is not a dword");
    return std::nullopt;
  }
  return static_cast<uint32_t>(value->integer);
}

std::optional<std::u16string> KeyValueStore::GetText(const char* key) {
  auto value = Read(key, Kind::Text);
  if (!value) return std::nullopt;
  return std::move(value->text);
}

std::optional<std::vector<uint8_t>> KeyValueStore::GetBlob(const char* key) {
  auto value = Read(key, Kind::Blob);
  if (!value) return std::nullopt;
  return std::move(value->blob);
}

namespace {

bool WriteValue(sqlite3* db, const char* key, const std::function<int(sqlite3_stmt*)>& bindValue) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO pairs (key, value) VALUES (?1, ?2)", -1, &stmt, nullptr) !=
      SQLITE_OK) {
    return false;
  }
  sqlite3_bind_text(stmt, 1, key, -1, SQLITE_TRANSIENT);
  bool ok = bindValue(stmt) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_DONE;
  sqlite3_finalize(stmt);
  return ok;
}

}  // namespace

bool KeyValueStore::SetDword(const char* key, uint32_t value) {
  if (!key) return false;
  std::lock_guard guard(m_mutex);
  if (WriteValue(m_db, key, [value](sqlite3_stmt* stmt) { return sqlite3_bind_int64(stmt, 2, value); })) return true;
  Fail("write");
  return false;
}

bool KeyValueStore::SetText(const char* key, const std::u16string& text) {
  if (!key) return false;
  std::lock_guard guard(m_mutex);
  auto bind = [&text](sqlite3_stmt* stmt) {
    return sqlite3_bind_text16(stmt, 2, text.data(), static_cast<int>(text.size() * 2), SQLITE_TRANSIENT);
  };
  if (WriteValue(m_db, key, bind)) return true;
  Fail("write");
  return false;
}

bool KeyValueStore::SetBlob(const char* key, const void* data, uint32_t bytes) {
  if (!key || (!data && bytes > 0)) return false;
  std::lock_guard guard(m_mutex);
  // A zero-length blob is bound from a dummy address: a null pointer would
  // store NULL, which no getter reads back.
  static const uint8_t kEmpty = 0;
  const void* source = bytes > 0 ? data : &kEmpty;
  auto bind = [source, bytes](sqlite3_stmt* stmt) {
    return sqlite3_bind_blob64(stmt, 2, source, bytes, SQLITE_TRANSIENT);
  };
  if (WriteValue(m_db, key, bind)) return true;
  Fail("write");
  return false;
}

bool KeyValueStore::Delete(const char* key) {
  if (!key) return false;
  std::lock_guard guard(m_mutex);
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(m_db, "DELETE FROM pairs WHERE key = ?1", -1, &stmt, nullptr) != SQLITE_OK) {
    Fail("delete");
    return false;
  }
  sqlite3_bind_text(stmt, 1, key, -1, SQLITE_TRANSIENT);
  bool ok = sqlite3_step(stmt) == SQLITE_DONE;
  sqlite3_finalize(stmt);
  if (!ok) Fail("delete");
  return ok;
}

}  // namespace pairvault
