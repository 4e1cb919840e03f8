// Test and host control of the application-position service.
#pragma once

#include <string>
#include <vector>

#include "iconplace/iconplace.h"

namespace sim::iconplace {

// Closed, no recorded calls.
void Reset();

bool IsOpen();

struct InitCall {
  std::u16string newFolderNameFormat;
  std::u16string toolboxName;
};
// Every OXInitAppPos, in order.
std::vector<InitCall> InitCalls();
// How many times OXUnInitAppPos was called.
size_t UnInitCount();

// Items (reset with the rest). An application known on the pages.
void AddApp(DWORD appId);
// A folder holding these applications in this order (they become known).
void SetFolder(DWORD folderId, std::vector<DWORD> appIds);
// Forgets an application (also in every folder) or a folder.
void RemoveItem(DWORD id);

}  // namespace sim::iconplace
