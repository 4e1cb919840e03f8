// The records the guide screen's lists are made of; plain values, copied
// freely between the fetchers, the data service and the controls.
#pragma once

#include <cstdint>
#include <vector>

#include "sharedkit/ZRString.h"

// An application and how many of the user's friends use it.
struct FriendAppRecord {
  uint32_t appId = 0;
  uint32_t useCount = 0;
};

// One application of a category; the grade is empty when the reply has none.
struct CategoryAppRecord {
  uint32_t appId = 0;
  CZRStringW grade;
};

// One category; the name is the caption the guide screen asks for.
struct CategoryRecord {
  CZRStringW name;
  std::vector<CategoryAppRecord> apps;
};

// The application ids a reply may name: json-c's integer getter saturates,
// so anything outside this range is no id at all.
inline constexpr int64_t kGuideAppIdMin = 1;
inline constexpr int64_t kGuideAppIdMax = 0xFFFFFFFE;
