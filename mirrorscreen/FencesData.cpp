/*
 * Keeps the items and fences of the mirrored desktop and passes changes on to the frames that show
 * them. AdmitItem draws an id and leaves the storing to AddItem; the item table and the path index
 * change together under m_lock, which is recursive so that methods holding it can call one
 * another. Fences sit in a map by id, which the fence methods use without taking that lock, and a
 * fence's frame owns the list logic with its items. Removing or folding a fence calls Save, while
 * setting its rectangle or title does not. The factory supplies the logics, the item manager, the
 * frames and the desktop reader.
 */
#include "mirrorscreen/FencesData.h"

#include <algorithm>

#include "core/SingletonRegistry.h"
#include "itemgrid/ItemListCtrlLogic.h"
#include "itemgrid/ItemMgr.h"
#include "itemgrid/ItemType.h"
#include "itemgrid/JointSelector.h"
#include "mirrorscreen/FencesFrame.h"
#include "mirrorscreen/MirrorMsgWindow.h"
#include "mirrorscreen/MRIni.h"
#include "mirrorscreen/MRItemListCtrlLogic.h"
#include "mirrorscreen/MRItemMgr.h"
#include "mirrorscreen/MirrorLog.h"
#include "winapi/input.h"
#include "winapi/shell.h"

namespace {

constexpr char16_t kNewFenceTitle[] = u"新分类";

// The process's model outlives every screen and goes with the library's
// managers when it unloads.
FencesData* g_model = nullptr;

void DestroyProcessModel() {
  // g_model still points at the object while its destructor runs, so a GetInstance call made from
  // there does not create a second model.
  delete g_model;
  g_model = nullptr;
}

// Empty when the shell does not know the folder; the FALSE keeps it from being created.
// IsInDesktopFolder relies on the empty value.
std::u16string SpecialFolder(int csidl) {
  WCHAR path[MAX_PATH] = {};
  return SHGetSpecialFolderPathW(nullptr, path, csidl, FALSE) ? std::u16string(path) : std::u16string();
}

}  // namespace

FencesDataFactory FencesDataFactory::Default(FencesData* model) {
  FencesDataFactory factory;
  // These functions keep the bare model pointer, so they must not be called once the model is
  // gone.
  factory.makeLogic = [model]() -> std::unique_ptr<ItemListCtrlLogic> {
    return std::make_unique<CMRItemListCtrlLogic>(model);
  };
  factory.makeItemMgr = [model]() -> std::unique_ptr<ItemMgr> { return std::make_unique<CMRItemMgr>(model); };
  factory.makeFrame = [model](ILXElement* parent) { return CreateFencesFrame(parent, model); };
  factory.readDesktop = ReadDesktopWithShellInfo;
  return factory;
}

FencesData* FencesData::GetInstance() {
  if (g_model == nullptr) {
    g_model = new FencesData();
    SingletonRegistry::Instance()->Add({0, nullptr, &DestroyProcessModel});
  }
  return g_model;
}

FencesData::FencesData(FencesDataFactory factory) : m_factory(std::move(factory)), m_nNextItemId(kMirrorItemIdFirst) {
  m_saveSoon.SetMethod(&FencesData::OnSaveSoon);
  // Only the functions the caller left empty are filled in, so a single one can be replaced.
  const FencesDataFactory defaults = FencesDataFactory::Default(this);
  if (!m_factory.makeLogic) m_factory.makeLogic = defaults.makeLogic;
  if (!m_factory.makeItemMgr) m_factory.makeItemMgr = defaults.makeItemMgr;
  if (!m_factory.makeFrame) m_factory.makeFrame = defaults.makeFrame;
  if (!m_factory.readDesktop) m_factory.readDesktop = defaults.readDesktop;
  m_wsDesktopDir = SpecialFolder(CSIDL_DESKTOP);
  m_wsCommonDesktopDir = SpecialFolder(CSIDL_COMMON_DESKTOPDIRECTORY);
  m_wsDocumentsDir = SpecialFolder(CSIDL_PERSONAL);
  m_wsProfileDir = SpecialFolder(CSIDL_PROFILE);
}

FencesData::~FencesData() {
  // A pending save has to run first, while the frames and the logics with their items still exist.
  if (m_bSavePending) Save();
  // The screens that post to it have joined their threads.
  MirrorMsgWindow::Destroy(this);
  // The logics hold cells of the manager: they go first.
  for (auto& [id, fence] : m_fences) fence.frame.Release();
  m_pDesktopLogic.reset();
  m_pItemMgr.reset();
}

// ---- items

