// One set of navigation data as read from a file or a server reply, and the
// reader of their shared JSON format: a top-level array whose element 0
// holds "ver", element 1 the icon sites "h" and element 2 the categories
// "m" (each "c" with its links "v"). Ids count from 1 over the sites, then
// the links of each category in turn.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/JsonValue.h"
#include "sharedkit/ZRString.h"

struct NavData {
  int32_t version = 0;
  std::vector<NavIconSite> records;
  std::vector<uint32_t> siteIds;
  // Category i's link ids, paired with captions[i].
  std::vector<std::vector<uint32_t>> categories;
  std::vector<CZRStringW> captions;

  void Clear();
};

enum class NavReadResult {
  Ok,
  NotJson,   // nothing parsed: logged
  BadShape,  // parsed, but not the navigation format
};

struct NavReadOutcome {
  NavReadResult result = NavReadResult::NotJson;
  // "ver" was found (data.version holds it), also when a later check failed.
  bool versionRead = false;
};

// Fills `data` (cleared first) from the text. On any failure after "ver" the
// records, lists and captions are left empty. A null site takes no id; a
// null link takes one and stays empty; a category without "c" is skipped
// with its links; one with "c" and no "v" array gets an empty link list.
// `logTag` names the reader in the log line of a text that does not parse.
NavReadOutcome ReadNavData(std::string_view text, NavData& data, LPCWSTR logTag);

// Whether the address is http:// or https:// (case-insensitive), the only
// addresses the navigation screen fetches or opens.
bool IsWebAddress(LPCWSTR url);

// A bare file name: not empty, not "." or "..", no "\", "/" or ":".
bool IsPlainFileName(LPCWSTR name);
