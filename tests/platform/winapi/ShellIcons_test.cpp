// The shell's icons: SHGetFileInfoW on names, files on disk and item-id
// lists, SHGetSpecialFolderLocation with the shell's allocator, the
// pictures the icons carry, and the system image lists of shell32.dll.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "FsTestRoot.h"
#include "IconFilePictures.h"
#include "atl/atlbase.h"
#include "winapi/dispatch_sim.h"
#include "winapi/error.h"
#include "winapi/file.h"
#include "winapi/icon_file.h"
#include "winapi/imagelist.h"
#include "winapi/module.h"
#include "winapi/module_sim.h"
#include "winapi/shell.h"
#include "winapi/shell_image_list.h"
#include "winapi/shell_sim.h"
#include "winapi/shellicon_sim.h"
#include "winapi/shellinfo.h"
#include "winapi/shelllink.h"
#include "winapi/shellnotify.h"
#include "winapi/tray_sim.h"

namespace fs = std::filesystem;
using fstest::Utf8;

namespace {

constexpr UINT kIndexByAttributes = SHGFI_SYSICONINDEX | SHGFI_USEFILEATTRIBUTES;
constexpr const char16_t* kShell32 = u"C:\\Windows\\System32\\shell32.dll";

using GetImageListFn = HRESULT (*)(int, REFIID, void**);

class ShellIconsTest : public fstest::FsTestRoot {
 protected:
  void SetUp() override {
    FsTestRoot::SetUp();
    ASSERT_TRUE(sim::winapi::CreateStandardFolders());
    const char* binDir = getenv("PANDREL_BIN_DIR");
    ASSERT_NE(nullptr, binDir) << "ctest sets PANDREL_BIN_DIR";
    fs::copy_file(fs::path(binDir) / "shell32.dll", Host(kShell32));
  }
  void TearDown() override {
    sim::winapi::Reset();
    FsTestRoot::TearDown();
  }

