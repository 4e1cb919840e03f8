// Holder of one shell link (IShellLinkW) with the shortcut and Office
// helpers that launching a local program needs. COM must be usable on the
// calling thread. UI thread only.
#pragma once

#include <string>

#include "atl/atlbase.h"
#include "winapi/shelllink.h"

class ShellUtil {
 public:
  ShellUtil();
  ~ShellUtil();
  ShellUtil(const ShellUtil&) = delete;
  ShellUtil& operator=(const ShellUtil&) = delete;

  // Releases a previous link and creates a new one; on failure none is held.
  HRESULT CreateLink();
  // Creates a link, loads the shortcut file and resolves it (any match).
  HRESULT LoadLink(LPCWSTR path);
  // Starts the loaded link's target through its item-id list.
  // E_INVALIDARG without a link or target, E_FAIL when the shell refuses.
  HRESULT ShellExecuteItem(HWND window);

  // Resolves a shortcut without showing anything: target, folder and
  // arguments into caller buffers of MAX_PATH characters, the item-id list
  // (task memory, the caller frees it) into idList.
  static HRESULT ResolveShortcut(HWND window, LPCWSTR path, LPWSTR target, LPWSTR folder, LPWSTR arguments,
                                 PIDLIST_ABSOLUTE* idList);
  // Whether the path is one of Office's icon holders, and then the Office
  // program the registry names for it.
  static bool GetAssociatedExe(LPCWSTR path, std::u16string& program, std::u16string& arguments);
  // The program and arguments of "<stem>.Application"'s local server, lower
  // case; false when the registry lacks a step.
  static bool GetOfficeAppPath(LPCWSTR progIdStem, std::u16string& program, std::u16string& arguments);

  // The link's fields; E_INVALIDARG without a link.
  HRESULT GetPath(LPWSTR buffer, int cch, DWORD flags);
  HRESULT GetWorkingDirectory(LPWSTR buffer, int cch);
  HRESULT GetShowCmd(int* show);
  HRESULT GetIDList(PIDLIST_ABSOLUTE* list);
  HRESULT GetArguments(LPWSTR buffer, int cch);

  const std::u16string& LinkFile() const { return m_linkFile; }

 private:
  CComPtr<IShellLinkW> m_link;
  std::u16string m_linkFile;
};
