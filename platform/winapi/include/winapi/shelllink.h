// Shortcuts: IShellLinkW and IPersistFile on CLSID_ShellLink, created with
// CoCreateInstance (in-process). A shortcut file here is a UTF-8 text file
// of "key=value" lines under the header "[Shortcut]" (docs/shortcut-files.md
// describes it), not the Windows binary format.
#pragma once

#include "winapi/com.h"
#include "winapi/file.h"
#include "winapi/shellinfo.h"

#define SLGP_SHORTPATH 0x1
#define SLGP_UNCPRIORITY 0x2
#define SLGP_RAWPATH 0x4
#define SLR_NO_UI 0x1
#define SLR_ANY_MATCH 0x2
#define SLR_UPDATE 0x4
#define SLR_NOUPDATE 0x8

#define STG_E_FILENOTFOUND (static_cast<HRESULT>(0x80030002L))

#define STGM_READ 0x00000000L
#define STGM_WRITE 0x00000001L
#define STGM_READWRITE 0x00000002L

inline constexpr CLSID CLSID_ShellLink = winapi::MakeGuid("{00021401-0000-0000-C000-000000000046}");

struct IPersist : IUnknown {
  STDMETHOD(GetClassID)(CLSID* pClassID) PURE;
};
PANDREL_INTERFACE_ID(IPersist, "0000010C-0000-0000-C000-000000000046")

struct IPersistFile : IPersist {
  // S_FALSE: no change since the last Load or Save.
  STDMETHOD(IsDirty)() PURE;
  // STG_E_FILENOTFOUND for a missing file, E_FAIL for a file that is no
  // shortcut (no header).
  STDMETHOD(Load)(LPCOLESTR pszFileName, DWORD dwMode) PURE;
  // A null name saves to the loaded file. Written through a temporary file.
  STDMETHOD(Save)(LPCOLESTR pszFileName, BOOL fRemember) PURE;
  STDMETHOD(SaveCompleted)(LPCOLESTR pszFileName) PURE;
  // In task memory; S_FALSE and a null text when nothing was loaded.
  STDMETHOD(GetCurFile)(LPOLESTR* ppszFileName) PURE;
};
PANDREL_INTERFACE_ID(IPersistFile, "0000010B-0000-0000-C000-000000000046")

// Texts are copied into the caller's buffer of cch characters, cut to fit and
// always terminated.
struct IShellLinkW : IUnknown {
  // S_FALSE with an empty text when there is no target.
  STDMETHOD(GetPath)(LPWSTR pszFile, int cch, WIN32_FIND_DATAW* pfd, DWORD fFlags) PURE;
  // The item-id list of the target path (task memory); S_FALSE and null
  // without a target.
  STDMETHOD(GetIDList)(PIDLIST_ABSOLUTE* ppidl) PURE;
  // A list that names a path sets the target; any other is E_INVALIDARG.
  STDMETHOD(SetIDList)(PCIDLIST_ABSOLUTE pidl) PURE;
  STDMETHOD(GetDescription)(LPWSTR pszName, int cch) PURE;
  STDMETHOD(SetDescription)(LPCWSTR pszName) PURE;
  STDMETHOD(GetWorkingDirectory)(LPWSTR pszDir, int cch) PURE;
  STDMETHOD(SetWorkingDirectory)(LPCWSTR pszDir) PURE;
  STDMETHOD(GetArguments)(LPWSTR pszArgs, int cch) PURE;
  STDMETHOD(SetArguments)(LPCWSTR pszArgs) PURE;
  STDMETHOD(GetHotkey)(WORD* pwHotkey) PURE;
  STDMETHOD(SetHotkey)(WORD wHotkey) PURE;
  // SW_SHOWNORMAL unless set.
  STDMETHOD(GetShowCmd)(int* piShowCmd) PURE;
  STDMETHOD(SetShowCmd)(int iShowCmd) PURE;
  STDMETHOD(GetIconLocation)(LPWSTR pszIconPath, int cch, int* piIcon) PURE;
  STDMETHOD(SetIconLocation)(LPCWSTR pszIconPath, int iIcon) PURE;
  STDMETHOD(SetRelativePath)(LPCWSTR pszPathRel, DWORD dwReserved) PURE;
  // S_OK when the target exists; S_FALSE (the link left as it is) when it
  // does not; E_FAIL without a target.
  STDMETHOD(Resolve)(HWND hwnd, DWORD fFlags) PURE;
  STDMETHOD(SetPath)(LPCWSTR pszFile) PURE;
};
PANDREL_INTERFACE_ID(IShellLinkW, "000214F9-0000-0000-C000-000000000046")

// shell32.dll's "SHGetNewLinkInfoW", found by name: the full path of a new
// shortcut to pszLinkTo in the folder pszDir, "<name> - 快捷方式.lnk",
// numbered " (2)", " (3)", ... while taken (SHGNLI_NOUNIQUE: not numbered,
// SHGNLI_NOLNK: no ".lnk"). pszName holds MAX_PATH characters; *pfMustCopy
// is FALSE. SHGNLI_PIDL is not served (FALSE, ERROR_INVALID_PARAMETER).
#define SHGNLI_PIDL 0x1u
#define SHGNLI_PREFIXNAME 0x2u
#define SHGNLI_NOUNIQUE 0x4u
#define SHGNLI_NOLNK 0x8u
typedef BOOL(WINAPI* SHGetNewLinkInfoWFn)(LPCWSTR pszLinkTo, LPCWSTR pszDir, LPWSTR pszName, BOOL* pfMustCopy,
                                          UINT uFlags);

inline constexpr IID IID_IShellLinkW = __uuidof(IShellLinkW);
inline constexpr IID IID_IPersistFile = __uuidof(IPersistFile);
