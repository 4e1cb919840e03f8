// Control of the shell's file operation (SHFileOperationW) for tests: the
// answers of its confirmations and error boxes, a record of every box it
// showed, and the recycle folders.
//
// A box is shown for each confirmation the flags do not waive (deleting or
// recycling, without FOF_NOCONFIRMATION; replacing an item at the target,
// without FOF_NOCONFIRMATION or FOF_RENAMEONCOLLISION; making a missing
// target folder, without FOF_NOCONFIRMMKDIR or FOF_NOCONFIRMATION) and for
// each failed item (without FOF_NOERRORUI). Each box takes the next scripted
// answer; with none left the answer is Cancel, which ends the operation
// (fAnyOperationsAborted, ERROR_CANCELLED for a confirmation). No skips the
// item; Yes goes ahead (for an error box: skips it and goes on).
//
// sim::winapi::Reset forgets the script and the record; the recycle folders
// are files of the root and go with it.
#pragma once

#include <string>
#include <vector>

#include "winapi/types.h"

namespace sim::winapi {

enum class FileOpAnswer { Yes, No, Cancel };
enum class FileOpBox { Delete, Recycle, Replace, MakeFolder, Error };

struct FileOpBoxRecord {
  FileOpBox box;
  std::u16string path;  // the item the box is about
  DWORD error = 0;      // an error box's Win32 error
};

void ScriptFileOpAnswers(std::vector<FileOpAnswer> answers);
std::vector<FileOpBoxRecord> FileOpBoxes();
void ClearFileOpBoxes();
// From now on the nth file that a copy or move writes (1 the first; a same-
// drive move of a whole item counts once) fails with error, as a full disk
// or a file in use would; 0 switches it off.
void FailFileOpItem(size_t nth, DWORD error);

// One item of a recycle folder ("<drive>:\$Recycle.Bin\"): where it was and
// where it is kept.
struct RecycledItem {
  std::u16string originalPath;
  std::u16string storedPath;
};

// The items of every drive's recycle folder, oldest first.
std::vector<RecycledItem> RecycledItems();
// Moves the newest item recycled from the path back; false when there is
// none or the path is taken.
bool RestoreRecycledItem(const std::u16string& originalPath);
void EmptyRecycleBins();

}  // namespace sim::winapi
