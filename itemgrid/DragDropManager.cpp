/*
 * Shows a floating picture of the dragged cells and animates it. CreateDragImage picks the
 * entries, opens the window, installs the mouse hook and starts the timer. From then on the hook
 * moves the picture, the timer draws the other icons toward the primary one, and OnPaint paints
 * what m_entries holds. The entries are in screen coordinates with the primary last, an order that
 * the anchor, the animation and the painting rely on. EndDrag takes down hook, timer, listener and
 * window, while the count text and badge picture are kept for the next drag until Uninit.
 */
#include "itemgrid/DragDropManager.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/ConfigString.h"
#include "core/LXElementCreate.h"
#include "core/Log.h"
#include "pixmill/pixmill.h"
#include "winapi/clock.h"
#include "winapi/module.h"
#include "winapi/rect.h"
#include "winapi/thread.h"
#include "winapi/window.h"

namespace {

// The one mouse hook of the process (a thread hook of the UI thread).
HHOOK g_mouseHook = nullptr;

// Gathered icons are drawn into a square of this side, whatever the size of their texture.
constexpr LONG kIconSide = 52;
// Extended styles of the drag window: tool window, transparent, topmost;
// layered, so that the pointer passes through to what lies under it.
constexpr DWORD kDragWindowFlags = 0xA8;
constexpr LONG kBadgeMinWidth = 22;

int64_t Counter() {
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);
  return now.QuadPart;
}

double Frequency() {
  LARGE_INTEGER f{};
  QueryPerformanceFrequency(&f);
  return static_cast<double>(f.QuadPart);
}

// The icon rectangle of a cell on the screen: the cell answers it in its
// parent's coordinates.
bool ScreenIconRect(IOrvixItem* item, RECT* out) {
  RECT r{};
  if (FAILED(item->GetIconRect(&r))) return false;
  // Without a parent, or when the conversion fails, the rectangle keeps the coordinates the cell
  // gave and still counts as an answer.
  ATL::CComPtr<ILXFrame> parent;
  if (SUCCEEDED(item->GetParentFrame(&parent)) && parent) {
    POINT origin{0, 0};
    if (SUCCEEDED(parent->ClientToScreen(&origin))) OffsetRect(&r, origin.x, origin.y);
  }
  *out = r;
  return true;
}

}  // namespace

DragDropManager::DragDropManager() {
  m_timer.SetMethod(&DragDropManager::OnTimer);
  // Both spans become counter ticks, so OnTimer can compare them with counter differences
  // directly. At 10,000,000 ticks a second, 0.2 s is 2,000,000 ticks.
  const double f = Frequency();
  m_gatherDuration = kGatherSeconds * f;
  m_minStepInterval = kMinStepSeconds * f;
}

DragDropManager::~DragDropManager() {
  // An unload during a drag must leave no hook into freed code.
  EndDrag();
  // EndDrag leaves this reference in place, so it is let go here.
  m_primary.Release();
}

void DragDropManager::Uninit() {
  EndDrag();
  m_countText.Release();
  m_badge.Release();
}

bool DragDropManager::HookInstalled() { return g_mouseHook != nullptr; }

std::u16string DragDropManager::CountText() const {
  if (!m_countText) return {};
  ATL::CComBSTR text;
  (void)m_countText->GetText(&text);
  return text.m_str ? std::u16string(text.m_str) : std::u16string();
}

SIZE DragDropManager::PrimarySize() const {
  SIZE size{0, 0};
  if (m_primary) (void)m_primary->GetSize(&size);
  return size;
}

