// What the shell was asked to open and which programs were started, and the
// shell's scripted answers. Cleared by sim::winapi::Reset.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "winapi/shellexec.h"

namespace sim::shellexec {

struct ShellCall {
  bool ex = false;  // ShellExecuteExW
  HWND hwnd = nullptr;
  std::u16string verb, file, parameters, directory;
  int show = 0;
  ULONG mask = 0;
  // The path the item-id list names (SEE_MASK_IDLIST), else empty.
  std::u16string idListPath;
  bool hasIdList = false;
  INT_PTR result = 0;
  // The cursor shown while the shell was asked.
  HCURSOR cursor = nullptr;
};
std::vector<ShellCall> Calls();

// The answer for a file (compared without regard to case; the item-id list's
// path when the file is empty). Values above 32 succeed; 42 unless scripted.
void SetResult(std::u16string_view file, INT_PTR result);
void SetDefaultResult(INT_PTR result);

struct ProcessStart {
  std::u16string application;
  std::u16string commandLine;
  std::u16string directory;
  WORD show = 0;
  bool showGiven = false;
};
std::vector<ProcessStart> ProcessStarts();

// Process and thread handles handed out and not yet closed.
size_t OpenProcessHandles();

void Reset();

}  // namespace sim::shellexec
