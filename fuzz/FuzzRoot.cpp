#include "FuzzRoot.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

#include "sharedkit/ZRLog.h"
#include "sharedkit/sharedkit_sim.h"
#include "winapi/clock_sim.h"
#include "winapi/dispatch_sim.h"
#include "winapi/root_sim.h"

namespace fs = std::filesystem;

namespace pandrel::fuzz {

namespace {

fs::path g_root;

void RemoveRoot() {
  std::error_code ec;
  fs::remove_all(g_root, ec);
}

// A record whose texts are all too long to live inside their strings: one
// that replaces it later never takes more blocks than it gives back.
void Log(LPCWSTR format, ...) {
  tagLogObj record{};
  record.level = 1;
  record.sourceFile = u"the platform root of the fuzz target";
  record.function = u"the records that fill the log's list";
  va_list args;
  va_start(args, format);
  ZRLog_DoZRLogVW(&record, u"a tag as long as any the platform uses", format, args);
  va_end(args);
}

fs::path MakeRoot() {
  std::string pattern = (fs::temp_directory_path() / "pandrel-fuzz-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("fuzz: cannot create a temporary platform root");
    std::abort();
  }
  return pattern;
}

}  // namespace

const fs::path& Root() {
  if (!g_root.empty()) return g_root;
  g_root = MakeRoot();
  std::atexit(RemoveRoot);
  sim::winapi::SetRoot(g_root);
  sim::clock::UseVirtual();
  sim::winapi::SetUiThread();
  std::error_code ec;
  fs::create_directories(HostPath(u"C:\\fuzz"), ec);
  for (const char16_t* folder : {u"xtml", u"strings", u"skin"}) {
    fs::create_directories(HostPath(std::u16string(kResFolder) + folder), ec);
  }
  // Millions of runs would otherwise fill a log file; the records still go
  // through the formatting.
  sim::sharedkit::SetLogFile(u"");
  sim::sharedkit::SetResourceFolder(kResFolder);
  // The log keeps its last records; with the list full, a run that logs frees
  // as much as it takes, and libFuzzer does not suspect every such run of a
  // leak (each suspicion costs a scan of the heap).
  for (size_t i = 0; i < sim::sharedkit::kLogRecordCapacity; ++i) Log(u"record %zu of the records that fill the list", i);
  return g_root;
}

fs::path HostPath(std::u16string_view windowsPath) {
  (void)Root();
  return sim::winapi::HostPath(windowsPath);
}

bool WriteFile(const fs::path& file, const uint8_t* data, size_t size) {
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  FILE* out = std::fopen(file.c_str(), "wb");
  if (!out) return false;
  const bool ok = size == 0 || std::fwrite(data, 1, size, out) == size;
  return std::fclose(out) == 0 && ok;
}

}  // namespace pandrel::fuzz

// Every target starts on the root, also those that never touch a file: the
// platform's log and its clock are set up before the first run.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  (void)pandrel::fuzz::Root();
  return 0;
}