  // The colour of the icon SHGetFileInfoW gives, by its system icon index.
  static uint32_t IndexColor(LPCWSTR path, DWORD attributes, UINT flags) {
    SHFILEINFOW info{};
    info.iIcon = -1;
    const DWORD_PTR list = SHGetFileInfoW(path, attributes, &info, sizeof info, flags);
    if (list == 0) return 0;
    return sim::shellicons::ColorOfIndex(info.iIcon).value_or(0);
  }
};

// The picture of an icon: sizes, and the transparent, soft and opaque rings.
void ExpectPicture(HICON icon, int size, uint32_t argb) {
  const auto pixels = sim::shellicons::ReadIcon(icon);
  ASSERT_TRUE(pixels.has_value());
  ASSERT_EQ(pixels->width, size);
  ASSERT_EQ(pixels->height, size);
  auto at = [&](int x, int y) { return pixels->argb[static_cast<size_t>(y) * size + x]; };
  EXPECT_EQ(at(0, 0) >> 24, 0u);
  EXPECT_EQ(at(size - 1, size / 2) >> 24, 0u);
  EXPECT_EQ(at(1, size / 2), (argb & 0x00FFFFFFu) | 0x80000000u);
  EXPECT_EQ(at(size - 2, size - 2) >> 24, 0x80u);
  EXPECT_EQ(at(size / 2, size / 2), argb);
  EXPECT_EQ(at(2, 2), argb);
}

TEST_F(ShellIconsTest, GivenAttributesTheNameAloneDecides) {
  struct Row {
    const char16_t* path;
    DWORD attributes;
    uint32_t color;
  } rows[] = {
      {u"C:\\nowhere\\notes.TXT", FILE_ATTRIBUTE_NORMAL, sim::shellicons::FileTypeIconColor(u".txt")},
      {u"C:\\nowhere\\setup.exe", FILE_ATTRIBUTE_NORMAL, sim::shellicons::FileTypeIconColor(u".exe")},
      {u"C:\\nowhere\\a.b.png", FILE_ATTRIBUTE_NORMAL, sim::shellicons::FileTypeIconColor(u".png")},
      {u"C:\\nowhere\\folder.txt", FILE_ATTRIBUTE_DIRECTORY, sim::shellicons::FolderIconColor()},
      {u"C:\\Users\\user\\Documents", FILE_ATTRIBUTE_DIRECTORY, sim::shellicons::FolderIconColor()},
      {u"tmp", FILE_ATTRIBUTE_NORMAL, sim::shellicons::FileTypeIconColor(u"")},
      {u"C:\\dotted.dir\\noext", FILE_ATTRIBUTE_NORMAL, sim::shellicons::FileTypeIconColor(u"")},
      {u"unknown.qqq", FILE_ATTRIBUTE_NORMAL, sim::shellicons::FileTypeIconColor(u"")},
      {u"", FILE_ATTRIBUTE_NORMAL, sim::shellicons::FileTypeIconColor(u"")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(Utf8(row.path));
    EXPECT_EQ(IndexColor(row.path, row.attributes, kIndexByAttributes), row.color);
  }
  // The defaults differ, so that a test can tell them apart.
  EXPECT_NE(sim::shellicons::FileTypeIconColor(u".txt"), sim::shellicons::FileTypeIconColor(u""));
  EXPECT_NE(sim::shellicons::FolderIconColor(), sim::shellicons::FileTypeIconColor(u""));
}

TEST_F(ShellIconsTest, WithoutAttributesTheDiskIsRead) {
  WriteHost(Host(u"C:\\work\\report.txt"), "text");
  struct Row {
    const char16_t* path;
    uint32_t color;  // 0: no answer
  } rows[] = {
      {u"C:\\work\\report.txt", sim::shellicons::FileTypeIconColor(u".txt")},
      {u"C:\\work", sim::shellicons::FolderIconColor()},
      {u"C:\\Users\\user\\Documents", *sim::shellicons::SpecialFolderIconColor(CSIDL_PERSONAL)},
      {u"c:\\users\\USER\\documents\\", *sim::shellicons::SpecialFolderIconColor(CSIDL_PERSONAL)},
      {u"C:\\Users\\user", *sim::shellicons::SpecialFolderIconColor(CSIDL_PROFILE)},
      {u"C:\\work\\missing.txt", 0},
      {u"tmp", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(Utf8(row.path));
    EXPECT_EQ(IndexColor(row.path, 0, SHGFI_SYSICONINDEX), row.color);
  }
  SHFILEINFOW info{};
  SetLastError(0);
  EXPECT_EQ(SHGetFileInfoW(u"C:\\work\\missing.txt", 0, &info, sizeof info, SHGFI_SYSICONINDEX), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(ShellIconsTest, IconsAreNewHandlesWithSoftEdges) {
  const size_t before = sim::tray::LiveIconCount();
  struct Row {
    UINT flags;
    int size;
  } rows[] = {{SHGFI_ICON, 32}, {SHGFI_ICON | SHGFI_SMALLICON, 16}, {SHGFI_ICON | SHGFI_SHELLICONSIZE, 32}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.flags);
    SHFILEINFOW info{};
    info.iIcon = -1;
    ASSERT_EQ(SHGetFileInfoW(u"a.txt", FILE_ATTRIBUTE_NORMAL, &info, sizeof info, row.flags | SHGFI_USEFILEATTRIBUTES),
              1u);
    ASSERT_NE(info.hIcon, nullptr);
    EXPECT_EQ(sim::shellicons::ColorOfIndex(info.iIcon), sim::shellicons::FileTypeIconColor(u".txt"));
    ExpectPicture(info.hIcon, row.size, sim::shellicons::FileTypeIconColor(u".txt"));
    EXPECT_EQ(sim::tray::LiveIconCount(), before + 1);
    EXPECT_TRUE(DestroyIcon(info.hIcon));
  }
  EXPECT_EQ(sim::tray::LiveIconCount(), before);

  // Icon and index together: the answer is the image list of the icon's size.
  SHFILEINFOW both{};
  const DWORD_PTR small =
      SHGetFileInfoW(u"C:\\Windows", 0, &both, sizeof both, SHGFI_ICON | SHGFI_SYSICONINDEX | SHGFI_SMALLICON);
  ASSERT_NE(small, 0u);
  ASSERT_NE(both.hIcon, nullptr);
  int cx = 0;
  int cy = 0;
  ASSERT_EQ(reinterpret_cast<IImageList*>(small)->GetIconSize(&cx, &cy), S_OK);
  EXPECT_EQ(cx, 16);
  EXPECT_EQ(cy, 16);
  EXPECT_TRUE(DestroyIcon(both.hIcon));
}

// A shortcut file pointing at a program, with the icon location given.
void SaveShortcut(const char16_t* path, const char16_t* iconLocation) {
  ATL::CComPtr<IShellLinkW> link;
  ASSERT_EQ(S_OK, CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void**>(&link)));
  ASSERT_EQ(S_OK, link->SetPath(u"C:\\Apps\\chat.exe"));
  if (iconLocation != nullptr) ASSERT_EQ(S_OK, link->SetIconLocation(iconLocation, 0));
  ATL::CComQIPtr<IPersistFile> file(link);
  ASSERT_TRUE(file);
  ASSERT_EQ(S_OK, file->Save(path, TRUE));
}

TEST_F(ShellIconsTest, AShortcutShowsThePictureItsIconLocationNames) {
  constexpr uint32_t kHead = 0xFF3366CCu;
  WriteHost(Host(u"C:\\Icons\\head.ico"), iconfiles::Ico(40, 40, 32, [](int, int) { return kHead; }));
  WriteHost(Host(u"C:\\Icons\\head.bmp"), iconfiles::Bmp(10, 10, 32, true, [](int, int) { return kHead; }));
  WriteHost(Host(u"C:\\Icons\\broken.ico"), "not an icon");
  WriteHost(Host(u"C:\\Icons\\head.png"), "\x89PNG\r\n\x1a\n");
  WriteHost(Host(u"C:\\Links\\text.lnk"), "not a shortcut");
  SaveShortcut(u"C:\\Links\\ico.lnk", u"C:\\Icons\\head.ico");
  SaveShortcut(u"C:\\Links\\bmp.LNK", u"C:\\Icons\\head.bmp");
  SaveShortcut(u"C:\\Links\\plain.lnk", nullptr);
  SaveShortcut(u"C:\\Links\\missing.lnk", u"C:\\Icons\\gone.ico");
  SaveShortcut(u"C:\\Links\\broken.lnk", u"C:\\Icons\\broken.ico");
  SaveShortcut(u"C:\\Links\\png.lnk", u"C:\\Icons\\head.png");
  SaveShortcut(u"C:\\Links\\exe.lnk", u"C:\\Apps\\chat.exe");

  struct Row {
    const char16_t* path;
    bool ownPicture;
  } rows[] = {
      {u"C:\\Links\\ico.lnk", true},      {u"C:\\Links\\bmp.LNK", true},
      {u"C:\\Links\\plain.lnk", false},   {u"C:\\Links\\missing.lnk", false},
      {u"C:\\Links\\broken.lnk", false},  {u"C:\\Links\\png.lnk", false},
      {u"C:\\Links\\exe.lnk", false},     {u"C:\\Links\\text.lnk", false},
      {u"C:\\Links\\nowhere.lnk", false},
  };
  IImageList* list = nullptr;
  ASSERT_EQ(S_OK, winapi::internal::GetShellImageList(SHIL_EXTRALARGE, IID_IImageList, reinterpret_cast<void**>(&list)));
  for (const Row& row : rows) {
    SCOPED_TRACE(Utf8(row.path));
    // However it is asked for: by name and attributes (the grids' 48 pixels)
    // and from the disk (SHGFI_ICON, 32 pixels).
    SHFILEINFOW info{};
    ASSERT_NE(0u, SHGetFileInfoW(row.path, FILE_ATTRIBUTE_NORMAL, &info, sizeof info, kIndexByAttributes));
    if (!row.ownPicture) {
      EXPECT_EQ(sim::shellicons::FileTypeIconColor(u".lnk"), sim::shellicons::ColorOfIndex(info.iIcon).value_or(0));
      continue;
    }
    EXPECT_FALSE(sim::shellicons::ColorOfIndex(info.iIcon).has_value());
    HICON icon = nullptr;
    ASSERT_EQ(S_OK, list->GetIcon(info.iIcon, ILD_TRANSPARENT, &icon));
    const auto big = sim::shellicons::ReadIcon(icon);
    ASSERT_TRUE(big.has_value());
    EXPECT_EQ(48, big->width);
    EXPECT_EQ(kHead, big->argb[0]);
    EXPECT_EQ(kHead, big->argb[48 * 48 - 1]);
    EXPECT_TRUE(DestroyIcon(icon));
    SHFILEINFOW again{};
    ASSERT_NE(0u, SHGetFileInfoW(row.path, 0, &again, sizeof again, SHGFI_ICON | SHGFI_SYSICONINDEX));
    EXPECT_EQ(info.iIcon, again.iIcon) << "one entry per icon file";
    const auto small = sim::shellicons::ReadIcon(again.hIcon);
    ASSERT_TRUE(small.has_value());
    EXPECT_EQ(32, small->width);
    EXPECT_EQ(kHead, small->argb[16 * 32 + 16]);
    EXPECT_TRUE(DestroyIcon(again.hIcon));
  }
  list->Release();
  // A missing shortcut read from the disk is no file, as before.
  SHFILEINFOW info{};
  SetLastError(0);
  EXPECT_EQ(0u, SHGetFileInfoW(u"C:\\Links\\nowhere.lnk", 0, &info, sizeof info, SHGFI_SYSICONINDEX));
  EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());
}

TEST_F(ShellIconsTest, RequestsOutsideTheSupportedOnesFail) {
  SHFILEINFOW info{};
  struct Row {
    const char* what;
    LPCWSTR path;
    SHFILEINFOW* record;
    UINT size;
    UINT flags;
  } rows[] = {
      {"display name", u"a.txt", &info, sizeof info, SHGFI_DISPLAYNAME | SHGFI_USEFILEATTRIBUTES},
      {"type name", u"a.txt", &info, sizeof info, SHGFI_TYPENAME | kIndexByAttributes},
      {"no record", u"a.txt", nullptr, sizeof info, kIndexByAttributes},
      {"record size", u"a.txt", &info, sizeof info - 4, SHGFI_ICON | SHGFI_USEFILEATTRIBUTES},
      {"no path", nullptr, &info, sizeof info, kIndexByAttributes},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    SetLastError(0);
    EXPECT_EQ(SHGetFileInfoW(row.path, FILE_ATTRIBUTE_NORMAL, row.record, row.size, row.flags), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
  EXPECT_EQ(SHGetFileInfoW(u"a.txt", FILE_ATTRIBUTE_NORMAL, nullptr, 0, SHGFI_USEFILEATTRIBUTES), 1u)
      << "nothing asked, nothing filled";
}

TEST_F(ShellIconsTest, SpecialFoldersHaveItemListsAndIcons) {
  IMalloc* allocator = nullptr;
  ASSERT_EQ(SHGetMalloc(&allocator), S_OK);
  ASSERT_NE(allocator, nullptr);
  const int folders[] = {CSIDL_DESKTOP, CSIDL_CONTROLS, CSIDL_PERSONAL, CSIDL_BITBUCKET,
                         CSIDL_DRIVES,  CSIDL_NETWORK,  CSIDL_PROFILE,  CSIDL_DRIVES | CSIDL_FLAG_CREATE};
  for (int csidl : folders) {
    SCOPED_TRACE(csidl);
    PIDLIST_ABSOLUTE list = nullptr;
    ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, csidl, &list), S_OK);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->mkid.cb == 0, csidl == CSIDL_DESKTOP) << "the desktop is the empty list";
    EXPECT_EQ(IndexColor(reinterpret_cast<LPCWSTR>(list), 0, SHGFI_SYSICONINDEX | SHGFI_PIDL),
              sim::shellicons::SpecialFolderIconColor(csidl & ~CSIDL_FLAG_MASK));
    SHFILEINFOW info{};
    ASSERT_NE(SHGetFileInfoW(reinterpret_cast<LPCWSTR>(list), 0, &info, sizeof info, SHGFI_ICON | SHGFI_PIDL), 0u);
    ExpectPicture(info.hIcon, 32, *sim::shellicons::SpecialFolderIconColor(csidl & ~CSIDL_FLAG_MASK));
    DestroyIcon(info.hIcon);
    allocator->Free(list);
  }
  // A folder on disk without an icon of its own has the folders' icon.
  PIDLIST_ABSOLUTE windows = nullptr;
  ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_WINDOWS, &windows), S_OK);
  EXPECT_EQ(IndexColor(reinterpret_cast<LPCWSTR>(windows), 0, SHGFI_SYSICONINDEX | SHGFI_PIDL),
            sim::shellicons::FolderIconColor());
  CoTaskMemFree(windows);
  allocator->Release();
}

