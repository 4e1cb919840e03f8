// File-system helpers of sharedkit.
#pragma once

#include "sharedkit/ZRData.h"
#include "sharedkit/ZRString.h"

// An open file of the platform's file functions (FS::CreateFileW). One
// object per open; releasing the last reference closes the file.
struct IZRFile : IUnknown {
  // Reads up to `length` bytes at the position into the buffer, which is
  // resized to the bytes read (0 at the end). *read may be null.
  STDMETHOD(Read)(IZRBuffer* buffer, ULONG length, ULONG* read) PURE;
  // S_OK only when every byte was written.
  STDMETHOD(Write)(const void* data, ULONG length, ULONG* written) PURE;
  // origin: 0 from the start, 1 from the position, 2 from the end. *error
  // gets 0 on success, else the system error (a position before the start
  // is ERROR_NEGATIVE_SEEK and leaves the position as it was).
  STDMETHOD(Seek)(LONGLONG offset, int origin, DWORD* error) PURE;
  STDMETHOD_(LONGLONG, Tell)() PURE;
  // -1 when the size cannot be had.
  STDMETHOD_(LONGLONG, Size)() PURE;
};
PANDREL_INTERFACE_ID(IZRFile, "6F0B5C1E-3A47-4C52-9D1B-8E2A54C7B310")

namespace FS {

// The plain path behind a "file:" URL or a quoted path, else empty.
//   "file:///C:/Orvix/a%20b.png"  ->  "C:\Orvix\a b.png"   (percent escapes as UTF-8)
//   "file://server/share/x.png"   ->  "\\server\share\x.png"
//   "\"C:\Program Files\x.exe\" -a" ->  "C:\Program Files\x.exe"
// A plain path, a URL of another scheme, a quote that is not closed, a bad
// escape or an empty result give an empty string. A URL's query or fragment
// ('?', '#') is not part of the path.
CZRStringW ConvertToPureFile(LPCWSTR text);

// Mode flags of CreateFileW. 0 opens an existing file for reading;
// kFileModeCreateWrite (0x9001) makes the file anew (emptied when it is there)
// for writing.
inline constexpr DWORD kFileModeRead = 0;
inline constexpr DWORD kFileModeWrite = 0x0001;
inline constexpr DWORD kFileModeTruncate = 0x1000;
inline constexpr DWORD kFileModeCreate = 0x8000;
inline constexpr DWORD kFileModeCreateWrite = kFileModeCreate | kFileModeTruncate | kFileModeWrite;

// The root-name form: "OSRoot:" followed by a plain file-system path names
// that path. The file functions take either form.
inline constexpr char16_t kOSRootPrefix[] = u"OSRoot:";

// True for a path the file functions take as it stands: an absolute path on
// a drive ("C:\a") or a share ("\\server\share\a"). A relative path, the
// root-name form or any other root name is false.
BOOL IsFileSystemFile(LPCWSTR path);

// The file-system path that a name of the file functions stands for: the
// path itself, or the path after "OSRoot:" (its case ignored). Empty for a
// null name or one that names no absolute file-system path: the functions
// below refuse those (ERROR_INVALID_NAME) rather than resolve them against
// wherever the process stands.
CZRStringW ResolvePath(LPCWSTR path);

// Opens the file with the mode flags and gives it with one reference. False
// (last error set, *file null) for a refused name, unknown flags, a missing
// file in read mode or any failure of the file system.
[[nodiscard]] bool CreateFileW(LPCWSTR path, DWORD mode, IZRFile** file);

// Removes a file. FALSE with the last error set, also for a missing file.
BOOL DeleteFileW(LPCWSTR path);

// Renames a file, replacing a file of the new name in one step (so a
// temporary file renamed into place never leaves a half-written target).
// FALSE with the last error set; the old file is then left as it was.
BOOL RenameFile(LPCWSTR from, LPCWSTR to);

}  // namespace FS
