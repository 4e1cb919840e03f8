// The shell namespace as far as context menus need it: the desktop folder
// (SHGetDesktopFolder) with its children, item-id lists of paths, and the
// context menu object of a set of items.
//
// The desktop's children are the Recycle Bin and the entries of the user's
// and the common desktop folders (each folder in name order; hidden and
// system entries left out). An item-id list here names one path or one
// virtual folder in a single item (winapi/shellinfo.h); its last id is that
// item and its parent is always the desktop, so the desktop folder serves
// GetUIObjectOf for any such ids.
//
// The context menu of files and folders (IContextMenu, IContextMenu2 and
// IContextMenu3 on one object) fills a menu with, in this order: "打开"
// (open), the verbs under HKCR "*\shell" and then the verbs under the ProgID's
// "shell" key of a single file's extension (owner-drawn entries: their item
// data is the verb's index), a separator, "剪切" (cut), "复制" (copy), a
// separator, "删除" (delete), "重命名" (rename), a separator and "属性"
// (properties). InvokeCommand acts through the platform: open and the verbs
// are ShellExecuteExW calls with the verb (recorded, nothing runs), cut and
// copy put the files on the clipboard (CF_HDROP and "Preferred DropEffect"),
// delete recycles them (SHFileOperationW, FO_DELETE with FOF_ALLOWUNDO), and
// rename and properties are only recorded. sim/winapi/shellfolder_sim.h has
// the record of the invocations and of the menu messages handed to
// HandleMenuMsg and HandleMenuMsg2.
#pragma once

#include "winapi/com.h"
#include "winapi/shellinfo.h"
#include "winapi/types.h"

#define SHCONTF_FOLDERS 0x0020u
#define SHCONTF_NONFOLDERS 0x0040u
#define SHCONTF_INCLUDEHIDDEN 0x0080u

#define CMF_NORMAL 0x0000u
#define CMF_DEFAULTONLY 0x0001u
#define CMF_VERBSONLY 0x0002u
#define CMF_EXPLORE 0x0004u


typedef ITEMIDLIST* PITEMID_CHILD;
typedef const ITEMIDLIST* PCUITEMID_CHILD;
typedef const ITEMIDLIST* PCUIDLIST_RELATIVE;
typedef ITEMIDLIST* PIDLIST_RELATIVE;

struct IBindCtx;

struct IEnumIDList : IUnknown {
  // One child at a time: S_OK with *pceltFetched 1, S_FALSE at the end.
  STDMETHOD(Next)(ULONG celt, PITEMID_CHILD* rgelt, ULONG* pceltFetched) PURE;
  STDMETHOD(Skip)(ULONG celt) PURE;
  STDMETHOD(Reset)() PURE;
  STDMETHOD(Clone)(IEnumIDList** ppenum) PURE;
};
PANDREL_INTERFACE_ID(IEnumIDList, "000214F2-0000-0000-C000-000000000046")

typedef struct _STRRET {
  UINT uType;  // 0: pOleStr (task memory)
  LPWSTR pOleStr;
} STRRET;

