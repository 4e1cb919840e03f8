// SHFileOperationW: copies, moves, renames and deletes of files and folder
// trees, the recycle folders, and the boxes the shell would show.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "fs_common.h"
#include "path_map.h"
#include "winapi/dispatch.h"
#include "winapi/error.h"
#include "winapi/file.h"
#include "winapi/fileop_sim.h"
#include "winapi/thread.h"
#include "winapi/shell.h"

namespace {

// Carries out shell file operations on the mapped drives and simulates the boxes the shell would
// show. SHFileOperationW splits the path lists and passes each source to DeleteOne or Transfer,
// which check it, ask through ShowBox and hand the work to the tree functions; a rename is done in
// place. Deletes with undo go through Recycle, which stores an item beside a note of its original
// path, and the sim functions list, restore or empty those folders. Scripted answers, shown boxes
// and the injected failure share one mutex-guarded BoxState.
bool SameFileName(const std::u16string& a, const std::u16string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i], y = b[i];
    // Only A to Z are folded, so names that differ in the case of an accented letter count as
    // different.
    if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x - u'A' + u'a');
    if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y - u'A' + u'a');
    if (x != y) return false;
  }
  return true;
}


using winapi::detail::MapPath;
using sim::winapi::FileOpAnswer;
using sim::winapi::FileOpBox;

// Starts at the colon because RecycleFolderOf puts the drive letter in front.
constexpr char16_t kRecycleFolder[] = u":\\$Recycle.Bin";

struct BoxState {
  std::mutex mutex;
  std::vector<FileOpAnswer> script;
  std::vector<sim::winapi::FileOpBoxRecord> shown;
  // The injected failure: the failNth-th file a copy or move writes fails.
  size_t failNth = 0;
  // Returned in place of a real error when written reaches failNth; a failNth of 0 means no
  // failure is set.
  DWORD failError = 0;
  size_t written = 0;
};

BoxState& Boxes() {
  static BoxState state;
  return state;
}

// Registers a handler at start-up that drops scripted answers, recorded boxes and the pending
// failure.
[[maybe_unused]] const bool g_resetRegistered = [] {
  winapi::internal::AddResetHandler([] {
    std::lock_guard lock(Boxes().mutex);
    Boxes().script.clear();
    Boxes().shown.clear();
    Boxes().failNth = 0;
    Boxes().written = 0;
  });
  return true;
}();

// Records the box, then takes the next scripted answer from the front. With the script used up the
// answer is Cancel, so an operation that asks without a script ends as cancelled.
FileOpAnswer ShowBox(FileOpBox box, const std::u16string& path, DWORD error = 0) {
  BoxState& state = Boxes();
  std::lock_guard lock(state.mutex);
  state.shown.push_back({box, path, error});
  if (state.script.empty()) return FileOpAnswer::Cancel;
  const FileOpAnswer answer = state.script.front();
  state.script.erase(state.script.begin());
  return answer;
}

// Needs a letter, a colon and a slash of either kind: "C:\a" passes, "C:a" and "\\server\share" do
// not.
bool IsAbsoluteDrivePath(std::u16string_view path) {
  return path.size() >= 3 && ((path[0] >= u'A' && path[0] <= u'Z') || (path[0] >= u'a' && path[0] <= u'z')) &&
         path[1] == u':' && (path[2] == u'\\' || path[2] == u'/');
}

bool IsRoot(std::u16string_view path) {
  while (path.size() > 3 && (path.back() == u'\\' || path.back() == u'/')) path.remove_suffix(1);
  // Trailing slashes went first, so "C:\\\" shrinks to "C:\" and counts as a root, while "C:\a"
  // keeps four characters and does not.
  return path.size() <= 3;
}

