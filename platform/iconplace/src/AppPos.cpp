// The service's entries: opening, reading, changing, registrations.
#include <algorithm>
#include <string>
#include <vector>

#include "AppPosService.h"
#include "iconplace/iconplace.h"
#include "winapi/com.h"

using iconplace::AppPosService;
using iconplace::ItemRecord;
using iconplace::Notice;
using iconplace::Positions;

namespace {

// A BSTR is zero-terminated; reading to the zero also takes a plain text
// that a caller passed where a BSTR was due.
std::u16string FromBstr(BSTR text) { return text ? std::u16string(text) : std::u16string(); }

AppPosService& Service() { return AppPosService::Instance(); }

BOOL ToBool(bool value) { return value ? TRUE : FALSE; }

// One text of a known item into a new BSTR.
BOOL GetText(DWORD id, BSTR* text, std::u16string ItemRecord::*field) {
  if (!text) return FALSE;
  *text = nullptr;
  std::u16string value;
  const bool known = Service().Query(false, [&](const Positions& positions) {
    const ItemRecord* record = positions.Find(id);
    if (record) value = record->*field;
    return record != nullptr;
  });
  if (!known) return FALSE;
  *text = SysAllocStringLen(value.data(), static_cast<UINT>(value.size()));
  return *text ? TRUE : FALSE;
}

std::vector<DWORD> IdsOf(const DWORD* ids, DWORD count) {
  return ids ? std::vector<DWORD>(ids, ids + count) : std::vector<DWORD>();
}

BOOL Move(std::vector<DWORD> ids, DWORD container, DWORD before) {
  return ToBool(Service().Apply([&](Positions& positions, std::vector<Notice>* notices) {
    return positions.MoveTo(ids, container, before, notices);
  }));
}

}  // namespace