UINT32 FencesData::NewItemId() {
  std::lock_guard<std::recursive_mutex> hold(m_lock);
  // Zero means that the range is used up. Setting the counter to 0 makes that final: later calls
  // fail as well, and no id is given out twice.
  if (m_nNextItemId == 0 || m_nNextItemId > kMirrorItemIdLast) {
    m_nNextItemId = 0;
    return 0;
  }
  return m_nNextItemId++;
}

void FencesData::IndexItem(const DesktopItemInfo& info) { m_pathIndex.emplace(info.wsFullPath, info.id); }

// Several items can stand under one path, so the entry that also has this id is looked for and the
// others stay.
void FencesData::UnindexItem(const DesktopItemInfo& info) {
  auto [first, last] = m_pathIndex.equal_range(info.wsFullPath);
  for (auto it = first; it != last; ++it) {
    if (it->second == info.id) {
      m_pathIndex.erase(it);
      return;
    }
  }
}

// The path index stores info->id and not the id argument, so the two have to be equal, as
// AdmitItem sees to. An id already in use changes nothing.
bool FencesData::AddItem(UINT32 id, const DesktopItemInfo* info) {
  if (info == nullptr) return false;
  std::lock_guard<std::recursive_mutex> hold(m_lock);
  auto [it, added] = m_items.emplace(id, *info);
  if (!added) return false;
  IndexItem(it->second);
  m_allItemIds.push_back(id);
  // Items from neither desktop folder, such as those named by a class id, are also listed apart.
  if (!IsInDesktopFolder(info->wsFullPath)) m_outsideIds.push_back(id);
  return true;
}

// Taken by value, because the new id is written into the record before it is stored. Returns 0
// when no id is left or the item could not be added.
UINT32 FencesData::AdmitItem(DesktopItemInfo info) {
  const UINT32 id = NewItemId();
  if (id == 0) return 0;
  info.id = id;
  // Only a special item is the Recycle Bin: a file that names its class id
  // is a file.
  if (info.type == static_cast<UINT32>(DesktopItemType::Special) && info.wsFullPath == kRecycleBinPath) {
    m_nRecycleBinId = static_cast<INT32>(id);
  }
  return AddItem(id, &info) ? id : 0;
}

void FencesData::RemoveItem(UINT32 id) {
  std::lock_guard<std::recursive_mutex> hold(m_lock);
  auto it = m_items.find(id);
  if (it != m_items.end()) {
    UnindexItem(it->second);
    m_items.erase(it);
  }
  auto outside = std::find(m_outsideIds.begin(), m_outsideIds.end(), id);
  if (outside != m_outsideIds.end()) m_outsideIds.erase(outside);
}

// The pointer leads into m_items and is used after the lock is released, so it ends with
// RemoveItem. A path changed through it would leave the index under the old key; UpdateItem
// handles that, and GetItemInfo gives a copy.
DesktopItemInfo* FencesData::GetItem(UINT32 id) {
  std::lock_guard<std::recursive_mutex> hold(m_lock);
  auto it = m_items.find(id);
  return it != m_items.end() ? &it->second : nullptr;
}

bool FencesData::GetItemInfo(UINT32 id, DesktopItemInfo* out) {
  if (out == nullptr) return false;
  std::lock_guard<std::recursive_mutex> hold(m_lock);
  auto it = m_items.find(id);
  if (it == m_items.end()) return false;
  *out = it->second;
  return true;
}

bool FencesData::UpdateItem(UINT32 id, const DesktopItemInfo* info) {
  if (info == nullptr) return false;
  std::lock_guard<std::recursive_mutex> hold(m_lock);
  auto it = m_items.find(id);
  if (it == m_items.end()) return false;
  // Done before the record is overwritten, because the index entry is found by the old path.
  UnindexItem(it->second);
  it->second = *info;
  IndexItem(it->second);
  return true;
}

std::vector<UINT32> FencesData::GetAllItemIds() {
  std::lock_guard<std::recursive_mutex> hold(m_lock);
  return m_allItemIds;
}

std::vector<UINT32> FencesData::GetIdsOfType(UINT32 type) {
  std::lock_guard<std::recursive_mutex> hold(m_lock);
  std::vector<UINT32> ids;
  for (UINT32 id : m_allItemIds) {
    auto it = m_items.find(id);
    // An id without a record is skipped; the others keep the order in which they were added.
    if (it != m_items.end() && it->second.type == type) ids.push_back(id);
  }
  return ids;
}

bool FencesData::IsInDesktopFolder(const std::u16string& path) const {
  // An unknown folder (empty) would be found in every path.
  return (!m_wsDesktopDir.empty() && path.find(m_wsDesktopDir) != std::u16string::npos) ||
         (!m_wsCommonDesktopDir.empty() && path.find(m_wsCommonDesktopDir) != std::u16string::npos);
}

