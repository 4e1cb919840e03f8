// The shell link object: a shortcut's target, arguments, working folder,
// show command, description, icon and hotkey, kept in a text file of
// "key=value" lines under "[Shortcut]" (docs/shortcut-files.md).
#include "shell_link.h"

#include <atomic>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "shell_items.h"
#include "winapi/error.h"
#include "winapi/file.h"
#include "winapi/shelllink.h"
#include "winapi/thread.h"
#include "winapi/wcrt.h"
#include "winapi/window.h"
#include "winapi/text.h"

namespace {

// Keeps a shortcut's properties in memory and moves them to and from a small UTF-8 text file.
// ShellLinkFactory hands out one static factory, whose CreateInstance makes a ShellLink; callers
// reach its properties through IShellLinkW and its file through IPersistFile. Changing a property
// marks the object dirty, and a successful Load, or a Save that takes over the file, clears the
// mark. Save writes the keys that Take understands, so a new property needs a place in Save, in
// Take and in the copying at the end of Load.
constexpr char kHeader[] = "[Shortcut]";
// Larger files are no shortcuts of ours.
constexpr DWORD kMaxFile = 64 * 1024;

// Cuts a text that does not fit and still returns S_OK: "notes" into 4 characters becomes "not"
// and the null. The null needs its place, which is why a count of 0 is refused.
HRESULT CopyOut(const std::u16string& text, LPWSTR buffer, int cch) {
  if (!buffer || cch <= 0) return E_INVALIDARG;
  const size_t count = std::min(text.size(), static_cast<size_t>(cch - 1));
  std::memcpy(buffer, text.data(), count * sizeof(char16_t));
  buffer[count] = 0;
  return S_OK;
}

// Lets a setter that is given null clear its field, as a std::u16string cannot be built from a
// null pointer.
std::u16string Text(LPCWSTR text) { return text ? std::u16string(text) : std::u16string(); }

// Line breaks would start a new key: they are kept out of the values.
std::u16string OneLine(std::u16string text) {
  for (char16_t& c : text) {
    if (c == u'\r' || c == u'\n') c = u' ';
  }
  return text;
}

bool ReadFileBytes(LPCWSTR path, std::string& bytes, DWORD& error) {
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE || file == nullptr) {
    error = GetLastError();
    return false;
  }
  bytes.clear();
  char chunk[4096];
  DWORD got = 0;
  bool ok = true;
  while (ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got > 0) {
    bytes.append(chunk, got);
    // Checked after each chunk, so a file of exactly 65536 bytes passes, while a larger one ends
    // the reading early with ERROR_INVALID_DATA.
    if (bytes.size() > kMaxFile) {
      ok = false;
      break;
    }
  }
  CloseHandle(file);
  error = ok ? 0 : ERROR_INVALID_DATA;
  return ok;
}

