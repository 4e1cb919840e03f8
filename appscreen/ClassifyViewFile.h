// ClassifyViewFile: the text of "classify_view.json", the category mode's
// order of applications: {"classview": [{"id": 300000001, "index": 0}, ...]}
// in display order. Reading takes the array's order and ignores "index".
//
// Any thread; no state.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ClassifyViewFile {
 public:
  using IdList = std::vector<uint32_t>;
  enum class ReadResult { Parsed, Empty, Malformed, NoArray };

  static constexpr const char16_t* kFileName = u"classify_view.json";

  // The ids of the elements that are objects with both "id" and "index", in
  // the array's order (duplicates kept; the caller decides).
  static ReadResult Parse(const std::string& text, IdList* ids);
  // Whether an id of a list is written: ordinary, folder and built-in ids.
  static bool IsWritten(uint32_t id);
  // The text of the lists in display order; "index" counts every id of its
  // list, written or not.
  static std::string Serialize(const std::vector<IdList>& lists);
};
