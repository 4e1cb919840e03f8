// SHGetSpecialFolderLocation, SHGetMalloc and the item-id lists they hand out.
#include "shell_items.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "error_log.h"
#include "shell_folders.h"
#include "winapi/error.h"
#include "winapi/file.h"
#include "winapi/shell.h"

namespace winapi::detail {

namespace {

// Turns special folders and paths into item-id lists and reads them back. A list is a two-byte
// size that counts itself, the item's bytes, then a two-byte zero; the first item byte tells a
// class id from a path. SHGetSpecialFolderLocation chooses the item and MakeList lays it out,
// while DecodeItemList accepts just these shapes, so writer and reader must change together. The
// lists live in task memory, which the allocator from SHGetMalloc can also free.
constexpr BYTE kVirtualItem = 0x1F;
constexpr BYTE kVirtualSort = 0x50;
constexpr BYTE kPathItem = 0x31;

struct VirtualFolder {
  int csidl;
  GUID clsid;
};

// Searched both ways. By folder number the first match wins, so CSIDL_NETWORK is written with the
// first of its two class ids; by class id either one is read back as CSIDL_NETWORK.
constexpr VirtualFolder kVirtualFolders[] = {
    {CSIDL_CONTROLS, winapi::MakeGuid("{5399E694-6CE5-4D6C-8FCE-1D8870FDCBA0}")},
    {CSIDL_BITBUCKET, winapi::MakeGuid("{645FF040-5081-101B-9F08-00AA002F954E}")},
    {CSIDL_DRIVES, winapi::MakeGuid("{20D04FE0-3AEA-1069-A2D8-08002B30309D}")},
    {CSIDL_NETWORK, winapi::MakeGuid("{F02C1A0D-BE21-4350-88B0-7367FC96EF3C}")},
    // The network neighbourhood of older systems names the same folder.
    {CSIDL_NETWORK, winapi::MakeGuid("{208D2C60-3AEA-1069-A2D7-08002B30309D}")},
};

USHORT ReadSize(const BYTE* at) {
  USHORT cb = 0;
  // Copied bytewise because a size inside a list may lie at an odd address.
  std::memcpy(&cb, at, sizeof cb);
  return cb;
}

// The list of one item (none for the empty list), in task memory.
PIDLIST_ABSOLUTE MakeList(const std::vector<BYTE>& item) {
  // For a virtual folder the item is 2 + 16 = 18 bytes, the stored size 20 and the allocation 22.
  // An empty item leaves just the two zero bytes, the desktop's list.
  const size_t itemBytes = item.empty() ? 0 : item.size() + sizeof(USHORT);
  auto* bytes = static_cast<BYTE*>(CoTaskMemAlloc(itemBytes + sizeof(USHORT)));
  if (bytes == nullptr) return nullptr;
  if (itemBytes > 0) {
    const USHORT cb = static_cast<USHORT>(itemBytes);
    std::memcpy(bytes, &cb, sizeof cb);
    std::memcpy(bytes + sizeof cb, item.data(), item.size());
  }
  std::memset(bytes + itemBytes, 0, sizeof(USHORT));
  return reinterpret_cast<PIDLIST_ABSOLUTE>(bytes);
}

// Passes its work to the CoTaskMem functions, so a block can be freed through either. The
// reference counts are fixed and nothing deletes the object.
class TaskAllocator final : public IMalloc {
 public:
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (ppv == nullptr) return E_POINTER;
    if (riid == IID_IUnknown || riid == __uuidof(IMalloc)) {
      *ppv = static_cast<IMalloc*>(this);
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  // One object for the process.
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP_(void*) Alloc(SIZE_T cb) override { return CoTaskMemAlloc(cb); }
  STDMETHODIMP_(void*) Realloc(void* pv, SIZE_T cb) override { return CoTaskMemRealloc(pv, cb); }
  STDMETHODIMP_(void) Free(void* pv) override { CoTaskMemFree(pv); }
  STDMETHODIMP_(SIZE_T) GetSize(void*) override { return static_cast<SIZE_T>(-1); }
  STDMETHODIMP_(int) DidAlloc(void*) override { return -1; }
  STDMETHODIMP_(void) HeapMinimize() override {}
};

}  // namespace

std::optional<ItemTarget> DecodeItemList(LPCITEMIDLIST list) {
  if (list == nullptr) return std::nullopt;
  const auto* bytes = reinterpret_cast<const BYTE*>(list);
  const USHORT cb = ReadSize(bytes);
  if (cb == 0) return ItemTarget{};
  // At least two item bytes are needed, and the zero must follow the item at once: a list of two
  // or more items is refused.
  if (cb < sizeof(USHORT) + 2 || ReadSize(bytes + cb) != 0) {
    LogFault("item-id list: an item of %u bytes is not one of the shell's", static_cast<unsigned>(cb));
    return std::nullopt;
  }
  const BYTE* id = bytes + sizeof(USHORT);
  const size_t idBytes = cb - sizeof(USHORT);
  if (id[0] == kVirtualItem && idBytes == 2 + sizeof(GUID)) {
    GUID clsid{};
    std::memcpy(&clsid, id + 2, sizeof clsid);
    for (const VirtualFolder& folder : kVirtualFolders) {
      if (folder.clsid == clsid) return ItemTarget{ItemTarget::Kind::VirtualFolder, folder.csidl, {}};
    }
  } else if (id[0] == kPathItem && idBytes >= 4 && idBytes % 2 == 0) {
    std::u16string path((idBytes - 2) / 2, u'\0');
    std::memcpy(path.data(), id + 2, idBytes - 2);
    // For "C:\A" there are 12 item bytes, thus (12 - 2) / 2 = 5 units, of which the last must be
    // the only null. The minimum of four bytes above keeps back() off an empty string.
    if (path.back() == 0 && path.find(u'\0') == path.size() - 1) {
      path.pop_back();
      return ItemTarget{ItemTarget::Kind::Path, -1, std::move(path)};
    }
  }
  LogFault("item-id list: an item of kind 0x%02x and %u bytes is not one of the shell's", id[0],
           static_cast<unsigned>(cb));
  return std::nullopt;
}

PIDLIST_ABSOLUTE MakePathItemList(const std::u16string& path) {
  std::vector<BYTE> item = {kPathItem, 0};
  const auto* text = reinterpret_cast<const BYTE*>(path.c_str());
  item.insert(item.end(), text, text + (path.size() + 1) * sizeof(char16_t));
  return MakeList(item);
}

}  // namespace winapi::detail

using winapi::detail::kVirtualFolders;

HRESULT WINAPI SHGetSpecialFolderLocation(HWND, int csidl, PIDLIST_ABSOLUTE* ppidl) {
  if (ppidl == nullptr) return E_POINTER;
  *ppidl = nullptr;
  // Flags are dropped before the comparisons, so a flagged number gives the same list as the plain
  // one. The desktop then skips both lookups and leaves the item empty.
  const int folder = csidl & ~CSIDL_FLAG_MASK;
  std::vector<BYTE> item;
  if (folder != CSIDL_DESKTOP) {
    const auto* known = std::find_if(std::begin(kVirtualFolders), std::end(kVirtualFolders),
                                     [folder](const auto& entry) { return entry.csidl == folder; });
    if (known != std::end(kVirtualFolders)) {
      item = {winapi::detail::kVirtualItem, winapi::detail::kVirtualSort};
      const auto* clsid = reinterpret_cast<const BYTE*>(&known->clsid);
      item.insert(item.end(), clsid, clsid + sizeof(GUID));
    } else {
      const std::optional<std::u16string> path = winapi::detail::SpecialFolderPath(folder);
      if (!path) return E_INVALIDARG;
      // A path item is made only for a directory that exists now; a number without a path is
      // E_INVALIDARG instead.
      const DWORD attributes = GetFileAttributesW(path->c_str());
      if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return E_FAIL;
      *ppidl = winapi::detail::MakePathItemList(*path);
      return *ppidl != nullptr ? S_OK : E_OUTOFMEMORY;
    }
  }
  *ppidl = winapi::detail::MakeList(item);
  return *ppidl != nullptr ? S_OK : E_OUTOFMEMORY;
}

HRESULT WINAPI SHGetMalloc(IMalloc** ppMalloc) {
  if (ppMalloc == nullptr) return E_POINTER;
  // Made on the first call and kept, so every caller gets the same object.
  static winapi::detail::TaskAllocator* allocator = new winapi::detail::TaskAllocator;
  *ppMalloc = allocator;
  return S_OK;
}
