/*
 * Builds the message card, fills it with rows from the push centre and works out where it sits
 * beside the taskbar. OnCreate has to succeed first; Prepare then replaces the rows and sets the
 * height that GetCardRect uses, so the rectangle is right only after Prepare. The three kinds of
 * row draw on one allowance, m_freeRows, in the order their lists are read. Row listeners are
 * renewed with the rows, header listeners last until Close.
 */
#include "notify/NotifyInfoListPad.h"

#include <algorithm>
#include <vector>

#include "atl/atlcom.h"
#include "core/ClickReport.h"
#include "core/ConfigString.h"
#include "core/DesktopMetrics.h"
#include "core/LXElementCreate.h"
#include "core/Log.h"
#include "core/OrvixCoreBinding.h"
#include "notify/DynamicNotifyInfoItem.h"
#include "notify/PushCentre.h"
#include "notify/ShareNotifyInfoItem.h"
#include "notify/SystemNotifyInfoItem.h"
#include "sharedkit/ZRData.h"
#include "winapi/wcrt.h"
#include "winapi/window.h"

namespace {

constexpr LPCWSTR kTag = u"NotifyInfoListPad";

// Gives 0 for a null argument, one without IZRData or a failed read. An account of 3000000000,
// held in the LONG as -1294967296, comes back whole through the cast.
DWORD ReadNumber(IUnknown* argument, LPCWSTR name) {
  ATL::CComQIPtr<IZRData> data(argument);
  LONG value = 0;
  if (!data || FAILED(data->GetInt(name, &value))) return 0;
  return static_cast<DWORD>(value);
}

void OpenMessageCentre(LPCWSTR parameters) { (void)RunApp(NotifyInfoListPad::kMessageCentreAppId, parameters); }

}  // namespace

NotifyInfoListPad::NotifyInfoListPad() = default;

NotifyInfoListPad::~NotifyInfoListPad() { Close(); }

bool NotifyInfoListPad::OnCreate() {
  if (m_built) return false;
  // The pointers filled below must be empty, since ATL's CComPtr asserts in debug builds when its
  // address is taken while it holds something.
  Close();
  const CZRStringW layout = Util::GetXtmlPrefix() + u"helper.xml|infotip";
  if (FAILED(CreateLXElementByXtmlAs<ILXFrame>(layout, &m_root, nullptr, nullptr)) || !m_root) {
    LogWrite(u"file", __LINE__, u"func", 2, kTag, u"the card's layout does not build");
    return false;
  }
  SIZE size{};
  if (Util::GetChildFrame(m_root, u"infolist", &m_list)) {
    (void)m_list->GetSize(&size);
    m_listWidth = size.cx;
    m_listHeight = size.cy;
  }
  size = SIZE{};
  (void)m_root->GetSize(&size);
  m_cardWidth = size.cx;
  m_cardHeight = size.cy;
  (void)GetChildElementAs(m_root, u"icon", &m_icon);
  (void)GetChildElementAs(m_root, u"title", &m_title);
  (void)GetChildElementAs(m_root, u"more", &m_more);
  for (ILXElement* part : {m_icon.p, m_title.p, m_more.p}) {
    if (!part) continue;
    (void)m_header.AddMessageListener(part, LXM_SETCURSOR, &NotifyInfoListPad::OnHeaderSetCursor);
    (void)m_header.AddMessageListener(part, LXM_CLICK, &NotifyInfoListPad::OnCardClick);
  }
  m_built = true;
  return true;
}

// May run repeatedly and on a half-built card. ClearList reaches the rows through m_list, so it
// goes before the release; without a list it returns early, hence the second RemoveAll.
void NotifyInfoListPad::Close() {
  m_built = false;
  ClearList();
  if (m_root) (void)m_root->Destroy();
  m_list.Release();
  m_itemEvents.RemoveAll();
  m_header.Detach();
  m_root.Release();
  m_icon.Release();
  m_title.Release();
  m_more.Release();
}

// The caller gets its own reference and has to release it.
bool NotifyInfoListPad::GetContent(ILXElement** content) {
  if (!content) return false;
  *content = m_root;
  if (m_root) m_root.p->AddRef();
  return true;
}

