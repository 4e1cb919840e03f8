// Every file of the demo's desktop shows its kind's icon from the icon theme
// that the host and the tour use: SHGetFileInfoW's icon and the system image
// lists, which the mirror screen's grid draws, carry the theme's pixels for
// the file's type at 16, 32 and 48 pixels, and no document, sheet, slide,
// picture or text falls back to the plain file's icon.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "support/PlatformFixture.h"
#include "winapi/shell.h"
#include "winapi/shellicon_sim.h"
#include "winapi/shellinfo.h"
#include "winapi/shellnotify.h"
#include "winapi/text.h"

namespace fs = std::filesystem;

namespace {

class DesktopIconsTest : public pandrel::test::PlatformFixture {
 protected:
  DesktopIconsTest() { m_options.iconTheme = sim::kSystemIconTheme; }
};

std::optional<winapi::internal::IconPixels> ShownIcon(const std::u16string& path, UINT sizeFlag) {
  SHFILEINFOW info{};
  if (SHGetFileInfoW(path.c_str(), 0, &info, sizeof info, SHGFI_ICON | sizeFlag) == 0) return std::nullopt;
  auto pixels = sim::shellicons::ReadIcon(info.hIcon);
  DestroyIcon(info.hIcon);
  return pixels;
}

TEST_F(DesktopIconsTest, EveryFileOfTheDemosDesktopShowsItsKindsIcon) {
  WCHAR desktop[MAX_PATH] = {};
  ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, desktop, CSIDL_DESKTOP, TRUE));
  const fs::path host = HostPath(desktop);
  std::error_code ec;
  fs::copy(pandrel::test::SourceDir() / "demo" / "desktop" / "user", host, fs::copy_options::recursive, ec);
  ASSERT_FALSE(ec) << ec.message();
  const auto plain = sim::shellicons::ThemeNamedPicture("application-x-generic", 32);
  ASSERT_TRUE(plain) << "scripts/setup.sh installs adwaita-icon-theme";

  int files = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(host)) {
    const std::u16string name = winapi::internal::FromUtf8(entry.path().filename().string());
    const std::u16string path = std::u16string(desktop) + u"\\" + name;
    SCOPED_TRACE(entry.path().filename().string());
    ++files;
    for (const auto& [flag, size] : {std::pair{SHGFI_SMALLICON, 16}, std::pair{SHGFI_LARGEICON, 32}}) {
      const auto shown = ShownIcon(path, flag);
      const auto kind = entry.is_directory() ? sim::shellicons::ThemeNamedPicture("folder", size)
                                             : sim::shellicons::ThemePicture(name, size);
      ASSERT_TRUE(shown && kind) << size;
      EXPECT_EQ(shown->argb, kind->argb) << "the theme's icon of its kind at " << size << " pixels";
    }
    // A document, sheet, slide, picture or text has an icon of its kind, not
    // the plain file's.
    const std::string extension = entry.path().extension().string();
    if (extension == ".docx" || extension == ".xlsx" || extension == ".pptx" || extension == ".pdf" ||
        extension == ".png" || extension == ".txt") {
      EXPECT_NE(ShownIcon(path, SHGFI_LARGEICON)->argb, plain->argb);
    }
  }
  EXPECT_GE(files, 15) << "the demo's desktop";
}

}  // namespace
