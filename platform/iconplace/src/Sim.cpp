// The sim API: seeding, another client's changes, reports without a change.
#include <utility>

#include "AppPosService.h"
#include "PositionFile.h"
#include "iconplace/iconplace_sim.h"

namespace sim::iconplace {

namespace {

using ::iconplace::AppPosService;
using ::iconplace::ItemRecord;
using ::iconplace::Notice;
using ::iconplace::Positions;
using ::iconplace::PositionsData;

AppPosService& Service() { return AppPosService::Instance(); }

std::pair<DWORD, ItemRecord> ToRecord(const Item& item) {
  return {item.id, ItemRecord{item.name, item.icon48, item.icon16, item.nativePath, item.isNew}};
}

Layout ToLayout(const PositionsData& data) {
  Layout layout;
  for (const auto& [id, record] : data.items) {
    layout.items.push_back({id, record.name, record.icon48, record.icon16, record.nativePath, record.isNew});
  }
  layout.page = data.page;
  for (const auto& [id, apps] : data.folders) layout.folders.push_back({id, apps});
  return layout;
}

bool SeedItems(const std::vector<std::pair<DWORD, ItemRecord>>& items, DWORD container) {
  return Service().Seed([&](Positions& positions) {
    std::vector<Notice> unreported;
    return positions.AddItems(items, container, OXAP_NONE, &unreported);
  });
}

}  // namespace

void Reset() { Service().Reset(); }

bool IsOpen() { return Service().IsOpen(); }

std::vector<InitCall> InitCalls() { return Service().InitCalls(); }

size_t UnInitCount() { return Service().UnInitCount(); }

void AddApp(DWORD appId) { (void)SeedItems({{appId, ItemRecord{}}}, OXAP_NONE); }

bool AddItem(const Item& item, DWORD folderId) { return SeedItems({ToRecord(item)}, folderId); }

void SetFolder(DWORD folderId, std::vector<DWORD> appIds) {
  (void)Service().Seed([&](Positions& positions) {
    std::vector<Notice> unreported;
    if (!positions.Has(folderId) &&
        !positions.AddItems({{folderId, ItemRecord{}}}, OXAP_NONE, OXAP_NONE, &unreported)) {
      return false;
    }
    for (DWORD id : appIds) {
      if (!positions.Has(id) && !positions.AddItems({{id, ItemRecord{}}}, folderId, OXAP_NONE, &unreported)) {
        return false;
      }
    }
    return appIds.empty() || positions.MoveTo(appIds, folderId, OXAP_NONE, &unreported);
  });
}

void RemoveItem(DWORD id) {
  (void)Service().Seed([id](Positions& positions) {
    std::vector<Notice> unreported;
    return positions.Remove({id}, &unreported);
  });
}

bool SetLayout(const Layout& layout) {
  PositionsData data;
  for (const Item& item : layout.items) data.items.push_back(ToRecord(item));
  data.page = layout.page;
  for (const Folder& folder : layout.folders) data.folders.emplace_back(folder.id, folder.appIds);
  std::optional<Positions> built = Positions::Build(data, nullptr);
  if (!built) return false;
  return Service().Seed([&](Positions& positions) {
    positions = std::move(*built);
    return true;
  });
}

Layout GetLayout() { return ToLayout(Service().Current().Data()); }

bool AddApps(const std::vector<Item>& items, DWORD container, DWORD beforeId) {
  std::vector<std::pair<DWORD, ItemRecord>> records;
  for (const Item& item : items) records.push_back(ToRecord(item));
  return Service().Apply([&](Positions& positions, std::vector<Notice>* notices) {
    return positions.AddItems(records, container, beforeId, notices);
  });
}

bool UpdateItem(const Item& item) {
  return Service().Apply([&](Positions& positions, std::vector<Notice>* notices) {
    return positions.Update(item.id, ToRecord(item).second, notices);
  });
}

void FireReload() {
  if (Service().IsOpen()) Service().Deliver({{Notice::Kind::Reload, {}, {}, OXAP_NONE}});
}

void FireUpdate(const std::vector<DWORD>& ids) {
  const Notice notice = Service().Query(Notice{Notice::Kind::Update, {}, {}, OXAP_NONE},
                                        [&ids](const Positions& positions) { return positions.UpdateNotice(ids); });
  if (!notice.items.empty()) Service().Deliver({notice});
}

size_t CallbackCount(CallbackKind kind) {
  auto& callbacks = Service().Callbacks();
  switch (kind) {
    case CallbackKind::Add:
      return callbacks.add.Count();
    case CallbackKind::Remove:
      return callbacks.remove.Count();
    case CallbackKind::Move:
      return callbacks.move.Count();
    case CallbackKind::Reload:
      return callbacks.reload.Count();
    case CallbackKind::Update:
      return callbacks.update.Count();
  }
  return 0;
}

std::filesystem::path PositionFile(DWORD account) {
  return ::iconplace::PositionFileOf(account).value_or(std::filesystem::path());
}

}  // namespace sim::iconplace
