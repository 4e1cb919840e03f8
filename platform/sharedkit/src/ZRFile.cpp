// The platform's file functions: file objects over winapi's handles, delete,
// rename, and the "OSRoot:" root-name form.
#include <cstring>
#include <string_view>

#include "ZRDataValue.h"
#include "sharedkit/FS.h"
#include "winapi/error.h"
#include "winapi/file.h"
#include "winapi/thread.h"
#include "winapi/wcrt.h"

namespace FS {

namespace {

bool IsDriveLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

bool IsAbsolute(std::u16string_view path) {
  if (path.size() >= 3 && IsDriveLetter(path[0]) && path[1] == u':' && IsSeparator(path[2])) return true;
  // A share: two separators, then a server name.
  return path.size() >= 3 && IsSeparator(path[0]) && IsSeparator(path[1]) && !IsSeparator(path[2]);
}

class FileObject final : public sharedkit::data::SingleInterface<IZRFile, FileObject> {
 public:
  explicit FileObject(HANDLE file) : m_file(file) {}
  ~FileObject() { CloseHandle(m_file); }

  STDMETHODIMP Read(IZRBuffer* buffer, ULONG length, ULONG* read) override {
    if (read) *read = 0;
    if (buffer == nullptr) return E_POINTER;
    if (FAILED(buffer->Resize(length))) return E_OUTOFMEMORY;
    DWORD got = 0;
    if (length > 0 && !ReadFile(m_file, buffer->GetWritableData(), length, &got, nullptr)) {
      (void)buffer->Resize(0);
      return HRESULT_FROM_WIN32(GetLastError());
    }
    if (got > length) got = length;
    (void)buffer->Resize(got);
    if (read) *read = got;
    return S_OK;
  }

  STDMETHODIMP Write(const void* data, ULONG length, ULONG* written) override {
    if (written) *written = 0;
    if (data == nullptr && length > 0) return E_POINTER;
    const BYTE* bytes = static_cast<const BYTE*>(data);
    ULONG done = 0;
    while (done < length) {
      DWORD put = 0;
      if (!WriteFile(m_file, bytes + done, length - done, &put, nullptr) || put == 0) {
        if (written) *written = done;
        return E_FAIL;
      }
      done += put;
    }
    if (written) *written = done;
    return S_OK;
  }

  STDMETHODIMP Seek(LONGLONG offset, int origin, DWORD* error) override {
    DWORD result = ERROR_SUCCESS;
    LONGLONG base = 0;
    if (origin == 1) {
      base = Tell();
    } else if (origin == 2) {
      base = Size();
    } else if (origin != 0) {
      result = ERROR_INVALID_PARAMETER;
    }
    if (result == ERROR_SUCCESS && (base < 0 || (offset < 0 && base + offset < 0))) result = ERROR_NEGATIVE_SEEK;
    if (result == ERROR_SUCCESS) {
      LARGE_INTEGER target{};
      target.QuadPart = base + offset;
      if (!SetFilePointerEx(m_file, target, nullptr, FILE_BEGIN)) result = GetLastError();
    }
    if (error) *error = result;
    return result == ERROR_SUCCESS ? S_OK : E_FAIL;
  }

  STDMETHODIMP_(LONGLONG) Tell() override {
    LARGE_INTEGER zero{};
    LARGE_INTEGER position{};
    if (!SetFilePointerEx(m_file, zero, &position, FILE_CURRENT)) return 0;
    return position.QuadPart;
  }

  STDMETHODIMP_(LONGLONG) Size() override {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(m_file, &size)) return -1;
    return size.QuadPart;
  }

 private:
  HANDLE m_file;
};

}  // namespace

BOOL IsFileSystemFile(LPCWSTR path) { return path != nullptr && IsAbsolute(path) ? TRUE : FALSE; }

CZRStringW ResolvePath(LPCWSTR path) {
  if (path == nullptr) return CZRStringW();
  std::u16string_view name(path);
  constexpr size_t kPrefix = sizeof(kOSRootPrefix) / sizeof(kOSRootPrefix[0]) - 1;
  if (name.size() >= kPrefix && _wcsnicmp(path, kOSRootPrefix, kPrefix) == 0) name.remove_prefix(kPrefix);
  if (!IsAbsolute(name)) return CZRStringW();
  return CZRStringW(name);
}

bool CreateFileW(LPCWSTR path, DWORD mode, IZRFile** file) {
  if (file == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  *file = nullptr;
  if ((mode & ~kFileModeCreateWrite) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  const CZRStringW resolved = ResolvePath(path);
  if (resolved.IsEmpty()) {
    SetLastError(ERROR_INVALID_NAME);
    return false;
  }
  const bool write = (mode & kFileModeWrite) != 0;
  const bool create = (mode & kFileModeCreate) != 0;
  const bool truncate = (mode & kFileModeTruncate) != 0;
  DWORD disposition = OPEN_EXISTING;
  if (create) {
    disposition = truncate ? CREATE_ALWAYS : OPEN_ALWAYS;
  } else if (truncate) {
    disposition = TRUNCATE_EXISTING;
  }
  // Truncating a file that is only read would lose it for nothing.
  if (truncate && !write) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  HANDLE handle = ::CreateFileW(resolved.GetString(), write ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ,
                                write ? 0 : FILE_SHARE_READ, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE || handle == nullptr) return false;
  *file = new FileObject(handle);
  return true;
}

BOOL DeleteFileW(LPCWSTR path) {
  const CZRStringW resolved = ResolvePath(path);
  if (resolved.IsEmpty()) {
    SetLastError(ERROR_INVALID_NAME);
    return FALSE;
  }
  return ::DeleteFileW(resolved.GetString());
}

BOOL RenameFile(LPCWSTR from, LPCWSTR to) {
  const CZRStringW source = ResolvePath(from);
  const CZRStringW target = ResolvePath(to);
  if (source.IsEmpty() || target.IsEmpty()) {
    SetLastError(ERROR_INVALID_NAME);
    return FALSE;
  }
  return ::MoveFileExW(source.GetString(), target.GetString(), MOVEFILE_REPLACE_EXISTING);
}

}  // namespace FS
