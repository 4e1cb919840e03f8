// CxMemFile and CxIOFile.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Log.h"
#include "imgmill/xfile.h"
#include "winapi/text.h"
#include "windows.h"

using imgmill::LogLine;

CxMemFile::CxMemFile(const BYTE* buffer, size_t size) : m_external(buffer), m_externalSize(buffer ? size : 0) {}

void CxMemFile::Own() {
  if (!m_external) return;
  m_bytes.assign(m_external, m_external + m_externalSize);
  m_external = nullptr;
  m_externalSize = 0;
}

bool CxMemFile::Close() {
  m_bytes.clear();
  m_external = nullptr;
  m_externalSize = 0;
  m_position = 0;
  return true;
}

size_t CxMemFile::Read(void* buffer, size_t size, size_t count) {
  if (!buffer || size == 0 || count == 0) return 0;
  const size_t length = Length();
  if (m_position >= length) return 0;
  const size_t available = (length - m_position) / size;
  const size_t whole = std::min(count, available);
  std::memcpy(buffer, GetBuffer() + m_position, whole * size);
  m_position += whole * size;
  return whole;
}

size_t CxMemFile::Write(const void* buffer, size_t size, size_t count) {
  if (!buffer || size == 0 || count == 0) return 0;
  if (count > SIZE_MAX / size) return 0;
  Own();
  const size_t bytes = size * count;
  if (m_position + bytes > m_bytes.size()) m_bytes.resize(m_position + bytes);
  std::memcpy(m_bytes.data() + m_position, buffer, bytes);
  m_position += bytes;
  return count;
}

bool CxMemFile::Seek(long offset, int origin) {
  long base = origin == SEEK_SET   ? 0
              : origin == SEEK_CUR ? static_cast<long>(m_position)
              : origin == SEEK_END ? static_cast<long>(Length())
                                   : -1;
  if (base < 0 || (offset < 0 && -offset > base)) return false;
  m_position = static_cast<size_t>(base + offset);
  return true;
}

long CxMemFile::GetC() {
  if (m_position >= Length()) return -1;
  return GetBuffer()[m_position++];
}

CxIOFile::~CxIOFile() { Close(); }

bool CxIOFile::Open(LPCWSTR path, const char* mode) {
  if (m_file || !path || !mode) return false;
  const bool write = mode[0] == 'w';
  HANDLE file = CreateFileW(path, write ? GENERIC_WRITE : GENERIC_READ, write ? 0 : FILE_SHARE_READ, nullptr,
                            write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    LogLine(2, "cannot open %s for %s (error %lu)", winapi::internal::ToUtf8(path).c_str(),
            write ? "writing" : "reading", static_cast<unsigned long>(GetLastError()));
    return false;
  }
  m_file = file;
  m_error = false;
  return true;
}

bool CxIOFile::Close() {
  if (!m_file) return false;
  CloseHandle(m_file);
  m_file = nullptr;
  return true;
}

size_t CxIOFile::Read(void* buffer, size_t size, size_t count) {
  if (!m_file || !buffer || size == 0 || count == 0) return 0;
  const size_t wanted = std::min<size_t>(count, 0x7FFFFFFFu / size) * size;
  DWORD read = 0;
  if (!ReadFile(m_file, buffer, static_cast<DWORD>(wanted), &read, nullptr)) {
    m_error = true;
    return 0;
  }
  // A partial element stays in the buffer but does not count.
  return read / size;
}

size_t CxIOFile::Write(const void* buffer, size_t size, size_t count) {
  if (!m_file || !buffer || size == 0 || count == 0 || count > 0x7FFFFFFFu / size) return 0;
  DWORD written = 0;
  if (!WriteFile(m_file, buffer, static_cast<DWORD>(size * count), &written, nullptr) || written != size * count) {
    m_error = true;
    return written / size;
  }
  return count;
}

bool CxIOFile::Seek(long offset, int origin) {
  if (!m_file) return false;
  DWORD method = origin == SEEK_CUR ? FILE_CURRENT : origin == SEEK_END ? FILE_END : FILE_BEGIN;
  LARGE_INTEGER distance{};
  distance.QuadPart = offset;
  return SetFilePointerEx(m_file, distance, nullptr, method) != FALSE;
}

long CxIOFile::Tell() {
  if (!m_file) return -1;
  LARGE_INTEGER zero{};
  LARGE_INTEGER position{};
  if (!SetFilePointerEx(m_file, zero, &position, FILE_CURRENT)) return -1;
  return static_cast<long>(position.QuadPart);
}

long CxIOFile::Size() {
  if (!m_file) return -1;
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(m_file, &size)) return -1;
  return static_cast<long>(size.QuadPart);
}

bool CxIOFile::Flush() { return m_file && FlushFileBuffers(m_file); }

bool CxIOFile::Eof() {
  long size = Size();
  return !m_file || size < 0 || Tell() >= size;
}

long CxIOFile::GetC() {
  unsigned char c = 0;
  return Read(&c, 1, 1) == 1 ? c : -1;
}
