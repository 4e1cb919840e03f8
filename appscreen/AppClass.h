// AppClass: one category of the app screen's category mode, built from one
// row of the process-wide category table (AppCategoryTable, built at load),
// and the class id of an application read from the "class" text of its
// record ("[5,31]": the first number counts).
//
// UI thread only.
#pragma once

#include <memory>
#include <string>

#include "itemgrid/IItemListCtrlLogic.h"

struct AppCategoryRecord;
class ClassContainer;

class AppClass {
 public:
  static constexpr int kOtherId = -9998;
  static constexpr int kCount = 5;

  // Built from row `row` (0..4) of the table, in display order.
  explicit AppClass(int row);
  ~AppClass();
  AppClass(const AppClass&) = delete;
  AppClass& operator=(const AppClass&) = delete;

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
  // The class id of an application: built-ins and the system folder
  // (IsSpecialAppId) are other; a few system ids are never shown; the rest
  // read their record.
  [[nodiscard]] static bool GetAppClassId(UINT32 appId, int* classId);

 private:
  const AppCategoryRecord* m_row;
  int m_id = 0;
  std::u16string m_name;
  ItemIdVector m_pending;
  std::unique_ptr<ClassContainer> m_container;
  std::u16string m_iconPath;
};
