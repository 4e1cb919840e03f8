#include "frame/ToolbarPanel.h"

#include <iterator>
#include <string>

#include "core/ConfigString.h"
#include "core/LXElementCreate.h"
#include "core/Log.h"

namespace {

constexpr char16_t kSeparatorLayout[] = u"desktopframe.xml|ToolBarSep";

bool SameObject(IUnknown* a, IUnknown* b) {
  ATL::CComPtr<IUnknown> ua;
  ATL::CComPtr<IUnknown> ub;
  if (a == nullptr || b == nullptr) return false;
  (void)a->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&ua));
  (void)b->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&ub));
  return ua != nullptr && ua == ub;
}

}  // namespace

void DetachFromParent(ILXElement* element) {
  if (element == nullptr) return;
  ATL::CComPtr<ILXFrame> holder;
  ATL::CComQIPtr<ILXFrame> frame(element);
  if (frame) {
    (void)frame->GetParentFrame(&holder);
  } else {
    ATL::CComPtr<ILXElement> parent;
    if (SUCCEEDED(element->GetParentElement(&parent)) && parent) holder = ATL::CComQIPtr<ILXFrame>(parent);
  }
  if (holder) (void)holder->RemoveChild(element);
}

ToolbarPanel::ToolbarPanel(ILXElement* panel) {
  if (panel != nullptr) m_panel = ATL::CComQIPtr<ILXFrame>(panel);
}

ToolbarPanel::~ToolbarPanel() {
  // The panel first, the separators made last: a separator that left the
  // panel is still referenced until here.
  m_panel.Release();
  m_groupSeparators.clear();
  m_elements.clear();
  m_separatorsMade.clear();
}

void ToolbarPanel::AddElement(ILXElement* element, uint32_t group, uint32_t order) {
  if (element == nullptr) return;
  const uint32_t key = MakeKey(group, order);
  group = GroupOf(key);
  if (m_elements.count(key) != 0) return;
  for (const auto& [heldKey, held] : m_elements) {
    // One element under two keys would be one child counted twice.
    if (SameObject(held, element)) return;
  }

  const auto firstOfGroup = m_elements.lower_bound(MakeKey(group, 0));
  const bool groupPresent = firstOfGroup != m_elements.end() && GroupOf(firstOfGroup->first) == group;

  const auto it = m_elements.emplace(key, element).first;
  const bool hasPrevious = it != m_elements.begin();
  const auto next = std::next(it);

  DetachFromParent(element);
  const LONG index = PositionOf(key);
  if (next == m_elements.end()) {
    Append(element);
  } else {
    InsertAt(element, index);
  }
  if (groupPresent) return;

  if (hasPrevious) {
    // A new group after others: its separator goes in front of it. When it
    // lands between two groups, the separator that stood there now follows
    // it and still belongs to the next group.
    AddGroupSeparator(group, index);
  } else if (next != m_elements.end()) {
    // A new first group: the group that was first gets its separator.
    AddGroupSeparator(GroupOf(next->first), index + 1);
  }
}

void ToolbarPanel::RemoveElement(uint32_t group, uint32_t order) {
  const uint32_t key = MakeKey(group, order);
  group = GroupOf(key);
  const auto it = m_elements.find(key);
  if (it == m_elements.end()) return;

  DetachFromParent(it->second);

  const bool hasPrevious = it != m_elements.begin();
  const auto next = std::next(it);
  const bool previousInGroup = hasPrevious && GroupOf(std::prev(it)->first) == group;
  const bool nextInGroup = next != m_elements.end() && GroupOf(next->first) == group;
  if (!previousInGroup && !nextInGroup) {
    if (hasPrevious) {
      DropGroupSeparator(group);
    } else if (next != m_elements.end()) {
      // The first group went: the next group is first now and must not keep
      // a separator in front of it, or every later position is one off.
      DropGroupSeparator(GroupOf(next->first));
    }
  }
  m_elements.erase(it);
}

void ToolbarPanel::FindElement(uint32_t key, ILXElement** out) const {
  if (out == nullptr) return;
  const auto it = m_elements.find(key);
  if (it == m_elements.end()) return;
  *out = it->second.p;
  (*out)->AddRef();
}

void ToolbarPanel::FindElement(uint32_t key, ILXFrame** out) const {
  if (out == nullptr) return;
  const auto it = m_elements.find(key);
  if (it == m_elements.end()) return;
  ILXFrame* frame = nullptr;
  if (SUCCEEDED(it->second->QueryInterface(__uuidof(ILXFrame), reinterpret_cast<void**>(&frame))) &&
      frame != nullptr) {
    *out = frame;
  }
}

bool ToolbarPanel::AddSeparator(ILXFrame** out) {
  if (out == nullptr) return false;
  std::u16string path = Util::GetXtmlPrefix().GetString();
  path += kSeparatorLayout;
  ATL::CComPtr<ILXElement> element;
  if (FAILED(::CreateLXElementByXtml(path.c_str(), &element, nullptr, nullptr, 0)) || !element) {
    LogWrite(u"file", __LINE__, u"func", 2, u"ToolbarPanel", u"no separator element %s", path.c_str());
    return false;
  }
  (void)element->SetName(nullptr);
  ATL::CComQIPtr<ILXFrame> frame(element);
  if (!frame) {
    LogWrite(u"file", __LINE__, u"func", 2, u"ToolbarPanel", u"separator element is no frame");
    (void)element->Destroy();
    return false;
  }
  m_separatorsMade.push_back(frame);
  *out = frame.Detach();
  return true;
}

void ToolbarPanel::InsertAt(ILXElement* child, LONG index) {
  if (m_panel) (void)m_panel->InsertChild(child, index);
}

void ToolbarPanel::Append(ILXElement* child) {
  if (m_panel) (void)m_panel->AddChild(child, 0);
}

LONG ToolbarPanel::PositionOf(uint32_t key) const {
  const uint32_t group = GroupOf(key);
  LONG position = 0;
  for (auto it = m_elements.begin(); it != m_elements.end() && it->first < key; ++it) ++position;
  // Separators stand in front of their group, so every separator of a
  // group up to this one stands before the key's place.
  for (auto it = m_groupSeparators.begin(); it != m_groupSeparators.end() && it->first <= group; ++it) {
    ++position;
  }
  return position;
}

void ToolbarPanel::AddGroupSeparator(uint32_t group, LONG index) {
  ATL::CComPtr<ILXFrame> separator;
  if (!AddSeparator(&separator)) return;
  InsertAt(separator, index);
  m_groupSeparators[group] = separator;
}

void ToolbarPanel::DropGroupSeparator(uint32_t group) {
  const auto it = m_groupSeparators.find(group);
  if (it == m_groupSeparators.end()) return;
  DetachFromParent(it->second);
  m_groupSeparators.erase(it);
}
