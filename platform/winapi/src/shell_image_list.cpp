// The system image lists (IImageList) and the sim control of the shell's icons.
#include "shell_image_list.h"

#include <atomic>
#include <filesystem>
#include <system_error>

#include "shell_folders.h"
#include "shell_icon_catalog.h"
#include "shell_icon_theme.h"
#include "winapi/dispatch.h"
#include "winapi/icons.h"
#include "winapi/root_sim.h"
#include "winapi/shell.h"
#include "winapi/shell_image_list.h"
#include "winapi/shellicon_sim.h"

namespace winapi::detail {

namespace {

// Serves the shell's icons as process-wide image lists and lets a simulation set them up.
// GetShellImageList picks one object by list number, and that object asks ShellIconCatalog for
// pictures at its own pixel size, so an index names the same catalog entry in every list. The
// sim::shellicons functions write to and read from that catalog, or ask the icon theme directly.
// The flag below joins the two sides: while it is set, GetShellImageList fails before it looks at
// the list number.
std::atomic<bool> g_refused{false};

// The bool exists only so that its initialiser runs while the statics are set up; the handler it
// adds keeps a refusal from outliving a reset.
[[maybe_unused]] const bool g_resetHandlerAdded = [] {
  winapi::internal::AddResetHandler([] { g_refused = false; });
  return true;
}();

class SystemList final : public IImageList {
 public:
  explicit SystemList(int size) : m_size(size) {}

  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (ppv == nullptr) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IImageList) {
      *ppv = static_cast<IImageList*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++m_references; }
  // The lists belong to the process: the count never frees them.
  STDMETHODIMP_(ULONG) Release() override { return m_references > 1 ? --m_references : 1; }

  // The flags are ignored. An index the catalog has no picture for gives E_INVALIDARG and leaves a
  // null handle.
  STDMETHODIMP GetIcon(int i, UINT, HICON* picon) override {
    if (picon == nullptr) return E_POINTER;
    *picon = nullptr;
    std::optional<winapi::internal::IconPixels> picture = ShellIconCatalog::Instance().PictureAt(i, m_size);
    if (!picture) return E_INVALIDARG;
    *picon = winapi::internal::CreatePixelIcon(std::move(*picture));
    return *picon != nullptr ? S_OK : E_OUTOFMEMORY;
  }
  STDMETHODIMP GetIconSize(int* cx, int* cy) override {
    if (cx == nullptr || cy == nullptr) return E_POINTER;
    *cx = m_size;
    *cy = m_size;
    return S_OK;
  }
  STDMETHODIMP GetImageCount(int* pi) override {
    if (pi == nullptr) return E_POINTER;
    *pi = ShellIconCatalog::Instance().Count();
    return S_OK;
  }

 private:
  const int m_size;
  std::atomic<ULONG> m_references{1};
};

}  // namespace

IImageList* SystemImageList(int list) {
  // The position is the SHIL_ number: 0 large, 1 small, 2 extra large, 3 system small, 4 jumbo, so
  // the order must stay. The objects are never deleted, and pointers to them stay valid until the
  // process ends.
  static SystemList* lists[] = {new SystemList(32), new SystemList(16), new SystemList(48), new SystemList(16),
                                new SystemList(256)};
  if (list < SHIL_LARGE || list > SHIL_JUMBO) return nullptr;
  return lists[list];
}

}  // namespace winapi::detail

namespace winapi::internal {

HRESULT GetShellImageList(int list, REFIID riid, void** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  if (winapi::detail::g_refused) return E_FAIL;
  IImageList* images = winapi::detail::SystemImageList(list);
  if (images == nullptr) return E_INVALIDARG;
  // QueryInterface adds the caller's reference, which SystemImageList does not; an unsupported
  // interface id gives E_NOINTERFACE and a null result.
  return images->QueryInterface(riid, out);
}

}  // namespace winapi::internal

namespace sim::shellicons {

using ::winapi::detail::ShellIconCatalog;

void SetFileTypeIcon(std::u16string_view extension, uint32_t argb) {
  ShellIconCatalog::Instance().SetFileType(extension, argb);
}

void SetFolderIcon(uint32_t argb) { ShellIconCatalog::Instance().SetFolder(argb); }

bool UseIconTheme(const std::filesystem::path& folder) { return ::winapi::detail::UseIconTheme(folder); }

std::optional<::winapi::internal::IconPixels> ThemePicture(std::u16string_view fileName, int size) {
  return ::winapi::detail::ThemeIconPicture(::winapi::detail::IconNamesOfFile(fileName), size);
}

std::optional<::winapi::internal::IconPixels> ThemeNamedPicture(const std::string& iconName, int size) {
  return ::winapi::detail::ThemeIconPicture({iconName}, size);
}

void SetSpecialFolderIcon(int csidl, uint32_t argb) { ShellIconCatalog::Instance().SetSpecialFolder(csidl, argb); }

// Builds a file name for the catalog to look up: "txt" and ".txt" both become "x.txt", and an
// empty extension leaves "x". A result of 0 also stands for no colour.
uint32_t FileTypeIconColor(std::u16string_view extension) {
  std::u16string name = u"x";
  if (!extension.empty() && extension.front() != u'.') name += u'.';
  name += extension;
  ShellIconCatalog& catalog = ShellIconCatalog::Instance();
  return catalog.ColorAt(catalog.FileIndex(name)).value_or(0);
}

uint32_t FolderIconColor() {
  ShellIconCatalog& catalog = ShellIconCatalog::Instance();
  return catalog.ColorAt(catalog.FolderIndex()).value_or(0);
}

// Returns nothing for a folder without an index, where the two functions above would give 0.
std::optional<uint32_t> SpecialFolderIconColor(int csidl) {
  ShellIconCatalog& catalog = ShellIconCatalog::Instance();
  const std::optional<int> index = catalog.SpecialFolderIndex(csidl);
  return index ? catalog.ColorAt(*index) : std::nullopt;
}

std::optional<uint32_t> ColorOfIndex(int index) { return ShellIconCatalog::Instance().ColorAt(index); }

::winapi::internal::IconPixels Picture(uint32_t argb, int size) {
  return ::winapi::detail::DrawShellIconPicture(argb, size);
}

std::optional<::winapi::internal::IconPixels> ReadIcon(HICON icon) { return ::winapi::internal::PixelsOfIcon(icon); }

void RefuseImageLists(bool refuse) { ::winapi::detail::g_refused = refuse; }

bool RemoveShellLibrary() {
  const std::u16string folder = ::winapi::detail::SpecialFolderPath(CSIDL_SYSTEM).value_or(u"C:\\Windows\\System32");
  const std::filesystem::path host = sim::winapi::HostPath(folder + u"\\shell32.dll");
  std::error_code ec;
  // True means that the file was there and is now gone. A missing file and a failed removal both
  // give false, and the overload with an error code keeps remove from throwing.
  return !host.empty() && std::filesystem::remove(host, ec);
}

}  // namespace sim::shellicons
