// Key-value storage files under the kill harness: a process killed at any
// moment of a write under the storage lock leaves every value as it was or
// every value as the write set it, and the keys no write touches stay.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "pairvault/pairvault.h"
#include "pairvault/pairvault_sim.h"
#include "platform/winapi/FsTestRoot.h"
#include "support/KillHarness.h"
#include "winapi/root_sim.h"

namespace fs = std::filesystem;

namespace {

using pandrel::test::KillSafeRead;

constexpr LPCWSTR kStore = u"C:\\KillSafe\\store.db";
constexpr size_t kPayload = 8192;
constexpr size_t kBlob = 4096;
constexpr int kKept = 100;

std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }
std::string KeptKey(int i) { return "kept" + std::to_string(i); }
std::u16string KeptText(int i) { return u"text " + Wide(std::to_string(i * 11)); }

// The blob of a generation: the payload's bytes, backwards.
std::vector<uint8_t> Blob(uint32_t generation) {
  const std::string text = pandrel::test::KillSafePayload(generation, kBlob);
  return std::vector<uint8_t>(text.rbegin(), text.rend());
}

class KeyValueStorageKillSafeTest : public fstest::FsTestRoot {
 protected:
  void TearDown() override {
    sim::pairvault::Reset();
    FsTestRoot::TearDown();
  }
};

// Every handle is opened and closed within one call: no database connection
// may be open across the harness's fork.
KillSafeRead ReadStore() {
  const DWORD store = OpenKeyValueStorageW(kStore);
  if (!store) return KillSafeRead::Damaged("the store does not open");
  KillSafeRead result = [store]() -> KillSafeRead {
    std::vector<WCHAR> text(kPayload + 16);
    for (int i = 0; i < kKept; ++i) {
      DWORD units = static_cast<DWORD>(text.size());
      if (!GetText(store, KeptKey(i).c_str(), text.data(), &units) || std::u16string(text.data()) != KeptText(i)) {
        return KillSafeRead::Damaged(KeptKey(i) + " is missing or changed");
      }
    }
    DWORD units = static_cast<DWORD>(text.size());
    if (!GetText(store, "payload", text.data(), &units)) return KillSafeRead::Damaged("the payload is missing");
    const std::u16string payload(text.data(), units);
    KillSafeRead found = KillSafeRead::Payload(std::string(payload.begin(), payload.end()), kPayload);
    if (!found.generation) return found;
    DWORD generation = 0;
    if (!GetDword(store, "generation", &generation) || generation != *found.generation) {
      return KillSafeRead::Damaged("the generation number does not go with the payload");
    }
    std::vector<uint8_t> blob(kBlob + 16);
    DWORD bytes = static_cast<DWORD>(blob.size());
    if (!GetBlob(store, "blob", blob.data(), &bytes) || std::vector<uint8_t>(blob.begin(), blob.begin() + bytes) !=
                                                          Blob(*found.generation)) {
      return KillSafeRead::Damaged("the blob does not go with the payload");
    }
    return found;
  }();
  CloseKeyValueStorage(store);
  // A store found damaged would have been moved aside and replaced.
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(sim::winapi::HostPath(u"C:\\KillSafe"), ec)) {
    if (entry.path().filename().string().find(".corrupt") != std::string::npos) {
      return KillSafeRead::Damaged("the store was set aside as " + entry.path().filename().string());
    }
  }
  return result;
}

TEST_F(KeyValueStorageKillSafeTest, AKilledLockedWriteLeavesTheOldOrTheNewValues) {
  pandrel::test::KillSafeStore store;
  store.name = "key-value storage";
  store.prepare = [] {
    const DWORD handle = OpenKeyValueStorageW(kStore);
    ASSERT_NE(handle, 0u);
    for (int i = 0; i < kKept; ++i) ASSERT_TRUE(SetText(handle, KeptKey(i).c_str(), KeptText(i).c_str()));
    ASSERT_TRUE(CloseKeyValueStorage(handle));
  };
  store.write = [](uint32_t generation) {
    const DWORD handle = OpenKeyValueStorageW(kStore);
    if (!handle) return;
    const std::u16string payload = Wide(pandrel::test::KillSafePayload(generation, kPayload));
    const std::vector<uint8_t> blob = Blob(generation);
    if (GetStorageLock(handle)) {
      (void)SetText(handle, "payload", payload.c_str());
      (void)SetDword(handle, "generation", generation);
      (void)SetBlob(handle, "blob", blob.data(), static_cast<DWORD>(blob.size()));
      (void)ReleaseStorageLock(handle);
    }
    (void)CloseKeyValueStorage(handle);
  };
  store.read = ReadStore;
  pandrel::test::ExpectKillSafe(store);
}

}  // namespace
