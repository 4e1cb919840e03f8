// The desktop folder of the shell namespace, its enumerator and the context
// menu object of a set of items.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "shell_folders.h"
#include "shell_items.h"
#include "winapi/clipboard.h"
#include "winapi/clipboard_sim.h"
#include "winapi/dispatch.h"
#include "winapi/error.h"
#include "winapi/file.h"
#include "winapi/menu.h"
#include "winapi/ole.h"
#include "winapi/registry.h"
#include "winapi/shell.h"
#include "winapi/shellexec.h"
#include "winapi/shellfolder.h"
#include "winapi/shellfolder_sim.h"
#include "winapi/thread.h"
#include "winapi/unknown_impl.h"

namespace {

// What the sim::shellfolder functions report about the context menus. The mutex guards the two
// vectors; liveMenus is atomic and is changed without it by the constructor and destructor of
// ContextMenu.
struct Record {
  std::mutex mutex;
  std::vector<sim::shellfolder::Invocation> invocations;
  std::vector<sim::shellfolder::MenuMessage> messages;
  std::atomic<size_t> liveMenus{0};
};

// Allocated once and not freed, so a menu released during static destruction still finds it.
Record& TheRecord() {
  static Record* record = new Record();
  return *record;
}

// The variable exists for its initializer, which adds Reset to the reset handlers during static
// initialization.
[[maybe_unused]] const bool g_resetRegistered = [] {
  winapi::internal::AddResetHandler([] { sim::shellfolder::Reset(); });
  return true;
}();

// Folds A to Z and leaves other characters as they are, so "Open" becomes "open" while "Ä" stays.
std::u16string Lower(std::u16string text) {
  for (char16_t& c : text) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  return text;
}

// The children of a folder on disk, in name order, without hidden and
// system entries.
std::vector<std::u16string> FolderEntries(const std::u16string& folder, DWORD wanted) {
  std::vector<std::u16string> out;
  WIN32_FIND_DATAW data{};
  HANDLE find = FindFirstFileW((folder + u"\\*").c_str(), &data);
  // A folder that can't be listed counts as empty.
  if (find == INVALID_HANDLE_VALUE) return out;
  do {
    const std::u16string name(data.cFileName);
    // Inside a do-while, continue jumps to the condition, so FindNextFileW still runs for each
    // entry passed over.
    if (name == u"." || name == u"..") continue;
    if ((data.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0) continue;
    const bool folderEntry = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if ((folderEntry && (wanted & SHCONTF_FOLDERS) == 0) || (!folderEntry && (wanted & SHCONTF_NONFOLDERS) == 0)) {
      continue;
    }
    out.push_back(folder + u"\\" + name);
  } while (FindNextFileW(find, &data));
  (void)FindClose(find);
  // The entries share the folder prefix, so comparing full paths orders them by name, ASCII case
  // aside.
  std::sort(out.begin(), out.end(), [](const std::u16string& a, const std::u16string& b) { return Lower(a) < Lower(b); });
  return out;
}

// The names of the subkeys of a key under HKCR, spelled as stored; a key that can't be opened
// gives an empty list.
std::vector<std::u16string> RegistryVerbs(const std::u16string& keyPath) {
  std::vector<std::u16string> verbs;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, keyPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return verbs;
  for (DWORD index = 0;; ++index) {
    WCHAR name[256] = {};
    // The call overwrites length with the size of the name it found, so each round must set it
    // back to the full buffer.
    DWORD length = 256;
    if (RegEnumKeyExW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    // QueryContextMenu puts its own "open" first, and a registered one would show up as a second
    // entry.
    if (Lower(name) != u"open") verbs.emplace_back(name);
  }
  (void)RegCloseKey(key);
  return verbs;
}

// The verbs of HKCR "*\shell", then of the ProgID's "shell" for one file.
std::vector<std::u16string> VerbsOf(const std::vector<std::u16string>& paths) {
  std::vector<std::u16string> verbs = RegistryVerbs(u"*\\shell");
  // Several files may have different ProgIDs, so they get just the verbs common to all files.
  if (paths.size() != 1) return verbs;
  LPCWSTR extension = PathFindExtensionW(paths[0].c_str());
  if (extension == nullptr || *extension == 0) return verbs;
  WCHAR progId[256] = {};
  // RegQueryValueW counts in bytes, not characters: 512 for this buffer.
  LONG bytes = sizeof(progId);
  if (RegQueryValueW(HKEY_CLASSES_ROOT, extension, progId, &bytes) != ERROR_SUCCESS || progId[0] == 0) return verbs;
  for (std::u16string& verb : RegistryVerbs(std::u16string(progId) + u"\\shell")) {
    // A verb registered in both places is listed once. With "print" under "*" and "print", "edit"
    // under the ProgID, the result is "print", "edit". The comparison is case-sensitive.
    if (std::find(verbs.begin(), verbs.end(), verb) == verbs.end()) verbs.push_back(std::move(verb));
  }
  return verbs;
}

// QueryContextMenu must run first: it fills m_verbs, and the commands are then looked up there by
// offset. Until then InvokeCommand and GetCommandString reject every offset. Lifetime goes by
// reference count; the private destructor leaves Release as the way to end the object.
class ContextMenu final : public IContextMenu3 {
 public:
  explicit ContextMenu(std::vector<std::u16string> paths) : m_paths(std::move(paths)) { ++TheRecord().liveMenus; }

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    // IContextMenu3 derives from the other interfaces, so one pointer serves all four.
    if (iid == IID_IUnknown || iid == __uuidof(IContextMenu) || iid == __uuidof(IContextMenu2) ||
        iid == __uuidof(IContextMenu3)) {
      *out = static_cast<IContextMenu3*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
  STDMETHODIMP_(ULONG) Release() override {
    // The count is kept in a local because m_refs is gone after the delete.
    const ULONG left = --m_refs;
    if (left == 0) delete this;
    return left;
  }

  // Adds the entries from indexMenu on and records the verb of each command in m_verbs. The
  // position of a verb there is its offset, and its menu id is idCmdFirst plus that offset.
  STDMETHODIMP QueryContextMenu(HMENU hmenu, UINT indexMenu, UINT idCmdFirst, UINT idCmdLast, UINT) override {
    if (!IsMenu(hmenu)) return E_INVALIDARG;
    // A repeated call starts again at offset 0; leftover verbs would shift the new ids away from
    // their verbs.
    m_verbs.clear();
    UINT position = indexMenu;
    auto add = [&](UINT flags, const std::u16string& verb, LPCWSTR text) {
      // Separators take a menu position but no id and no place in m_verbs, so the offsets run on
      // across them.
      if ((flags & MF_SEPARATOR) != 0) {
        (void)InsertMenuW(hmenu, position++, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
        return;
      }
      // With idCmdFirst 100 and one registry verb, "open" gets 100, the registry verb 101, "cut"
      // 102 and "copy" 103.
      const UINT id = idCmdFirst + static_cast<UINT>(m_verbs.size());
      // Once the id range is used up, the entry is neither inserted nor recorded, which keeps ids
      // and offsets in step.
      if (id > idCmdLast) return;
      // For an owner-drawn item the last argument of InsertMenuW is item data, not a string. It
      // carries the offset of the verb, read before the push_back below raises the size.
      const UINT_PTR data = (flags & MF_OWNERDRAW) != 0 ? static_cast<UINT_PTR>(m_verbs.size()) : 0;
      (void)InsertMenuW(hmenu, position++, MF_BYPOSITION | flags, id,
                        (flags & MF_OWNERDRAW) != 0 ? reinterpret_cast<LPCWSTR>(data) : text);
      m_verbs.push_back(verb);
    };
    add(MF_STRING, u"open", u"打开");
    for (const std::u16string& verb : VerbsOf(m_paths)) add(MF_OWNERDRAW, verb, nullptr);
    add(MF_SEPARATOR, u"", nullptr);
    add(MF_STRING, u"cut", u"剪切");
    add(MF_STRING, u"copy", u"复制");
    // A folder alone takes the files on the clipboard, as Explorer's menu
    // offers; greyed while there are none.
    if (IsOneFolder()) add(IsClipboardFormatAvailable(CF_HDROP) ? MF_STRING : MF_STRING | MF_GRAYED, u"paste", u"粘贴");
    add(MF_SEPARATOR, u"", nullptr);
    add(MF_STRING, u"delete", u"删除");
    add(MF_STRING, u"rename", u"重命名");
    add(MF_SEPARATOR, u"", nullptr);
    add(MF_STRING, u"properties", u"属性");
    // The code part of the result is the number of commands, without separators. A single file
    // with no registry verbs gives 6, a folder 7 because of "paste"; a greyed "paste" counts too.
    return MAKE_HRESULT(0, 0, static_cast<USHORT>(m_verbs.size()));
  }

  // Takes the command as an offset from idCmdFirst, not as the menu id: with idCmdFirst 100, the
  // item with id 103 is invoked as 3.
  STDMETHODIMP InvokeCommand(CMINVOKECOMMANDINFO* info) override {
    // A larger cbSize passes, since callers may send the extended structure, which begins with the
    // same fields.
    if (info == nullptr || info->cbSize < sizeof(CMINVOKECOMMANDINFO)) return E_INVALIDARG;
    const auto verbBits = reinterpret_cast<ULONG_PTR>(info->lpVerb);
    if ((verbBits >> 16) != 0) return E_INVALIDARG;  // verbs by name are not served
    const UINT offset = static_cast<UINT>(verbBits & 0xFFFF);
    if (offset >= m_verbs.size()) return E_INVALIDARG;
    const std::u16string& verb = m_verbs[offset];
    {
      // Recorded before the command runs, so failed commands are listed too. The block ends the
      // lock before the clipboard, file or launch work begins.
      Record& record = TheRecord();
      std::lock_guard lock(record.mutex);
      record.invocations.push_back(
          sim::shellfolder::Invocation{verb, offset, m_paths, info->hwnd, info->nShow, info->cbSize});
    }
    if (verb == u"cut" || verb == u"copy") {
      // PasteInto takes 2, DROPEFFECT_MOVE, as a cut; 5 differs from it and pastes as a copy.
      sim::winapi::PutFilesOnClipboard(m_paths, verb == u"cut" ? 2u : 5u);
      return S_OK;
    }
    // "paste" gets into m_verbs just when IsOneFolder held, so there is exactly one path here.
    if (verb == u"paste") return PasteInto(m_paths[0], info->hwnd) ? S_OK : E_FAIL;
    if (verb == u"delete") {
      std::u16string from;
      // SHFileOperationW wants each path ended by a null and the list by one more: two paths a and
      // b become a, null, b, null, null. The null is built as a string of length 1 because
      // appending a literal would stop at it and add nothing.
      for (const std::u16string& path : m_paths) from += path + std::u16string(1, u'\0');
      from.push_back(0);
      SHFILEOPSTRUCTW operation{};
      operation.hwnd = info->hwnd;
      operation.wFunc = FO_DELETE;
      operation.pFrom = from.c_str();
      operation.fFlags = FOF_ALLOWUNDO;
      return SHFileOperationW(&operation) == 0 ? S_OK : E_FAIL;
    }
    // These two end with the record made above and touch no file.
    if (verb == u"rename" || verb == u"properties") return S_OK;
    // "open" and the registry verbs start one launch per path. The launch results are not
    // reported, so the answer is S_OK either way.
    for (const std::u16string& path : m_paths) {
      SHELLEXECUTEINFOW execute{};
      execute.cbSize = sizeof(execute);
      execute.hwnd = info->hwnd;
      execute.lpVerb = verb.c_str();
      execute.lpFile = path.c_str();
      execute.nShow = info->nShow;
      (void)ShellExecuteExW(&execute);
    }
    return S_OK;
  }

  STDMETHODIMP GetCommandString(UINT_PTR idCmd, UINT, UINT*, LPSTR name, UINT cchMax) override {
    if (idCmd >= m_verbs.size() || name == nullptr || cchMax == 0) return E_INVALIDARG;
    const std::u16string& verb = m_verbs[idCmd];
    size_t i = 0;
    // Stops one short of cchMax to leave room for the null: "open" with cchMax 4 comes out as
    // "ope".
    for (; i < verb.size() && i + 1 < cchMax; ++i) name[i] = static_cast<char>(verb[i] & 0x7F);
    name[i] = 0;
    return S_OK;
  }

  // Menu messages are just recorded; the flag passed to Note tells which of the two entry points
  // received them.
  STDMETHODIMP HandleMenuMsg(UINT uMsg, WPARAM wParam, LPARAM) override {
    Note(false, uMsg, wParam);
    return S_OK;
  }

  STDMETHODIMP HandleMenuMsg2(UINT uMsg, WPARAM wParam, LPARAM, LRESULT* result) override {
    Note(true, uMsg, wParam);
    if (result != nullptr) *result = 0;
    return S_OK;
  }

 private:
  bool IsOneFolder() const {
    if (m_paths.size() != 1) return false;
    const DWORD attributes = GetFileAttributesW(m_paths[0].c_str());
    // INVALID_FILE_ATTRIBUTES has all bits set, the directory bit included, so it must be ruled
    // out before that bit is tested.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  }
  // The clipboard's files copied into the folder, or moved after a cut,
  // which then leaves the clipboard empty: a cut is pasted once.
  static bool PasteInto(const std::u16string& folder, HWND owner) {
    const std::optional<sim::winapi::ClipboardFiles> files = sim::winapi::ReadClipboardFiles();
    if (!files || files->paths.empty()) return false;
    // Without a stated effect the files are copied, which leaves the sources in place.
    const bool cut = files->effect.value_or(DROPEFFECT_COPY) == DROPEFFECT_MOVE;
    std::u16string from;
    for (const std::u16string& path : files->paths) from += path + std::u16string(1, u'\0');
    from.push_back(0);
    std::u16string to = folder;
    to.push_back(0);
    SHFILEOPSTRUCTW operation{};
    operation.hwnd = owner;
    operation.wFunc = cut ? FO_MOVE : FO_COPY;
    operation.pFrom = from.c_str();
    operation.pTo = to.c_str();
    // A name already taken in the folder gets a new name for the incoming file instead of being
    // overwritten.
    operation.fFlags = FOF_ALLOWUNDO | FOF_RENAMEONCOLLISION;
    // A user's abort can come with a return value of 0, so both are checked. After either, the
    // clipboard keeps its files.
    if (SHFileOperationW(&operation) != 0 || operation.fAnyOperationsAborted) return false;
    // The files have moved by now, so a clipboard that can't be opened does not turn the paste
    // into a failure.
    if (cut && OpenClipboard(nullptr)) {
      (void)EmptyClipboard();
      (void)CloseClipboard();
    }
    return true;
  }
  ~ContextMenu() { --TheRecord().liveMenus; }
  static void Note(bool second, UINT message, WPARAM wParam) {
    Record& record = TheRecord();
    std::lock_guard lock(record.mutex);
    record.messages.push_back(sim::shellfolder::MenuMessage{second, message, wParam});
  }

  std::atomic<ULONG> m_refs{1};
  std::vector<std::u16string> m_paths;
  std::vector<std::u16string> m_verbs;  // by command offset
};


// The children as lists made on demand.
class EnumIDList final : public winapi::internal::UnknownImpl<IEnumIDList> {
 public:
  explicit EnumIDList(std::vector<std::u16string> children) : m_children(std::move(children)) {}

  STDMETHODIMP Next(ULONG celt, PITEMID_CHILD* rgelt, ULONG* fetched) override {
    if (rgelt == nullptr || celt == 0) return E_INVALIDARG;
    ULONG count = 0;
    while (count < celt && m_next < m_children.size()) {
      const std::u16string& child = m_children[m_next++];
      PIDLIST_ABSOLUTE list = nullptr;
      if (child.rfind(u"::", 0) == 0) {
        // m_next has already moved on, so a bin that can't be resolved is left out and the loop
        // tries the next child.
        if (FAILED(SHGetSpecialFolderLocation(nullptr, CSIDL_BITBUCKET, &list))) continue;
      } else {
        list = winapi::detail::MakePathItemList(child);
      }
      if (list == nullptr) return E_OUTOFMEMORY;
      rgelt[count++] = list;
    }
    if (fetched != nullptr) *fetched = count;
    // S_FALSE tells that fewer came than were asked for. With three children, Next(2) gives two
    // and S_OK, and the following Next(2) gives one and S_FALSE.
    return count == celt ? S_OK : S_FALSE;
  }
  STDMETHODIMP Skip(ULONG celt) override {
    m_next = std::min(m_children.size(), m_next + celt);
    return m_next < m_children.size() ? S_OK : S_FALSE;
  }
  STDMETHODIMP Reset() override {
    m_next = 0;
    return S_OK;
  }
  STDMETHODIMP Clone(IEnumIDList** out) override {
    if (out == nullptr) return E_POINTER;
    auto* copy = new EnumIDList(m_children);
    // The copy goes on from the same position, and the two then advance independently.
    copy->m_next = m_next;
    *out = copy;
    return S_OK;
  }

 private:
  std::vector<std::u16string> m_children;
  size_t m_next = 0;
};

// The leading "::" is what EnumIDList::Next looks for to tell the bin from a path on disk.
constexpr char16_t kRecycleBin[] = u"::{645FF040-5081-101B-9F08-00AA002F954E}";

class DesktopFolder final : public winapi::internal::UnknownImpl<IShellFolder> {
 public:
  STDMETHODIMP ParseDisplayName(HWND, IBindCtx*, LPWSTR name, ULONG* eaten, PIDLIST_RELATIVE* out,
                                ULONG* attributes) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (name == nullptr || *name == 0) return E_INVALIDARG;
    const std::u16string text(name);
    if (attributes != nullptr) *attributes = 0;
    if (text == kRecycleBin) {
      PIDLIST_ABSOLUTE list = nullptr;
      if (FAILED(SHGetSpecialFolderLocation(nullptr, CSIDL_BITBUCKET, &list))) return E_FAIL;
      *out = list;
    } else {
      // Other names are taken as paths and must exist, since a list is made just for something
      // present.
      if (GetFileAttributesW(text.c_str()) == INVALID_FILE_ATTRIBUTES) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
      *out = winapi::detail::MakePathItemList(text);
      if (*out == nullptr) return E_OUTOFMEMORY;
    }
    if (eaten != nullptr) *eaten = static_cast<ULONG>(text.size());
    return S_OK;
  }

  STDMETHODIMP EnumObjects(HWND, DWORD flags, IEnumIDList** out) override {
    if (out == nullptr) return E_POINTER;
    std::vector<std::u16string> children;
    // The bin counts as a folder, so a request for files alone leaves it out.
    if ((flags & SHCONTF_FOLDERS) != 0) children.emplace_back(kRecycleBin);
    // Each directory is sorted by itself and the user's comes first, so the joined list is not in
    // overall name order, and a name present in both appears twice.
    for (int csidl : {CSIDL_DESKTOPDIRECTORY, CSIDL_COMMON_DESKTOPDIRECTORY}) {
      if (const auto folder = winapi::detail::SpecialFolderPath(csidl)) {
        for (std::u16string& child : FolderEntries(*folder, flags)) children.push_back(std::move(child));
      }
    }
    *out = new EnumIDList(std::move(children));
    return S_OK;
  }

  STDMETHODIMP BindToObject(PCUIDLIST_RELATIVE, IBindCtx*, REFIID, void** out) override {
    if (out != nullptr) *out = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP BindToStorage(PCUIDLIST_RELATIVE, IBindCtx*, REFIID, void** out) override {
    if (out != nullptr) *out = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP CompareIDs(LPARAM, PCUIDLIST_RELATIVE, PCUIDLIST_RELATIVE) override { return E_NOTIMPL; }
  STDMETHODIMP CreateViewObject(HWND, REFIID, void** out) override {
    if (out != nullptr) *out = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP GetAttributesOf(UINT, PCUITEMID_CHILD*, ULONG*) override { return E_NOTIMPL; }

  // Serves context menus alone. One item that can't be decoded, or is neither a path nor a virtual
  // folder, fails the whole call, so no menu covers just part of the selection.
  STDMETHODIMP GetUIObjectOf(HWND, UINT count, PCUITEMID_CHILD* ids, REFIID iid, UINT*, void** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (count == 0 || ids == nullptr) return E_INVALIDARG;
    if (iid != __uuidof(IContextMenu) && iid != __uuidof(IContextMenu2) && iid != __uuidof(IContextMenu3)) {
      return E_NOINTERFACE;
    }
    std::vector<std::u16string> paths;
    for (UINT i = 0; i < count; ++i) {
      const auto target = winapi::detail::DecodeItemList(ids[i]);
      if (!target) return E_INVALIDARG;
      if (target->kind == winapi::detail::ItemTarget::Kind::Path) {
        paths.push_back(target->path);
      } else if (target->kind == winapi::detail::ItemTarget::Kind::VirtualFolder) {
        paths.emplace_back(kRecycleBin);
      } else {
        return E_INVALIDARG;
      }
    }
    auto* menu = new ContextMenu(std::move(paths));
    const HRESULT hr = menu->QueryInterface(iid, out);
    // The menu starts with one reference and QueryInterface adds the caller's. Dropping the first
    // leaves the caller as sole owner, or destroys the menu if the query failed.
    menu->Release();
    return hr;
  }

  STDMETHODIMP GetDisplayNameOf(PCUITEMID_CHILD id, DWORD, STRRET* name) override {
    if (name == nullptr) return E_POINTER;
    const auto target = winapi::detail::DecodeItemList(id);
    if (!target || target->kind != winapi::detail::ItemTarget::Kind::Path) return E_INVALIDARG;
    const std::u16string& path = target->path;
    const size_t slash = path.find_last_of(u'\\');
    // The part after the last backslash: "C:\Desk\a.txt" is shown as "a.txt". Without a backslash
    // the whole path is shown.
    const std::u16string shown = slash == std::u16string::npos ? path : path.substr(slash + 1);
    // The caller frees the string with CoTaskMemFree, so it has to come from the COM task
    // allocator.
    auto* text = static_cast<LPWSTR>(CoTaskMemAlloc((shown.size() + 1) * sizeof(char16_t)));
    if (text == nullptr) return E_OUTOFMEMORY;
    shown.copy(text, shown.size());
    text[shown.size()] = 0;
    // 0 is STRRET_WSTR, which makes pOleStr the valid member of the union.
    name->uType = 0;
    name->pOleStr = text;
    return S_OK;
  }
  STDMETHODIMP SetNameOf(HWND, PCUITEMID_CHILD, LPCWSTR, DWORD, PITEMID_CHILD* out) override {
    if (out != nullptr) *out = nullptr;
    return E_NOTIMPL;
  }
};

}  // namespace

HRESULT WINAPI SHGetDesktopFolder(IShellFolder** ppshf) {
  if (ppshf == nullptr) return E_POINTER;
  *ppshf = new DesktopFolder();
  return S_OK;
}

// The desktop folder acts as the parent of every item other than the desktop itself, however deep
// its path lies, so the whole list serves as the child id.
HRESULT WINAPI SHBindToParent(PCIDLIST_ABSOLUTE pidl, REFIID riid, void** ppv, PCUITEMID_CHILD* ppidlLast) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  if (ppidlLast != nullptr) *ppidlLast = nullptr;
  const auto target = winapi::detail::DecodeItemList(pidl);
  if (!target || target->kind == winapi::detail::ItemTarget::Kind::Desktop) return E_INVALIDARG;
  IShellFolder* desktop = new DesktopFolder();
  const HRESULT hr = desktop->QueryInterface(riid, ppv);
  desktop->Release();
  if (FAILED(hr)) return hr;
  // Points into the caller's list rather than to a copy: it must not be freed separately and is
  // valid as long as pidl is.
  if (ppidlLast != nullptr) *ppidlLast = pidl;
  return S_OK;
}

BOOL WINAPI SHGetPathFromIDListW(PCIDLIST_ABSOLUTE pidl, LPWSTR pszPath) {
  if (pszPath == nullptr) return FALSE;
  // Set first, so that the failures below leave an empty string.
  pszPath[0] = 0;
  const auto target = winapi::detail::DecodeItemList(pidl);
  if (!target) return FALSE;
  std::u16string path;
  if (target->kind == winapi::detail::ItemTarget::Kind::Path) {
    path = target->path;
  } else if (target->kind == winapi::detail::ItemTarget::Kind::Desktop) {
    const auto desktop = winapi::detail::SpecialFolderPath(CSIDL_DESKTOPDIRECTORY);
    if (!desktop) return FALSE;
    path = *desktop;
  } else {
    return FALSE;
  }
  // MAX_PATH, 260, includes the null, so at most 259 characters fit; a longer path fails rather
  // than being cut short.
  if (path.size() >= MAX_PATH) return FALSE;
  path.copy(pszPath, path.size());
  pszPath[path.size()] = 0;
  return TRUE;
}

namespace sim::shellfolder {

// Returns a copy made under the lock, so the caller can read it while menus go on recording.
std::vector<Invocation> Invocations() {
  Record& record = TheRecord();
  std::lock_guard lock(record.mutex);
  return record.invocations;
}

std::vector<MenuMessage> MenuMessages() {
  Record& record = TheRecord();
  std::lock_guard lock(record.mutex);
  return record.messages;
}

size_t LiveContextMenus() { return TheRecord().liveMenus.load(); }

// liveMenus is left alone because it follows the objects: a menu still held would later take a
// zeroed count below zero.
void Reset() {
  Record& record = TheRecord();
  std::lock_guard lock(record.mutex);
  record.invocations.clear();
  record.messages.clear();
}

}  // namespace sim::shellfolder
