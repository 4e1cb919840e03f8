// Places the children of one framework panel by a 32-bit key, (group << 16)
// | order: children stand in ascending key order and one separator element
// (layout "desktopframe.xml|ToolBarSep") stands between two neighbours of
// different groups, none before the first child or after the last, after
// additions and removals alike. The panel makes and keeps the separators;
// the elements stay their adders'. The panel must hold no other children.
//
//   ToolbarPanel panel(rightPanel);
//   panel.AddElement(headButton, 0, 0);
//   panel.AddElement(modeButton, 1, 2);   // [head, separator, mode]
//
// User-interface thread only.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "atl/atlbase.h"
#include "uikit/uikit.h"

class ToolbarPanel {
 public:
  // Keeps the panel (asked as a frame) with a reference; a null panel, or
  // one that is no frame, places nothing.
  explicit ToolbarPanel(ILXElement* panel);
  // Releases the panel, the separators and the elements; it takes no child
  // out of the panel, which goes away with its window.
  ~ToolbarPanel();
  ToolbarPanel(const ToolbarPanel&) = delete;
  ToolbarPanel& operator=(const ToolbarPanel&) = delete;

  static constexpr uint32_t MakeKey(uint32_t group, uint32_t order) {
    return ((group & 0xFFFFu) << 16) | (order & 0xFFFFu);
  }
  static constexpr uint32_t GroupOf(uint32_t key) { return key >> 16; }

  // Places the element under its key (a reference kept). A null element, a
  // key already held or an element already held under another key changes
  // nothing; the refused element is not kept.
  void AddElement(ILXElement* element, uint32_t group, uint32_t order);
  // Takes the element of that key out of the panel, and the separator that
  // no longer stands between two groups; an absent key changes nothing.
  void RemoveElement(uint32_t group, uint32_t order);
  // The element of that key with a reference added; *out untouched when no
  // element has the key (callers set it to null first). The frame form also
  // leaves *out untouched when the element is no frame.
  void FindElement(uint32_t key, ILXElement** out) const;
  void FindElement(uint32_t key, ILXFrame** out) const;
  // A new separator, kept in the list of separators made and handed out with
  // a reference added. False, *out untouched, when the layout has none.
  bool AddSeparator(ILXFrame** out);

  size_t ElementCount() const { return m_elements.size(); }

 private:
  void InsertAt(ILXElement* child, LONG index);
  void Append(ILXElement* child);
  // The number of panel children that stand before the key's element.
  LONG PositionOf(uint32_t key) const;
  // Makes a separator, inserts it at index and files it as the one in
  // front of the group; nothing when none can be made.
  void AddGroupSeparator(uint32_t group, LONG index);
  // Takes the separator in front of the group out of the panel, if any.
  void DropGroupSeparator(uint32_t group);

  std::vector<ATL::CComPtr<ILXFrame>> m_separatorsMade;
  std::map<uint32_t, ATL::CComPtr<ILXElement>> m_elements;
  // The separator standing in front of a group's first element: every group
  // but the smallest has one (unless the layout gave no separator).
  std::map<uint32_t, ATL::CComPtr<ILXFrame>> m_groupSeparators;
  ATL::CComPtr<ILXFrame> m_panel;
};

// Takes the element out of the frame that holds it, when one does.
void DetachFromParent(ILXElement* element);
