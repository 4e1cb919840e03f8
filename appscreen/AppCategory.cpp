/*
 * Sorts applications into five fixed categories by the class id in their records. Each AppCategory
 * copies one table row and owns the container set for it. GetAppClassId turns an application id
 * into a class id, from fixed rules first and the record's text last, and Matches then tells
 * whether a category takes that class id.
 */
#include "appscreen/AppCategory.h"

#include <algorithm>

#include "appscreen/AppClassText.h"
#include "appscreen/AppScreenRules.h"
#include "appscreen/ClassContainer.h"
#include "infohub/infohub.h"

namespace {

struct CategoryRow {
  int id;
  const char16_t* name;
  const char16_t* icon;
  std::vector<int> subIds;
};

// Built on the first call, so it does not depend on the order of static initialisation.
const std::vector<CategoryRow>& Table() {
  static const std::vector<CategoryRow> rows = {
      {5, u"影音", u"NewDesktopFrame\\Addins\\AppScreen\\movie.png", {29, 30, 31, 32, 33, 34}},
      {2, u"游戏", u"NewDesktopFrame\\Addins\\AppScreen\\game.png", {2001, 2002, 2003, 2004, 2005, 2006, 2007}},
      {8, u"读书", u"NewDesktopFrame\\Addins\\AppScreen\\read.png",
       {13, 14, 15, 16, 17, 18, 19, 20, 21, 23, 24, 25, 26, 27, 28}},
      {3, u"生活", u"NewDesktopFrame\\Addins\\AppScreen\\life.png", {}},
      {AppCategory::kOtherId, u"其它", u"NewDesktopFrame\\Addins\\AppScreen\\other.png", {}},
  };
  return rows;
}

constexpr size_t kNameChars = 9;

bool IsNeverShown(UINT32 id) {
  return id == 0 || id == 200000003 || id == 200000005 || id == 200000106 || id == 200000107;
}

std::string ClassTextOf(UINT32 appId) {
  LPSTR value = nullptr;
  std::string text;
  if (DLW_OXQuickQueryAppInfo(appId, "class", &value) && value != nullptr) text = value;
  // The query's buffer is ours to free with delete[], which accepts null. The pointer is cleared
  // before the second query so that a failed one cannot lead to freeing the first buffer again.
  delete[] value;
  if (!text.empty()) return text;
  value = nullptr;
  if (DLW_OXQueryAppInfo(appId, "class", &value) && value != nullptr) text = value;
  delete[] value;
  return text;
}

}  // namespace

AppCategory::AppCategory(int row) {
  // An out-of-range row is pulled to the nearest end: -1 gives row 0 and 7 gives row 4.
  const CategoryRow& r = Table().at(static_cast<size_t>(std::clamp(row, 0, kCount - 1)));
  m_id = r.id;
  m_name = std::u16string(r.name).substr(0, kNameChars);
  m_subIds = r.subIds;
  m_iconPath = r.icon;
}

// Defined here because the header just declares ClassContainer, and unique_ptr needs the full type
// to delete it.
AppCategory::~AppCategory() = default;

void AppCategory::SetContainer(std::unique_ptr<ClassContainer> container) { m_container = std::move(container); }

bool AppCategory::Matches(int classId) const {
  // For id 5, both 5 and 5031 match here (5031 / 1000 is 5); 31 gives 0 and matches through the
  // sub-category list instead.
  if (m_id == classId || m_id == classId / 1000) return true;
  return std::find(m_subIds.begin(), m_subIds.end(), classId) != m_subIds.end();
}

bool AppCategory::ParseClassText(const std::string& text, int* classId) {
  return AppClassText::Parse(text, classId);
}

bool AppCategory::GetAppClassId(UINT32 appId, int* classId) {
  if (classId == nullptr) return false;
  *classId = -1;
  if (IsNeverShown(appId)) return false;
  // kOtherId is negative and Parse refuses negative numbers, so a record's text cannot produce
  // this id.
  if (appscreen::IsBuiltInId(appId) || appId == kSystemFolderId) {
    *classId = kOtherId;
    return true;
  }
  return ParseClassText(ClassTextOf(appId), classId);
}
