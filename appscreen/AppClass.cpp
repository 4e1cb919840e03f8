/*
 * Does the category work on rows of the shared AppCategoryTable. An AppClass keeps a pointer to
 * its row for matching and copies the name and icon path out of it. Class ids come from fixed id
 * rules first, then from the record's text through AppClassText.
 */
#include "appscreen/AppClass.h"

#include <algorithm>

#include "appscreen/AppClassText.h"
#include "appscreen/AppScreenRules.h"
#include "appscreen/ClassContainer.h"
#include "core/GlobalTables.h"
#include "infohub/infohub.h"

namespace {

constexpr size_t kNameChars = 9;
// The constructor clamps the row with kCount, so a different table size would index past its end
// or leave rows out of reach.
static_assert(AppClass::kCount == static_cast<int>(kAppCategoryCount));

bool IsNeverShown(UINT32 id) {
  return id == 0 || id == 200000003 || id == 200000005 || id == 200000106 || id == 200000107;
}

std::string ClassTextOf(UINT32 appId) {
  LPSTR value = nullptr;
  std::string text;
  if (DLW_OXQuickQueryAppInfo(appId, "class", &value) && value != nullptr) text = value;
  delete[] value;
  // The full query runs just when the quick one gave no text; an empty result from both makes the
  // parse fail and leaves the class id at -1.
  if (!text.empty()) return text;
  value = nullptr;
  if (DLW_OXQueryAppInfo(appId, "class", &value) && value != nullptr) text = value;
  delete[] value;
  return text;
}

}  // namespace

// The row is referenced, not copied, so the table must be built before the first AppClass and
// outlive the last.
AppClass::AppClass(int row) : m_row(&AppCategoryTable[static_cast<size_t>(std::clamp(row, 0, kCount - 1))]) {
  m_id = m_row->id;
  m_name = std::u16string(m_row->name).substr(0, kNameChars);
  m_iconPath = m_row->iconPath;
}

AppClass::~AppClass() = default;

void AppClass::SetContainer(std::unique_ptr<ClassContainer> container) { m_container = std::move(container); }

bool AppClass::Matches(int classId) const { return AppCategoryHolds(*m_row, classId); }

bool AppClass::ParseClassText(const std::string& text, int* classId) {
  return AppClassText::Parse(text, classId);
}

bool AppClass::GetAppClassId(UINT32 appId, int* classId) {
  if (classId == nullptr) return false;
  *classId = -1;
  if (IsNeverShown(appId)) return false;
  if (appscreen::IsSpecialAppId(appId)) {
    *classId = kOtherId;
    return true;
  }
  return ParseClassText(ClassTextOf(appId), classId);
}
