#include "core/DownloadedPicture.h"

#include "core/Log.h"
#include "imgmill/ximage.h"
#include "pixmill/pixmill.h"
#include "winapi/file.h"

bool KeepDownloadedPicture(const std::u16string& path, LPCWSTR tag) {
  if (path.empty()) return false;
  // The smallest reduced decode: its size does not matter, only that it
  // decodes.
  HTEXTURE texture = CxImage::LoadTexture(path.c_str(), 1, 1);
  if (texture) {
    DeleteTexture(texture);
    return true;
  }
  (void)DeleteFileW(path.c_str());
  LogWrite(u"DownloadedPicture.cpp", __LINE__, u"KeepDownloadedPicture", 2, tag,
           u"the download is no picture and was not kept: %s", path.c_str());
  return false;
}
