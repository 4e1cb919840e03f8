// One local search result as the library shows it: a record of the local
// search service converted (LocalSearchMgr::ConvertRecord), or a Start-menu
// program (path and name only).
#pragma once

#include <cstdint>

#include "sharedkit/ZRString.h"

struct LocalSearchResult {
  CZRStringW path;
  CZRStringW name;
  // "程序", "图片", "文档", "影音", "其他" or empty.
  CZRStringW category;
  // The file's last-write time (FILETIME halves) and size, 0 until loaded.
  uint32_t timeHigh = 0;
  uint32_t timeLow = 0;
  uint32_t sizeHigh = 0;
  uint32_t sizeLow = 0;
  int32_t detailsLoaded = 0;

  // Fills time and size from the file once; a path that finds no file leaves
  // them 0 and still counts as loaded.
  static void LoadFileDetails(LocalSearchResult& entry);
};
