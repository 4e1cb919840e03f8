#include "frame/TitleBarLayout.h"

#include "core/DesktopMetrics.h"
#include "frame/TitleBarWin.h"
#include "uikit/LXWindow.h"
#include "winapi/region.h"

TitleBarPlacement ComputeTitleBarPlacement(const RECT& workArea, LONG workWidth, LONG navigateWidth,
                                           LONG rightWidth) {
  TitleBarPlacement placement;
  // C++ division rounds toward zero, as the centring wants for odd widths.
  LONG x = (workWidth - navigateWidth) / 2;
  if (x + navigateWidth + kTitleBarMinGap + rightWidth > workWidth) {
    x = workWidth - navigateWidth - kTitleBarMinGap - rightWidth;
  }
  placement.offset = x;
  placement.container = RECT{0, 0, workWidth - x, kTitleBarBarHeight};
  placement.bar = RECT{workArea.left + x, workArea.top - kTitleBarBarHeight, workArea.right, workArea.top};
  return placement;
}

namespace {

LONG WidthOf(ILXFrame* frame) {
  SIZE size{};
  if (!frame || FAILED(frame->GetSize(&size))) return 0;
  return size.cx;
}

}  // namespace

STDMETHODIMP CTitleBarWin::Relayout() {
  if (!HasAllContainers() || m_relayoutBusy) return S_OK;
  // Resizing the containers raises size messages that may ask for another
  // relayout; those are dropped while this one runs.
  m_relayoutBusy = 1;
  // Hiding the containers takes the focus out of them: the search box a
  // person is typing into gets it back once they show again.
  ATL::CComPtr<ILXElement> focus;
  if (ATL::CComQIPtr<ILXFocusMgr> focusMgr(ThisElement()); focusMgr) (void)focusMgr->GetFocusElement(&focus);
  const RECT workArea = GetWorkAreaRect();
  const TitleBarPlacement placement = ComputeTitleBarPlacement(
      workArea, GetWorkAreaWidth(), WidthOf(m_navigatePanelContainer), WidthOf(m_rightPanelContainer));

  (void)m_orvixContainerBk->SetHidden(TRUE);
  (void)m_winContainerBk->SetHidden(FALSE);
  (void)m_winContainer->SetHidden(TRUE);
  for (ILXFrame* container : {m_orvixContainer.p, m_orvixContainerBk.p, m_winContainer.p, m_winContainerBk.p}) {
    (void)container->SetRect(placement.container);
  }
  (void)SetRect(placement.bar);
  (void)m_winContainer->SetHidden(FALSE);
  if (focus && !focus.IsEqualObject(ThisElement())) {
    ATL::CComPtr<ILXElement> now;
    if (ATL::CComQIPtr<ILXFocusMgr> focusMgr(ThisElement()); focusMgr) {
      (void)focusMgr->GetFocusElement(&now);
      if (!now) (void)focusMgr->SetFocusElement(focus);
    }
  }
  if (m_hwnd) UpdateWindow(m_hwnd);
  m_relayoutBusy = 0;
  return S_OK;
}
