// Code pages: UTF-8 and GBK (936), the ANSI and OEM code page of this system.
#pragma once

#include "winapi/types.h"

#define CP_ACP 0u
#define CP_OEMCP 1u
#define CP_MACCP 2u
#define CP_THREAD_ACP 3u
#define CP_UTF8 65001u

#define MB_PRECOMPOSED 0x00000001u
#define MB_COMPOSITE 0x00000002u
#define MB_USEGLYPHCHARS 0x00000004u
#define MB_ERR_INVALID_CHARS 0x00000008u

#define WC_DISCARDNS 0x00000010u
#define WC_SEPCHARS 0x00000020u
#define WC_DEFAULTCHAR 0x00000040u
#define WC_ERR_INVALID_CHARS 0x00000080u
#define WC_COMPOSITECHECK 0x00000200u
#define WC_NO_BEST_FIT_CHARS 0x00000400u

typedef const CHAR* LPCCH;
typedef BOOL* LPBOOL;

extern "C++" {

// 936 (GBK) for CP_ACP, CP_THREAD_ACP and CP_OEMCP.
UINT WINAPI GetACP();
UINT WINAPI GetOEMCP();
BOOL WINAPI IsValidCodePage(UINT codePage);

// The Windows contract: a length of -1 converts through the terminator and
// counts it; an output size of 0 asks for the size; output that does not fit
// fails with ERROR_INSUFFICIENT_BUFFER. Code pages: CP_UTF8, 936 (and its
// aliases above) and the other "CP<n>" code pages that iconv knows.
//
// MultiByteToWideChar: invalid input fails with ERROR_NO_UNICODE_TRANSLATION
// under MB_ERR_INVALID_CHARS; otherwise each bad UTF-8 sequence becomes
// U+FFFD and each bad byte of another code page '?'.
int WINAPI MultiByteToWideChar(UINT codePage, DWORD flags, LPCCH multiByte, int multiByteLength,
                               LPWSTR wide, int wideLength);

// WideCharToMultiByte: for a code page other than UTF-8, a character it
// cannot represent becomes defaultChar (or '?'), one per UTF-16 unit, and
// sets *usedDefaultChar; there is no best-fit mapping. For UTF-8 both
// pointers must be null, and a lone surrogate becomes U+FFFD (fails with
// ERROR_NO_UNICODE_TRANSLATION under WC_ERR_INVALID_CHARS).
int WINAPI WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int wideLength,
                               LPSTR multiByte, int multiByteLength, LPCCH defaultChar,
                               LPBOOL usedDefaultChar);

}  // extern "C++"