TEST_F(ShellIconsTest, ItemListsThatCannotBeMadeOrRead) {
  PIDLIST_ABSOLUTE list = reinterpret_cast<PIDLIST_ABSOLUTE>(this);
  EXPECT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_PRINTERS, &list), E_INVALIDARG);
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(SHGetSpecialFolderLocation(nullptr, 0x7E, &list), E_INVALIDARG);
  EXPECT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, nullptr), E_POINTER);
  fs::remove_all(Host(u"C:\\Users\\user\\Documents"));
  EXPECT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_PERSONAL, &list), E_FAIL) << "its folder is missing";
  EXPECT_EQ(list, nullptr);

  // Items that are not the shell's: a foreign kind, a torn text, no end.
  const unsigned char foreign[] = {6, 0, 0x2E, 0, 1, 2, 0, 0};
  const unsigned char torn[] = {8, 0, 0x31, 0, 'C', 0, ':', 0, 0, 0};
  const unsigned char endless[] = {4, 0, 0x31, 0, 9, 9};
  for (const unsigned char* bytes : {foreign, torn, endless}) {
    SCOPED_TRACE(static_cast<int>(bytes[0]));
    SHFILEINFOW info{};
    SetLastError(0);
    EXPECT_EQ(SHGetFileInfoW(reinterpret_cast<LPCWSTR>(bytes), 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_PIDL),
              0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
}

TEST_F(ShellIconsTest, TheIconsCanBeChanged) {
  SHFILEINFOW before{};
  ASSERT_NE(SHGetFileInfoW(u"x.txt", FILE_ATTRIBUTE_NORMAL, &before, sizeof before, kIndexByAttributes), 0u);
  sim::shellicons::SetFileTypeIcon(u"TXT", 0xFF102030);
  sim::shellicons::SetFileTypeIcon(u".Psd", 0xFF405060);
  sim::shellicons::SetFolderIcon(0xFF708090);
  sim::shellicons::SetSpecialFolderIcon(CSIDL_DRIVES, 0xFFA0B0C0);
  SHFILEINFOW after{};
  ASSERT_NE(SHGetFileInfoW(u"x.txt", FILE_ATTRIBUTE_NORMAL, &after, sizeof after, kIndexByAttributes), 0u);
  EXPECT_EQ(after.iIcon, before.iIcon) << "a type keeps its index";
  EXPECT_EQ(IndexColor(u"x.txt", FILE_ATTRIBUTE_NORMAL, kIndexByAttributes), 0xFF102030u);
  EXPECT_EQ(IndexColor(u"x.PSD", FILE_ATTRIBUTE_NORMAL, kIndexByAttributes), 0xFF405060u);
  EXPECT_EQ(IndexColor(u"x", FILE_ATTRIBUTE_DIRECTORY, kIndexByAttributes), 0xFF708090u);
  EXPECT_EQ(sim::shellicons::SpecialFolderIconColor(CSIDL_DRIVES), 0xFFA0B0C0u);

  sim::winapi::Reset();
  EXPECT_EQ(IndexColor(u"x.PSD", FILE_ATTRIBUTE_NORMAL, kIndexByAttributes), sim::shellicons::FileTypeIconColor(u""));
  EXPECT_NE(IndexColor(u"x.txt", FILE_ATTRIBUTE_NORMAL, kIndexByAttributes), 0xFF102030u);
}

class ShellImageListTest : public ShellIconsTest {
 protected:
  void SetUp() override {
    ShellIconsTest::SetUp();
    m_shell32 = LoadLibraryW(kShell32);
    ASSERT_NE(m_shell32, nullptr);
    m_get = reinterpret_cast<GetImageListFn>(GetProcAddress(m_shell32, "SHGetImageList"));
    ASSERT_NE(m_get, nullptr);
  }
  void TearDown() override {
    if (m_shell32) FreeLibrary(m_shell32);
    ShellIconsTest::TearDown();
  }

  HMODULE m_shell32 = nullptr;
  GetImageListFn m_get = nullptr;
};

TEST_F(ShellImageListTest, ListsGiveIconsOfTheirSize) {
  SHFILEINFOW info{};
  ASSERT_NE(SHGetFileInfoW(u"a.exe", FILE_ATTRIBUTE_NORMAL, &info, sizeof info, kIndexByAttributes), 0u);
  struct Row {
    int list;
    int size;
  } rows[] = {{SHIL_LARGE, 32}, {SHIL_SMALL, 16}, {SHIL_EXTRALARGE, 48}, {SHIL_SYSSMALL, 16}, {SHIL_JUMBO, 256}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.list);
    IImageList* list = nullptr;
    ASSERT_EQ(m_get(row.list, IID_IImageList, reinterpret_cast<void**>(&list)), S_OK);
    ASSERT_NE(list, nullptr);
    int cx = 0;
    int cy = 0;
    ASSERT_EQ(list->GetIconSize(&cx, &cy), S_OK);
    EXPECT_EQ(cx, row.size);
    EXPECT_EQ(cy, row.size);
    HICON icon = nullptr;
    ASSERT_EQ(list->GetIcon(info.iIcon, ILD_TRANSPARENT, &icon), S_OK);
    ExpectPicture(icon, row.size, sim::shellicons::FileTypeIconColor(u".exe"));
    EXPECT_TRUE(DestroyIcon(icon));

    int count = 0;
    ASSERT_EQ(list->GetImageCount(&count), S_OK);
    EXPECT_GT(count, info.iIcon);
    icon = reinterpret_cast<HICON>(this);
    EXPECT_EQ(list->GetIcon(count, ILD_TRANSPARENT, &icon), E_INVALIDARG);
    EXPECT_EQ(icon, nullptr);
    EXPECT_EQ(list->GetIcon(-1, ILD_TRANSPARENT, &icon), E_INVALIDARG);
    EXPECT_EQ(list->GetIcon(0, ILD_TRANSPARENT, nullptr), E_POINTER);
    list->Release();
  }
}

