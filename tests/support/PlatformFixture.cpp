#include "support/PlatformFixture.h"

#include <cstdlib>

#include "winapi/dispatch_sim.h"

namespace fs = std::filesystem;

namespace pandrel::test {

namespace {

fs::path FromEnv(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return value && *value ? fs::path(value) : fs::path(fallback);
}

}  // namespace

fs::path BuildBinDir() { return FromEnv("PANDREL_BIN_DIR", PANDREL_BIN_DIR_DEFAULT); }
fs::path SourceDir() { return FromEnv("PANDREL_SOURCE_DIR", PANDREL_SOURCE_DIR_DEFAULT); }

void PlatformFixture::SetUp() {
  if (m_options.binSource.empty()) m_options.binSource = BuildBinDir();
  if (m_options.resSource.empty()) m_options.resSource = SourceDir() / "res";
  m_platform = std::make_unique<sim::PlatformRoot>(m_options);
}

void PlatformFixture::TearDown() { m_platform.reset(); }

void PlatformFixture::RemoveBinFile(std::string_view name) {
  std::error_code ec;
  fs::remove(m_platform->BinFile(name), ec);
}

size_t PlatformFixture::RunUntilIdle() { return sim::winapi::RunUntilIdle(); }
void PlatformFixture::AdvanceAndRun(uint64_t ms) { sim::winapi::AdvanceAndRun(ms); }
bool PlatformFixture::RunUntil(const std::function<bool()>& pred, uint32_t realTimeoutMs) {
  return sim::winapi::RunUntil(pred, realTimeoutMs);
}

}  // namespace pandrel::test
