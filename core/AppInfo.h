// The platform's application records (infohub), as the library reads them,
// the map from category names to ids, and the web addresses of the app
// store's batch information and of application icons.
//
// The two web hosts are settings, texts of the string bundle:
//   "platform:OD_APPINFO_BATCH_HOST"  the app-store service's base URL
//                                     ("https://appstore.example"), no "/" at
//                                     the end;
//   "platform:OD_APPINFO_ICON_HOST"   the image host, with "$SHARD$" where the
//                                     shard number (id mod 5, plus 1) goes
//                                     ("https://img$SHARD$.example").
// Only http and https hosts are used; anything else counts as not set.
#pragma once

#include <cstdint>
#include <string>

#include "sharedkit/ZRString.h"

namespace AppInfo {

// Each answers an empty text for the id 0xFFFFFFFF and when the record lacks
// the key.
// "name" from the full record, else from the quick one.
CZRStringW GetName(uint32_t appId);
// "logo_16_url" / "logo_48_url" from the full record, else the quick one,
// only when it names an existing file (one that exists but cannot be read
// counts).
CZRStringW GetLogo16Url(uint32_t appId);
CZRStringW GetLogo48Url(uint32_t appId);
// "desc" and "brief", from the full record only.
CZRStringW GetDesc(uint32_t appId);
CZRStringW GetBrief(uint32_t appId);

// The settings above, or empty (with a log line) when they are not set.
std::string GetBatchServiceHost();
std::string GetIconHostPattern();

}  // namespace AppInfo

// "run_url" from the quick record first, else the full one: true when it is
// not empty.
bool AppHasRunUrl(uint32_t appId);

// 2 "玩游戏", 31 "看视频", 8 "看电子书", 29 "听音乐", 3 "生活帮手", 0 for any
// other name (exact comparison).
int GetAppCategoryIdByName(const CZRStringW& name);

// The icon's address: the image host of shard (id mod 5) + 1 followed by
// "/appinfo/<id>/logo_<size>.png"; empty for ids 0 and 0xFFFFFFFF and while
// the image host is not set.
std::string GetAppIconUrl(uint32_t appId, int size);
