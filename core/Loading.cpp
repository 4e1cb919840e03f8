#include "core/Loading.h"

#include <string>

#include "core/ConfigString.h"
#include "core/Log.h"

namespace {

// Framework settings of the spinner image; their meaning is the framework's.
constexpr DWORD kSpinnerSwitch = 109;
constexpr DWORD kSpinnerValue = 130;

CZRStringW PicturePath(int number) {
  std::u16string path(Util::GetResPrefix().GetString());
  path += Loading::kPictureFolder;
  for (char c : std::to_string(number)) path += static_cast<char16_t>(c);
  path += u".png";
  return CZRStringW(std::move(path));
}

}  // namespace

Loading::Loading() = default;

Loading::~Loading() {
  if (m_image) (void)m_image->SetHidden(TRUE);
  m_timer.Erase(kFrameTimerId);
  m_image.Release();
  // The timer holder unbinds and lets its object go with the members, the
  // inner element with the template.
}

STDMETHODIMP Loading::Create(ILXElement* parent, DWORD flags) {
  HRESULT hr = Base::Create(parent, flags);
  if (FAILED(hr)) return hr;
  // The spinner only shows: what it covers keeps the pointer.
  (void)SetMouseTransparent(TRUE);
  if (m_image) return S_OK;  // a second creation notification builds nothing new
  ATL::CComPtr<ILXImageElement> image;
  hr = Util::LX::CreateObject(uikit::clsid::ImageElement, __uuidof(ILXImageElement),
                              reinterpret_cast<void**>(&image));
  if (FAILED(hr) || !image) {
    LogWrite(u"Loading.cpp", __LINE__, u"Loading::Create", 2, u"Loading", u"no spinner image (0x%08lx)",
             static_cast<unsigned long>(hr));
    return FAILED(hr) ? hr : E_FAIL;
  }
  hr = image->Create(ThisElement(), 0);
  if (FAILED(hr)) {
    LogWrite(u"Loading.cpp", __LINE__, u"Loading::Create", 2, u"Loading",
             u"the spinner image cannot be put into the control (0x%08lx)", static_cast<unsigned long>(hr));
    return hr;
  }
  (void)image->SetName(u"spinner");
  (void)image->SetOption(kSpinnerSwitch, 1);
  (void)image->SetRect(m_rect);
  // The anchor given before creation, "CENTER" unless one was.
  (void)image->SetAnchor(m_anchor);
  (void)image->SetOption(kSpinnerValue, -1);
  m_image = image;
  m_timer.SetMethod(&Loading::OnTimer);
  return S_OK;
}

STDMETHODIMP Loading::OnDestroy() {
  m_timer.Erase(kFrameTimerId);
  return Base::OnDestroy();
}

STDMETHODIMP Loading::SetSpinnerRect(RECT rect) {
  m_rect = rect;
  if (m_image) {
    (void)m_image->SetRect(rect);
    // An anchored image is placed by the control's layout, which a new
    // rectangle alone does not run.
    (void)UpdateLayout();
  }
  return S_OK;
}

STDMETHODIMP Loading::SetSpinnerAnchor(LPCWSTR anchor) {
  m_anchor = anchor != nullptr ? anchor : u"";
  if (m_image) (void)m_image->SetAnchor(m_anchor);
  return S_OK;
}

STDMETHODIMP Loading::Stop() {
  if (!m_image) return S_FALSE;
  (void)m_image->SetHidden(TRUE);
  m_timer.Erase(kFrameTimerId);
  return S_OK;
}

STDMETHODIMP Loading::Start() {
  if (!m_image) return S_FALSE;
  (void)m_image->SetHidden(FALSE);
  m_frameIndex = 0;
  ShowPicture(1);
  // Arming the same id again replaces the running timer: a restart counts
  // its 100 ms from here.
  (void)m_timer.SetInterval(kFramePeriodMs, kFrameTimerId);
  m_frameIndex = 1;
  (void)m_image->Redraw(0);
  return S_OK;
}

HRESULT Loading::OnTimer(UINT timerId) {
  if (timerId != kFrameTimerId || !m_image) return S_OK;
  ShowPicture(m_frameIndex + 1);
  m_frameIndex = (m_frameIndex + 1) % kFrameCount;
  (void)m_image->Redraw(0);
  return S_OK;
}

void Loading::ShowPicture(int number) { (void)m_image->SetImagePath(PicturePath(number)); }

OBJECT_ENTRY_AUTO(CLSID_Loading, Loading)
