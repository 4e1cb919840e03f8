/*
 * Runs a short picture animation over a cell and then fades itself away, driven by two timers that
 * share one callback. Create makes the single image object, Start arms the frame timer, and each
 * frame tick loads another picture into that image and asks for a redraw. The paint message draws
 * whatever the image holds by then. When the frames have run back to 0 for the second time, the
 * fade timer takes over, lowers the element's alpha and finally calls Destroy.
 */
#include "itemgrid/ItemLightCtrl.h"

#include <string>

#include "core/ConfigString.h"
#include "core/Log.h"

namespace {

// Reassigned by every control made, as the glow's frames are found through it.
CZRStringW g_frameTemplate;

}  // namespace

CItemLightCtrl::CItemLightCtrl() {
  g_frameTemplate = Util::GetResPrefix() + kFramePicture;
  m_timer.SetMethod(&CItemLightCtrl::OnTimer);
}

CItemLightCtrl::~CItemLightCtrl() = default;

STDMETHODIMP CItemLightCtrl::Create(ILXElement* parent, DWORD flags) {
  const HRESULT hr = Base::Create(parent, flags);
  if (FAILED(hr)) return hr;
  // The glow lies over the cell and leaves the pointer to it.
  (void)SetMouseTransparent(TRUE);
  // A further Create keeps the image already made.
  if (m_frameImage) return S_OK;
  if (FAILED(Util::LX::CreateObject(uikit::clsid::Image, __uuidof(ILXImage),
                                    reinterpret_cast<void**>(&m_frameImage))) ||
      !m_frameImage) {
    m_frameImage.Release();
    LogWrite(u"file", __LINE__, u"func", 2, u"CItemLightCtrl", u"no frame image");
    return E_FAIL;
  }
  return S_OK;
}

STDMETHODIMP CItemLightCtrl::OnDestroy() {
  m_timer.Erase(0);
  m_timer.SetMethod(nullptr);
  m_frameImage.Release();
  return Base::OnDestroy();
}

STDMETHODIMP CItemLightCtrl::HandleMessage(ILXElement* sender, LXMessage* message, BOOL* handled,
                                           LXWORD* result, LXWORD reserved) {
  if (message != nullptr && message->Id() == LXM_PAINT && sender == ThisElement()) {
    const auto canvas = reinterpret_cast<HCANVAS>(message->words[4]);
    const auto* rect = reinterpret_cast<const RECT*>(message->words[5]);
    // Before the first tick the path is empty and nothing is drawn, yet the paint still counts as
    // done and does not reach the base.
    if (!m_framePath.IsEmpty() && m_frameImage && canvas != nullptr && rect != nullptr) {
      (void)m_frameImage->Draw(canvas, rect);
    }
    return S_OK;
  }
  return Base::HandleMessage(sender, message, handled, result, reserved);
}

STDMETHODIMP CItemLightCtrl::Start() {
  m_timer.Erase(kFrameTimerId);
  (void)m_timer.SetInterval(kFramePeriodMs, kFrameTimerId);
  return S_OK;
}

STDMETHODIMP CItemLightCtrl::Stop() {
  m_timer.Erase(kFrameTimerId);
  return S_OK;
}

HRESULT CItemLightCtrl::OnTimer(UINT timerId) {
  // The fade's last step destroys the control, which may let its last
  // reference go: it stays alive to the end of the call.
  ATL::CComPtr<IItemLightCtrl> keep(this);
  if (timerId == kFrameTimerId) {
    NextFrame();
  } else if (timerId == kFadeTimerId) {
    FadeStep();
  }
  return S_OK;
}

void CItemLightCtrl::NextFrame() {
  m_frameIndex += m_step;
  // The step turns at both ends: on reaching 4 (4 + 1 >= 5) it becomes -1, on reaching 0 it
  // becomes 1 again and one bounce is counted.
  if (m_frameIndex + 1 >= m_frameCount) {
    m_step = -m_step;
  } else if (m_frameIndex - 1 < 0) {
    m_step = -m_step;
    ++m_bounces;
  }
  // The second return to 0 starts the fade without loading frame 0, so frame 1 stays in the image
  // while it fades.
  if (m_bounces >= 2) {
    m_timer.Erase(kFadeTimerId);
    (void)m_timer.SetInterval(kFadePeriodMs, kFadeTimerId);
    return;
  }
  std::u16string index;
  for (char c : std::to_string(m_frameIndex)) index += static_cast<char16_t>(c);
  CZRStringW path = g_frameTemplate;
  (void)path.Replace(u"$INDEX$", CZRStringW(index));
  m_framePath = path;
  if (m_frameImage) (void)m_frameImage->LoadFromFile(m_framePath);
  (void)Redraw(0);
}

// From 255 the eighth step gives 15; the ninth would give -15, so alpha is set to 0 and the
// control goes.
void CItemLightCtrl::FadeStep() {
  m_alpha -= kFadeStep;
  if (m_alpha >= 0) {
    (void)SetAlpha(m_alpha);
    (void)Redraw(0);
    return;
  }
  m_alpha = 0;
  (void)SetAlpha(0);
  m_timer.Erase(kFadeTimerId);
  (void)Destroy();
}

OBJECT_ENTRY_AUTO(CLSID_ItemLightCtrl, CItemLightCtrl)
