// Where the favorites live, for the user the platform reports:
//
//   shared data folder\Navigate\<user>_favorites.json   the favorites file
//   shared data folder\Navigate\<user>_framesize.ini    the panel size
//   shared data folder\Navigate\FavIcons\               the icon cache
//   install data folder\Favorites\folder.png, defaulticon.png
//
// The folders are created when missing. Paths stay wide all the way to the
// file functions, so a user name outside the ANSI code page still names its
// own files. The two pictures are framework image objects, loaded once when
// their files exist (or cannot be checked for lack of access); the objects
// exist even when the files do not.
#pragma once

#include <string>

#include "atl/atlbase.h"
#include "uikit/LXObjects.h"

class FavoritesPaths {
 public:
  FavoritesPaths();

  const std::u16string& FavoritesFile() const { return m_favoritesFile; }
  // The favorites file's previous content, kept beside it by every save.
  std::u16string FavoritesBackupFile() const { return m_favoritesFile + u".bak"; }
  const std::u16string& FrameSizeFile() const { return m_frameSizeFile; }
  const std::u16string& IconFolder() const { return m_iconFolder; }
  const std::u16string& FolderImagePath() const { return m_folderImagePath; }
  const std::u16string& DefaultLinkImagePath() const { return m_defaultLinkImagePath; }
  ILXImage* FolderImage() const { return m_folderImage; }
  ILXImage* DefaultLinkImage() const { return m_defaultLinkImage; }

  // The cache file of a site icon: the icon folder, 32 upper-case hex digits
  // of the MD5 of the address and ".ico". The address is hashed in the ANSI
  // code page when it converts exactly, else as UTF-8, so two addresses never
  // share a file.
  static std::u16string IconFileOf(const std::u16string& iconFolder, const std::u16string& iconAddress);
  // The user name of the files: GetUserNameW, "user" when it cannot be read.
  static std::u16string UserName();

 private:
  std::u16string m_favoritesFile;
  std::u16string m_frameSizeFile;
  std::u16string m_iconFolder;
  std::u16string m_folderImagePath;
  std::u16string m_defaultLinkImagePath;
  CComPtr<ILXImage> m_defaultLinkImage;
  CComPtr<ILXImage> m_folderImage;
};
