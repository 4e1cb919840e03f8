/*
 * Fills empty addin slots with factories whose addins each put one screen with a simple card on
 * the desktop frame. Constructing a DemoAddinScope sets the factories; an addin made by one
 * registers its screen in Create, then builds its card when a frame-wanted event carries that
 * screen's key. One index picks the screen row, the button and the factory, so the three tables
 * must keep the same order. Uninit takes back what Create registered, and the scope's destructor
 * restores the slots.
 */
#include "DemoAddins.h"

#include <cstring>
#include <string>

#include "atl/atlbase.h"
#include "core/EventBus.h"
#include "core/EventId.h"
#include "core/LXElementCreate.h"
#include "frame/DesktopFacade.h"
#include "frame/IOrvixAddin.h"
#include "frame/ScreenInfo.h"

namespace tour {

namespace {

struct DemoScreen {
  AddinSlot slot;
  int screenId;
  int order;
  const char16_t* buttonName;
  const char16_t* note;
};

constexpr DemoScreen kScreens[] = {
    {AddinSlot::Mirror, 1, 1, u"MirrorScreenSwtich", u"The desktop's files and fences"},
    {AddinSlot::App, 2, 2, u"AppScreenSwtich", u"Applications in pages and folders"},
    {AddinSlot::Guide, 3, 3, u"GuideScreenSwtich", u"Recent and recommended applications"},
    {AddinSlot::Navigate, 4, 4, u"NavigateScreenSwtich", u"Web search and favourites"},
};
// DemoScreenAddin reads both tables with one index, so a button missing here would be read past
// the table's end.
static_assert(std::size(kScreens) == std::size(kDemoButtons));

// Navigation button pictures under the framework's resource prefix: the set
// shown while the Windows desktop is entered, then the set of the platform's
// screens (the tour draws both alike).
std::u16string NavImage(size_t n, const char16_t* state, bool second) {
  const char* image = kDemoButtons[n].image;
  // For n = 0, state "hover" and second true this gives
  // platformres:NewDesktopFrame\Addins\DemoScreens\mirror_hover2.png.
  return std::u16string(u"platformres:NewDesktopFrame\\Addins\\DemoScreens\\") +
         std::u16string(image, image + std::strlen(image)) + u"_" + state + (second ? u"2" : u"") + u".png";
}

// A screen as its addin registers it, with a card that names it.
class DemoScreenAddin final : public IOrvixAddin {
 public:
  explicit DemoScreenAddin(size_t n) : m_n(n), m_screen(kScreens[n]) {}
  ~DemoScreenAddin() override { DropElement(); }

  bool Create() override {
    ScreenInfo info;
    info.normalImage = NavImage(m_n, u"normal", false).c_str();
    info.hoverImage = NavImage(m_n, u"hover", false).c_str();
    info.downImage = NavImage(m_n, u"down", false).c_str();
    info.normalImage2 = NavImage(m_n, u"normal", true).c_str();
    info.hoverImage2 = NavImage(m_n, u"hover", true).c_str();
    info.downImage2 = NavImage(m_n, u"down", true).c_str();
    info.title = kDemoButtons[m_n].title;
    info.buttonName = m_screen.buttonName;
    m_key = Desk_AddScreen(&info, m_screen.screenId, 1, m_screen.order);
    m_wanted = AddEventHandler(EventId::kScreenFrameWanted, this, &DemoScreenAddin::OnFrameWanted);
    return true;
  }
  bool Init() override { return true; }
  // Each step resets its member to the empty value, so a second call does nothing. The handler
  // goes first: a request handled after the card is dropped could build it again.
  bool Uninit() override {
    if (m_wanted != EventBus::kNoHandler) EventBus::RemoveHandlerById(m_wanted);
    m_wanted = EventBus::kNoHandler;
    if (m_key != -1) Desk_RemoveScreen(m_key);
    m_key = -1;
    DropElement();
    return true;
  }

 private:
  bool OnFrameWanted(int key, ILXFrame** out) {
    // The demo addins listen to the same event, so a key of another screen or a frame already
    // supplied is left alone.
    if (key != m_key || !out || *out) return true;
    // Built on the first request and kept for later ones; when creation fails, m_element stays
    // null and the next request tries again.
    if (!m_element) {
      CComPtr<ILXElement> created;
      if (FAILED(RawCreateLXElementByXtml(u"demotour.xml|DemoScreen", &created, nullptr, u"", 0)) || !created) {
        return true;
      }
      SetChildText(created, u"title", kDemoButtons[m_n].title);
      SetChildText(created, u"note", m_screen.note);
      (void)created->QueryInterface(__uuidof(ILXFrame), reinterpret_cast<void**>(&m_element));
    }
    // m_element keeps its own reference, so the caller gets a second one to release.
    if (m_element) {
      *out = m_element;
      (*out)->AddRef();
    }
    return true;
  }

  static void SetChildText(ILXElement* root, LPCWSTR path, LPCWSTR text) {
    CComPtr<ILXElement> card;
    CComPtr<ILXElement> child;
    CComPtr<ILXControl> control;
    if (SUCCEEDED(root->GetChildElementByName(u"card", &card)) && card &&
        SUCCEEDED(card->GetChildElementByName(path, &child)) && child &&
        SUCCEEDED(child->QueryInterface(__uuidof(ILXControl), reinterpret_cast<void**>(&control))) && control) {
      (void)control->SetText(text);
    }
  }

  void DropElement() {
    if (!m_element) return;
    (void)m_element->Destroy();
    m_element.Release();
  }

  size_t m_n;
  const DemoScreen& m_screen;
  int m_key = -1;
  EventBus::HandlerId m_wanted = EventBus::kNoHandler;
  CComPtr<ILXFrame> m_element;
};

// The index is a template argument, which leaves a function without parameters for the factory
// table.
template <size_t N>
IOrvixAddin* MakeScreen() {
  return new DemoScreenAddin(N);
}

constexpr AddinFactory kScreenFactories[] = {&MakeScreen<0>, &MakeScreen<1>, &MakeScreen<2>, &MakeScreen<3>};

}  // namespace

const DemoButton* DemoButtons() { return kDemoButtons; }

DemoAddinScope::DemoAddinScope() {
  auto fill = [this](AddinSlot slot, AddinFactory factory) {
    const size_t i = SlotIndex(slot);
    if (AddinFactories::Get(slot) != nullptr) return;  // the real addin has landed
    m_saved[i] = AddinFactories::Set(slot, factory);
    m_filled[i] = true;
  };
  for (size_t n = 0; n < std::size(kScreens); ++n) fill(kScreens[n].slot, kScreenFactories[n]);
}

// Only slots marked in m_filled are put back, so a factory that was set before the scope began
// stays. The cast relies on SlotIndex numbering the slots by their enum values.
DemoAddinScope::~DemoAddinScope() {
  for (size_t i = 0; i < kAddinSlotCount; ++i) {
    if (m_filled[i]) AddinFactories::Set(static_cast<AddinSlot>(i), m_saved[i]);
  }
}

}  // namespace tour
