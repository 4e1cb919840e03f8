#include "ClassRegistry.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "Controls.h"

#include "Edit.h"
#include "Elements.h"
#include "ListView.h"
#include "Menu.h"
#include "Objects.h"
#include "ScrollView.h"
#include "TextObject.h"
#include "TreeView.h"

namespace uikit {

namespace {

struct ClassEntry {
  const char16_t* name;  // layout name; null for classes a layout cannot hold
  CLSID clsid;
  ElementCore* (*make)(const CLSID& clsid);
};

template <class T>
ElementCore* Make(const CLSID&) {
  return new T();
}
ElementCore* MakeFrame(const CLSID& clsid) { return new FrameElement(clsid); }
// A bar made on its own belongs to no view and scrolls nothing.
ElementCore* MakeLooseScrollBar(const CLSID&) { return new ScrollBarElement(nullptr); }
ElementCore* MakeProgress(const CLSID& clsid) { return new ProgressElement(clsid); }

const ClassEntry kClasses[] = {
    {u"element", clsid::Element, MakeFrame},
    {u"frame", clsid::Frame, MakeFrame},
    {u"panel", clsid::Panel, MakeFrame},
    {u"control", clsid::Control, Make<ControlElement>},
    {u"button", clsid::Button, Make<ButtonElement>},
    {u"image", clsid::ImageElement, Make<ImageElement>},
    {u"text", clsid::TextElement, Make<TextElement>},
    {u"richtext", clsid::RichText, Make<RichTextElement>},
    {u"edit", clsid::Edit, Make<EditElement>},
    {u"checkbutton", clsid::CheckButton, Make<CheckButtonElement>},
    {u"tabbutton", clsid::TabButton, Make<TabButtonElement>},
    {u"tabpanel", clsid::TabPanel, Make<TabPanelElement>},
    {u"hotkeyedit", clsid::HotkeyEdit, Make<HotkeyEditElement>},
    {u"edit", clsid::EditControl, Make<EditElement>},
    {u"progress", clsid::Progress, MakeProgress},
    {u"progress", clsid::ProgressBar, MakeProgress},
    {u"flash", clsid::Flash, Make<FlashElement>},
    {u"gif", clsid::Gif, Make<GifElement>},
    {u"windowhost", clsid::WindowHost, Make<WindowHostElement>},
    {u"popupwin", clsid::PopupWin, Make<PopupWindowElement>},
    {u"floatingwin", clsid::FloatingWnd, Make<FloatingWindowElement>},
    {u"standardwin", clsid::StandardWin, Make<StandardWindowElement>},
    {u"menu", clsid::PopupMenu, Make<PopupMenuElement>},
    {u"menuitem", clsid::MenuItem, Make<MenuItemElement>},
    {u"scrollview", clsid::ScrollView, Make<ScrollViewElement>},
    {u"listview", clsid::ListView, Make<ListViewElement>},
    {u"scrollbar", clsid::ScrollBar, MakeLooseScrollBar},
    {u"treeview", clsid::TreeView, Make<TreeViewElement>},
    {nullptr, clsid::ItemModel, Make<ItemModelObject>},
    {nullptr, clsid::ItemDelegate, Make<ItemDelegateObject>},
    {nullptr, clsid::RowRenderer, Make<RowRendererObject>},
    {nullptr, clsid::Image, Make<ImageObject>},
    {nullptr, clsid::ImageFill, Make<ImageFillObject>},
    {nullptr, clsid::ColorFill, Make<ColorFillObject>},
    {nullptr, clsid::Font, Make<FontObject>},
    {nullptr, clsid::BalloonTip, Make<BalloonTipObject>},
    {nullptr, clsid::TextObject, Make<TextObject>},
    {nullptr, clsid::AlphaEffect, Make<AlphaEffectObject>},
    {nullptr, clsid::RectEffect, Make<RectEffectObject>},
    {nullptr, clsid::MoveEffect, Make<MoveEffectObject>},
    {nullptr, clsid::Render, Make<RendererObject>},
};

bool EqualsNoCase(std::u16string_view a, const char16_t* b) {
  size_t i = 0;
  for (; i < a.size() && b[i] != 0; ++i) {
    char16_t x = a[i];
    if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x - u'A' + u'a');
    if (x != b[i]) return false;
  }
  return i == a.size() && b[i] == 0;
}

}  // namespace

std::u16string ClassNameOf(const CLSID& clsid) {
  for (const auto& entry : kClasses) {
    if (entry.clsid == clsid) return entry.name != nullptr ? entry.name : u"object";
  }
  return u"custom";
}

namespace {

// The classes a test has taken away.
std::mutex& RefusedLock() {
  static std::mutex lock;
  return lock;
}
std::vector<CLSID>& Refused() {
  static std::vector<CLSID> refused;
  return refused;
}

}  // namespace

void RefuseFrameworkClass(const CLSID& clsid, bool refuse) {
  std::lock_guard<std::mutex> hold(RefusedLock());
  std::vector<CLSID>& refused = Refused();
  std::erase(refused, clsid);
  if (refuse) refused.push_back(clsid);
}

void ClearRefusedFrameworkClasses() {
  std::lock_guard<std::mutex> hold(RefusedLock());
  Refused().clear();
}

ElementCore* NewFrameworkObject(const CLSID& clsid) {
  {
    std::lock_guard<std::mutex> hold(RefusedLock());
    if (std::find(Refused().begin(), Refused().end(), clsid) != Refused().end()) return nullptr;
  }
  for (const auto& entry : kClasses) {
    if (entry.clsid == clsid) return entry.make(clsid);
  }
  return nullptr;
}

bool ClassIdOfName(std::u16string_view name, CLSID* clsid) {
  for (const auto& entry : kClasses) {
    if (entry.name != nullptr && EqualsNoCase(name, entry.name)) {
      *clsid = entry.clsid;
      return true;
    }
  }
  return false;
}

}  // namespace uikit
