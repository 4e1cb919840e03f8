#include "frame/ScreenList.h"

#include "core/EventId.h"
#include "core/EventSenders.h"
#include "uikit/LXElement.h"

ScreenRecord::~ScreenRecord() {
  if (element) {
    element->Release();
    element = nullptr;
  }
}

int ScreenList::Add(const ScreenInfo* info, int screenId, int group, int order) {
  if (!info) return kNoKey;
  int key = MakeKey(group, order);
  if (m_screens.count(key)) return kNoKey;
  auto record = std::make_unique<ScreenRecord>();
  record->info = *info;
  record->screenId = screenId;
  m_screens.emplace(key, std::move(record));
  return key;
}

int ScreenList::Remove(int key) {
  auto it = m_screens.find(key);
  if (it == m_screens.end()) return 0;
  // Out of the map before the record goes: releasing the element may reach
  // code that looks the screens up again.
  std::unique_ptr<ScreenRecord> record = std::move(it->second);
  m_screens.erase(it);
  record.reset();
  return 1;
}

bool ScreenList::Contains(int key) const { return m_screens.count(key) != 0; }

int ScreenList::GetOrder(int key) const { return Contains(key) ? (key & 0xFFFF) : kNoKey; }

int ScreenList::GetScreenId(int key) const {
  auto it = m_screens.find(key);
  return it == m_screens.end() ? -1 : it->second->screenId;
}

int ScreenList::GetInfo(int key, ScreenInfo* out) const {
  auto it = m_screens.find(key);
  if (it == m_screens.end() || !out) return 0;
  *out = it->second->info;
  return 1;
}

int ScreenList::KeyOfScreenId(int screenId) const {
  for (const auto& [key, record] : m_screens) {
    if (record->screenId == screenId) return key;
  }
  return kNoKey;
}

int ScreenList::NextKey() const {
  auto it = m_screens.find(m_current);
  if (it == m_screens.end()) return kNoKey;
  ++it;
  return it == m_screens.end() ? kNoKey : it->first;
}

int ScreenList::PrevKey() const {
  auto it = m_screens.find(m_current);
  if (it == m_screens.end() || it == m_screens.begin()) return kNoKey;
  --it;
  return it->first;
}

bool ScreenList::GetElement(int key, bool create, ILXFrame** out, ILXFrame* background) {
  auto it = m_screens.find(key);
  if (it == m_screens.end()) return false;
  if (!it->second->element && create) {
    ScreenRecord* record = it->second.get();
    FireEventTwo<int, ILXFrame**>(EventId::kScreenFrameWanted, key, &record->element);
    // A handler may have removed the screen while it ran.
    it = m_screens.find(key);
    if (it == m_screens.end() || it->second.get() != record) {
      if (out) *out = nullptr;
      return false;
    }
    if (ILXFrame* element = record->element) {
      ILXFrame* parent = nullptr;
      if (SUCCEEDED(element->GetParentFrame(&parent)) && parent) {
        (void)parent->RemoveChild(element);
        parent->Release();
      }
      if (background) (void)background->AddChild(element, 0);
      (void)element->SetHidden(TRUE);
    }
  }
  ILXFrame* element = it->second->element;
  if (out) {
    *out = element;
    if (element) element->AddRef();
  }
  return element != nullptr;
}

void ScreenList::Clear() {
  std::map<int, std::unique_ptr<ScreenRecord>> screens;
  screens.swap(m_screens);
  screens.clear();
}
