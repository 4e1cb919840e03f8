#include "PositionFile.h"

#include <cstring>
#include <string>
#include <system_error>

#include "Log.h"
#include "pairvault/StorageFolders.h"
#include "winapi/text.h"
#include "winapi/whole_file.h"

namespace fs = std::filesystem;

namespace iconplace {

namespace {

constexpr const char* kFileName = "AppPositions.json";

// Renames the file to the first free ".corrupt" name beside it, so that what
// was there is kept for a look later and never overwritten.
void MoveAside(const fs::path& file) {
  std::error_code ec;
  fs::path aside = file.string() + ".corrupt";
  for (int n = 1; fs::exists(aside, ec) && n < 1000; ++n) aside = file.string() + ".corrupt." + std::to_string(n);
  fs::rename(file, aside, ec);
  if (ec) {
    LogLine("cannot move " + file.string() + " aside: " + ec.message());
  } else {
    LogLine("moved the damaged positions aside as " + aside.string() + "; starting empty");
  }
}

}  // namespace

std::optional<fs::path> PositionFileOf(DWORD account) {
  const std::optional<std::u16string> windowsPath = pairvault::internal::UserStoragePath(account, kFileName);
  if (!windowsPath) {
    LogLine("no folder for the positions of account " + std::to_string(account));
    return std::nullopt;
  }
  std::optional<fs::path> host = winapi::internal::ToHostPath(*windowsPath);
  if (!host) LogLine("the positions path of account " + std::to_string(account) + " maps nowhere");
  return host;
}

Positions LoadPositions(DWORD account) {
  const std::optional<fs::path> file = PositionFileOf(account);
  std::error_code ec;
  if (!file || !fs::exists(*file, ec)) return {};
  std::string bytes;
  int error = 0;
  if (!winapi::internal::ReadWholeFile(*file, &bytes, &error)) {
    LogLine("cannot read " + file->string() + ": " + std::strerror(error));
    MoveAside(*file);
    return {};
  }
  std::string why;
  std::optional<Positions> positions = Positions::Parse(bytes, &why);
  if (!positions) {
    LogLine("the positions in " + file->string() + " are damaged: " + why);
    MoveAside(*file);
    return {};
  }
  return std::move(*positions);
}

bool SavePositions(DWORD account, const Positions& positions) {
  const std::optional<fs::path> file = PositionFileOf(account);
  if (!file) return false;
  std::error_code ec;
  fs::create_directories(file->parent_path(), ec);
  const int error = winapi::internal::AtomicWriteFile(*file, positions.Serialize());
  if (error) {
    LogLine("cannot write " + file->string() + ": " + std::strerror(error) + "; the change is not made");
    return false;
  }
  return true;
}

}  // namespace iconplace