struct IShellFolder : IUnknown {
  // An absolute path that exists (or "::{class id}" of a virtual folder)
  // gives a new list in task memory; else HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND).
  STDMETHOD(ParseDisplayName)(HWND hwnd, IBindCtx* pbc, LPWSTR pszDisplayName, ULONG* pchEaten,
                              PIDLIST_RELATIVE* ppidl, ULONG* pdwAttributes) PURE;
  STDMETHOD(EnumObjects)(HWND hwnd, DWORD grfFlags, IEnumIDList** ppenumIDList) PURE;
  STDMETHOD(BindToObject)(PCUIDLIST_RELATIVE pidl, IBindCtx* pbc, REFIID riid, void** ppv) PURE;
  STDMETHOD(BindToStorage)(PCUIDLIST_RELATIVE pidl, IBindCtx* pbc, REFIID riid, void** ppv) PURE;
  STDMETHOD(CompareIDs)(LPARAM lParam, PCUIDLIST_RELATIVE pidl1, PCUIDLIST_RELATIVE pidl2) PURE;
  STDMETHOD(CreateViewObject)(HWND hwndOwner, REFIID riid, void** ppv) PURE;
  STDMETHOD(GetAttributesOf)(UINT cidl, PCUITEMID_CHILD* apidl, ULONG* rgfInOut) PURE;
  // IContextMenu (and the interfaces of its object) of the items.
  STDMETHOD(GetUIObjectOf)(HWND hwndOwner, UINT cidl, PCUITEMID_CHILD* apidl, REFIID riid, UINT* rgfReserved,
                           void** ppv) PURE;
  STDMETHOD(GetDisplayNameOf)(PCUITEMID_CHILD pidl, DWORD uFlags, STRRET* pName) PURE;
  STDMETHOD(SetNameOf)(HWND hwnd, PCUITEMID_CHILD pidl, LPCWSTR pszName, DWORD uFlags, PITEMID_CHILD* ppidlOut) PURE;
};
PANDREL_INTERFACE_ID(IShellFolder, "000214E6-0000-0000-C000-000000000046")

typedef struct _CMINVOKECOMMANDINFO {
  DWORD cbSize;  // at least sizeof(CMINVOKECOMMANDINFO)
  DWORD fMask;
  HWND hwnd;
  LPCSTR lpVerb;  // an offset in its low 16 bits (the rest 0), or a verb name
  LPCSTR lpParameters;
  LPCSTR lpDirectory;
  int nShow;
  DWORD dwHotKey;
  HANDLE hIcon;
} CMINVOKECOMMANDINFO, *LPCMINVOKECOMMANDINFO;

struct IContextMenu : IUnknown {
  // The entries get ids idCmdFirst + offset; the answer's code is the
  // number of ids used.
  STDMETHOD(QueryContextMenu)(HMENU hmenu, UINT indexMenu, UINT idCmdFirst, UINT idCmdLast, UINT uFlags) PURE;
  STDMETHOD(InvokeCommand)(CMINVOKECOMMANDINFO* pici) PURE;
  STDMETHOD(GetCommandString)(UINT_PTR idCmd, UINT uType, UINT* pReserved, LPSTR pszName, UINT cchMax) PURE;
};
PANDREL_INTERFACE_ID(IContextMenu, "000214E4-0000-0000-C000-000000000046")

struct IContextMenu2 : IContextMenu {
  STDMETHOD(HandleMenuMsg)(UINT uMsg, WPARAM wParam, LPARAM lParam) PURE;
};
PANDREL_INTERFACE_ID(IContextMenu2, "000214F4-0000-0000-C000-000000000046")

struct IContextMenu3 : IContextMenu2 {
  STDMETHOD(HandleMenuMsg2)(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT* plResult) PURE;
};
PANDREL_INTERFACE_ID(IContextMenu3, "BCFCE0A0-EC17-11D0-8D10-00A0C90F2719")

#ifndef MAKE_HRESULT
#define MAKE_HRESULT(sev, fac, code) \
  (static_cast<HRESULT>((static_cast<ULONG>(sev) << 31) | (static_cast<ULONG>(fac) << 16) | static_cast<ULONG>(code)))
#endif

#ifndef MAKEINTRESOURCEA
#define MAKEINTRESOURCEA(i) (reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))
#endif

extern "C++" {

HRESULT WINAPI SHGetDesktopFolder(IShellFolder** ppshf);
// The parent folder (the desktop) and the last id inside pidl.
HRESULT WINAPI SHBindToParent(PCIDLIST_ABSOLUTE pidl, REFIID riid, void** ppv, PCUITEMID_CHILD* ppidlLast);
// The path of a list that names one (MAX_PATH characters); FALSE for a
// virtual folder.
BOOL WINAPI SHGetPathFromIDListW(PCIDLIST_ABSOLUTE pidl, LPWSTR pszPath);

}  // extern "C++"
