// The test bed: lays out a platform root (mapped drives, bin folder with the
// run-time libraries, resources, environment variables), sets the clock and
// the UI thread, and resets every platform module when it goes away. The test
// fixture and the host both stand on it, so tests and the demo see the same
// installation.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace sim {

// Windows paths of the stand-in installation.
struct PlatformLayout {
  static constexpr std::u16string_view kBinPath = u"C:\\Orvix\\1.0.0\\bin";
  static constexpr std::u16string_view kResPath = u"C:\\Orvix\\1.0.0\\res\\";
  static constexpr std::u16string_view kAppsPath = u"C:\\Orvix\\Apps";
  static constexpr std::u16string_view kSysAppsPath = u"C:\\Orvix\\SysApps";
  // The Windows system folder and the libraries of the build that belong there.
  static constexpr std::u16string_view kSystemPath = u"C:\\Windows\\System32";
  static constexpr std::string_view kSystemLibraries[] = {"shell32.dll"};
};

enum class ClockKind { Real, Virtual };

struct PlatformRootOptions {
  // The root folder; empty makes a fresh temporary one that is removed at the end.
  std::filesystem::path root;
  // Folder whose files are linked one by one into the bin folder, the
  // Windows system libraries among them (shell32.dll) into the system folder
  // (each link can be removed to make that library missing). Empty: nothing
  // linked.
  std::filesystem::path binSource;
  // Folder copied as the resource folder. Empty: an empty folder.
  std::filesystem::path resSource;
  ClockKind clock = ClockKind::Virtual;
  // The freedesktop icon theme the shell's icons come from
  // (sim::shellicons::UseIconTheme); empty: the shell's colour icons, which
  // tell the icons apart in tests.
  std::filesystem::path iconTheme;
  // The most detailed level the log writes (sim::sharedkit::SetLogLevel).
  // Tests read the detail records (level 3); a desktop's run writes its
  // milestones and failures (DesktopLogLevel()).
  int logLevel = 4;
};

// The log level of a desktop's run: 2 (milestones and failures), or the
// number in PANDREL_LOG_LEVEL (3 adds the detail records, one for each
// application a search looks at).
int DesktopLogLevel();

// The icon theme the set-up script installs, which the host and the demo use.
inline const std::filesystem::path kSystemIconTheme = "/usr/share/icons/Adwaita";

class PlatformRoot {
 public:
  explicit PlatformRoot(PlatformRootOptions options);
  ~PlatformRoot();
  PlatformRoot(const PlatformRoot&) = delete;
  PlatformRoot& operator=(const PlatformRoot&) = delete;

  const std::filesystem::path& Root() const { return m_root; }
  // The host path of a Windows path under this root.
  std::filesystem::path HostPath(std::u16string_view windowsPath) const;
  // The host path of a file of the bin folder ("shellaid.dll").
  std::filesystem::path BinFile(std::string_view name) const;

 private:
  void SetEnv(const char* name, std::u16string_view value);

  std::filesystem::path m_root;
  bool m_ownsRoot = false;
  std::map<std::string, std::optional<std::string>> m_savedEnv;
};

}  // namespace sim
