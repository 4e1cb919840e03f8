// The temporary files that writers killed mid-write leave beside a file: the
// next write of that file and the next open of its store remove those of
// processes that have ended, never those of a live process.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "FsTestRoot.h"
#include "winapi/file.h"
#include "winapi/file_sim.h"
#include "winapi/ini.h"
#include "winapi/registry.h"

namespace fs = std::filesystem;
using fstest::FsTestRoot;

namespace {

// The id of a process that has ended and been waited for.
pid_t EndedProcess() {
  const pid_t pid = fork();
  if (pid == 0) _exit(0);
  int status = 0;
  waitpid(pid, &status, 0);
  return pid;
}

struct Leftover {
  const char* what;
  fs::path path;
  bool stale;  // removed by the sweep
};

// What may lie beside `target` after earlier runs: the temporaries of an
// ended writer (also of the older form, which named no target), of this
// process, of a live process, of an ended writer of another file, and a file
// that only looks like one.
std::vector<Leftover> Plant(const fs::path& target) {
  const pid_t ended = EndedProcess();
  const fs::path folder = target.parent_path();
  std::vector<Leftover> leftovers = {
      {"an ended writer's", sim::winapi::TemporaryFileOf(target, ended, 3), true},
      {"an ended writer's, older form", folder / (".pandrel-tmp-" + std::to_string(ended) + "-7"), true},
      {"this process's", sim::winapi::TemporaryFileOf(target, getpid(), 9), false},
      {"a live process's", sim::winapi::TemporaryFileOf(target, getppid(), 1), false},
      {"an ended writer's of another file", sim::winapi::TemporaryFileOf(folder / "other.dat", ended, 3), false},
      {"not a temporary", folder / ".pandrel-tmp-notes", false},
  };
  for (const Leftover& leftover : leftovers) {
    fs::create_directories(folder);
    std::ofstream(leftover.path, std::ios::binary) << "half a copy";
  }
  return leftovers;
}

std::u16string ReadIni(const char16_t* file) {
  WCHAR buffer[64];
  const DWORD n = GetPrivateProfileStringW(u"s", u"k", u"", buffer, 64, file);
  return std::u16string(buffer, n);
}

void WriteRegistry(const char16_t* value) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Sweep", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr),
            ERROR_SUCCESS);
  const std::u16string data(value);
  EXPECT_EQ(RegSetValueExW(key, u"v", 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                           static_cast<DWORD>((data.size() + 1) * 2)),
            ERROR_SUCCESS);
  RegCloseKey(key);
}

std::u16string ReadRegistry() {
  WCHAR buffer[64];
  DWORD size = sizeof buffer;
  if (RegGetValueW(HKEY_CURRENT_USER, u"Software\\Sweep", u"v", RRF_RT_REG_SZ, nullptr, buffer, &size) !=
      ERROR_SUCCESS) {
    return u"<none>";
  }
  return std::u16string(buffer, size / 2 - 1);
}

using StaleTemporariesTest = FsTestRoot;

TEST_F(StaleTemporariesTest, TheNextWriteOrOpenRemovesOnlyThoseOfEndedWriters) {
  const fs::path registry = m_root / "registry.json";
  struct Row {
    const char* what;
    fs::path target;
    std::function<void()> before;  // brings the store to where the trigger is the next step
    std::function<void()> trigger;
  };
  const Row rows[] = {
      {"a write of an INI file", Host(u"C:\\cfg\\written.ini"),
       [] { EXPECT_EQ(ReadIni(u"C:\\cfg\\written.ini"), u""); },
       [] {
         EXPECT_TRUE(WritePrivateProfileStringW(u"s", u"k", u"new", u"C:\\cfg\\written.ini"));
         EXPECT_EQ(ReadIni(u"C:\\cfg\\written.ini"), u"new");
       }},
      {"the first open of an INI file", Host(u"C:\\cfg\\opened.ini"),
       [this] { WriteHost(Host(u"C:\\cfg\\opened.ini"), "[s]\r\nk=old\r\n"); },
       [] { EXPECT_EQ(ReadIni(u"C:\\cfg\\opened.ini"), u"old"); }},
      {"a copy onto a file", Host(u"C:\\cfg\\copied.ini"),
       [this] { WriteHost(Host(u"C:\\cfg\\source.ini"), "[s]\r\nk=copied\r\n"); },
       [this] {
         EXPECT_TRUE(CopyFileW(u"C:\\cfg\\source.ini", u"C:\\cfg\\copied.ini", FALSE));
         EXPECT_EQ(ReadHost(Host(u"C:\\cfg\\copied.ini")), "[s]\r\nk=copied\r\n");
       }},
      {"a write of the registry", registry, [] { WriteRegistry(u"old"); },
       [] {
         WriteRegistry(u"new");
         EXPECT_EQ(ReadRegistry(), u"new");
       }},
      {"the next open of the registry", registry, [] { WriteRegistry(u"kept"); },
       [this] {
         sim::winapi::SetRoot(m_root);  // the store is read again, as in a new process
         EXPECT_EQ(ReadRegistry(), u"kept");
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    row.before();
    const std::vector<Leftover> leftovers = Plant(row.target);
    row.trigger();
    for (const Leftover& leftover : leftovers) {
      SCOPED_TRACE(leftover.what);
      EXPECT_EQ(fs::exists(leftover.path), !leftover.stale);
    }
    for (const Leftover& leftover : leftovers) fs::remove(leftover.path);
  }
}

TEST_F(StaleTemporariesTest, TheNamesCarryTheWriterAndTheTarget) {
  const fs::path target = m_root / "drives/c/settings.ini";
  const std::string mine = sim::winapi::TemporaryFileOf(target, getpid(), 0).filename().string();
  EXPECT_EQ(mine.rfind(".pandrel-tmp-", 0), 0u) << mine;
  EXPECT_NE(mine.find("-" + std::to_string(getpid()) + "-"), std::string::npos) << mine;
  // Beside the target, distinct for another target of the same folder, and
  // short whatever the target's name.
  EXPECT_EQ(sim::winapi::TemporaryFileOf(target, 1, 0).parent_path(), target.parent_path());
  EXPECT_NE(sim::winapi::TemporaryFileOf(target, 1, 0), sim::winapi::TemporaryFileOf(m_root / "drives/c/o.ini", 1, 0));
  const fs::path longName = m_root / std::string(250, 'n');
  EXPECT_LT(sim::winapi::TemporaryFileOf(longName, 4194304, 4000000000u).filename().string().size(), 64u);
}

}  // namespace
