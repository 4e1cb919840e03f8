/*
 * Builds the favorites paths once, in the constructor, and loads the two pictures from them. The
 * favorites and size file names start with the user name; an icon file's name is a digest of the
 * icon's address, computed without any object. A folder lookup that comes back empty leaves the
 * paths under it empty.
 */
#include "favorites/FavoritesPaths.h"

#include <vector>

#include "core/LXElementCreate.h"
#include "core/Md5.h"
#include "core/PathUtil.h"
#include "core/TextConv.h"
#include "winapi/codepage.h"
#include "winapi/env.h"
#include "winapi/error.h"
#include "winapi/file.h"

namespace {

// Creates one level only, so callers go from parent to child. The result is ignored because an
// existing folder also makes the call fail.
void EnsureFolder(const std::u16string& folder) {
  if (!folder.empty()) CreateDirectoryW(folder.c_str(), nullptr);
}

bool FileCounts(const std::u16string& path) {
  // GetLastError is read right after the failed query, before another call can replace it.
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES || GetLastError() == ERROR_ACCESS_DENIED;
}

// Null only when the image object cannot be created; a failed load still returns the object.
CComPtr<ILXImage> LoadImage(const std::u16string& path) {
  CComPtr<ILXImage> image;
  if (!Util::CreateLXImageObject(&image) || !image) return nullptr;
  if (FileCounts(path)) (void)image->LoadFromFile(path.c_str());
  return image;
}

// The address in the ANSI code page when every character survives the trip.
bool ExactAnsi(const std::u16string& text, std::string* bytes) {
  bytes->clear();
  if (text.empty()) return true;
  const int length = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                         nullptr, nullptr);
  if (length <= 0) return false;
  std::string narrow(static_cast<size_t>(length), '\0');
  BOOL usedDefault = FALSE;
  if (WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), narrow.data(), length, nullptr,
                          &usedDefault) != length ||
      usedDefault) {
    return false;
  }
  // The default-character flag misses best-fit replacements: in code page 1252, U+0100 becomes a
  // plain A without setting it. Converting back and comparing exposes that.
  const int back = MultiByteToWideChar(CP_ACP, 0, narrow.data(), length, nullptr, 0);
  std::u16string again(static_cast<size_t>(back > 0 ? back : 0), u'\0');
  if (back <= 0 || MultiByteToWideChar(CP_ACP, 0, narrow.data(), length, again.data(), back) != back ||
      again != text) {
    return false;
  }
  *bytes = std::move(narrow);
  return true;
}

}  // namespace

FavoritesPaths::FavoritesPaths() {
  const std::u16string shared = PathUtil::GetAllUsersDataDir();
  if (!shared.empty()) {
    // Appended without a separator, so the shared folder must end with a backslash.
    const std::u16string folder = shared + u"Navigate\\";
    EnsureFolder(folder);
    const std::u16string user = UserName();
    m_favoritesFile = folder + user + u"_favorites.json";
    m_frameSizeFile = folder + user + u"_framesize.ini";
    m_iconFolder = folder + u"FavIcons\\";
    EnsureFolder(m_iconFolder);
  }
  const std::u16string data = PathUtil::GetDataDir();
  if (!data.empty()) {
    const std::u16string images = data + u"Favorites\\";
    EnsureFolder(data);
    EnsureFolder(images);
    m_folderImagePath = images + u"folder.png";
    m_defaultLinkImagePath = images + u"defaulticon.png";
  }
  m_defaultLinkImage = LoadImage(m_defaultLinkImagePath);
  m_folderImage = LoadImage(m_folderImagePath);
}

std::u16string FavoritesPaths::UserName() {
  char16_t name[512] = {};
  DWORD size = 512;
  if (!GetUserNameW(name, &size) || name[0] == 0) return u"user";
  return name;
}

std::u16string FavoritesPaths::IconFileOf(const std::u16string& iconFolder, const std::u16string& iconAddress) {
  std::string bytes;
  if (!ExactAnsi(iconAddress, &bytes)) bytes = WideToUtf8(iconAddress);
  uint8_t digest[kMd5DigestSize];
  Md5Digest(digest, bytes.data(), bytes.size());
  static const char16_t kHex[] = u"0123456789ABCDEF";
  std::u16string name = iconFolder;
  for (uint8_t byte : digest) {
    // High half first, and zeros are kept: 0x0A gives 0A, so 16 bytes give 32 digits.
    name += kHex[byte >> 4];
    name += kHex[byte & 0xF];
  }
  return name + u".ico";
}
