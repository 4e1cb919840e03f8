/*
 * Builds the paged view from its layout: a scroll view, one item list inside it, the logic that
 * drives the list and a joint selector over both. Create wires them together before it loads the
 * page. Afterwards the overrides mostly forward: menu work and paste to the logic, focus and
 * refresh to the list, activation to the selector and the list. Size messages from the scroll view
 * keep the list at least as tall as the visible part.
 */
#include "appscreen/NormalModeView.h"

#include "appscreen/AppScreenItemMgr.h"
#include "core/ConfigString.h"
#include "core/LXElementCreate.h"
#include "itemgrid/ItemListCtrl.h"
#include "itemgrid/RightButtonMenu.h"
#include "uikit/LXScrollView.h"

namespace {

constexpr const char16_t* kScrollViewName = u"NormalModeScrollView";

}  // namespace

CNormalModeView::CNormalModeView() = default;

CNormalModeView::~CNormalModeView() {
  // The selector and the listener go while the list and the logic still exist. Members are
  // destroyed in reverse order of declaration, so m_list, declared before m_logic, still holds the
  // list when the logic goes; keep that order in the header.
  if (m_jointSelector) m_jointSelector->Detach();
  m_jointSelector.reset();
  m_messages.Detach();
  // The logic, destroyed next, takes itself out of the list it drives.
}

bool CNormalModeView::IsBackgroundMenuAllowed() { return m_logic.HasNoFocusItem(); }

void CNormalModeView::PrepareBackgroundMenu(RightButtonMenu* menu) {
  if (menu != nullptr) m_logic.OnItemOpened(menu);
}

// The answer is true for every command, whatever the logic's own OnMenuCommand returns.
bool CNormalModeView::OnBackgroundMenuCommand(int command, POINT point) {
  if (command == RightButtonMenu::kRefresh) {
    if (m_list) m_list->PlayItemsEffect();
  } else if (command == RightButtonMenu::kPaste) {
    m_logic.OnPaste(point);
  } else {
    (void)m_logic.OnMenuCommand(command, &point);
  }
  return true;
}

void CNormalModeView::RelayControlOperation() {
  if (m_list) (void)m_list->SetFocus();
}

void CNormalModeView::SetActive(int active) {
  if (m_jointSelector) m_jointSelector->SetEnabled(active != 0);
  // The views share the item manager's cells: a hidden view's list makes and
  // places none, and takes them back when shown.
  if (m_list) (void)m_list->SetEnabled(active != 0 ? TRUE : FALSE);
}

bool CNormalModeView::Create(ILXFrame* parent, AppScreenItemMgr* mgr) {
  if (parent == nullptr || mgr == nullptr) return false;
  const CZRStringW layout = Util::GetXtmlPrefix() + u"appscreen.xml|NormalModeView";
  // CComPtr's address operator expects an empty pointer, so an element from an earlier Create is
  // released first.
  m_element.Release();
  if (FAILED(CreateLXElementByXtmlAs(layout.GetString(), &m_element, parent, nullptr)) || !m_element) return false;
  ATL::CComPtr<ILXScrollView> scroll;
  if (!GetChildScrollView(m_element, kScrollViewName, &scroll)) return false;
  (void)m_messages.Attach(scroll);
  (void)m_messages.AddMessageListener(scroll, LXM_SIZE, &CNormalModeView::OnScrollViewResized);
  ATL::CComObject<ItemListCtrl>* object = nullptr;
  if (FAILED(ATL::CComObject<ItemListCtrl>::CreateInstance(&object))) return false;
  // This pointer takes the first reference before the list's create, so a failure below frees the
  // object. m_list is set only after that create succeeds.
  ATL::CComPtr<IItemListCtrl> list(object);
  if (FAILED(list->Create(scroll, 0))) return false;
  m_list = list;
  m_list->SetLogic(&m_logic);
  RECT margins{36, 0, 12, 20};
  m_list->SetMargins(&margins);
  (void)m_list->SetOption(ItemListCtrl::kCellFrameSwitch, 1);
  (void)m_list->SetAnchor(u"TOPLEFT,RIGHT");
  m_list->SetScrollContainer(scroll);
  SIZE viewSize{};
  (void)m_element->GetSize(&viewSize);
  // A starting height only; OnScrollViewResized replaces it when the scroll view's height changes.
  m_list->SetMinHeight(viewSize.cy);
  // The logic gets its list, manager and helpers before it registers callbacks and loads the page.
  // The clipboard helper and folder popup are copied from the view here, so they must be set
  // before Create; setting them later does not reach the logic.
  m_logic.SetItemList(m_list);
  m_logic.SetItemMgr(mgr);
  m_logic.SetClipBoardHelper(m_clipBoard);
  m_logic.SetFolderPopup(m_folderPopup);
  m_logic.RegisterAppPosCallbacks();
  m_logic.LoadPage();
  if (!m_jointSelector) {
    m_jointSelector = std::make_unique<JointSelector>();
    ATL::CComPtr<ILXFrame> parentFrame;
    ATL::CComPtr<ILXFrame> host;
    // The host is the frame two levels above the element. If either parent is missing the selector
    // goes without a host but still gets the scroll view and the list.
    if (SUCCEEDED(m_element->GetParentFrame(&parentFrame)) && parentFrame &&
        SUCCEEDED(parentFrame->GetParentFrame(&host)) && host) {
      m_jointSelector->SetHostFrame(host);
    }
    m_jointSelector->SetScrollContainer(scroll);
    m_jointSelector->AddItemList(m_list, -1);
  }
  return true;
}

HRESULT CNormalModeView::OnScrollViewResized(LXMessage* message, BOOL*, LXWORD*, LXWORD) {
  if (message == nullptr || !m_list) return S_OK;
  // Words 5 and 7 carry the new and the old height; when they match, as in a change of width
  // alone, the list is left as it is.
  const LONG height = static_cast<LONG>(message->words[5]);
  const LONG oldHeight = static_cast<LONG>(message->words[7]);
  // The list covers the whole visible part, so a click below the last row
  // still lands on it.
  if (height != oldHeight) m_list->SetMinHeight(height);
  return S_OK;
}

// Hiding needs no measurement, while showing needs a list taller than the view: 900 over 800 shows
// the bar, 800 over 800 leaves it as it was.
void CNormalModeView::UpdateScrollBar(int hide) {
  if (!m_element) return;
  ATL::CComPtr<ILXScrollView> scroll;
  if (!GetChildScrollView(m_element, kScrollViewName, &scroll)) return;
  ATL::CComPtr<ILXScrollBar> bar;
  if (FAILED(scroll->GetVScrollBar(&bar)) || !bar) return;
  if (hide != 0) {
    (void)bar->SetHidden(TRUE);
    return;
  }
  if (!m_list) return;
  SIZE listSize{};
  SIZE viewSize{};
  (void)m_list->GetSize(&listSize);
  (void)scroll->GetSize(&viewSize);
  if (listSize.cy > viewSize.cy) (void)bar->SetHidden(FALSE);
}
