/*
 * Moves, copies, renames and recycles files through SHFileOperationW and answers questions about
 * paths. The one-path operations share Run, which copies the paths into doubly terminated buffers
 * and turns one that is too long into an error code before the shell is called. The path helpers
 * work on text alone, except PathExists and ExistsAsKind, which ask the file system.
 * DeleteFile2RecycleWithTip stands apart: it takes a prepared list and lets the shell ask the
 * user.
 */
#include "mirrorscreen/FileOp.h"

#include <vector>

#include "core/Log.h"
#include "winapi/error.h"
#include "winapi/file.h"
#include "winapi/shell.h"

namespace {

// A zero-filled buffer of MAX_PATH characters: the path and the list's two
// closing nulls. Empty when the path does not fit.
std::vector<WCHAR> OnePath(const std::u16string& path) {
  if (path.size() > FileOp::kMaxPathChars) return {};
  // MAX_PATH is 260, so a path of 259 characters leaves two zeros in the 261, as the shell's list
  // format needs.
  std::vector<WCHAR> buffer(MAX_PATH + 1, u'\0');
  std::copy(path.begin(), path.end(), buffer.begin());
  return buffer;
}

int Run(UINT func, const std::u16string& from, const std::u16string* to, FILEOP_FLAGS flags) {
  const std::vector<WCHAR> source = OnePath(from);
  const std::vector<WCHAR> target = to != nullptr ? OnePath(*to) : std::vector<WCHAR>();
  if (source.empty() || (to != nullptr && target.empty())) return ERROR_FILENAME_EXCED_RANGE;
  SHFILEOPSTRUCTW op{};
  op.wFunc = func;
  op.pFrom = source.data();
  op.pTo = to != nullptr ? target.data() : nullptr;
  op.fFlags = flags;
  return SHFileOperationW(&op);
}

std::u16string TrimBlanks(const std::u16string& text) {
  const size_t first = text.find_first_not_of(u" \t");
  if (first == std::u16string::npos) return {};
  return text.substr(first, text.find_last_not_of(u" \t") - first + 1);
}

}  // namespace

namespace FileOp {

int MoveItem(const std::u16string& from, const std::u16string& to) {
  return Run(FO_MOVE, from, &to, FOF_NOCONFIRMATION | FOF_NOCONFIRMMKDIR);
}

int CopyOrMove(const std::u16string& from, const std::u16string& to) {
  return Run(FO_COPY, from, &to, FOF_NOCONFIRMATION | FOF_NOCONFIRMMKDIR);
}

// The new path comes first here, the reverse of MoveItem.
int RenameItem(const std::u16string& newPath, const std::u16string& oldPath) {
  if (TrimBlanks(newPath) == TrimBlanks(oldPath)) return 0;
  return Run(FO_RENAME, oldPath, &newPath, FOF_NOCONFIRMATION);
}

int RecycleItem(const std::u16string& path) { return Run(FO_DELETE, path, nullptr, FOF_ALLOWUNDO | FOF_NOCONFIRMATION); }

bool SplitPath(const std::u16string& path, std::u16string* folder, std::u16string* name) {
  const size_t slash = path.find_last_of(u"\\/");
  if (slash == std::u16string::npos) return false;
  if (folder != nullptr) *folder = path.substr(0, slash + 1);
  if (name != nullptr) *name = path.substr(slash + 1);
  return true;
}

// A backslash wins over a later forward slash: a\b/c gives b/c, where SplitPath gives c.
std::u16string FileNameOf(const std::u16string& path) {
  size_t slash = path.find_last_of(u'\\');
  if (slash == std::u16string::npos) slash = path.find_last_of(u'/');
  return slash == std::u16string::npos ? std::u16string() : path.substr(slash + 1);
}

bool PathExists(const std::u16string& path) {
  if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
  return GetLastError() == ERROR_ACCESS_DENIED;
}

bool ExistsAsKind(const std::u16string& path, bool folderWanted) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  return ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) == folderWanted;
}

std::u16string WithoutTrailingSlash(std::u16string path) {
  while (!path.empty() && (path.back() == u'\\' || path.back() == u'/')) path.pop_back();
  return path;
}

bool SamePath(const std::u16string& a, const std::u16string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i], y = b[i];
    // The letters A to Z are folded; other characters must match exactly.
    if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x - u'A' + u'a');
    if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y - u'A' + u'a');
    if (x != y) return false;
  }
  return true;
}

bool IsSelfOrBelow(const std::u16string& path, const std::u16string& root) {
  if (SamePath(path, root)) return true;
  // The separator test keeps C:\ab from counting as below C:\a.
  return path.size() > root.size() && (path[root.size()] == u'\\' || path[root.size()] == u'/') &&
         SamePath(path.substr(0, root.size()), root);
}

}  // namespace FileOp

int DeleteFile2RecycleWithTip(const std::u16string& pathList) {
  std::u16string list = pathList;
  // With the null that c_str ends on, this keeps the list doubly terminated even for a bare path.
  list.push_back(u'\0');
  SHFILEOPSTRUCTW op{};
  op.wFunc = FO_DELETE;
  op.pFrom = list.c_str();
  op.fFlags = FOF_ALLOWUNDO;
  const int result = SHFileOperationW(&op);
  // A user's refusal can come back with result 0, so the abort flag is tested too.
  if (result == 0 && !op.fAnyOperationsAborted) return 0;
  LogWrite(u"file", __LINE__, u"func", 3, u"DeleteFile2RecycleWithTip", u"Delete file fail,last error code is %ul",
           static_cast<unsigned>(GetLastError()));
  return 1;
}
