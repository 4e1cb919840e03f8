// AppCategory: one category of the app screen's category mode, its fixed
// table of five, and the class id of an application read from the "class"
// text of its record ("[5,31]": the first number counts).
//
// UI thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "itemgrid/IItemListCtrlLogic.h"

class ClassContainer;

class AppCategory {
 public:
  static constexpr int kOtherId = -9998;
  static constexpr int kCount = 5;

  // Built from row `row` (0..4) of the table, in display order.
  explicit AppCategory(int row);
  ~AppCategory();
  AppCategory(const AppCategory&) = delete;
  AppCategory& operator=(const AppCategory&) = delete;

  // The category id, the category id times 1000 and up, or a sub-category.
  [[nodiscard]] bool Matches(int classId) const;
  void ClearPending() { m_pending.clear(); }

  int Id() const { return m_id; }
  const std::u16string& Name() const { return m_name; }
  const std::u16string& IconPath() const { return m_iconPath; }
  ItemIdVector& Pending() { return m_pending; }
  ClassContainer* Container() const { return m_container.get(); }
  void SetContainer(std::unique_ptr<ClassContainer> container);

  // The class id of a "class" text; false for a text shorter than three
  // characters, no number, a number of 0 or less, or one beyond 32 bits.
  [[nodiscard]] static bool ParseClassText(const std::string& text, int* classId);
  // The class id of an application: built-ins and the system folder are
  // other; a few system ids are never shown; the rest read their record.
  [[nodiscard]] static bool GetAppClassId(UINT32 appId, int* classId);

 private:
  int m_id = 0;
  std::u16string m_name;
  std::vector<int> m_subIds;
  ItemIdVector m_pending;
  std::unique_ptr<ClassContainer> m_container;
  std::u16string m_iconPath;
};