void NotifyInfoListPad::ClearList() {
  if (!m_list) return;
  LONG count = 0;
  (void)m_list->GetChildCount(&count);
  // Rows are collected first because removing one while walking by index shifts the rest: with row
  // 0 gone, old row 1 sits at 0 and is skipped. The references also keep each row alive for
  // Destroy.
  std::vector<ATL::CComPtr<ILXElement>> rows;
  for (LONG i = 0; i < count; ++i) {
    ATL::CComPtr<ILXElement> child;
    if (SUCCEEDED(m_list->GetChildAt(i, &child)) && child) rows.push_back(child);
  }
  for (auto& row : rows) {
    (void)m_list->RemoveChild(row);
    (void)row->Destroy();
  }
  m_itemEvents.RemoveAll();
}

// A row that cannot be created costs no slot: with 2 free rows and 3 records, a failure on the
// first still fills both.
template <class Row, class Record>
void NotifyInfoListPad::AddRows(DWORD count, Record* records) {
  for (DWORD i = 0; i < count && m_freeRows > 0; ++i) {
    ATL::CComObject<Row>* object = nullptr;
    if (FAILED(ATL::CComObject<Row>::CreateInstance(&object)) || !object) continue;
    // CreateInstance returns an object with no references, so this pointer takes the first one.
    ATL::CComPtr<Row> row(object);
    if (FAILED(row->Create(nullptr, 0))) {
      (void)row->Destroy();
      continue;
    }
    (void)m_itemEvents.AddEventListener(row, kNotifyItemEventActivated, &NotifyInfoListPad::OnItemActivated);
    (void)m_itemEvents.AddEventListener(row, kNotifyItemEventHeadClick, &NotifyInfoListPad::OnItemHeadClick);
    if (m_list) (void)m_list->AddChild(row, 0);
    (void)row->SetData(&records[i]);
    --m_freeRows;
  }
}

// A later list is read only while rows are free. With 3 dynamic groups and 1 share, one slot is
// left, for the first system record.
bool NotifyInfoListPad::Prepare() {
  ClearList();
  m_freeRows = kMaxRows;
  if (m_freeRows > 0) {
    DynamicMsgGroup* groups = nullptr;
    const DWORD count = PushCentre::GetDynamicMsg(kMaxRows, &groups);
    if (count && groups) {
      AddRows<CZRDynamicNotifyInfoItem>(count, groups);
      // The records go back as soon as the rows are filled, so SetData must copy whatever a row
      // needs later.
      PushCentre::FreeDynamicMsgGroupList(groups);
    }
  }
  if (m_freeRows > 0) {
    ShareMsgGroup* groups = nullptr;
    const DWORD count = PushCentre::GetShareMsg(kMaxRows, &groups);
    if (count && groups) {
      AddRows<CZRShareNotifyInfoItem>(count, groups);
      PushCentre::FreeShareMsgGroupList(groups);
    }
  }
  if (m_freeRows > 0) {
    SystemMsgRecord* records = nullptr;
    const DWORD count = PushCentre::GetSystemMsg(kMaxRows, &records);
    if (count && records) {
      AddRows<CZRSystemNotifyInfoItem>(count, records);
      PushCentre::FreeSystemMsgList(records);
    }
  }
  // 3 rows give a list of 150 and a card of 220; no rows give 0 and 70.
  const LONG rows = static_cast<LONG>(kMaxRows - m_freeRows);
  m_listHeight = rows * kRowHeight;
  if (m_list) (void)m_list->SetSize(m_listWidth, m_listHeight);
  m_cardHeight = m_listHeight + kChromeHeight;
  if (m_root) (void)m_root->SetSize(m_cardWidth, m_cardHeight);
  return true;
}

int NotifyInfoListPad::GetTaskbarEdge() {
  HWND taskbar = FindWindowW(u"Shell_TrayWnd", nullptr);
  if (!taskbar) return kBottom;
  RECT r{};
  if (!GetWindowRect(taskbar, &r)) return kBottom;
  // Each gap runs from a screen edge to the bar's side facing it, and the widest lies opposite the
  // docked edge. On 1920x1080, a bar at (0, 1040, 1920, 1080) gives 1040, 0, 0, 0, so kBottom. The
  // two arrays must keep the same order; on a tie the first entry wins.
  const LONG gaps[4] = {r.top, r.left, GetScreenWidth() - r.right, GetScreenHeight() - r.bottom};
  const int answers[4] = {kBottom, kRight, kLeft, kTop};
  for (int i = 0; i < 4; ++i) {
    if (std::all_of(gaps, gaps + 4, [&](LONG gap) { return gaps[i] >= gap; })) return answers[i];
  }
  return kBottom;
}