void DragDropManager::CreateDragImage(DWORD_PTR, const std::vector<IOrvixItem*>& items, IOrvixItem* primary,
                                      POINT press) {
  if (primary == nullptr) return;
  m_primary = primary;
  m_press = press;
  m_entries.clear();
  // Counts the whole list, also cells that get no image: twelve dragged cells show 12 on the badge
  // but at most five pictures.
  m_count = static_cast<UINT32>(items.size());

  struct Candidate {
    IOrvixItem* item;
    RECT icon;
    double distance;
  };
  // Candidates carry plain pointers for sorting; a reference is taken only for those that become
  // entries.
  std::vector<Candidate> candidates;
  for (IOrvixItem* item : items) {
    if (item == nullptr || item == primary) continue;
    RECT icon{};
    if (!ScreenIconRect(item, &icon)) continue;
    const double dx = (icon.left + icon.right) / 2 - press.x;
    const double dy = (icon.top + icon.bottom) / 2 - press.y;
    candidates.push_back(Candidate{item, icon, std::sqrt(dx * dx + dy * dy)});
  }
  // The nearest to the press point come first, and a stable sort keeps the list's order among
  // equal distances.
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& a, const Candidate& b) { return a.distance < b.distance; });
  for (size_t i = 0; i < candidates.size() && i < static_cast<size_t>(kMaxOthers); ++i) {
    m_entries.push_back(DragEntry{ATL::CComPtr<IOrvixItem>(candidates[i].item), candidates[i].icon.left,
                                  candidates[i].icon.top});
  }
  // The primary goes in last. With a size 80 wide and a press at (500, 300), its corner is (460,
  // 239).
  const SIZE size = PrimarySize();
  m_entries.push_back(DragEntry{m_primary, press.x - size.cx / 2, press.y - kPrimaryLift});

  // Init sizes the window from m_entries, so the entries must be complete before this call.
  if (!Init(nullptr)) {
    m_entries.clear();
    return;
  }
  RECT at{};
  (void)m_window->GetRect(&at);
  // Remembers where the window's corner lies from the pointer, so that it doesn't jump on the
  // first move. A window at (440, 219) and a press at (500, 300) give (-60, -81).
  m_imageOffset = POINT{at.left - press.x, at.top - press.y};
  (void)m_window->Show(8);

  if (!m_countText) {
    ATL::CComPtr<ILXFont> font;
    if (Util::QueryPlatformService(uikit::clsid::TextObject, __uuidof(ILXTextObject),
                                   reinterpret_cast<void**>(&m_countText)) &&
        Util::QueryPlatformService(uikit::clsid::Font, __uuidof(ILXFont), reinterpret_cast<void**>(&font))) {
      (void)font->SetPointSize(10.0);
      (void)font->SetWeight(600);
      (void)font->SetFaceName(u"Tahoma");
      (void)m_countText->SetFont(font);
      (void)m_countText->SetTextColor(0xFFFFFFFF);
    }
  }
  if (m_countText) {
    std::u16string text = u"99+";
    // 99 is still written out; 100 and above show "99+".
    if (m_count < 100) {
      text.clear();
      for (char c : std::to_string(m_count)) text.push_back(static_cast<char16_t>(c));
    }
    (void)m_countText->SetText(text.c_str());
  }
  if (!m_badge) {
    if (Util::QueryPlatformService(uikit::clsid::Image, __uuidof(ILXImage), reinterpret_cast<void**>(&m_badge))) {
      const CZRStringW path = Util::GetResPrefix() + u"NewDesktopFrame\\Common\\ItemListCtrl\\drag_drop.lxt";
      if (FAILED(m_badge->LoadFromFile(path.Str().c_str()))) {
        LogWrite(u"file", __LINE__, u"func", 2, u"DragDropManager", u"no badge picture");
      }
    }
  }
  // The hook covers the calling thread only, so this must run on the thread that receives the
  // mouse messages. The test keeps a second hook from replacing the handle of the first.
  if (g_mouseHook == nullptr) {
    g_mouseHook = SetWindowsHookExW(WH_MOUSE, &DragDropManager::MouseHookProc, GetModuleHandleW(nullptr),
                                    GetCurrentThreadId());
  }
  (void)m_timer.SetInterval(kGatherIntervalMs, kGatherTimer);
  // Equal times make the first step measure its share from the start of the animation.
  m_startTime = m_lastStepTime = Counter();
  m_bDragging = true;
}

