/*
 * Each slot picks a change kind and an item type, has Record build the entry, and passes it to
 * Queue, which appends it to the model's m_changeQueue under m_lock. Slots that take an item drop
 * the call when it is null. Those without one queue an entry of type 0 whose kind, and sometimes
 * state or path, carries the news. Entries keep the order in which the slots ran.
 */
#include "mirrorscreen/MRChangeWatcher.h"

#include "mirrorscreen/DesktopItemInfo.h"
#include "mirrorscreen/FencesData.h"

namespace {

constexpr UINT32 kShortcut = static_cast<UINT32>(DesktopItemType::Shortcut);
constexpr UINT32 kFolder = static_cast<UINT32>(DesktopItemType::Folder);
constexpr UINT32 kFile = static_cast<UINT32>(DesktopItemType::File);

// A null item gives an entry with only kind and type set. The new name and path are filled for
// Rename alone, so a reader of the queue must check the kind before using them.
DesktopChangeInfo Record(DesktopChangeKind kind, UINT32 type, const SHChangeItem* item) {
  DesktopChangeInfo change;
  change.kind = kind;
  change.type = type;
  if (item != nullptr) {
    change.name = item->name;
    change.path = item->path;
    if (kind == DesktopChangeKind::Rename) {
      change.newName = item->newName;
      change.newPath = item->newPath;
    }
  }
  return change;
}

}  // namespace

CMRChangeWatcher::CMRChangeWatcher(FencesData* model) : m_model(model) {}

CMRChangeWatcher::~CMRChangeWatcher() { StopMoniter(); }

bool CMRChangeWatcher::IsShortcutPath(const std::u16string& path) {
  // Searching for the dot and the backslash together keeps a dot in a folder name from counting:
  // for "C:\x.url\notes" the last hit is the backslash, so the answer is false.
  const size_t dot = path.find_last_of(u".\\");
  if (dot == std::u16string::npos || path[dot] != u'.') return false;
  const std::u16string extension = path.substr(dot);
  return extension == u".lnk" || extension == u".url";
}

void CMRChangeWatcher::Queue(DesktopChangeInfo change) {
  if (m_model == nullptr) return;
  // The entry is complete before the lock is taken, so the lock covers just the append.
  std::lock_guard<std::recursive_mutex> hold(m_model->m_lock);
  m_model->m_changeQueue.push_back(std::move(change));
}

void CMRChangeWatcher::OnFileCreated(SHChangeItem*& item) {
  if (item == nullptr) return;
  Queue(Record(DesktopChangeKind::Add, IsShortcutPath(item->path) ? kShortcut : kFile, item));
}

void CMRChangeWatcher::OnFileDeleted(SHChangeItem*& item) {
  if (item != nullptr) Queue(Record(DesktopChangeKind::Delete, kFile, item));
}

void CMRChangeWatcher::OnFolderCreated(SHChangeItem*& item) {
  if (item != nullptr) Queue(Record(DesktopChangeKind::Add, kFolder, item));
}

void CMRChangeWatcher::OnFolderRenamed(SHChangeItem*& item) {
  if (item != nullptr) Queue(Record(DesktopChangeKind::Rename, kFolder, item));
}

void CMRChangeWatcher::OnFileRenamed(SHChangeItem*& item) {
  if (item == nullptr) return;
  // The type follows the path before the rename, not newPath.
  Queue(Record(DesktopChangeKind::Rename, IsShortcutPath(item->path) ? kShortcut : kFile, item));
}

void CMRChangeWatcher::OnFolderDeleted(SHChangeItem*& item) {
  if (item != nullptr) Queue(Record(DesktopChangeKind::Delete, kFolder, item));
}

void CMRChangeWatcher::OnFileUpdated(DWORD) { Queue(Record(DesktopChangeKind::FileUpdate, 0, nullptr)); }

void CMRChangeWatcher::OnFolderUpdated(DWORD) { Queue(Record(DesktopChangeKind::FolderUpdate, 0, nullptr)); }

void CMRChangeWatcher::OnRecycleBinChanged() { Queue(Record(DesktopChangeKind::RecycleChange, 0, nullptr)); }

void CMRChangeWatcher::OnSpecialItemChanged(LPCWSTR path, INT32* state) {
  DesktopChangeInfo change = Record(DesktopChangeKind::SpecialChange, 0, nullptr);
  // A null path or state is replaced by an empty path or 0, so the change is still queued.
  change.path = path != nullptr ? path : u"";
  change.state = state != nullptr ? *state : 0;
  Queue(std::move(change));
}

void CMRChangeWatcher::OnItemChanged(SHChangeItem** item) {
  if (item == nullptr || *item == nullptr) return;
  DesktopChangeInfo change = Record(DesktopChangeKind::FileUpdate, 0, nullptr);
  // This state sets the entry apart from the one OnFileUpdated queues with the same kind. The item
  // is tested for null but not recorded.
  change.state = kItemContentChanged;
  Queue(std::move(change));
}