// Centres the card on the anchor, pulls it back to the bar's far end and rests it against the
// bar's inner side. For that bottom bar, an anchor from 1800 to 1824 and a 300x220 card, 1812 +
// 150 is cut to 1920, giving (1620, 820, 1920, 1040).
RECT NotifyInfoListPad::PlaceCard(RECT anchor, RECT taskbar, int edge, LONG width, LONG height) {
  RECT card{};
  if (edge == kBottom || edge == kTop) {
    card.right = std::min(anchor.left + (anchor.right - anchor.left) / 2 + width / 2, taskbar.right);
    card.left = card.right - width;
    if (edge == kBottom) {
      card.bottom = taskbar.top;
      card.top = taskbar.top - height;
    } else {
      card.top = taskbar.bottom;
      card.bottom = taskbar.bottom + height;
    }
  } else {
    card.bottom = std::min(anchor.top + (anchor.bottom - anchor.top) / 2 + height / 2, taskbar.bottom);
    card.top = card.bottom - height;
    if (edge == kLeft) {
      card.left = taskbar.right;
      card.right = taskbar.right + width;
    } else {
      card.right = taskbar.left;
      card.left = taskbar.left - width;
    }
  }
  return card;
}

bool NotifyInfoListPad::GetCardRect(RECT anchor, RECT* cardRect) {
  if (!m_built || !cardRect) return false;
  // PlaceCard needs a real bar rectangle, so a missing taskbar fails here, although GetTaskbarEdge
  // alone would answer kBottom.
  HWND taskbar = FindWindowW(u"Shell_TrayWnd", nullptr);
  RECT bar{};
  if (!taskbar || !GetWindowRect(taskbar, &bar)) return false;
  *cardRect = PlaceCard(anchor, bar, GetTaskbarEdge(), m_cardWidth, m_cardHeight);
  return true;
}

void NotifyInfoListPad::OnShow() { (void)ReportClick("0x8001e98"); }

HRESULT NotifyInfoListPad::OnItemActivated(DWORD, ILXElement*, IUnknown* argument) {
  WCHAR parameters[64] = {};
  // The longest number has 10 digits, which makes 27 characters, well within the buffer.
  swprintf_s(parameters, 64, u"mode=app&msgType=%lu", ReadNumber(argument, u"msgType"));
  OpenMessageCentre(parameters);
  (void)Singlton<FloatingCardMgr>::Instance()->HideCard(this);
  (void)ReportClick("0x8001e99");
  return S_OK;
}

HRESULT NotifyInfoListPad::OnItemHeadClick(DWORD, ILXElement*, IUnknown* argument) {
  (void)ReportClick("0x8001eb3");
  WCHAR parameters[64] = {};
  swprintf_s(parameters, 64, u"orvix_appstoreparam=%lu", ReadNumber(argument, u"uin"));
  (void)RunApp(kAccountAppId, parameters);
  return S_OK;
}

HRESULT NotifyInfoListPad::OnHeaderSetCursor(ILXElement* sender, LXMessage*, BOOL*, LXWORD*, LXWORD) {
  ATL::CComQIPtr<ILXFrame> frame(sender);
  if (frame) (void)frame->SetCursor(u"hand");
  return S_OK;
}

HRESULT NotifyInfoListPad::OnCardClick(ILXElement* sender, LXMessage*, BOOL*, LXWORD*, LXWORD) {
  // Testing sender first keeps a null one from matching a part the layout lacks, whose pointer is
  // null too.
  if (sender && (sender == m_icon.p || sender == m_title.p)) {
    (void)ReportClick("0x8001e97");
  } else if (sender && sender == m_more.p) {
    (void)ReportClick("0x8001e9a");
  }
  OpenMessageCentre(u"mode=app");
  return S_OK;
}
