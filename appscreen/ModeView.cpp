/*
 * Shows and hides a mode view's element, telling the derived view through SetActive before
 * anything changes on screen. A fade is a blocking loop: it sets the alpha from the elapsed time,
 * repaints the window at once and sleeps, so Show and Hide return only when the fade is over.
 */
#include "appscreen/ModeView.h"

#include "winapi/clock.h"
#include "winapi/region.h"

CModeView::~CModeView() = default;

void CModeView::Show(int animate) {
  if (!m_element) return;
  SetActive(1);
  if (animate == 0) {
    (void)m_element->SetHidden(FALSE);
  } else if (animate == 1) {
    FadeIn();
  }
}

void CModeView::Hide(int animate) {
  if (!m_element) return;
  SetActive(0);
  if (animate == 0) {
    (void)m_element->SetHidden(TRUE);
  } else if (animate == 1) {
    FadeOut();
  }
}

void CModeView::FadeIn() {
  (void)m_element->SetAlpha(0);
  (void)m_element->SetHidden(FALSE);
  FadeAlpha(m_element, kFadeMs, 0, 255);
  (void)m_element->SetAlpha(255);
}

void CModeView::FadeOut() {
  (void)m_element->SetAlpha(255);
  FadeAlpha(m_element, kFadeMs, 255, 0);
  (void)m_element->SetHidden(TRUE);
  // A hidden view stays opaque for its next showing.
  (void)m_element->SetAlpha(255);
}

void CModeView::FadeAlpha(ILXFrame* element, DWORD duration, int from, int to) {
  if (element == nullptr || duration == 0) return;
  const DWORD start = GetTickCount();
  DWORD elapsed = 0;
  for (;;) {
    // At 150 of 300 ms, 0 to 255 gives 127, and 255 to 0 gives 255 - 127 = 128. The signed 64-bit
    // product keeps the falling fade negative; in DWORD arithmetic it would wrap.
    const int64_t value = from + static_cast<int64_t>(to - from) * elapsed / duration;
    (void)element->SetAlpha(static_cast<LONG>(static_cast<uint8_t>(value)));
    HWND hwnd = nullptr;
    if (SUCCEEDED(element->GetWindowHandle(&hwnd)) && hwnd != nullptr) (void)UpdateWindow(hwnd);
    // Sleep moves the virtual clock on the UI thread, so the loop ends there too.
    Sleep(kFadeStepMs);
    // Unsigned subtraction stays right when the tick count wraps past zero.
    elapsed = GetTickCount() - start;
    if (elapsed >= duration) break;
  }
}