bool DragDropManager::Init(HWND parent) {
  if (m_window) return true;
  ATL::CComPtr<ILXStandardWin> window;
  if (!Util::QueryPlatformService(uikit::clsid::StandardWin, __uuidof(ILXStandardWin),
                                  reinterpret_cast<void**>(&window)) ||
      !window) {
    LogWrite(u"file", __LINE__, u"func", 2, u"DragDropManager", u"no window object");
    return false;
  }
  (void)window->SetOwnerWindow(parent);
  (void)window->ModifyStyleEx(~0u, kDragWindowFlags | WS_EX_LAYERED, 0);
  (void)window->SetTitle(u"OrvixDragDrop");
  (void)window->SetHidden(TRUE);
  (void)window->SetRect(GetImageBounds());
  if (FAILED(window->Create(nullptr, 0))) return false;
  (void)window->SetTopMost(TRUE);
  // Stored only after Create succeeded, so a failed attempt leaves the member null and the next
  // call starts afresh.
  m_window = window;
  (void)m_messages.AddMessageListener(m_window, LXM_PAINT, &DragDropManager::OnPaint);
  return true;
}

RECT DragDropManager::GetImageBounds() const {
  // Starts inverted so that the first entry sets the edges. Left and top get a margin of 20 but
  // never go below 0, right and bottom one of 10. An entry at x 15 with width 80 spans 0 to 105.
  // The primary's size stands in for that of the other entries.
  RECT r{10000, 10000, 0, 0};
  const SIZE size = PrimarySize();
  for (const DragEntry& e : m_entries) {
    if (e.x - 20 < r.left) r.left = e.x - 20 > 0 ? e.x - 20 : 0;
    if (e.y - 20 < r.top) r.top = e.y - 20 > 0 ? e.y - 20 : 0;
    if (e.x + size.cx + 10 > r.right) r.right = e.x + size.cx + 10;
    if (e.y + size.cy + 10 > r.bottom) r.bottom = e.y + size.cy + 10;
  }
  return r;
}

POINT DragDropManager::GetGatherAnchor() const {
  if (m_entries.empty()) return POINT{0, 0};
  // The gathering point lies inside the primary: a corner at (460, 239) gives (476, 249).
  return POINT{m_entries.back().x + 16, m_entries.back().y + 10};
}

LRESULT CALLBACK DragDropManager::MouseHookProc(int code, WPARAM message, LPARAM data) {
  DragDropManager* self = InstanceIfCreated();
  // A negative code must be passed on without being handled, and the hook never creates the
  // manager by itself.
  if (code >= 0 && self != nullptr) {
    const auto* hook = reinterpret_cast<const MOUSEHOOKSTRUCT*>(data);
    if (message == WM_MOUSEMOVE && hook != nullptr) {
      self->MoveDragImage(hook->pt.x, hook->pt.y);
    } else if (message == WM_LBUTTONUP) {
      self->EndDrag();
    }
  }
  // EndDrag may just have cleared the handle; Windows ignores this argument, so the chain still
  // continues.
  return CallNextHookEx(g_mouseHook, code, message, data);
}

void DragDropManager::MoveDragImage(LONG x, LONG y) {
  if (!m_window) return;
  const POINT to{x + m_imageOffset.x, y + m_imageOffset.y};
  RECT at{};
  (void)m_window->GetRect(&at);
  // The shift is taken from the window's real position and applied to the entries too, so their
  // places inside the window stay the same while the gathering goes on.
  const LONG dx = to.x - at.left;
  const LONG dy = to.y - at.top;
  for (DragEntry& e : m_entries) {
    e.x += dx;
    e.y += dy;
  }
  (void)m_window->SetPosition(to.x, to.y);
  Redraw();
}