std::vector<UINT32> FencesData::FindItemsByPath(const std::u16string& path) {
  std::lock_guard<std::recursive_mutex> hold(m_lock);
  std::vector<UINT32> ids;
  auto [first, last] = m_pathIndex.equal_range(path);
  for (auto it = first; it != last; ++it) ids.push_back(it->second);
  // Sorted so that the lowest id comes first, whatever order the index holds them in.
  std::sort(ids.begin(), ids.end());
  return ids;
}

// ---- fences

IItemListCtrlLogic* FencesData::GetDesktopLogic() const { return m_pDesktopLogic.get(); }

IItemListCtrlLogic* FencesData::FenceLogic(const FenceInfo& fence) const {
  // Null for a fence that has no frame yet, so callers have to test the result.
  return fence.frame ? fence.frame->GetItemListLogic() : nullptr;
}

bool FencesData::GetFenceInfo(INT32 id, FenceInfo* out) {
  auto it = m_fences.find(id);
  if (it == m_fences.end() || out == nullptr) return false;
  *out = it->second;
  return true;
}

bool FencesData::SetFenceInfo(INT32 id, const FenceInfo& info) {
  auto it = m_fences.find(id);
  if (it == m_fences.end()) return false;
  // Replaces the whole record, the frame reference included, so info should start from the stored
  // record and not from an empty one.
  it->second = info;
  return true;
}

bool FencesData::GetFenceAt(size_t index, FenceInfo* out) {
  if (index >= m_fences.size() || out == nullptr) return false;
  *out = std::next(m_fences.begin(), static_cast<std::ptrdiff_t>(index))->second;
  return true;
}

INT32 FencesData::FreeFenceId() const {
  INT32 id = 0;
  // The map is in id order: the first gap, else one past the end.
  for (const auto& [used, fence] : m_fences) {
    // Ids 0, 1 and 3 give 2. Negative ids are passed over and never handed out.
    if (used < 0) continue;
    if (used != id) break;
    ++id;
  }
  return id;
}

bool FencesData::NewFence() {
  if (m_fences.size() >= kMaxFences) return false;
  FenceInfo fence;
  // The number of fences can be in use after a removal.
  fence.id = FreeFenceId();
  fence.title = CZRStringW(kNewFenceTitle);
  POINT cursor{};
  (void)GetCursorPos(&cursor);
  // A 300 by 400 rectangle with the cursor near its top left corner: a cursor at (500, 300) gives
  // (495, 270) to (795, 670).
  fence.left = cursor.x - 5;
  fence.top = cursor.y - 30;
  fence.right = cursor.x + 295;
  fence.bottom = cursor.y + 370;
  const INT32 id = fence.id;
  // Stored before the frame is made, so a lookup by this id already finds the fence. If no frame
  // comes, the record stays without one.
  m_fences[id] = fence;

  ATL::CComPtr<ILXElement> parent;
  if (m_pDesktopList) (void)m_pDesktopList->GetParentElement(&parent);
  ATL::CComPtr<IFencesFrame> frame = m_factory.makeFrame(parent);
  if (!frame) return true;
  if (m_pDesktopList) {
    (void)frame->SetRect(RECT{fence.left, fence.top, fence.right, fence.bottom});
    frame->SetTitle(fence.title.GetString());
    frame->SetFenceId(id);
    (void)frame->SetOption(130, -1);
  }
  // The map holds a copy from before the frame existed, so the record is written again with it.
  fence.frame = frame;
  (void)SetFenceInfo(id, fence);
  if (IItemListCtrlLogic* logic = frame->GetItemListLogic()) logic->SetItemMgr(m_pItemMgr.get());
  // Saved before title editing starts, so the fence is kept under its default title whatever comes
  // of the edit.
  Save();
  (void)frame->SetTitleHidden(m_bHideTitle ? TRUE : FALSE);
  (void)frame->BeginTitleEdit();
  return true;
}

bool FencesData::RemoveFence(INT32 id) {
  auto it = m_fences.find(id);
  if (it == m_fences.end() || !it->second.frame) return false;
  // A reference of its own keeps the frame alive through the steps below. The ids are read first,
  // since the logic is emptied and the items then move to the desktop list.
  ATL::CComPtr<IFencesFrame> frame = it->second.frame;
  ItemIdVector ids;
  if (IItemListCtrlLogic* logic = frame->GetItemListLogic()) {
    logic->GetItemIds(&ids);
    (void)logic->RemoveItemIds(ids, true);
  }
  // The selector has to let go of the list before Destroy takes the frame down.
  if (m_pJointSelector != nullptr && frame->GetItemList() != nullptr) {
    m_pJointSelector->RemoveItemList(frame->GetItemList());
  }
  if (m_pDesktopLogic && !ids.empty()) (void)m_pDesktopLogic->InsertItemIds(ids, static_cast<UINT32>(-1), false);
  (void)frame->Destroy();
  it->second.frame.Release();
  m_fences.erase(it);
  Save();
  return true;
}