extern "C" {

BOOL OXInitAppPos(BSTR newFolderNameFormat, BSTR toolboxName) {
  Service().Open(FromBstr(newFolderNameFormat), FromBstr(toolboxName));
  return TRUE;
}

BOOL OXUnInitAppPos() { return ToBool(Service().Close()); }

// --- Reading

DWORD OXGetAllAppCount() {
  return Service().Query(DWORD{0}, [](const Positions& positions) {
    return static_cast<DWORD>(positions.AllApps().size());
  });
}

DWORD OXGetAllAppList(DWORD* buffer, DWORD capacity) {
  if (!buffer) return 0;
  const std::vector<DWORD> apps = Service().Query(std::vector<DWORD>(), [](const Positions& positions) {
    return positions.AllApps();
  });
  const DWORD filled = static_cast<DWORD>(std::min<size_t>(apps.size(), capacity));
  std::copy(apps.begin(), apps.begin() + filled, buffer);
  return filled;
}

DWORD OXGetAppCountInPage() {
  return Service().Query(DWORD{0}, [](const Positions& positions) {
    return static_cast<DWORD>(positions.Page().size());
  });
}

DWORD OXGetAppIdInPage(DWORD index) {
  return Service().Query(OXAP_NONE, [index](const Positions& positions) {
    return index < positions.Page().size() ? positions.Page()[index] : OXAP_NONE;
  });
}

DWORD OXGetFolderCount() {
  return Service().Query(DWORD{0}, [](const Positions& positions) {
    return static_cast<DWORD>(positions.FolderCount());
  });
}

DWORD OXGetAllAppCountInFolder() {
  return Service().Query(DWORD{0}, [](const Positions& positions) {
    return static_cast<DWORD>(positions.AppsInFolders());
  });
}

DWORD OXGetNewAppCount() {
  return Service().Query(DWORD{0}, [](const Positions& positions) {
    return static_cast<DWORD>(positions.NewCount());
  });
}

DWORD OXGetAppCountInFolder(DWORD folderId) {
  return Service().Query(DWORD{0}, [folderId](const Positions& positions) {
    const std::vector<DWORD>* apps = positions.FolderApps(folderId);
    return apps ? static_cast<DWORD>(apps->size()) : DWORD{0};
  });
}

DWORD OXGetAppIdInFolder(DWORD folderId, DWORD index) {
  return Service().Query(OXAP_NONE, [folderId, index](const Positions& positions) {
    const std::vector<DWORD>* apps = positions.FolderApps(folderId);
    return apps && index < apps->size() ? (*apps)[index] : OXAP_NONE;
  });
}

DWORD OXGetFolderIdOfApp(DWORD id) {
  return Service().Query(OXAP_NONE, [id](const Positions& positions) {
    return Positions::IsFolderId(id) ? OXAP_NONE : positions.ContainerOf(id).value_or(OXAP_NONE);
  });
}

BOOL OXGetName(DWORD id, BSTR* text) {
  if (!text) return FALSE;
  *text = nullptr;
  std::u16string name;
  if (!Service().NameOf(id, &name)) return FALSE;
  *text = SysAllocStringLen(name.data(), static_cast<UINT>(name.size()));
  return *text ? TRUE : FALSE;
}

BOOL OXGetIcon48(DWORD id, BSTR* text) { return GetText(id, text, &ItemRecord::icon48); }
BOOL OXGetIcon16(DWORD id, BSTR* text) { return GetText(id, text, &ItemRecord::icon16); }
BOOL OXGetNativeAppPath(DWORD id, BSTR* text) { return GetText(id, text, &ItemRecord::nativePath); }

BYTE OXIsExist(DWORD id) {
  return Service().Query(BYTE{0}, [id](const Positions& positions) { return positions.Has(id) ? BYTE{1} : BYTE{0}; });
}

BYTE OXIsNewApp(DWORD id) {
  return Service().Query(BYTE{0}, [id](const Positions& positions) {
    const ItemRecord* record = positions.Find(id);
    return record && record->isNew ? BYTE{1} : BYTE{0};
  });
}

// --- Changing

BOOL OXSetName(DWORD id, LPCWSTR name) {
  if (!name || id == OXAP_SYSTEM_FOLDER) return FALSE;
  return ToBool(Service().Apply([&](Positions& positions, std::vector<Notice>* notices) {
    const ItemRecord* record = positions.Find(id);
    if (!record) return false;
    ItemRecord renamed = *record;
    renamed.name = name;
    return positions.Update(id, std::move(renamed), notices);
  }));
}

BOOL OXRemoveNewAppId(DWORD id) {
  return ToBool(Service().Apply([&](Positions& positions, std::vector<Notice>* notices) {
    const ItemRecord* record = positions.Find(id);
    if (!record) return false;
    ItemRecord cleared = *record;
    cleared.isNew = false;
    return positions.Update(id, std::move(cleared), notices);
  }));
}

DWORD OXAddFolder(DWORD) {
  const std::u16string format = Service().NewFolderNameFormat();
  DWORD made = OXAP_NONE;
  const bool added = Service().Apply([&](Positions& positions, std::vector<Notice>*) {
    for (DWORD id = OXAP_FIRST_USER_FOLDER; id <= OXAP_LAST_FOLDER; ++id) {
      if (positions.Has(id)) continue;
      made = id;
      ItemRecord folder;
      folder.name = AppPosService::FolderName(format, id);
      return positions.AddUnplacedFolder(id, std::move(folder));
    }
    return false;
  });
  return added ? made : OXAP_NONE;
}

BOOL OXAppendToPage(DWORD id) { return Move({id}, OXAP_NONE, OXAP_NONE); }

BOOL OXInsertToPage(DWORD id, DWORD beforeId) { return Move({id}, OXAP_NONE, beforeId); }

BOOL OXMoveToPage(const DWORD* ids, DWORD count, DWORD beforeId) {
  return Move(IdsOf(ids, count), OXAP_NONE, beforeId);
}

BOOL OXMoveToFolder(const DWORD* ids, DWORD count, DWORD folderId, DWORD beforeId) {
  // The pages are no folder: "no folder" here is a caller's mistake.
  if (folderId == OXAP_NONE) return FALSE;
  return Move(IdsOf(ids, count), folderId, beforeId);
}

BOOL OXRemoveApp(const DWORD* ids, DWORD count) {
  std::vector<DWORD> removed = IdsOf(ids, count);
  return ToBool(Service().Apply([&](Positions& positions, std::vector<Notice>* notices) {
    return positions.Remove(removed, notices);
  }));
}

// --- Callbacks

BOOL OXRegisterAPAddAppCallback(OXAPAddAppCallback fn, void* user) {
  return ToBool(Service().Callbacks().add.Add(fn, user));
}
BOOL OXUnRegisterAPAddAppCallback(OXAPAddAppCallback fn, void* user) {
  return ToBool(Service().Callbacks().add.Remove(fn, user) > 0);
}
BOOL OXRegisterAPRemoveAppCallback(OXAPRemoveAppCallback fn, void* user) {
  return ToBool(Service().Callbacks().remove.Add(fn, user));
}
BOOL OXUnRegisterAPRemoveAppCallback(OXAPRemoveAppCallback fn, void* user) {
  return ToBool(Service().Callbacks().remove.Remove(fn, user) > 0);
}
BOOL OXRegisterAPMoveAppCallback(OXAPMoveAppCallback fn, void* user) {
  return ToBool(Service().Callbacks().move.Add(fn, user));
}
BOOL OXUnRegisterAPMoveAppCallback(OXAPMoveAppCallback fn, void* user) {
  return ToBool(Service().Callbacks().move.Remove(fn, user) > 0);
}
BOOL OXRegisterAPReloadCallback(OXAPReloadCallback fn, void* user) {
  return ToBool(Service().Callbacks().reload.Add(fn, user));
}
BOOL OXUnRegisterAPReloadCallback(OXAPReloadCallback fn, void* user) {
  return ToBool(Service().Callbacks().reload.Remove(fn, user) > 0);
}
BOOL OXRegisterAPUpdateAppCallback(OXAPUpdateAppCallback fn, void* user) {
  return ToBool(Service().Callbacks().update.Add(fn, user));
}
BOOL OXUnRegisterAPUpdateAppCallback(OXAPUpdateAppCallback fn, void* user) {
  return ToBool(Service().Callbacks().update.Remove(fn, user) > 0);
}

}  // extern "C"
