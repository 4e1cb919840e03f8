// OLE drag and drop: the data object, drop target and drop source
// interfaces, their formats and the drop effects.
#pragma once

#include "winapi/com.h"

// ---- drop effects (DragEnter, DragOver, Drop and GiveFeedback)
typedef DWORD DROPEFFECT;
#define DROPEFFECT_NONE 0u
#define DROPEFFECT_COPY 1u
#define DROPEFFECT_MOVE 2u
#define DROPEFFECT_LINK 4u
#define DROPEFFECT_SCROLL 0x80000000u

// ---- results of IDropSource and DoDragDrop
#define DRAGDROP_S_DROP (static_cast<HRESULT>(0x00040100L))
#define DRAGDROP_S_CANCEL (static_cast<HRESULT>(0x00040101L))
#define DRAGDROP_S_USEDEFAULTCURSORS (static_cast<HRESULT>(0x00040102L))
#define DV_E_FORMATETC (static_cast<HRESULT>(0x80040064L))
#define DV_E_TYMED (static_cast<HRESULT>(0x80040069L))
#define OLE_E_ADVISENOTSUPPORTED (static_cast<HRESULT>(0x80040003L))

typedef WORD CLIPFORMAT;

typedef struct _POINTL {
  LONG x;
  LONG y;
} POINTL, *PPOINTL;

// ---- formats and storage mediums
#define DVASPECT_CONTENT 1u
#define DVASPECT_THUMBNAIL 2u
#define DVASPECT_ICON 4u
#define DVASPECT_DOCPRINT 8u

#define TYMED_NULL 0u
#define TYMED_HGLOBAL 1u
#define TYMED_FILE 2u
#define TYMED_ISTREAM 4u
#define TYMED_ISTORAGE 8u
#define TYMED_GDI 16u
#define TYMED_MFPICT 32u
#define TYMED_ENHMF 64u

#define DATADIR_GET 1u
#define DATADIR_SET 2u

// The target device of a format: no layer here renders for a device, so
// callers pass null and the layout is opaque.
struct DVTARGETDEVICE;

typedef struct tagFORMATETC {
  CLIPFORMAT cfFormat;
  DVTARGETDEVICE* ptd;
  DWORD dwAspect;
  LONG lindex;
  DWORD tymed;
} FORMATETC, *LPFORMATETC;

struct IStream;
struct IStorage;
struct IAdviseSink;
struct IEnumSTATDATA;

typedef struct tagSTGMEDIUM {
  DWORD tymed;
  union {
    HBITMAP hBitmap;
    HANDLE hMetaFilePict;
    HANDLE hEnhMetaFile;
    HGLOBAL hGlobal;
    LPOLESTR lpszFileName;
    IStream* pstm;
    IStorage* pstg;
  };
  // Released by the receiver after it has used the medium (null: the medium
  // itself is freed).
  IUnknown* pUnkForRelease;
} STGMEDIUM, *LPSTGMEDIUM;

// ---- interfaces

struct IEnumFORMATETC : IUnknown {
  STDMETHOD(Next)(ULONG celt, FORMATETC* rgelt, ULONG* pceltFetched) PURE;
  STDMETHOD(Skip)(ULONG celt) PURE;
  STDMETHOD(Reset)() PURE;
  STDMETHOD(Clone)(IEnumFORMATETC** ppenum) PURE;
};
PANDREL_INTERFACE_ID(IEnumFORMATETC, "00000103-0000-0000-C000-000000000046")

struct IDataObject : IUnknown {
  STDMETHOD(GetData)(FORMATETC* pformatetcIn, STGMEDIUM* pmedium) PURE;
  STDMETHOD(GetDataHere)(FORMATETC* pformatetc, STGMEDIUM* pmedium) PURE;
  STDMETHOD(QueryGetData)(FORMATETC* pformatetc) PURE;
  STDMETHOD(GetCanonicalFormatEtc)(FORMATETC* pformatectIn, FORMATETC* pformatetcOut) PURE;
  STDMETHOD(SetData)(FORMATETC* pformatetc, STGMEDIUM* pmedium, BOOL fRelease) PURE;
  STDMETHOD(EnumFormatEtc)(DWORD dwDirection, IEnumFORMATETC** ppenumFormatEtc) PURE;
  STDMETHOD(DAdvise)(FORMATETC* pformatetc, DWORD advf, IAdviseSink* pAdvSink,
                     DWORD* pdwConnection) PURE;
  STDMETHOD(DUnadvise)(DWORD dwConnection) PURE;
  STDMETHOD(EnumDAdvise)(IEnumSTATDATA** ppenumAdvise) PURE;
};
PANDREL_INTERFACE_ID(IDataObject, "0000010E-0000-0000-C000-000000000046")

