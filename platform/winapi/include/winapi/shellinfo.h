// The shell's icons of files, folders and special folders (SHGetFileInfoW),
// item-id lists of the special folders (SHGetSpecialFolderLocation) and the
// shell's allocator (SHGetMalloc).
//
// Every file type has one icon (by the extension of its name, without regard
// to case; a name without a known extension has the plain file's), folders
// share one, and the desktop (CSIDL_DESKTOP), the control panel, documents,
// the recycle bin, the computer, the network and the user's profile have
// their own. Each icon has one place in the system image lists (its system
// icon index); shell32.dll's SHGetImageList gives the lists (winapi/imagelist.h).
// sim/winapi/shellicon_sim.h sets the icons' pictures.
#pragma once

#include "winapi/com.h"
#include "winapi/types.h"

// SHGetFileInfoW flags.
#define SHGFI_LARGEICON 0x000000000u
#define SHGFI_SMALLICON 0x000000001u
#define SHGFI_OPENICON 0x000000002u
#define SHGFI_SHELLICONSIZE 0x000000004u
#define SHGFI_PIDL 0x000000008u
#define SHGFI_USEFILEATTRIBUTES 0x000000010u
#define SHGFI_ICON 0x000000100u
#define SHGFI_DISPLAYNAME 0x000000200u
#define SHGFI_TYPENAME 0x000000400u
#define SHGFI_ATTRIBUTES 0x000000800u
#define SHGFI_ICONLOCATION 0x000001000u
#define SHGFI_EXETYPE 0x000002000u
#define SHGFI_SYSICONINDEX 0x000004000u

typedef struct _SHFILEINFOW {
  HICON hIcon;
  int iIcon;
  DWORD dwAttributes;
  WCHAR szDisplayName[MAX_PATH];
  WCHAR szTypeName[80];
} SHFILEINFOW;

// Item-id lists: items of cb bytes (cb counts itself), ended by a cb of 0.
// What the items hold is this layer's own; only the shell calls read them.
#pragma pack(push, 1)
typedef struct _SHITEMID {
  USHORT cb;
  BYTE abID[1];
} SHITEMID;
typedef struct _ITEMIDLIST {
  SHITEMID mkid;
} ITEMIDLIST;
#pragma pack(pop)
typedef ITEMIDLIST* LPITEMIDLIST;
typedef const ITEMIDLIST* LPCITEMIDLIST;
typedef ITEMIDLIST* PIDLIST_ABSOLUTE;
typedef const ITEMIDLIST* PCIDLIST_ABSOLUTE;

// The task allocator as a COM object.
struct IMalloc : IUnknown {
  STDMETHOD_(void*, Alloc)(SIZE_T cb) PURE;
  STDMETHOD_(void*, Realloc)(void* pv, SIZE_T cb) PURE;
  STDMETHOD_(void, Free)(void* pv) PURE;
  // -1: this allocator does not keep sizes.
  STDMETHOD_(SIZE_T, GetSize)(void* pv) PURE;
  // -1: it cannot tell.
  STDMETHOD_(int, DidAlloc)(void* pv) PURE;
  STDMETHOD_(void, HeapMinimize)() PURE;
};
PANDREL_INTERFACE_ID(IMalloc, "00000002-0000-0000-C000-000000000046")

extern "C++" {

// The flags in use: SHGFI_ICON (a new icon of 32 pixels, 16 with
// SHGFI_SMALLICON, in hIcon; the caller destroys it), SHGFI_SYSICONINDEX
// (the system icon index in iIcon; the answer is then the system image list
// of that size, an IImageList* as HIMAGELIST), SHGFI_USEFILEATTRIBUTES (the
// disk is not read: FILE_ATTRIBUTE_DIRECTORY in dwFileAttributes means a
// folder, else a file of the name's type, whether it exists or not),
// SHGFI_PIDL (pszPath is an item-id list), SHGFI_SHELLICONSIZE and
// SHGFI_OPENICON (no difference here). Without SHGFI_USEFILEATTRIBUTES the path
// must exist (else 0 with GetFileAttributesW's error); a folder that is one
// of the special folders above has that folder's icon. Other flags, a null
// psfi or a cbFileInfo other than sizeof(SHFILEINFOW) with SHGFI_ICON or
// SHGFI_SYSICONINDEX: 0, ERROR_INVALID_PARAMETER. Without either flag a
// path that resolves gives 1.
DWORD_PTR WINAPI SHGetFileInfoW(LPCWSTR pszPath, DWORD dwFileAttributes, SHFILEINFOW* psfi, UINT cbFileInfo,
                                UINT uFlags);

// A new item-id list of the special folder, in task memory (free it with the
// shell's allocator or CoTaskMemFree): the empty list for CSIDL_DESKTOP, a
// list of the folder for CSIDL_CONTROLS, CSIDL_BITBUCKET, CSIDL_DRIVES and
// CSIDL_NETWORK, and of its path for the special folders that have one
// (E_FAIL while that folder is missing). E_INVALIDARG for any other CSIDL,
// E_POINTER for a null ppidl (*ppidl is null on failure).
HRESULT WINAPI SHGetSpecialFolderLocation(HWND hwnd, int csidl, PIDLIST_ABSOLUTE* ppidl);

// The process's task allocator (CoTaskMemAlloc and CoTaskMemFree), with a
// reference for the caller.
HRESULT WINAPI SHGetMalloc(IMalloc** ppMalloc);

}  // extern "C++"
