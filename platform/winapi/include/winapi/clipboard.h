// The clipboard: one for the whole machine (the platform root). A window (or,
// with a null window, the calling thread) opens it, empties it to become its
// owner, hands it blocks and closes it. Blocks handed to SetClipboardData
// belong to the clipboard from then on, which frees them when they are
// replaced or emptied; GetClipboardData lends them.
#pragma once

#include "winapi/ole.h"
#include "winapi/window.h"

extern "C++" {

// FALSE (ERROR_ACCESS_DENIED) while another thread has it open.
BOOL WINAPI OpenClipboard(HWND hWndNewOwner);
// FALSE (ERROR_CLIPBOARD_NOT_OPEN) when the caller has not opened it.
BOOL WINAPI CloseClipboard();
// Frees every block; the window that opened it becomes its owner.
BOOL WINAPI EmptyClipboard();
// The block becomes the clipboard's (a block of that format before it is
// freed); null and the block left to the caller when the clipboard is not
// open to the caller or the handle is not a live block.
HANDLE WINAPI SetClipboardData(UINT uFormat, HANDLE hMem);
// The clipboard's block of the format, still the clipboard's; null when the
// caller has not opened it or there is none.
HANDLE WINAPI GetClipboardData(UINT uFormat);
BOOL WINAPI IsClipboardFormatAvailable(UINT format);
HWND WINAPI GetClipboardOwner();
// A format id from 0xC000 for a name (the same for every spelling of it in
// another case); 0 for an empty name.
UINT WINAPI RegisterClipboardFormatW(LPCWSTR lpszFormat);
UINT WINAPI RegisterClipboardFormatA(LPCSTR lpszFormat);

}  // extern "C++"

#define ERROR_CLIPBOARD_NOT_OPEN 1418L