TEST_F(ShellImageListTest, ListsOutliveTheLibrary) {
  IImageList* list = nullptr;
  ASSERT_EQ(m_get(SHIL_EXTRALARGE, IID_IImageList, reinterpret_cast<void**>(&list)), S_OK);
  ASSERT_TRUE(FreeLibrary(m_shell32));
  m_shell32 = nullptr;
  HICON icon = nullptr;
  EXPECT_EQ(list->GetIcon(0, ILD_NORMAL, &icon), S_OK);
  ExpectPicture(icon, 48, sim::shellicons::FileTypeIconColor(u""));
  DestroyIcon(icon);
  list->Release();
  EXPECT_EQ(list->GetIconSize(nullptr, nullptr), E_POINTER) << "still there after its last release";
}

TEST_F(ShellImageListTest, RefusedRequests) {
  struct Row {
    const char* what;
    int list;
    IID iid;
    HRESULT result;
  } rows[] = {
      {"no such list", 5, IID_IImageList, E_INVALIDARG},
      {"negative list", -1, IID_IImageList, E_INVALIDARG},
      {"another interface", SHIL_SMALL, IID_IDispatch, E_NOINTERFACE},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    void* out = this;
    EXPECT_EQ(m_get(row.list, row.iid, &out), row.result);
    EXPECT_EQ(out, nullptr);
  }
  EXPECT_EQ(m_get(SHIL_SMALL, IID_IImageList, nullptr), E_POINTER);
  IUnknown* unknown = nullptr;
  ASSERT_EQ(m_get(SHIL_SMALL, IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
  unknown->Release();

  sim::shellicons::RefuseImageLists(true);
  void* out = this;
  EXPECT_EQ(m_get(SHIL_EXTRALARGE, IID_IImageList, &out), E_FAIL);
  EXPECT_EQ(out, nullptr);
  sim::shellicons::RefuseImageLists(false);
  EXPECT_EQ(m_get(SHIL_EXTRALARGE, IID_IImageList, &out), S_OK);
  static_cast<IImageList*>(out)->Release();
}

TEST_F(ShellImageListTest, TheLibraryOrItsEntryCanBeMissing) {
  EXPECT_EQ(LoadLibraryW(u"shell32.dll"), nullptr) << "never by a bare name";
  sim::module::HideExport(u"SHELL32.DLL", "SHGetImageList");
  SetLastError(0);
  EXPECT_EQ(GetProcAddress(m_shell32, "SHGetImageList"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  sim::module::HideExport(u"shell32.dll", "SHGetImageList", false);
  EXPECT_NE(GetProcAddress(m_shell32, "SHGetImageList"), nullptr) << "given back";

  ASSERT_TRUE(FreeLibrary(m_shell32));
  m_shell32 = nullptr;
  EXPECT_TRUE(sim::shellicons::RemoveShellLibrary());
  EXPECT_FALSE(sim::shellicons::RemoveShellLibrary()) << "already gone";
  SetLastError(0);
  EXPECT_EQ(LoadLibraryW(kShell32), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

}  // namespace

namespace {

// The theme that the set-up script installs.
const fs::path kTheme = "/usr/share/icons/Adwaita";

// The theme's own picture of the icon name at a size, read from its file.
std::optional<winapi::internal::IconPixels> ThemeFile(const std::string& name, int size) {
  const fs::path folder = kTheme / (std::to_string(size) + "x" + std::to_string(size));
  for (const char* context : {"mimetypes", "places", "status", "devices", "emblems", "legacy"}) {
    std::ifstream in(folder / context / (name + ".png"), std::ios::binary);
    if (!in) continue;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return winapi::internal::DecodeIconFile(bytes);
  }
  return std::nullopt;
}

class ShellIconThemeTest : public ShellImageListTest {
 protected:
  void SetUp() override {
    ShellImageListTest::SetUp();
    ASSERT_TRUE(sim::shellicons::UseIconTheme(kTheme)) << "scripts/setup.sh installs adwaita-icon-theme";
  }

  // The pixels of the icon at the system index in the list of the size.
  std::optional<winapi::internal::IconPixels> ListIcon(int index, int list) {
    IImageList* images = nullptr;
    if (m_get(list, IID_IImageList, reinterpret_cast<void**>(&images)) != S_OK) return std::nullopt;
    HICON icon = nullptr;
    const HRESULT got = images->GetIcon(index, ILD_TRANSPARENT, &icon);
    images->Release();
    if (got != S_OK) return std::nullopt;
    auto pixels = sim::shellicons::ReadIcon(icon);
    DestroyIcon(icon);
    return pixels;
  }
};

// Each kind of file shows the theme's icon of its type, found through the
// shared MIME database, at 16, 32 and 48 pixels, in SHGetFileInfoW's icon
// and in the system image lists; every type has an index of its own.
TEST_F(ShellIconThemeTest, FilesShowTheThemesIconOfTheirKindAtEverySize) {
  struct Row {
    const char16_t* name;
    DWORD attributes;
    const char* icon;
  } rows[] = {
      {u"计划.docx", FILE_ATTRIBUTE_NORMAL, "x-office-document"},
      {u"预算.xlsx", FILE_ATTRIBUTE_NORMAL, "x-office-spreadsheet"},
      {u"演示.pptx", FILE_ATTRIBUTE_NORMAL, "x-office-presentation"},
      {u"草稿.txt", FILE_ATTRIBUTE_NORMAL, "text-x-generic"},
      {u"截图.png", FILE_ATTRIBUTE_NORMAL, "image-x-generic"},
      {u"资料.zip", FILE_ATTRIBUTE_NORMAL, "package-x-generic"},
      {u"tool.exe", FILE_ATTRIBUTE_NORMAL, "application-x-executable"},
      {u"no-extension", FILE_ATTRIBUTE_NORMAL, "application-x-generic"},
      {u"项目资料", FILE_ATTRIBUTE_DIRECTORY, "folder"},
  };
  std::set<int> indexes;
  for (const Row& row : rows) {
    SCOPED_TRACE(Utf8(row.name));
    SHFILEINFOW info{};
    ASSERT_NE(SHGetFileInfoW(row.name, row.attributes, &info, sizeof info,
                             SHGFI_ICON | SHGFI_SYSICONINDEX | SHGFI_USEFILEATTRIBUTES),
              0u);
    indexes.insert(info.iIcon);
    const auto large = sim::shellicons::ReadIcon(info.hIcon);
    DestroyIcon(info.hIcon);
    const auto theme32 = ThemeFile(row.icon, 32);
    ASSERT_TRUE(large && theme32);
    EXPECT_EQ(large->argb, theme32->argb) << "the 32-pixel icon is the theme's " << row.icon;
    for (const auto& [list, size] : {std::pair{SHIL_SMALL, 16}, std::pair{SHIL_EXTRALARGE, 48}}) {
      const auto shown = ListIcon(info.iIcon, list);
      const auto theme = ThemeFile(row.icon, size);
      ASSERT_TRUE(shown && theme) << size;
      EXPECT_EQ(shown->argb, theme->argb) << "the list of " << size << " pixels";
    }
  }
  EXPECT_EQ(indexes.size(), std::size(rows)) << "every kind has an entry of its own";
}

// The recycle bin and the other special folders show the theme's icons; a
// shortcut its target's with the link emblem in its lower left corner.
TEST_F(ShellIconThemeTest, SpecialFoldersAndShortcutsShowTheirThemeIcons) {
  LPITEMIDLIST bin = nullptr;
  ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_BITBUCKET, &bin), S_OK);
  SHFILEINFOW info{};
  ASSERT_NE(SHGetFileInfoW(reinterpret_cast<LPCWSTR>(bin), 0, &info, sizeof info, SHGFI_PIDL | SHGFI_ICON), 0u);
  CoTaskMemFree(bin);
  const auto trash = sim::shellicons::ReadIcon(info.hIcon);
  DestroyIcon(info.hIcon);
  ASSERT_TRUE(trash && ThemeFile("user-trash", 32));
  EXPECT_EQ(trash->argb, ThemeFile("user-trash", 32)->argb);

  // A shortcut to a spreadsheet on the desktop.
  WriteHost(Host(u"C:\\Docs\\预算.xlsx"), "sheet");
  ATL::CComPtr<IShellLinkW> link;
  ASSERT_EQ(S_OK, CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void**>(&link)));
  ASSERT_EQ(link->SetPath(u"C:\\Docs\\预算.xlsx"), S_OK);
  ATL::CComQIPtr<IPersistFile> file(link);
  ASSERT_TRUE(file);
  ASSERT_EQ(file->Save(u"C:\\Docs\\预算.lnk", TRUE), S_OK);
  SHFILEINFOW shortcut{};
  ASSERT_NE(SHGetFileInfoW(u"C:\\Docs\\预算.lnk", 0, &shortcut, sizeof shortcut, SHGFI_ICON), 0u);
  const auto shown = sim::shellicons::ReadIcon(shortcut.hIcon);
  DestroyIcon(shortcut.hIcon);
  const auto sheet = ThemeFile("x-office-spreadsheet", 32);
  const auto emblem = ThemeFile("emblem-symbolic-link", 16);
  ASSERT_TRUE(shown && sheet && emblem);
  auto at = [](const winapi::internal::IconPixels& p, int x, int y) { return p.argb[static_cast<size_t>(y) * p.width + x]; };
  int sameUpperHalf = 0;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 32; ++x) sameUpperHalf += at(*shown, x, y) == at(*sheet, x, y) ? 1 : 0;
  }
  EXPECT_EQ(sameUpperHalf, 16 * 32) << "the target's icon above the emblem";
  int emblemInk = 0;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      if ((at(*emblem, x, y) >> 24) == 0xFF) emblemInk += at(*shown, x, 16 + y) == at(*emblem, x, y) ? 1 : 0;
    }
  }
  EXPECT_GT(emblemInk, 20) << "the link emblem's opaque pixels in the lower left corner";
}

// A folder without a theme is refused: the colour icons stay.
TEST_F(ShellIconsTest, AFolderWithoutAThemeLeavesTheColourIcons) {
  EXPECT_FALSE(sim::shellicons::UseIconTheme(m_root / "no-theme"));
  EXPECT_FALSE(sim::shellicons::ThemePicture(u"a.txt", 32));
  SHFILEINFOW info{};
  ASSERT_NE(SHGetFileInfoW(u"a.txt", FILE_ATTRIBUTE_NORMAL, &info, sizeof info, SHGFI_ICON | SHGFI_USEFILEATTRIBUTES),
            0u);
  ExpectPicture(info.hIcon, 32, sim::shellicons::FileTypeIconColor(u".txt"));
  DestroyIcon(info.hIcon);
}

}  // namespace
