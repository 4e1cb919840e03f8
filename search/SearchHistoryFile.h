// The text of the search history file ("SearchHistory.js"): a JSON array of
// {"name": text, "appid": number}, most recent first.
#pragma once

#include <list>
#include <string>
#include <string_view>

#include "search/AppSearchItem.h"

namespace SearchHistoryFile {

enum class ReadResult { Ok, NotJson, NotArray };

// Appends the entries of the text; an element that is no object, lacks either
// member, or has an empty name or id 0 is passed over.
[[nodiscard]] ReadResult Read(std::string_view text, std::list<AppSearchItem>& entries);

// The text of the entries, leaving out those Read would pass over.
std::string Write(const std::list<AppSearchItem>& entries);

}  // namespace SearchHistoryFile
