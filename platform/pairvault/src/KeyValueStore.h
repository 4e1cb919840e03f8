// One open storage file: an SQLite connection with the lock depth of its
// handle. Thread-safe; every operation holds the store's mutex.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace pairvault {

class KeyValueStore {
 public:
  // Opens the file, creating it when missing (its folder must exist). A file that is
  // not a usable store is moved aside and replaced by a fresh one. Null when
  // the file cannot be opened at all.
  static std::unique_ptr<KeyValueStore> Open(const std::filesystem::path& file, uint32_t lockTimeoutMs);
  // A store over a copy of a file's bytes held in memory, with the checks
  // Open makes; null when the bytes are not a usable store. Nothing touches a
  // file: for the fuzz target of the store's reader.
  static std::unique_ptr<KeyValueStore> FromBytes(const void* data, size_t size);
  ~KeyValueStore();
  KeyValueStore(const KeyValueStore&) = delete;
  KeyValueStore& operator=(const KeyValueStore&) = delete;

  const std::filesystem::path& File() const { return m_file; }

  [[nodiscard]] bool Lock();
  [[nodiscard]] bool Unlock();

  [[nodiscard]] std::optional<uint32_t> GetDword(const char* key);
  [[nodiscard]] bool SetDword(const char* key, uint32_t value);
  [[nodiscard]] std::optional<std::u16string> GetText(const char* key);
  [[nodiscard]] bool SetText(const char* key, const std::u16string& text);
  [[nodiscard]] std::optional<std::vector<uint8_t>> GetBlob(const char* key);
  [[nodiscard]] bool SetBlob(const char* key, const void* data, uint32_t bytes);
  [[nodiscard]] bool Delete(const char* key);

 private:
  KeyValueStore(std::filesystem::path file, sqlite3* db);

  enum class Kind { Integer, Text, Blob };
  struct Value {
    Kind kind;
    int64_t integer = 0;
    std::u16string text;
    std::vector<uint8_t> blob;
  };
  std::optional<Value> Read(const char* key, Kind wanted);
  bool Exec(const char* sql);
  void Fail(const char* what) const;

  std::filesystem::path m_file;
  sqlite3* m_db = nullptr;
  int m_lockDepth = 0;
  std::mutex m_mutex;
};

}  // namespace pairvault
