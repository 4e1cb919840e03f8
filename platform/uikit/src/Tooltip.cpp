#include "Tooltip.h"

#include <algorithm>

#include "ComUtil.h"
#include "Input.h"
#include "Render.h"
#include "sharedkit/ZRTimer.h"
#include "winapi/sysmetrics.h"
#include "winapi/window.h"
#include "winapi_gdi/gdi.h"

namespace uikit::tooltip {

namespace {

constexpr UINT kShowTimer = 1;
constexpr UINT kHideTimer = 2;
constexpr LONG kPadding = 4;

ElementCore* OwnerOf(ElementCore* e) {
  for (; e != nullptr; e = e->Parent()) {
    if (!e->Tooltip().empty()) return e;
    if (e->IsWindowKind()) break;
  }
  return nullptr;
}

class Tip final : public IZRTimerCallback {
 public:
  static Tip& Instance() {
    // Never destroyed: the timer service may hold it until the process ends.
    static Tip* tip = new Tip();
    return *tip;
  }

  void OnPointer(ElementCore* hit) {
    ElementCore* owner = OwnerOf(hit);
    if (owner != m_owner.Get()) {
      Hide();
      m_dismissed = false;
      m_owner = owner != nullptr ? owner->Weak() : WeakElement();
    }
    // Every move over the owner starts the wait again, until the tip shows.
    if (owner != nullptr && !m_shown && !m_dismissed) (void)ZRTimer::SetTimeout(kInitialMs, this, kShowTimer);
  }

  void Dismiss() {
    if (!m_owner) return;
    Hide();
    m_dismissed = true;
  }

  void OnSubtreeGone(ElementCore* core) {
    ElementCore* owner = m_owner.Get();
    if (owner == nullptr || (owner != core && !core->IsAncestorOf(owner))) return;
    Hide();
    m_owner.Reset();
  }

  void Reset() {
    Hide();
    m_owner.Reset();
    m_dismissed = false;
  }

  std::optional<Shown> Current() {
    ElementCore* owner = m_owner.Get();
    if (!m_shown || owner == nullptr || owner->IsDestroyed() || !owner->IsVisible() || owner->Tooltip().empty()) {
      return std::nullopt;
    }
    Shown shown;
    shown.text = owner->Tooltip();
    const SIZE text = MeasureTextIn(nullptr, DT_NOPREFIX, shown.text, 0);
    const LONG width = text.cx + 2 * kPadding;
    const LONG height = text.cy + 2 * kPadding;
    const LONG screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const LONG screenHeight = GetSystemMetrics(SM_CYSCREEN);
    LONG left = std::clamp<LONG>(m_anchor.x, 0, std::max<LONG>(0, screenWidth - width));
    // Above the cursor where the screen ends below it.
    LONG top = m_anchor.y + kBelowCursor;
    if (top + height > screenHeight) top = std::max<LONG>(0, m_anchor.y - height - 2);
    shown.plate = RECT{left, top, left + width, top + height};
    return shown;
  }

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    if (iid == IID_IUnknown || iid == __uuidof(IZRTimerCallback)) {
      *out = static_cast<IZRTimerCallback*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return 1; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }

  STDMETHODIMP OnTimer(UINT id) override {
    ZRTimer::EraseTimerCallback(this, id);
    if (id == kHideTimer) {
      Dismiss();
      return S_OK;
    }
    ElementCore* owner = m_owner.Get();
    if (id != kShowTimer || owner == nullptr || owner->IsDestroyed() || !owner->IsVisible() ||
        owner->Tooltip().empty()) {
      return S_OK;
    }
    m_shown = true;
    m_anchor = input::CursorPoint();
    (void)ZRTimer::SetTimeout(kAutoPopMs, this, kHideTimer);
    return S_OK;
  }

 private:
  Tip() = default;

  void Hide() {
    ZRTimer::EraseTimerCallback(this, 0);
    m_shown = false;
  }

  WeakElement m_owner;
  bool m_shown = false;
  bool m_dismissed = false;
  POINT m_anchor{};
};

}  // namespace

void OnPointer(ElementCore* hit) { Tip::Instance().OnPointer(hit); }
void Dismiss() { Tip::Instance().Dismiss(); }
void OnSubtreeGone(ElementCore* core) {
  if (core != nullptr) Tip::Instance().OnSubtreeGone(core);
}
void Reset() { Tip::Instance().Reset(); }
std::optional<Shown> Current() { return Tip::Instance().Current(); }

}  // namespace uikit::tooltip
