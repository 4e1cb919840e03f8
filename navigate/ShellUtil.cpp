/*
 * Wraps the shell's link object and looks up Office programs in the registry. For the member
 * route, LoadLink must succeed before ShellExecuteItem, which reads the target, folder, arguments
 * and item list back from m_link and starts them. ResolveShortcut works on a link of its own and
 * leaves m_link alone. GetAssociatedExe and GetOfficeAppPath need no link: they go from an icon
 * file's name to a ProgID stem, then to a class id and its server command.
 */
#include "navigate/ShellUtil.h"

#include <cstring>

#include "winapi/com.h"
#include "winapi/registry.h"
#include "winapi/shellexec.h"
#include "winapi/thread.h"
#include "winapi/wcrt.h"
#include "winapi/window.h"

namespace {

struct IconHolder {
  const char16_t* file;
  const char16_t* stem;
};

// Each file name starts with its backslash, so it can only match a whole last path component:
// "\mywordicon.exe" is not "\wordicon.exe".
constexpr IconHolder kIconHolders[] = {
    {u"\\wordicon.exe", u"Word"},     {u"\\xlicons.exe", u"Excel"},   {u"\\pptico.exe", u"PowerPoint"},
    {u"\\outicon.exe", u"Outlook"}, {u"\\accicons.exe", u"Access"},
};

// The default value of a key under HKEY_CLASSES_ROOT, at most 1024 bytes.
bool ReadClassesRoot(const std::u16string& key, std::u16string& value) {
  WCHAR buffer[512] = {};
  // RegQueryValueW counts in bytes: 512 characters of two bytes are 1024. A longer value makes the
  // call fail and is not cut short.
  LONG bytes = sizeof buffer;
  if (RegQueryValueW(HKEY_CLASSES_ROOT, key.c_str(), buffer, &bytes) != ERROR_SUCCESS) return false;
  buffer[511] = 0;
  value = buffer;
  return true;
}

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

}  // namespace

ShellUtil::ShellUtil() = default;
ShellUtil::~ShellUtil() = default;

HRESULT ShellUtil::CreateLink() {
  m_link.Release();
  // Created in a local pointer and handed over only on success, so a failure leaves m_link empty
  // after the release above.
  CComPtr<IShellLinkW> link;
  const HRESULT hr =
      CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, reinterpret_cast<void**>(&link));
  if (SUCCEEDED(hr)) m_link = link;
  return hr;
}

HRESULT ShellUtil::LoadLink(LPCWSTR path) {
  if (!path) return E_FAIL;
  HRESULT hr = CreateLink();
  if (FAILED(hr)) return hr;
  CComPtr<IPersistFile> file;
  if (FAILED(m_link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) || !file) return E_FAIL;
  // Load has to come before Resolve, which works on what the file has put into the link.
  hr = file->Load(path, STGM_READ);
  if (FAILED(hr)) return hr;
  // SLR_NO_UI is not given here, so the shell may show a dialog while it looks for a moved target;
  // ResolveShortcut does give it.
  hr = m_link->Resolve(nullptr, SLR_ANY_MATCH);
  if (FAILED(hr)) return hr;
  // Set only after every step has worked, so LinkFile names the last shortcut that loaded and
  // resolved.
  m_linkFile = path;
  return S_OK;
}

HRESULT ShellUtil::ShellExecuteItem(HWND window) {
  if (!m_link) return E_INVALIDARG;
  // One element more than the 519 passed below; the zero fill keeps the texts terminated.
  WCHAR target[520] = {};
  WCHAR folder[520] = {};
  WCHAR arguments[520] = {};
  int show = SW_SHOWNORMAL;
  PIDLIST_ABSOLUTE list = nullptr;
  if (FAILED(m_link->GetPath(target, 519, nullptr, SLGP_UNCPRIORITY)) || FAILED(m_link->GetShowCmd(&show)) ||
      FAILED(m_link->GetIDList(&list)) || FAILED(m_link->GetWorkingDirectory(folder, 519)) ||
      FAILED(m_link->GetArguments(arguments, 519)) || target[0] == 0) {
    // The list may already be filled when a later read fails; freeing null does nothing.
    CoTaskMemFree(list);
    return E_INVALIDARG;
  }
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  // The first flag makes the shell return the process handle closed below, the second makes it use
  // lpIDList. The list must therefore live until the call has returned.
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_IDLIST;
  info.hwnd = window;
  info.lpFile = target;
  info.lpParameters = arguments;
  info.lpDirectory = folder;
  info.nShow = show;
  info.lpIDList = list;
  const BOOL started = ShellExecuteExW(&info);
  // Nothing waits for the program: its handle goes at once.
  if (info.hProcess) CloseHandle(info.hProcess);
  CoTaskMemFree(list);
  return started ? S_OK : E_FAIL;
}