// One object behind two interfaces, with a single reference count that starts at 1 for its
// creator. The last Release deletes it.
class ShellLink final : public IShellLinkW, public IPersistFile {
 public:
  // IUnknown
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    // Both bases derive from IUnknown, so IUnknown is answered through IShellLinkW whichever
    // interface was asked; COM callers compare these pointers to tell objects apart.
    if (riid == IID_IUnknown || riid == IID_IShellLinkW) {
      *ppv = static_cast<IShellLinkW*>(this);
    } else if (riid == IID_IPersistFile || riid == __uuidof(IPersist)) {
      *ppv = static_cast<IPersistFile*>(this);
    } else {
      *ppv = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
  STDMETHODIMP_(ULONG) Release() override {
    const ULONG left = --m_refs;
    if (left == 0) delete this;
    return left;
  }

  // IShellLinkW
  STDMETHODIMP GetPath(LPWSTR file, int cch, WIN32_FIND_DATAW* data, DWORD) override {
    if (data) std::memset(data, 0, sizeof *data);
    const HRESULT hr = CopyOut(m_target, file, cch);
    if (FAILED(hr)) return hr;
    return m_target.empty() ? S_FALSE : S_OK;
  }
  STDMETHODIMP GetIDList(PIDLIST_ABSOLUTE* list) override {
    if (!list) return E_POINTER;
    *list = nullptr;
    if (m_target.empty()) return S_FALSE;
    *list = winapi::detail::MakePathItemList(m_target);
    return *list ? S_OK : E_OUTOFMEMORY;
  }
  // Only a path item can become the target: the desktop, a virtual folder and an unreadable or
  // null list all give E_INVALIDARG and leave the target as it was.
  STDMETHODIMP SetIDList(PCIDLIST_ABSOLUTE list) override {
    const auto target = winapi::detail::DecodeItemList(list);
    if (!target || target->kind != winapi::detail::ItemTarget::Kind::Path) return E_INVALIDARG;
    return Set(m_target, target->path);
  }
  STDMETHODIMP GetDescription(LPWSTR name, int cch) override { return CopyOut(m_description, name, cch); }
  STDMETHODIMP SetDescription(LPCWSTR name) override { return Set(m_description, Text(name)); }
  STDMETHODIMP GetWorkingDirectory(LPWSTR dir, int cch) override { return CopyOut(m_folder, dir, cch); }
  STDMETHODIMP SetWorkingDirectory(LPCWSTR dir) override { return Set(m_folder, Text(dir)); }
  STDMETHODIMP GetArguments(LPWSTR args, int cch) override { return CopyOut(m_arguments, args, cch); }
  STDMETHODIMP SetArguments(LPCWSTR args) override { return Set(m_arguments, Text(args)); }
  STDMETHODIMP GetHotkey(WORD* hotkey) override {
    if (!hotkey) return E_POINTER;
    *hotkey = m_hotkey;
    return S_OK;
  }
  STDMETHODIMP SetHotkey(WORD hotkey) override {
    m_hotkey = hotkey;
    m_dirty = true;
    return S_OK;
  }
  STDMETHODIMP GetShowCmd(int* show) override {
    if (!show) return E_POINTER;
    *show = m_show;
    return S_OK;
  }
  STDMETHODIMP SetShowCmd(int show) override {
    m_show = show;
    m_dirty = true;
    return S_OK;
  }
  STDMETHODIMP GetIconLocation(LPWSTR path, int cch, int* index) override {
    if (!index) return E_POINTER;
    *index = m_iconIndex;
    return CopyOut(m_iconPath, path, cch);
  }
  STDMETHODIMP SetIconLocation(LPCWSTR path, int index) override {
    m_iconIndex = index;
    return Set(m_iconPath, Text(path));
  }
  STDMETHODIMP SetRelativePath(LPCWSTR, DWORD) override { return S_OK; }
  // Looks only whether the target exists now; it neither searches for a moved file nor changes the
  // link. A missing target is S_FALSE, an unset one E_FAIL.
  STDMETHODIMP Resolve(HWND, DWORD) override {
    if (m_target.empty()) return E_FAIL;
    return GetFileAttributesW(m_target.c_str()) != INVALID_FILE_ATTRIBUTES ? S_OK : S_FALSE;
  }
  STDMETHODIMP SetPath(LPCWSTR file) override {
    if (!file) return E_INVALIDARG;
    return Set(m_target, file);
  }

  // IPersistFile
  STDMETHODIMP GetClassID(CLSID* clsid) override {
    if (!clsid) return E_POINTER;
    *clsid = CLSID_ShellLink;
    return S_OK;
  }
  STDMETHODIMP IsDirty() override { return m_dirty ? S_OK : S_FALSE; }
  STDMETHODIMP Load(LPCOLESTR path, DWORD) override {
    if (!path || !*path) return E_INVALIDARG;
    std::string bytes;
    DWORD error = 0;
    if (!ReadFileBytes(path, bytes, error)) {
      return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? STG_E_FILENOTFOUND
             : error == ERROR_ACCESS_DENIED                                 ? E_ACCESSDENIED
                                                                            : E_FAIL;
    }
    // A UTF-8 byte order mark, as some editors add, would otherwise make the header comparison
    // fail.
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
    size_t at = 0;
    bool header = false;
    // Lines are collected in a second object, so a bad file leaves this one untouched, and keys
    // the file lacks get their defaults rather than old values. It lives on the stack and must
    // never be released.
    ShellLink read;
    while (at < bytes.size()) {
      size_t end = bytes.find('\n', at);
      if (end == std::string::npos) end = bytes.size();
      std::string line = bytes.substr(at, end - at);
      at = end + 1;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!header) {
        if (line.empty()) continue;
        if (line != kHeader) return E_FAIL;
        header = true;
        continue;
      }
      // Split at the first equals sign, so "Arguments=/a=1" gives the value "/a=1". Lines without
      // one are skipped.
      const size_t equals = line.find('=');
      if (equals == std::string::npos) continue;
      read.Take(line.substr(0, equals), winapi::internal::FromUtf8(line.substr(equals + 1)));
    }
    if (!header) return E_FAIL;
    // Copied field by field: the reference count must stay this object's own, and the file name
    // comes from the argument.
    m_target = read.m_target;
    m_arguments = read.m_arguments;
    m_folder = read.m_folder;
    m_description = read.m_description;
    m_iconPath = read.m_iconPath;
    m_iconIndex = read.m_iconIndex;
    m_show = read.m_show;
    m_hotkey = read.m_hotkey;
    m_file = path;
    m_dirty = false;
    return S_OK;
  }
  // A null path saves to the remembered file. The text goes to a temporary file beside the target,
  // which replaces it only after a complete write, so a failure midway leaves the old shortcut in
  // place.
  STDMETHODIMP Save(LPCOLESTR path, BOOL remember) override {
    const std::u16string target = path ? std::u16string(path) : m_file;
    if (target.empty()) return E_INVALIDARG;
    std::u16string text = u"[Shortcut]\r\n";
    text += u"Target=" + OneLine(m_target) + u"\r\n";
    text += u"Arguments=" + OneLine(m_arguments) + u"\r\n";
    text += u"WorkingDirectory=" + OneLine(m_folder) + u"\r\n";
    text += u"ShowCommand=" + Number(m_show) + u"\r\n";
    if (!m_description.empty()) text += u"Description=" + OneLine(m_description) + u"\r\n";
    if (!m_iconPath.empty()) text += u"IconLocation=" + OneLine(m_iconPath) + u"," + Number(m_iconIndex) + u"\r\n";
    if (m_hotkey) text += u"Hotkey=" + Number(m_hotkey) + u"\r\n";
    const std::string bytes = winapi::internal::ToUtf8(text);
    const std::u16string temporary = target + u".lnktmp";
    HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE || file == nullptr) return E_FAIL;
    DWORD written = 0;
    // Flushed before the move, so that the final name is not given to data still waiting to be
    // written.
    const bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                    written == bytes.size() && FlushFileBuffers(file);
    // Closed first: the handle shares nothing, and Windows refuses to move a file that is open
    // that way.
    CloseHandle(file);
    if (!ok || !MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      DeleteFileW(temporary.c_str());
      return E_FAIL;
    }
    // Saving a copy under a given path with remember false keeps the old file name and the dirty
    // mark.
    if (remember || !path) {
      m_file = target;
      m_dirty = false;
    }
    return S_OK;
  }
  STDMETHODIMP SaveCompleted(LPCOLESTR) override { return S_OK; }
  STDMETHODIMP GetCurFile(LPOLESTR* path) override {
    if (!path) return E_POINTER;
    *path = nullptr;
    if (m_file.empty()) return S_FALSE;
    const size_t bytes = (m_file.size() + 1) * sizeof(char16_t);
    *path = static_cast<LPOLESTR>(CoTaskMemAlloc(bytes));
    if (!*path) return E_OUTOFMEMORY;
    std::memcpy(*path, m_file.c_str(), bytes);
    return S_OK;
  }

 private:
  static std::u16string Number(long value) { return winapi::internal::FromUtf8(std::to_string(value)); }
  // Stops at the first character that cannot continue the number: "7x" gives 7, and a text without
  // a number gives 0.
  static long ParseNumber(const std::u16string& text) {
    return std::strtol(winapi::internal::ToUtf8(text).c_str(), nullptr, 10);
  }
  HRESULT Set(std::u16string& field, std::u16string value) {
    field = std::move(value);
    m_dirty = true;
    return S_OK;
  }
  // Unknown keys are ignored, and of a repeated key the last line counts.
  void Take(const std::string& key, const std::u16string& value) {
    if (key == "Target") {
      m_target = value;
    } else if (key == "Arguments") {
      m_arguments = value;
    } else if (key == "WorkingDirectory") {
      m_folder = value;
    } else if (key == "ShowCommand") {
      m_show = static_cast<int>(ParseNumber(value));
    } else if (key == "Description") {
      m_description = value;
    } else if (key == "IconLocation") {
      // Split at the last comma, as the path may hold some: "C:\a,b.ico,2" gives "C:\a,b.ico" and
      // 2. Without a comma the whole value is the path and the index is 0.
      const size_t comma = value.rfind(u',');
      m_iconPath = value.substr(0, comma);
      m_iconIndex = comma == std::u16string::npos ? 0 : static_cast<int>(ParseNumber(value.substr(comma + 1)));
    } else if (key == "Hotkey") {
      m_hotkey = static_cast<WORD>(ParseNumber(value));
    }
  }

  std::atomic<ULONG> m_refs{1};
  std::u16string m_target, m_arguments, m_folder, m_description, m_iconPath, m_file;
  int m_iconIndex = 0;
  int m_show = SW_SHOWNORMAL;
  WORD m_hotkey = 0;
  bool m_dirty = false;
};

// Fixed counts suit the one static object that ShellLinkFactory returns: Release never deletes it,
// and QueryInterface has nothing to add.
class ShellLinkClassFactory final : public IClassFactory {
 public:
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IClassFactory) {
      *ppv = static_cast<IClassFactory*>(this);
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    auto* link = new ShellLink();
    const HRESULT hr = link->QueryInterface(riid, ppv);
    // Drops the creator's reference: after a successful query the caller holds the only one, after
    // a failed one the count reaches 0 and the link is deleted.
    link->Release();
    return hr;
  }
  STDMETHODIMP LockServer(BOOL) override { return S_OK; }
};

}  // namespace

namespace winapi::detail {

IClassFactory* ShellLinkFactory() {
  static ShellLinkClassFactory factory;
  return &factory;
}

}  // namespace winapi::detail