HRESULT DragDropManager::OnTimer(UINT timerId) {
  if (timerId != kGatherTimer || !m_window) return E_FAIL;
  const POINT anchor = GetGatherAnchor();
  const int64_t now = Counter();
  const double elapsed = static_cast<double>(now - m_lastStepTime);
  // A tick that comes too early leaves m_lastStepTime alone, so its time counts toward the next
  // step.
  if (elapsed < m_minStepInterval) return S_OK;
  // Each step covers the elapsed part of the time still left, which gives an even speed: with
  // steps of 20 ms in 200 ms the shares are 20/200, then 20/180, then 20/160.
  const double remaining = static_cast<double>(m_startTime) + m_gatherDuration - static_cast<double>(m_lastStepTime);
  double share = remaining > 0 ? elapsed / remaining : 1.0;
  if (share > 1.0) share = 1.0;
  // Judged by the previous step, so one more tick follows the end of the span. It sets the exact
  // targets and so removes what cutting to whole pixels left over.
  const bool over = static_cast<double>(m_lastStepTime - m_startTime) > m_gatherDuration;
  const LONG n = static_cast<LONG>(m_entries.size());
  LONG k = 0;
  for (size_t i = 0; i + 1 < m_entries.size(); ++i) {
    DragEntry& e = m_entries[i];
    ++k;
    // Fans the icons out by 3 pixels each. With five entries and the anchor at x 476, the four
    // others end at 464, 467, 470 and 473.
    const LONG tx = anchor.x - 3 * (n - k);
    const LONG ty = anchor.y - 3 * (n - k);
    if (over) {
      e.x = tx;
      e.y = ty;
    } else {
      e.x += static_cast<LONG>((tx - e.x) * share);
      e.y += static_cast<LONG>((ty - e.y) * share);
    }
  }
  if (over) StopTimer();
  m_lastStepTime = now;
  Redraw();
  return S_OK;
}

HRESULT DragDropManager::OnPaint(LXMessage* message, BOOL*, LXWORD*, LXWORD) {
  if (message == nullptr || !m_window || m_entries.empty()) return S_OK;
  auto canvas = reinterpret_cast<HCANVAS>(message->words[4]);
  if (canvas == nullptr) return S_OK;
  RECT at{};
  (void)m_window->GetRect(&at);
  // The others are painted before the primary, which therefore covers them. Subtracting the
  // window's corner turns screen coordinates into canvas ones.
  for (size_t i = 0; i + 1 < m_entries.size(); ++i) {
    HTEXTURE texture = nullptr;
    if (SUCCEEDED(m_entries[i].item->GetIconTexture(&texture)) && texture != nullptr) {
      const RECT box{m_entries[i].x - at.left, m_entries[i].y - at.top, m_entries[i].x - at.left + kIconSide,
                     m_entries[i].y - at.top + kIconSide};
      (void)DrawTexture(canvas, &box, texture, 0);
    }
  }
  const DragEntry& primary = m_entries.back();
  POINT place{primary.x - at.left, primary.y - at.top};
  (void)primary.item->DrawDragImage(canvas, m_count > 1 ? 1 : 0, &place);
  if (m_countText) {
    SIZE text{};
    ATL::CComQIPtr<ILXCalcSizeSupporter> sizer(m_countText);
    if (sizer && SUCCEEDED(sizer->CalcSize(0, 0, &text))) {
      // The count is centred on a point 41 right of and 35 below the primary's corner.
      const POINT m{place.x + 41, place.y + 35};
      const RECT textRect{m.x - text.cx / 2, m.y - text.cy / 2, m.x - text.cx / 2 + text.cx,
                          m.y - text.cy / 2 + text.cy};
      // Widens a narrow count to about the minimum: a text 8 wide gets 7 on each side and makes
      // 22, while one 30 wide gets 1 and makes 32.
      const LONG widen = text.cx <= kBadgeMinWidth ? (kBadgeMinWidth - text.cx) / 2 : 1;
      const RECT badge{textRect.left - widen, textRect.top - 2, textRect.right + widen, textRect.bottom + 2};
      if (m_badge) (void)m_badge->Draw(canvas, &badge);
      (void)m_countText->Draw(canvas, &textRect);
    }
  }
  return S_OK;
}

void DragDropManager::StopTimer() { m_timer.Erase(kGatherTimer); }

void DragDropManager::Redraw() {
  if (m_window) (void)m_window->Redraw(0);
}

void DragDropManager::EndDrag() {
  if (g_mouseHook != nullptr) {
    (void)UnhookWindowsHookEx(g_mouseHook);
    g_mouseHook = nullptr;
  }
  StopTimer();
  m_messages.Detach();
  if (m_window) {
    ATL::CComPtr<ILXStandardWin> window;
    // The member is emptied before Show and Close, so a handler that runs during either finds no
    // window and returns.
    window.Attach(m_window.Detach());
    (void)window->Show(0);
    (void)window->Close();
  }
  m_startTime = m_lastStepTime = 0;
  m_entries.clear();
}