HRESULT ShellUtil::ResolveShortcut(HWND window, LPCWSTR path, LPWSTR target, LPWSTR folder, LPWSTR arguments,
                                   PIDLIST_ABSOLUTE* idList) {
  CComPtr<IShellLinkW> link;
  HRESULT hr =
      CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, reinterpret_cast<void**>(&link));
  if (FAILED(hr)) return hr;
  CComPtr<IPersistFile> file;
  hr = link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
  if (FAILED(hr)) return hr;
  hr = file->Load(path, STGM_READ);
  if (FAILED(hr)) return hr;
  hr = link->Resolve(window, SLR_NO_UI | SLR_ANY_MATCH);
  if (FAILED(hr)) return hr;
  link->GetPath(target, MAX_PATH, nullptr, SLGP_UNCPRIORITY);
  link->GetWorkingDirectory(folder, MAX_PATH);
  link->GetArguments(arguments, MAX_PATH);
  // The result is that of the item list alone. LaunchLocalApp zeroes its buffers beforehand, so a
  // text that was not filled in reads as empty.
  return link->GetIDList(idList);
}

bool ShellUtil::GetAssociatedExe(LPCWSTR path, std::u16string& program, std::u16string& arguments) {
  if (!path) return false;
  const std::u16string text(path);
  const size_t slash = text.rfind(u'\\');
  if (slash == std::u16string::npos) return false;
  const std::u16string file = text.substr(slash);
  for (const IconHolder& holder : kIconHolders) {
    if (file != holder.file) continue;
    // GetOfficeAppPath can succeed without a program, when the command has no ".exe"; that is no
    // match here.
    return GetOfficeAppPath(holder.stem, program, arguments) && !program.empty();
  }
  return false;
}

bool ShellUtil::GetOfficeAppPath(LPCWSTR progIdStem, std::u16string& program, std::u16string& arguments) {
  if (!progIdStem) return false;
  const std::u16string stem(progIdStem);
  std::u16string clsid;
  std::u16string version;
  std::u16string command;
  if (!ReadClassesRoot(stem + u".Application\\CLSID", clsid)) return false;
  if (!ReadClassesRoot(stem + u".Application\\CurVer", version)) return false;
  if (!ReadClassesRoot(u"CLSID\\" + clsid + u"\\LocalServer32", command)) return false;
  // Lower case lets the search below find ".EXE" too; program and arguments come out in lower case
  // as a result.
  _wcslwr(command.data());
  const size_t exe = command.rfind(u".exe");
  if (exe == std::u16string::npos) {
    program.clear();
    arguments = command;
    return true;
  }
  // For "c:\office\winword.exe" in quotes, followed by a space and /automation, the dot is at 18,
  // so the program is the first 22 characters without the opening quote. The rest starts at 22,
  // skips the closing quote and the space, and leaves /automation from 24.
  program = command.substr(0, exe + 4);
  while (!program.empty() && program.front() == u'"') program.erase(0, 1);
  while (!program.empty() && program.back() == u'"') program.pop_back();
  size_t rest = exe + 4;
  // The closing quote of a quoted program belongs to the program.
  while (rest < command.size() && command[rest] == u'"') ++rest;
  while (rest < command.size() && IsBlank(command[rest])) ++rest;
  arguments = command.substr(rest);
  return true;
}

HRESULT ShellUtil::GetPath(LPWSTR buffer, int cch, DWORD flags) {
  return m_link ? m_link->GetPath(buffer, cch, nullptr, flags) : E_INVALIDARG;
}
HRESULT ShellUtil::GetWorkingDirectory(LPWSTR buffer, int cch) {
  return m_link ? m_link->GetWorkingDirectory(buffer, cch) : E_INVALIDARG;
}
HRESULT ShellUtil::GetShowCmd(int* show) { return m_link ? m_link->GetShowCmd(show) : E_INVALIDARG; }
HRESULT ShellUtil::GetIDList(PIDLIST_ABSOLUTE* list) { return m_link ? m_link->GetIDList(list) : E_INVALIDARG; }
HRESULT ShellUtil::GetArguments(LPWSTR buffer, int cch) {
  return m_link ? m_link->GetArguments(buffer, cch) : E_INVALIDARG;
}
