// The demo programs as the tests run them: a command's exit code and
// output, and the pictures it wrote. Header only; a test that includes it
// links pixmill_sim.
#pragma once

#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "pixmill/pixmill.h"
#include "pixmill/pixmill_sim.h"

namespace pandrel::test {

struct ProgramRun {
  int exitCode = -1;
  std::string output;  // stdout and stderr
};

inline ProgramRun RunProgram(const std::string& command) {
  ProgramRun run;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return run;
  char buffer[512];
  while (fgets(buffer, sizeof buffer, pipe)) run.output += buffer;
  const int status = pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// The .png files directly in the folder, by name.
inline std::vector<std::string> PngNamesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (entry.path().extension() == ".png") names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Among the named pictures of the folder, a line "a = b" for each one whose
// size and pixels are those of an earlier one, and "x: unreadable" for one
// that does not decode. Empty when every picture is its own.
inline std::vector<std::string> SamePictures(const std::filesystem::path& folder,
                                             const std::vector<std::string>& names) {
  std::vector<std::string> found;
  std::map<uint64_t, std::string> seen;
  for (const std::string& name : names) {
    HTEXTURE texture = sim::pixmill::ReadPngTexture(folder / name);
    TEXTUREBITS bits{};
    if (texture == nullptr || !LockTextureBits(texture, &bits)) {
      found.push_back(name + ": unreadable");
      if (texture != nullptr) (void)DeleteTexture(texture);
      continue;
    }
    // FNV-1a over the size and the rows.
    uint64_t hash = 14695981039346656037ull;
    auto mix = [&hash](uint8_t byte) { hash = (hash ^ byte) * 1099511628211ull; };
    for (LONG value : {bits.width, bits.height}) {
      for (int shift = 0; shift < 32; shift += 8) mix(static_cast<uint8_t>(value >> shift));
    }
    for (LONG y = 0; y < bits.height; ++y) {
      const BYTE* row = bits.bits + static_cast<size_t>(y) * bits.pitch;
      for (LONG x = 0; x < bits.width * 4; ++x) mix(row[x]);
    }
    (void)UnlockTextureBits(texture);
    (void)DeleteTexture(texture);
    const auto [at, fresh] = seen.emplace(hash, name);
    if (!fresh) found.push_back(name + " = " + at->second);
  }
  return found;
}

}  // namespace pandrel::test
