// The image library's file interface (CxFile) and its two files: bytes in
// memory (CxMemFile) and a file at a Windows path on the mapped drives
// (CxIOFile). A caller may give CxImage any CxFile of its own.
#pragma once

#include <cstddef>
#include <vector>

#include "winapi/types.h"

class CxFile {
 public:
  virtual ~CxFile() = default;
  virtual bool Close() = 0;
  // Whole elements read or written.
  virtual size_t Read(void* buffer, size_t size, size_t count) = 0;
  virtual size_t Write(const void* buffer, size_t size, size_t count) = 0;
  // origin: SEEK_SET, SEEK_CUR or SEEK_END.
  virtual bool Seek(long offset, int origin) = 0;
  virtual long Tell() = 0;
  // -1 when unknown.
  virtual long Size() = 0;
  virtual bool Flush() = 0;
  virtual bool Eof() = 0;
  virtual long Error() = 0;
  virtual bool PutC(unsigned char c) { return Write(&c, 1, 1) == 1; }
  // The byte, or -1 at the end.
  virtual long GetC() = 0;
};

// Bytes in memory: a copy of its own, or a caller's buffer read in place
// (the buffer must outlive the file; the first write copies it).
class CxMemFile : public CxFile {
 public:
  CxMemFile() = default;
  CxMemFile(const BYTE* buffer, size_t size);
  ~CxMemFile() override = default;

  bool Close() override;
  size_t Read(void* buffer, size_t size, size_t count) override;
  size_t Write(const void* buffer, size_t size, size_t count) override;
  bool Seek(long offset, int origin) override;
  long Tell() override { return static_cast<long>(m_position); }
  long Size() override { return static_cast<long>(Length()); }
  bool Flush() override { return true; }
  bool Eof() override { return m_position >= Length(); }
  long Error() override { return 0; }
  long GetC() override;

  // The bytes written or given.
  const BYTE* GetBuffer() const { return m_external ? m_external : m_bytes.data(); }
  size_t Length() const { return m_external ? m_externalSize : m_bytes.size(); }

 private:
  void Own();

  std::vector<BYTE> m_bytes;
  const BYTE* m_external = nullptr;
  size_t m_externalSize = 0;
  size_t m_position = 0;
};

// A file at a Windows path ("C:\..."), through winapi's file functions.
class CxIOFile : public CxFile {
 public:
  CxIOFile() = default;
  ~CxIOFile() override;
  CxIOFile(const CxIOFile&) = delete;
  CxIOFile& operator=(const CxIOFile&) = delete;

  // mode "rb" opens an existing file for reading, "wb" creates (or empties)
  // one for writing. False when already open or on failure (logged).
  bool Open(LPCWSTR path, const char* mode);
  bool Close() override;
  size_t Read(void* buffer, size_t size, size_t count) override;
  size_t Write(const void* buffer, size_t size, size_t count) override;
  bool Seek(long offset, int origin) override;
  long Tell() override;
  long Size() override;
  bool Flush() override;
  bool Eof() override;
  long Error() override { return m_error ? 1 : 0; }
  long GetC() override;

 private:
  HANDLE m_file = nullptr;
  bool m_error = false;
};
