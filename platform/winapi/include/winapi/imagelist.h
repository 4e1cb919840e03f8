// The shell's system image lists: one icon per system icon index (see
// winapi/shellinfo.h) at the list's size. Programs get a list from
// shell32.dll, which lies in the Windows system folder and is loaded by its
// full path there:
//
//   typedef HRESULT(WINAPI* SHGetImageListFn)(int list, REFIID riid, void** out);
//   auto get = reinterpret_cast<SHGetImageListFn>(GetProcAddress(shell32, "SHGetImageList"));
//   get(SHIL_EXTRALARGE, IID_IImageList, reinterpret_cast<void**>(&list));
//
// SHGetImageList answers E_INVALIDARG for a list not below, E_NOINTERFACE
// for an interface other than IUnknown and IImageList, E_POINTER for a null
// out. The lists live as long as the process; their reference counts are
// kept but never free them.
#pragma once

#include "winapi/com.h"
#include "winapi/types.h"

// Lists (the sizes are the icons' width and height in pixels).
#define SHIL_LARGE 0       // 32
#define SHIL_SMALL 1       // 16
#define SHIL_EXTRALARGE 2  // 48
#define SHIL_SYSSMALL 3    // 16
#define SHIL_JUMBO 4       // 256

// Drawing flags (IImageList::GetIcon); every icon keeps its alpha, so they
// make no difference here.
#define ILD_NORMAL 0x00000000u
#define ILD_TRANSPARENT 0x00000001u
#define ILD_MASK 0x00000010u
#define ILD_IMAGE 0x00000020u

// The part of the interface that the system uses.
struct IImageList : IUnknown {
  // A new icon of the image at index i (the caller destroys it);
  // E_INVALIDARG for an index outside the list, E_POINTER for a null out.
  STDMETHOD(GetIcon)(int i, UINT flags, HICON* picon) PURE;
  STDMETHOD(GetIconSize)(int* cx, int* cy) PURE;
  STDMETHOD(GetImageCount)(int* pi) PURE;
};
PANDREL_INTERFACE_ID(IImageList, "46EB5926-582E-4017-9FDF-E8998DAA0950")

inline constexpr IID IID_IImageList = __uuidof(IImageList);