bool FencesData::ClearCurrentFencesData() {
  MirrorLog(u"FencesData::ClearCurrentFencesData()");
  // The ids are gathered first because RemoveFence erases from the map, which would break a loop
  // running over it.
  std::vector<INT32> ids;
  for (const auto& [id, fence] : m_fences) ids.push_back(id);
  for (INT32 id : ids) (void)RemoveFence(id);
  // Comes last, since each removed fence has just put its items into the desktop list.
  if (m_pDesktopLogic) m_pDesktopLogic->Clear(true);
  return true;
}

// Updates the model only; the frame is not moved and nothing is saved.
void FencesData::SetFenceRect(INT32 id, INT32 left, INT32 top, INT32 right, INT32 bottom) {
  auto it = m_fences.find(id);
  if (it == m_fences.end()) return;
  it->second.left = left;
  it->second.top = top;
  it->second.right = right;
  it->second.bottom = bottom;
}

void FencesData::SetFenceTitle(INT32 id, const CZRStringW& title) {
  auto it = m_fences.find(id);
  if (it != m_fences.end()) it->second.title = title;
}

void FencesData::SetFenceFoldFlag(INT32 id, bool folded) {
  auto it = m_fences.find(id);
  if (it != m_fences.end()) it->second.foldFlag = folded;
  Save();
}

void FencesData::SetHideTitle(bool hide) {
  (void)MRIni::SetInt(MRIni::kIsHideTitle, hide ? 1 : 0);
  m_bHideTitle = hide;
  for (auto& [id, fence] : m_fences) {
    // The local reference holds the frame for the length of the call, even if the record lets go
    // of it meanwhile.
    ATL::CComPtr<IFencesFrame> frame = fence.frame;
    if (frame) (void)frame->SetTitleHidden(hide ? TRUE : FALSE);
  }
}

bool FencesData::SetLockRegion(bool lock) {
  // The setting is the inverse of what the frames take: locked means not movable. Fences without a
  // frame are passed over.
  m_bLockRegion = lock;
  (void)MRIni::SetInt(MRIni::kIsLockRegion, lock ? 1 : 0);
  for (auto& [id, fence] : m_fences) {
    ATL::CComPtr<IFencesFrame> frame = fence.frame;
    if (!frame) continue;
    frame->SetMovable(lock ? FALSE : TRUE);
    (void)frame->SetOption(117, lock ? 0 : 1);
  }
  return true;
}

// ---- the tip and the dump

void FencesData::LoadTipsState() { m_bTipsPending = !MRIni::Exists() || MRIni::GetInt(MRIni::kTipsState, 0) == 0; }

void FencesData::ClearTipsState() {
  MRIni::SetTipsState();
  m_bTipsPending = false;
}

void FencesData::LogInfo() {
  constexpr LPCWSTR kRule = u"-----------------------------------------";
  constexpr LPCWSTR kStars = u"*******************************************";
  MirrorLog(kRule);
  MirrorLog(u"LogInfo Start");
  // Held for the whole dump because the function below reads m_items directly.
  std::lock_guard<std::recursive_mutex> hold(m_lock);
  auto items = [this](const ItemIdVector& ids) {
    MirrorLog(kStars);
    for (UINT32 id : ids) {
      auto it = m_items.find(id);
      if (it == m_items.end()) continue;
      MirrorLog(u"名称：%s -- 全路径：%s -- 类型：%d", it->second.name.c_str(), it->second.wsFullPath.c_str(),
          static_cast<int>(it->second.type));
    }
    MirrorLog(kStars);
  };
  if (m_pDesktopLogic) {
    ItemIdVector ids;
    m_pDesktopLogic->GetItemIds(&ids);
    MirrorLog(u"大桌面上的item数: %d", static_cast<int>(ids.size()));
    items(ids);
  }
  for (const auto& [id, fence] : m_fences) {
    if (!fence.frame) return;
    IItemListCtrlLogic* logic = FenceLogic(fence);
    if (logic == nullptr) continue;
    ItemIdVector ids;
    logic->GetItemIds(&ids);
    MirrorLog(u"Fences[%d]上的item数: %d", id, static_cast<int>(ids.size()));
    items(ids);
  }
  MirrorLog(u"LogInfo End");
  MirrorLog(kRule);
}
