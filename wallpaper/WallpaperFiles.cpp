/*
 * Classifies wallpaper files by name, walks folders for them and deletes folder trees.
 * CollectPictures and CollectThumbnails share Walk and differ in the filter they pass; a thumbnail
 * such as 0%Thumb%.jpg would also pass as a picture, so the picture filter excludes it. The ending
 * tests look at the whole path, folder names included.
 */
#include "wallpaper/WallpaperFiles.h"

#include <functional>

#include "winapi/error.h"
#include "winapi/file.h"
#include "winapi/shell.h"

namespace {

// Folders nest at most this deep below an entry folder in a walk; paths are
// limited to 260 characters anyway.
constexpr int kMaxWalkDepth = 64;

std::u16string Lower(std::u16string text) {
  for (char16_t& c : text) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  return text;
}

// "a.jpg" passes: found at 1, and 1 + 4 is its length 5. "a.jpg.jpg" fails, since the first hit
// does not reach length 9; so does a path with ".jpg" in a folder name.
bool FirstOccurrenceEnds(const std::u16string& lower, std::u16string_view ending) {
  const size_t at = lower.find(ending);
  return at != std::u16string::npos && at + ending.size() == lower.size();
}

void Walk(const std::u16string& folder, int depth, const std::function<void(const std::u16string&)>& visit) {
  if (depth > kMaxWalkDepth) return;
  WIN32_FIND_DATAW data{};
  HANDLE find = FindFirstFileW((folder + u"\\*.*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    const std::u16string name(data.cFileName);
    // Without this skip the walk would re-enter the same folder and its parent until the depth
    // limit.
    if (name == u"." || name == u"..") continue;
    const std::u16string path = folder + u"\\" + name;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      Walk(path, depth + 1, visit);
    } else {
      visit(path);
    }
  } while (FindNextFileW(find, &data));
  FindClose(find);
}

// Walk adds its own backslash, so "D:\F\" has to become "D:\F" first.
std::u16string WithoutTrailingBackslash(std::u16string folder) {
  while (!folder.empty() && (folder.back() == u'\\' || folder.back() == u'/')) folder.pop_back();
  return folder;
}

}  // namespace

bool IsPictureFile(const std::u16string& path) {
  const std::u16string lower = Lower(path);
  for (std::u16string_view ending : {u".bmp", u".jpg", u".png", u".jpeg"}) {
    if (FirstOccurrenceEnds(lower, ending)) return true;
  }
  return false;
}

bool IsGifFile(const std::u16string& path) { return FirstOccurrenceEnds(Lower(path), u".gif"); }

bool IsFlashFile(const std::u16string& path) { return FirstOccurrenceEnds(Lower(path), u".swf"); }

bool IsThumbnailName(const std::u16string& path) {
  const size_t slash = path.rfind(u'\\');
  const std::u16string name = slash == std::u16string::npos ? path : path.substr(slash + 1);
  // This match is case-sensitive, unlike the ending tests.
  const size_t at = name.find(u"%Thumb%.jpg");
  return at != std::u16string::npos && at > 0;
}

void CollectPictures(const std::u16string& folder, std::vector<std::u16string>& out) {
  if (folder.empty()) return;
  Walk(WithoutTrailingBackslash(folder), 0, [&out](const std::u16string& path) {
    if (!IsThumbnailName(path) && (IsPictureFile(path) || IsGifFile(path) || IsFlashFile(path))) out.push_back(path);
  });
}

void CollectThumbnails(const std::u16string& folder, std::vector<std::u16string>& out) {
  if (folder.empty()) return;
  Walk(WithoutTrailingBackslash(folder), 0, [&out](const std::u16string& path) {
    if (IsThumbnailName(path)) out.push_back(path);
  });
}

bool PathFoundOrDenied(const std::u16string& path) {
  if (path.empty()) return false;
  // The error code is read only after a failed call, before another call can overwrite it.
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES || GetLastError() == ERROR_ACCESS_DENIED;
}

int DeleteFolderTree(const std::u16string& folder) {
  std::u16string list = folder;
  // pFrom is a list closed by an empty string: this null and the one from c_str() end it. With a
  // single null the shell would read on past the path.
  list.push_back(u'\0');
  SHFILEOPSTRUCTW op{};
  op.wFunc = FO_DELETE;
  op.pFrom = list.c_str();
  op.fFlags = FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI;
  return SHFileOperationW(&op);
}
