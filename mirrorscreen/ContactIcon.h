// Contact icon files: the head picture's texture written as a plain BMP, any
// picture file turned into a one-image 32-bit icon with a white frame, the
// icon folder, and CxZRFile, the image library's file interface over the
// platform's file objects.
//
// UI thread only; every file is opened and closed within one call.
#pragma once

#include <string>

#include "atl/atlbase.h"
#include "imgmill/xfile.h"
#include "imgmill/ximage.h"
#include "pixmill/pixmill.h"
#include "sharedkit/FS.h"
#include "winapi/types.h"

// Mode flags of CxZRFile::Open.
inline constexpr DWORD kZRFileRead = FS::kFileModeRead;                // an existing file, reading
inline constexpr DWORD kZRFileCreateWrite = FS::kFileModeCreateWrite;  // created anew, writing

class CxZRFile : public CxFile {
 public:
  CxZRFile() = default;
  CxZRFile(LPCWSTR path, DWORD mode);
  ~CxZRFile() override;
  CxZRFile(const CxZRFile&) = delete;
  CxZRFile& operator=(const CxZRFile&) = delete;

  // False when already open, for a null or empty path, or when the file
  // cannot be opened (logged under "Assert").
  bool Open(LPCWSTR path, DWORD mode);
  bool IsOpen() const { return m_file != nullptr; }
  bool Close() override;
  // Whole elements only: a short last element is not counted.
  size_t Read(void* buffer, size_t size, size_t count) override;
  size_t Write(const void* buffer, size_t size, size_t count) override;
  bool Seek(long offset, int origin) override;
  long Tell() override;
  long Size() override;
  bool Flush() override { return false; }
  bool Eof() override { return false; }
  long Error() override { return 0; }
  long GetC() override;

 private:
  ATL::CComPtr<IZRFile> m_file;
  std::u16string m_path;
};

// The texture's pixels as a 32-bit top-down BMP. False when the texture
// cannot be locked or the file is not written whole (no file is left).
bool SaveTextureAsBmp(HTEXTURE texture, LPCWSTR path);

// The image as an icon into an opened file; false for an image wider or
// higher than 256, or of 8 bits or fewer without a palette.
bool WriteIconFile(CxImage* image, CxFile* file);

// The per-user icon folder ("<user data>\Temp\"), created when missing;
// empty when it cannot be made.
std::u16string GetContactIconDir();

// Converts a picture file into a new icon file of the icon folder. S_OK with
// its path; E_FAIL with an empty path on any failure, nothing left behind:
// the icon is written to a temporary file and renamed into place.
HRESULT ConvertPic2Ico(LPCWSTR source, std::u16string* iconPath);