// A window's drop target. grfKeyState: MK_* bits; pt: the screen point;
// *pdwEffect: in, the effects the source allows; out, the one chosen.
struct IDropTarget : IUnknown {
  STDMETHOD(DragEnter)(IDataObject* pDataObj, DWORD grfKeyState, POINTL pt,
                       DWORD* pdwEffect) PURE;
  STDMETHOD(DragOver)(DWORD grfKeyState, POINTL pt, DWORD* pdwEffect) PURE;
  STDMETHOD(DragLeave)() PURE;
  STDMETHOD(Drop)(IDataObject* pDataObj, DWORD grfKeyState, POINTL pt, DWORD* pdwEffect) PURE;
};
PANDREL_INTERFACE_ID(IDropTarget, "00000122-0000-0000-C000-000000000046")

struct IDropSource : IUnknown {
  // S_OK to go on, DRAGDROP_S_DROP to drop, DRAGDROP_S_CANCEL to give up.
  STDMETHOD(QueryContinueDrag)(BOOL fEscapePressed, DWORD grfKeyState) PURE;
  // DRAGDROP_S_USEDEFAULTCURSORS, or S_OK when the source set the cursor.
  STDMETHOD(GiveFeedback)(DWORD dwEffect) PURE;
};
PANDREL_INTERFACE_ID(IDropSource, "00000121-0000-0000-C000-000000000046")

// ---- drag and drop between windows
#define DRAGDROP_E_NOTREGISTERED (static_cast<HRESULT>(0x80040100L))
#define DRAGDROP_E_ALREADYREGISTERED (static_cast<HRESULT>(0x80040101L))
#define DRAGDROP_E_INVALIDHWND (static_cast<HRESULT>(0x80040102L))

// The file list of CF_HDROP: a global block of this header, then the wide
// (fWide) null-ended paths at pFiles, ended by one more null.
#define CF_TEXT 1
#define CF_BITMAP 2
#define CF_METAFILEPICT 3
#define CF_PALETTE 9
#define CF_UNICODETEXT 13
#define CF_ENHMETAFILE 14
#define CF_HDROP 15
typedef struct _DROPFILES {
  DWORD pFiles;
  POINT pt;
  BOOL fNC;
  BOOL fWide;
} DROPFILES, *LPDROPFILES;

extern "C++" {

// The window's drop target (one reference kept until RevokeDragDrop or the
// window's destruction). DRAGDROP_E_INVALIDHWND for a handle that is not a
// window, DRAGDROP_E_ALREADYREGISTERED for a second registration, E_INVALIDARG
// for a null target.
HRESULT WINAPI RegisterDragDrop(HWND hwnd, IDropTarget* target);
HRESULT WINAPI RevokeDragDrop(HWND hwnd);

// A modal drag of the data object: the calling thread's injected mouse and
// key input goes to the drag until it ends (the windows do not see it);
// before each input the source is asked QueryContinueDrag(escape, keys), the
// drop target of the window under the cursor (or of its nearest ancestor
// with one) hears DragEnter, DragOver, DragLeave and Drop, and GiveFeedback
// hears the effect it answered (within okEffects). While it waits the loop
// serves the thread's messages and timers, moving the virtual clock to the
// next timer when nothing else is ready; with nothing left to wait for the
// drag is cancelled. DRAGDROP_S_DROP with *effect the target's answer, or
// DRAGDROP_S_CANCEL with DROPEFFECT_NONE; E_INVALIDARG for null objects,
// E_UNEXPECTED while another drag runs on the thread.
HRESULT WINAPI DoDragDrop(IDataObject* data, IDropSource* source, DWORD okEffects, DWORD* effect);

// The names of a CF_HDROP block: index 0xFFFFFFFF answers the count; with
// a null buffer the length of the name; else the characters copied (cut to
// the buffer, null-ended). 0 for a bad handle or index.
UINT WINAPI DragQueryFileW(HDROP drop, UINT index, LPWSTR buffer, UINT size);
// Frees a CF_HDROP block handed over by a drop.
void WINAPI DragFinish(HDROP drop);
// A copy of a global block (CF_HDROP and the other HGLOBAL formats); null
// when the handle is not a live block, and for CF_BITMAP, CF_METAFILEPICT,
// CF_PALETTE and CF_ENHMETAFILE (ERROR_NOT_SUPPORTED: no GDI objects here).
HANDLE WINAPI OleDuplicateData(HANDLE source, CLIPFORMAT format, UINT flags);
// Frees a medium as its type says: a stream or storage is released; a
// global block freed and a file (TYMED_FILE) deleted only when pUnkForRelease
// is null (its name is freed with CoTaskMemFree either way); then
// pUnkForRelease is released. The medium is left empty (TYMED_NULL).
void WINAPI ReleaseStgMedium(STGMEDIUM* medium);

}  // extern "C++"
