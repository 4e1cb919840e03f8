// The suggestion service's reply and the arrow keys' walk through the
// suggestion rows. None holds state.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A reply of the suggestion service.
struct SmartBoxReply {
  std::u16string resultId;
  std::u16string recommend;
  std::vector<std::u16string> words;
};
// Nothing when the text is no JSON object, its "kw" (missing: "") is not the
// keyword, or it has no "detail" array; elements of "detail" that are not
// strings are skipped.
std::optional<SmartBoxReply> ParseSmartBoxReply(std::string_view text, const std::u16string& keyword);

// The selection after Up (38) or Down (40) from row s (-1 for none) of n
// rows: the cycle runs through the rows and one place without selection.
int SmartBoxNextSelection(int key, int selected, int count);
