// ATL's image class CImage, as far as a caller needs it to tell whether a
// file is a picture and how large: Load decodes through imgmill (PNG, JPEG,
// BMP, GIF, ICO), so a file loads exactly when CxImage can decode it.
#pragma once

#include <memory>

#include "winapi/types.h"

class CxImage;

class CImage {
 public:
  CImage();
  ~CImage();
  CImage(const CImage&) = delete;
  CImage& operator=(const CImage&) = delete;

  // S_OK with the picture, or E_FAIL (logged by the decoder) leaving the
  // image null; a Windows path on the mapped drives.
  HRESULT Load(LPCWSTR fileName);
  void Destroy();
  bool IsNull() const;
  int GetWidth() const;
  int GetHeight() const;

 private:
  std::unique_ptr<CxImage> m_image;
};
