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

}  // namespace sim::iconplace
