#include "testbed/PlatformRoot.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <system_error>

#include "OXHttp/OXHttp_sim.h"
#include "datahub/datahub_sim.h"
#include "deployer/deployer_sim.h"
#include "iconplace/iconplace_sim.h"
#include "infohub/infohub_sim.h"
#include "notifybridge/notifybridge_sim.h"
#include "orvixcore/orvixcore_sim.h"
#include "sharebroker/sharebroker_sim.h"
#include "pairvault/pairvault_sim.h"
#include "pixmill/pixmill_sim.h"
#include "prefsync/prefsync_sim.h"
#include "presence/presence_sim.h"
#include "sharedkit/sharedkit_sim.h"
#include "shellaid/shellaid_sim.h"
#include "svcengine/svcengine_sim.h"
#include "uikit/uikit_sim.h"
#include "winapi/clock_sim.h"
#include "winapi/desktop_sim.h"
#include "winapi/dispatch_sim.h"
#include "winapi/root_sim.h"
#include "winapi/shell_sim.h"
#include "winapi/shellicon_sim.h"
#include "winapi/text.h"

namespace fs = std::filesystem;

namespace sim {

namespace {

fs::path MakeTemporaryRoot() {
  std::string pattern = (fs::temp_directory_path() / "pandrel-root-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot create a temporary platform root");
  }
  return pattern;
}

bool IsSystemLibrary(const fs::path& name) {
  for (std::string_view library : PlatformLayout::kSystemLibraries) {
    if (name == library) return true;
  }
  return false;
}

// The Windows system libraries go to the system folder, everything else to
// the bin folder.
void LinkFilesOf(const fs::path& source, const fs::path& target, const fs::path& systemFolder) {
  fs::create_directories(target);
  if (source.empty() || !fs::is_directory(source)) return;
  for (const auto& entry : fs::directory_iterator(source)) {
    if (!entry.is_regular_file()) continue;
    const fs::path name = entry.path().filename();
    fs::create_symlink(entry.path(), (IsSystemLibrary(name) ? systemFolder : target) / name);
  }
}

// Every module forgets its state, from the top of the stack down: the HTTP
// worker is joined before the queues it posts to go; the framework's windows
// and animations before the services; pairvault commits what a lock holder
// left into files of the root being left; winapi last.
void ResetModules() {
  sim::oxhttp::Reset();
  sim::uikit::Reset();
  sim::pixmill::Reset();
  sim::datahub::Reset();
  sim::prefsync::Reset();
  sim::presence::Reset();
  sim::svcengine::Reset();
  sim::orvixcore::Reset();
  sim::sharebroker::Reset();
  sim::deployer::Reset();
  sim::notifybridge::Reset();
  sim::iconplace::Reset();
  sim::shellaid::Reset();
  sim::infohub::Reset();
  sim::pairvault::Reset();
  sim::sharedkit::Reset();
  sim::winapi::Reset();
}

}  // namespace

int DesktopLogLevel() {
  constexpr int kMilestones = 2;
  const char* asked = std::getenv("PANDREL_LOG_LEVEL");
  if (asked == nullptr || *asked == 0) return kMilestones;
  char* end = nullptr;
  const long level = std::strtol(asked, &end, 10);
  if (*end != 0 || level < 0 || level > 9) {
    std::fprintf(stderr, "testbed: PANDREL_LOG_LEVEL=%s is no level from 0 to 9; the log keeps level %d\n", asked,
                 kMilestones);
    return kMilestones;
  }
  return static_cast<int>(level);
}

PlatformRoot::PlatformRoot(PlatformRootOptions options) {
  if (options.root.empty()) {
    m_root = MakeTemporaryRoot();
    m_ownsRoot = true;
  } else {
    m_root = fs::absolute(options.root);
    fs::create_directories(m_root);
  }

  ResetModules();
  sim::sharedkit::SetLogLevel(options.logLevel);
  sim::winapi::SetRoot(m_root);
  if (options.clock == ClockKind::Virtual) {
    sim::clock::UseVirtual();
  } else {
    sim::clock::UseReal();
  }
  sim::winapi::SetUiThread();
  // The Windows desktop the system lays its frame over: taskbar, "Progman".
  sim::desktop::CreateShellWindows();
  if (!options.iconTheme.empty() && !sim::shellicons::UseIconTheme(options.iconTheme)) {
    std::fprintf(stderr, "testbed: no icon theme in %s; the shell draws its colour icons\n",
                 options.iconTheme.string().c_str());
  }

  // A user profile exists on every machine: Desktop, Documents, AppData.
  sim::winapi::CreateStandardFolders();
  LinkFilesOf(options.binSource, HostPath(PlatformLayout::kBinPath), HostPath(PlatformLayout::kSystemPath));
  fs::path res = HostPath(PlatformLayout::kResPath);
  fs::create_directories(res);
  // A copy, not a link: what the desktop or a test writes under its
  // resource folder must never reach the source tree.
  if (!options.resSource.empty()) fs::copy(options.resSource, res, fs::copy_options::recursive);
  fs::create_directories(HostPath(PlatformLayout::kAppsPath));
  fs::create_directories(HostPath(PlatformLayout::kSysAppsPath));

  SetEnv("OrvixBinPath", PlatformLayout::kBinPath);
  SetEnv("OrvixAppsPath", PlatformLayout::kAppsPath);
  SetEnv("OrvixSysAppsPath", PlatformLayout::kSysAppsPath);
  sim::sharedkit::SetResourceFolder(std::u16string(PlatformLayout::kResPath));
}

PlatformRoot::~PlatformRoot() {
  ResetModules();
  sim::clock::UseReal();
  for (const auto& [name, value] : m_savedEnv) {
    if (value) {
      setenv(name.c_str(), value->c_str(), 1);
    } else {
      unsetenv(name.c_str());
    }
  }
  if (m_ownsRoot) {
    std::error_code ec;  // remove_all does not follow the links into the build tree
    fs::remove_all(m_root, ec);
  }
}

fs::path PlatformRoot::HostPath(std::u16string_view windowsPath) const {
  auto mapped = ::winapi::internal::ToHostPath(windowsPath);
  if (!mapped) throw std::invalid_argument("path maps nowhere");
  return *mapped;
}

fs::path PlatformRoot::BinFile(std::string_view name) const {
  return HostPath(PlatformLayout::kBinPath) / std::string(name);
}

void PlatformRoot::SetEnv(const char* name, std::u16string_view value) {
  if (!m_savedEnv.count(name)) {
    const char* old = getenv(name);
    m_savedEnv[name] = old ? std::optional<std::string>(old) : std::nullopt;
  }
  setenv(name, ::winapi::internal::ToUtf8(value).c_str(), 1);
}

}  // namespace sim
