#include "Tooltip.h"

#include "Log.h"
#include "sharedkit/ZRTimer.h"

namespace uikit::tooltip {

namespace {

// Below the pointer's arrow, as Windows places a tip.
constexpr LONG kBelowPointer = 20;
constexpr UINT kShowTimer = 1;
constexpr UINT kPopTimer = 2;

// The nearest element from e up to its window with a tooltip text.
ElementCore* ToolOf(ElementCore* e) {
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
    if (id == kPopTimer) {
      Hide();
      return S_OK;
    }
    ElementCore* tool = m_tool.Get();
    if (id != kShowTimer || tool == nullptr || m_dismissed) return S_OK;
    m_shown = true;
    m_at = POINT{m_point.x, m_point.y + kBelowPointer};
    if (!ZRTimer::SetTimeout(kAutoPopMs, this, kPopTimer)) UIKIT_LOG(1, u"the timer of a tooltip was refused");
    return S_OK;
  }

  void Moved(ElementCore* hit, POINT point) {
    ElementCore* tool = ToolOf(hit);
    if (tool != m_tool.Get()) {
      Hide();
      m_dismissed = false;
      m_tool = tool ? tool->Weak() : WeakElement();
    }
    m_point = point;
    // The pointer has to rest: every move over the tool starts the wait again.
    if (tool == nullptr || m_shown || m_dismissed) return;
    ZRTimer::EraseTimerCallback(this, kShowTimer);
    if (!ZRTimer::SetTimeout(kInitialMs, this, kShowTimer)) UIKIT_LOG(1, u"the timer of a tooltip was refused");
  }

  void Dismiss() {
    Hide();
    m_dismissed = true;
  }

  std::optional<Shown> Current() {
    if (!m_shown) return std::nullopt;
    ElementCore* tool = m_tool.Get();
    if (tool == nullptr || tool->IsDestroyed() || !tool->IsVisible() || tool->Tooltip().empty()) {
      // Gone with its element: it comes back only after another rest.
      Dismiss();
      return std::nullopt;
    }
    return Shown{tool->Tooltip(), m_at};
  }

  void Reset() {
    Hide();
    m_tool.Reset();
    m_dismissed = false;
  }

 private:
  void Hide() {
    ZRTimer::EraseTimerCallback(this, 0);
    m_shown = false;
  }

  WeakElement m_tool;
  POINT m_point{};
  POINT m_at{};
  bool m_shown = false;
  bool m_dismissed = false;
};

}  // namespace

void OnPointerMoved(ElementCore* hit, POINT point) { Tip::Instance().Moved(hit, point); }
void Dismiss() { Tip::Instance().Dismiss(); }
std::optional<Shown> Current() { return Tip::Instance().Current(); }
void Reset() { Tip::Instance().Reset(); }

}  // namespace uikit::tooltip