// Upper-cased so that "c:\a" and "C:\b" compare as the same drive.
char16_t DriveOf(const std::u16string& path) {
  const char16_t c = path.empty() ? u'\0' : path[0];
  return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

// A link (host symlink) is deleted as a file, never walked into.
bool IsLink(std::u16string_view path) {
  auto mapped = MapPath(path);
  // lstat looks at the link itself where stat would follow it, so a link whose target is gone is
  // still recognised.
  struct stat st {};
  return mapped.ok() && ::lstat(mapped.host.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// The second test lets a link count as existing even when its attributes cannot be read.
bool Exists(const std::u16string& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES || IsLink(path); }

// A link to a folder gives false here, which is what keeps DeleteTree and CopyTree from descending
// through it.
bool IsFolder(const std::u16string& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) && !IsLink(path);
}

DWORD DeleteOneFile(const std::u16string& path, DWORD attributes) {
  // The read-only attribute would make the delete fail. The result is ignored because DeleteFileW
  // reports the error that matters; callers pass 0 when the attributes could not be read.
  if (attributes & FILE_ATTRIBUTE_READONLY) (void)SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
  return DeleteFileW(path.c_str()) ? ERROR_SUCCESS : GetLastError();
}

// Gives names, not full paths. The list is complete and the search handle closed before the caller
// changes the folder, and sorting makes the order repeatable. A folder that cannot be searched
// looks empty.
std::vector<std::u16string> Children(const std::u16string& folder) {
  std::vector<std::u16string> names;
  WIN32_FIND_DATAW data{};
  HANDLE find = FindFirstFileW((folder + u"\\*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    const std::u16string name(data.cFileName);
    if (name != u"." && name != u"..") names.push_back(name);
  } while (FindNextFileW(find, &data));
  FindClose(find);
  std::sort(names.begin(), names.end());
  return names;
}

// Deletes everything below the folder, then the folder; the first error.
DWORD DeleteTree(const std::u16string& folder) {
  DWORD first = ERROR_SUCCESS;
  // Keeps the earliest error. If a file inside cannot be deleted, its error is what the caller
  // sees, not the later complaint that the folder is not empty.
  auto note = [&first](DWORD error) {
    if (first == ERROR_SUCCESS) first = error;
  };
  // Goes on after a failure, so as much of the tree as possible is removed.
  for (const std::u16string& name : Children(folder)) {
    const std::u16string child = folder + u"\\" + name;
    if (IsFolder(child)) {
      note(DeleteTree(child));
    } else {
      const DWORD attributes = GetFileAttributesW(child.c_str());
      const DWORD error = DeleteOneFile(child, attributes == INVALID_FILE_ATTRIBUTES ? 0 : attributes);
      if (error != ERROR_SUCCESS) note(error);
    }
  }
  const DWORD attributes = GetFileAttributesW(folder.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
    (void)SetFileAttributesW(folder.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
  }
  if (!RemoveDirectoryW(folder.c_str())) note(GetLastError());
  return first;
}

// Deletes a file, link or folder tree without asking; confirmation belongs to the callers.
DWORD DeleteExisting(const std::u16string& path) {
  if (IsFolder(path)) return DeleteTree(path);
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return DeleteOneFile(path, attributes == INVALID_FILE_ATTRIBUTES ? 0 : attributes);
}

// The failure a test injected for the next file written, ERROR_SUCCESS
// without one.
DWORD InjectedFailure() {
  std::lock_guard lock(Boxes().mutex);
  BoxState& state = Boxes();
  if (state.failNth == 0) return ERROR_SUCCESS;
  // The counter moves only while a failure is set, and the test is for equality, so it strikes
  // once: with failNth 2 the first call passes, the second fails and the third passes.
  return ++state.written == state.failNth ? state.failError : ERROR_SUCCESS;
}

// Copies a file or a folder tree; an existing target folder is merged into,
// an existing target file replaced.
DWORD CopyTree(const std::u16string& from, const std::u16string& to) {
  if (!IsFolder(from)) {
    if (const DWORD injected = InjectedFailure(); injected != ERROR_SUCCESS) return injected;
    // FALSE lets CopyFileW overwrite an existing target.
    return CopyFileW(from.c_str(), to.c_str(), FALSE) ? ERROR_SUCCESS : GetLastError();
  }
  // An existing target folder is used as it is, which is how two trees merge.
  if (!IsFolder(to) && !CreateDirectoryW(to.c_str(), nullptr)) return GetLastError();
  for (const std::u16string& name : Children(from)) {
    const DWORD error = CopyTree(from + u"\\" + name, to + u"\\" + name);
    // Unlike DeleteTree this stops at the first error and leaves what was already copied in place.
    if (error != ERROR_SUCCESS) return error;
  }
  return ERROR_SUCCESS;
}

DWORD MoveTree(const std::u16string& from, const std::u16string& to) {
  // On one drive with a free target, a single rename moves a whole tree, and it counts as one
  // write for the injected failure.
  if (DriveOf(from) == DriveOf(to) && !Exists(to)) {
    if (const DWORD injected = InjectedFailure(); injected != ERROR_SUCCESS) return injected;
    return MoveFileExW(from.c_str(), to.c_str(), 0) ? ERROR_SUCCESS : GetLastError();
  }
  // Across drives (or onto an item that is kept, merged): a copy, then a delete.
  if (Exists(to) && !IsFolder(from)) {
    // A source that is not a folder replaces the target, so the old item is removed first. On the
    // same drive a rename then finishes the move; across drives the copy below does.
    const DWORD error = DeleteExisting(to);
    if (error != ERROR_SUCCESS) return error;
    if (DriveOf(from) == DriveOf(to)) return MoveFileExW(from.c_str(), to.c_str(), 0) ? ERROR_SUCCESS : GetLastError();
  }
  const DWORD copied = CopyTree(from, to);
  // The source is deleted only after a complete copy, so a failed copy leaves it whole, though
  // part of the target may remain.
  if (copied != ERROR_SUCCESS) return copied;
  return DeleteExisting(from);
}

// Drops trailing slashes so that NameOf finds a real last part. It stops at three characters,
// because "C:\" without its slash would no longer be an absolute path.
std::u16string Trimmed(std::u16string path) {
  while (path.size() > 3 && (path.back() == u'\\' || path.back() == u'/')) path.pop_back();
  return path;
}

// Cuts at the last slash and drops it: "C:\d\a.txt" gives "C:\d", while "C:\a" gives "C:" with no
// slash.
std::u16string FolderOf(const std::u16string& path) {
  const size_t slash = path.find_last_of(u"\\/");
  return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash);
}

std::u16string NameOf(const std::u16string& path) {
  const size_t slash = path.find_last_of(u"\\/");
  return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

// "a - Copy.txt", "a - Copy (2).txt", ... for a copy; "a (2).txt", "a (3).txt",
// ... for a move or rename. A folder's name has no extension.
std::u16string FreeName(const std::u16string& target, bool copy) {
  const std::u16string folder = FolderOf(target);
  const std::u16string name = NameOf(target);
  // Asks the item on disk, so a folder named "v1.2" becomes "v1.2 (2)" and not "v1 (2).2".
  const size_t dot = IsFolder(target) ? std::u16string::npos : name.find_last_of(u'.');
  // A dot at the very start is part of the name: ".profile" has no extension. With several dots
  // the last one counts, so "a.tar.gz" splits into "a.tar" and ".gz".
  const std::u16string base = dot == std::u16string::npos || dot == 0 ? name : name.substr(0, dot);
  const std::u16string extension = dot == std::u16string::npos || dot == 0 ? std::u16string() : name.substr(dot);
  for (int n = copy ? 1 : 2; n < 10000; ++n) {
    std::u16string candidate = base;
    if (copy) candidate += u" - Copy";
    if (n > 1) {
      const std::string number = std::to_string(n);
      candidate += u" (" + std::u16string(number.begin(), number.end()) + u")";
    }
    candidate = folder + u"\\" + candidate + extension;
    if (!Exists(candidate)) return candidate;
  }
  // An empty string means that no candidate up to number 9999 was free.
  return {};
}

std::vector<std::u16string> PathList(LPCWSTR list) {
  std::vector<std::u16string> paths;
  if (list == nullptr) return paths;
  // The list is strings laid end to end and closed by an empty one, so "a\0b\0\0" gives two paths.
  // The caller must supply that second terminator, as it is what stops the loop.
  for (LPCWSTR p = list; *p; p += std::char_traits<char16_t>::length(p) + 1) paths.emplace_back(p);
  return paths;
}

// Refuses relative paths, drive roots and wildcards, so a pattern such as "C:\d\*.txt" is not
// expanded.
bool BadPath(const std::u16string& path) {
  return !IsAbsoluteDrivePath(path) || IsRoot(path) || path.find_first_of(u"*?") != std::u16string::npos;
}

// ---- the recycle folders: "$R<n><ext>" keeps the item, "$I<n>" its
// original path (UTF-16).

std::u16string RecycleFolderOf(char16_t drive) { return std::u16string(1, drive) + kRecycleFolder; }

// Pads to six digits, so 7 becomes "000007". The recycle functions read the number from that fixed
// position, and sorting by name also sorts by number.
std::u16string Number(unsigned n) {
  std::string text = std::to_string(n);
  while (text.size() < 6) text.insert(text.begin(), '0');
  return std::u16string(text.begin(), text.end());
}

// One more than the highest number in use: with $I000001 and $I000004 the next is 5, and the gap
// stays unused. An empty folder starts at 1.
unsigned NextRecycleNumber(const std::u16string& folder) {
  unsigned next = 1;
  for (const std::u16string& name : Children(folder)) {
    // Eight characters are the "$I" and the six digits.
    if (name.size() < 8 || name.compare(0, 2, u"$I") != 0) continue;
    const std::string digits(name.begin() + 2, name.begin() + 8);
    next = std::max(next, static_cast<unsigned>(std::strtoul(digits.c_str(), nullptr, 10)) + 1);
  }
  return next;
}

// Moves an item to the recycle folder of its own drive, creating the folder when needed. The note
// with the original path is written first and deleted again if the move fails, so a failed attempt
// does not leave a note behind for an item that never arrived.
DWORD Recycle(const std::u16string& path) {
  const std::u16string folder = RecycleFolderOf(DriveOf(path));
  if (!IsFolder(folder) && SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr) != ERROR_SUCCESS) {
    return GetLastError();
  }
  const unsigned n = NextRecycleNumber(folder);
  const std::u16string name = NameOf(path);
  const size_t dot = IsFolder(path) ? std::u16string::npos : name.find_last_of(u'.');
  const std::u16string extension = dot == std::u16string::npos ? std::u16string() : name.substr(dot);
  const std::u16string info = folder + u"\\$I" + Number(n);
  // CREATE_NEW fails if the note already exists, so the record of another item is not overwritten.
  HANDLE file = CreateFileW(info.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return GetLastError();
  DWORD written = 0;
  // The path is stored as bare UTF-16 without a terminator, two bytes a character; AllRecycled
  // gets the length back from the file size.
  const bool ok = WriteFile(file, path.data(), static_cast<DWORD>(path.size() * 2), &written, nullptr) != FALSE;
  CloseHandle(file);
  const DWORD moved = ok ? MoveTree(path, folder + u"\\$R" + Number(n) + extension) : GetLastError();
  if (moved != ERROR_SUCCESS) (void)DeleteFileW(info.c_str());
  return moved;
}

DWORD DeleteOne(const std::u16string& path, FILEOP_FLAGS flags, bool* aborted) {
  if (BadPath(path)) return ERROR_BAD_PATHNAME;
  if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
    // Saved before IsLink runs, since that could change the last error. A link passes even without
    // readable attributes, because the link itself can be deleted.
    const DWORD error = GetLastError();
    if (!IsLink(path)) return error;
  }
  const bool recycle = (flags & FOF_ALLOWUNDO) != 0;
  if (!(flags & FOF_NOCONFIRMATION)) {
    const FileOpAnswer answer = ShowBox(recycle ? FileOpBox::Recycle : FileOpBox::Delete, path);
    // Cancel ends the whole operation through aborted, while No skips this item and reports
    // success so that the caller goes on to the next.
    if (answer == FileOpAnswer::Cancel) {
      *aborted = true;
      return ERROR_CANCELLED;
    }
    if (answer == FileOpAnswer::No) return ERROR_SUCCESS;
  }
  return recycle ? Recycle(path) : DeleteExisting(path);
}

// Copies or moves one source to the target path; ERROR_SUCCESS when it went
// or was skipped by the user's answer.
DWORD Transfer(const std::u16string& from, std::u16string to, UINT func, FILEOP_FLAGS flags, bool* aborted) {
  if (BadPath(from) || BadPath(to)) return ERROR_BAD_PATHNAME;
  if (!Exists(from)) return ERROR_FILE_NOT_FOUND;
  // The target lies inside the source when it starts with the source path followed by a backslash,
  // so "C:\a\b" is inside "C:\a" but "C:\ab" is not. CopyTree creates the target before listing
  // the source, so a copy into its own subtree would keep finding its own output.
  if (to == from || (IsFolder(from) && to.size() > from.size() && to.compare(0, from.size(), from) == 0 &&
                     to[from.size()] == u'\\')) {
    // Onto itself or into its own subtree.
    if ((flags & FOF_RENAMEONCOLLISION) && to == from) {
      to = FreeName(to, func == FO_COPY);
    } else {
      return ERROR_INVALID_PARAMETER;
    }
  }
  if (Exists(to)) {
    // Renaming on collision takes precedence over asking, so no Replace box appears with that
    // flag.
    if (flags & FOF_RENAMEONCOLLISION) {
      to = FreeName(to, func == FO_COPY);
      if (to.empty()) return ERROR_ALREADY_EXISTS;
    } else if (!(flags & FOF_NOCONFIRMATION)) {
      const FileOpAnswer answer = ShowBox(FileOpBox::Replace, to);
      if (answer == FileOpAnswer::Cancel) {
        *aborted = true;
        return ERROR_CANCELLED;
      }
      if (answer == FileOpAnswer::No) return ERROR_SUCCESS;
    }
    // A file cannot replace a folder, nor a folder a file, even after the user agreed to replace.
    // A target renamed to a free name passes, as it does not exist yet.
    if (Exists(to) && IsFolder(to) != IsFolder(from)) return ERROR_ALREADY_EXISTS;
  }
  return func == FO_COPY ? CopyTree(from, to) : MoveTree(from, to);
}

}  // namespace

// Returns 0 or the first error met. Problems with the arguments return at once without a box;
// failures of single items go through the failed lambda, which decides whether the remaining
// sources are still tried.
int WINAPI SHFileOperationW(LPSHFILEOPSTRUCTW op) {
  if (!op || !op->pFrom) return ERROR_INVALID_PARAMETER;
  op->fAnyOperationsAborted = FALSE;
  const FILEOP_FLAGS flags = op->fFlags;
  const std::vector<std::u16string> sources = PathList(op->pFrom);
  // A null pTo gives an empty list, which a delete ignores and the other operations reject by its
  // count.
  std::vector<std::u16string> targets = PathList(op->pTo);
  bool aborted = false;
  DWORD first = ERROR_SUCCESS;
  // An error box for the failure; Cancel (or no box) ends the operation
  // where a move or copy failed, so the sources not yet reached stay put.
  auto failed = [&](const std::u16string& path, DWORD error, bool stopWithoutBox) {
    if (first == ERROR_SUCCESS) first = error;
    // Without error boxes the operation decides: a delete passes false and goes on with the next
    // path, a copy or move passes true and stops.
    if (flags & FOF_NOERRORUI) return stopWithoutBox;
    // An answer other than Cancel means carry on with the next source; the error is still returned
    // at the end.
    if (ShowBox(FileOpBox::Error, path, error) == FileOpAnswer::Cancel) {
      aborted = true;
      return true;
    }
    return false;
  };

  switch (op->wFunc) {
    case FO_DELETE:
      for (std::u16string path : sources) {
        path = Trimmed(path);
        const DWORD error = DeleteOne(path, flags, &aborted);
        // Tested before the error, so a cancelled confirmation does not bring up an error box as
        // well.
        if (aborted) break;
        if (error != ERROR_SUCCESS && failed(path, error, false)) break;
      }
      break;
    case FO_RENAME: {
      if (sources.size() != 1 || targets.size() != 1) return ERROR_INVALID_PARAMETER;
      // May be a bare name: "b.txt" for the source "C:\d\a.txt" becomes "C:\d\b.txt" on the next
      // line.
      std::u16string to = Trimmed(targets[0]);
      // A bare name renames within the source's folder.
      if (!IsAbsoluteDrivePath(to)) to = FolderOf(Trimmed(sources[0])) + u"\\" + to;
      const std::u16string from = Trimmed(sources[0]);
      DWORD error = ERROR_SUCCESS;
      if (BadPath(from) || BadPath(to)) {
        error = ERROR_BAD_PATHNAME;
      } else if (!Exists(from)) {
        error = ERROR_FILE_NOT_FOUND;
      } else if (from != to) {
        // A change of case only is the item itself, not a clash.
        const bool caseOnly = SameFileName(from, to);
        // When just the case changes, the target may be found to exist because it is the source,
        // so the collision handling is skipped for it.
        if (!caseOnly && Exists(to) && (flags & FOF_RENAMEONCOLLISION)) to = FreeName(to, false);
        // An empty path here means FreeName found nothing free.
        if (to.empty() || (!caseOnly && Exists(to))) {
          error = ERROR_ALREADY_EXISTS;
        } else if (!MoveFileExW(from.c_str(), to.c_str(), 0)) {
          error = GetLastError();
        }
      }
      // There is a single item, so whether to go on does not matter; the call records the error
      // and shows its box.
      if (error != ERROR_SUCCESS) (void)failed(from, error, true);
      break;
    }
    case FO_COPY:
    case FO_MOVE: {
      const bool multiple = (flags & FOF_MULTIDESTFILES) != 0;
      // With FOF_MULTIDESTFILES the targets pair up with the sources one to one; without it a
      // single target receives them all.
      if (targets.empty() || (multiple && targets.size() != sources.size()) || (!multiple && targets.size() != 1)) {
        return ERROR_INVALID_PARAMETER;
      }
      const std::u16string destination = Trimmed(targets[0]);
      // A single target is taken as a folder even for one file: copying "C:\a.txt" to a missing
      // "C:\new" creates that folder and gives "C:\new\a.txt".
      if (!multiple && !IsFolder(destination)) {
        if (BadPath(destination)) return ERROR_BAD_PATHNAME;
        if (!(flags & (FOF_NOCONFIRMMKDIR | FOF_NOCONFIRMATION))) {
          const FileOpAnswer answer = ShowBox(FileOpBox::MakeFolder, destination);
          // Nothing has been copied yet, so an answer other than Yes returns directly and sets the
          // abort flag itself.
          if (answer != FileOpAnswer::Yes) {
            op->fAnyOperationsAborted = TRUE;
            return ERROR_CANCELLED;
          }
        }
        const int made = SHCreateDirectoryExW(nullptr, destination.c_str(), nullptr);
        if (made != ERROR_SUCCESS && made != ERROR_ALREADY_EXISTS) return made;
      }
      for (size_t i = 0; i < sources.size(); ++i) {
        const std::u16string from = Trimmed(sources[i]);
        // Trimmed leaves a trailing backslash only on a drive root, so "C:\" gets no second one.
        // The path list holds no empty strings, which makes back() valid.
        const std::u16string joint = destination.back() == u'\\' ? u"" : u"\\";
        const std::u16string to = multiple ? Trimmed(targets[i]) : destination + joint + NameOf(from);
        if (multiple) {
          const std::u16string parent = FolderOf(to);
          // The result is ignored; if the parent is still missing, the transfer fails and reports
          // it.
          if (!parent.empty() && !IsFolder(parent)) (void)SHCreateDirectoryExW(nullptr, parent.c_str(), nullptr);
        }
        const DWORD error = Transfer(from, to, op->wFunc, flags, &aborted);
        if (aborted) break;
        if (error != ERROR_SUCCESS && failed(from, error, true)) break;
      }
      break;
    }
    default:
      return ERROR_INVALID_PARAMETER;
  }
  if (aborted) {
    op->fAnyOperationsAborted = TRUE;
    // A cancelled confirmation does not pass through the failed lambda, so it gets its code here;
    // an error noted earlier is kept.
    if (first == ERROR_SUCCESS) first = ERROR_CANCELLED;
  }
  return static_cast<int>(first);
}

namespace sim::winapi {

void ScriptFileOpAnswers(std::vector<FileOpAnswer> answers) {
  std::lock_guard lock(Boxes().mutex);
  // Replaces answers left over from an earlier script instead of adding to them.
  Boxes().script = std::move(answers);
}

std::vector<FileOpBoxRecord> FileOpBoxes() {
  std::lock_guard lock(Boxes().mutex);
  return Boxes().shown;
}

void ClearFileOpBoxes() {
  std::lock_guard lock(Boxes().mutex);
  Boxes().shown.clear();
}

void FailFileOpItem(size_t nth, DWORD error) {
  std::lock_guard lock(Boxes().mutex);
  Boxes().failNth = nth;
  Boxes().failError = error;
  // Restarts the count, so nth is measured from this call and not from writes made before it.
  Boxes().written = 0;
}

namespace {

// Ties a recycled item to its note, so that restoring the item can delete the note too.
struct Kept {
  RecycledItem item;
  std::u16string infoPath;
};

// Pairs notes with stored items drive by drive, A to Z, and by rising number within a drive,
// because Children sorts the names. RestoreRecycledItem depends on this order.
std::vector<Kept> AllRecycled() {
  std::vector<Kept> all;
  for (char16_t drive = u'A'; drive <= u'Z'; ++drive) {
    const std::u16string folder = RecycleFolderOf(drive);
    if (!IsFolder(folder)) continue;
    const std::vector<std::u16string> names = Children(folder);
    for (const std::u16string& name : names) {
      if (name.size() < 8 || name.compare(0, 2, u"$I") != 0) continue;
      const std::u16string number = name.substr(2, 6);
      std::u16string stored;
      for (const std::u16string& other : names) {
        // The stored item may carry an extension, so just the first eight characters are compared:
        // "$I000003" belongs to "$R000003.txt".
        if (other.compare(0, 8, u"$R" + number) == 0) stored = folder + u"\\" + other;
      }
      const std::u16string info = folder + u"\\" + name;
      HANDLE file = CreateFileW(info.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
      if (file == INVALID_HANDLE_VALUE) continue;
      std::u16string original(MAX_PATH * 4, u'\0');
      DWORD read = 0;
      (void)ReadFile(file, original.data(), static_cast<DWORD>(original.size() * 2), &read, nullptr);
      CloseHandle(file);
      // ReadFile counts bytes, so half of that is the number of UTF-16 characters; the unused part
      // of the buffer is cut off.
      original.resize(read / 2);
      // A note without its stored item is left out, as there is nothing to restore.
      if (!stored.empty()) all.push_back({{original, stored}, info});
    }
  }
  return all;
}

}  // namespace

std::vector<RecycledItem> RecycledItems() {
  std::vector<RecycledItem> items;
  for (const Kept& kept : AllRecycled()) items.push_back(kept.item);
  return items;
}

bool RestoreRecycledItem(const std::u16string& originalPath) {
  const std::vector<Kept> all = AllRecycled();
  // Searched from the end, so when the same path was recycled more than once the copy with the
  // highest number on its drive is restored.
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    if (it->item.originalPath != originalPath) continue;
    // An item now at the original path is not overwritten. On failure the note is kept, so the
    // item can still be listed and tried again.
    if (Exists(originalPath) || MoveTree(it->item.storedPath, originalPath) != ERROR_SUCCESS) return false;
    (void)DeleteFileW(it->infoPath.c_str());
    return true;
  }
  return false;
}

// Deletes the contents and keeps the folders; errors are ignored. Once a folder is empty its
// numbering starts again at 1.
void EmptyRecycleBins() {
  for (char16_t drive = u'A'; drive <= u'Z'; ++drive) {
    const std::u16string folder = RecycleFolderOf(drive);
    if (!IsFolder(folder)) continue;
    for (const std::u16string& name : Children(folder)) (void)DeleteExisting(folder + u"\\" + name);
  }
}

}  // namespace sim::winapi
