// Loading: the eight-picture spinner that other controls put on top of their
// own elements while something is fetched. A registered control class
// ("Loading.Loading.1"): a layout names it by class id or ProgID, or an owner
// makes it with ATL::CComObject<Loading>::CreateInstance and Create(parent, 0).
//
//   ATL::CComQIPtr<ILoading> spinner(element);
//   spinner->SetSpinnerRect(RECT{0, 0, 24, 24});
//   spinner->Start();   // pictures 1, 2, ..., 8, 1, ... one every 100 ms
//   ...
//   spinner->Stop();
//
// The spinner is an image element inside the control, created with the
// control; until then the rectangle and the anchor are only stored, and
// Start and Stop do nothing (S_FALSE).
//
// The spinner's rectangle and anchor setters carry "Spinner" in their names:
// the framework's own SetRect and SetAnchor (which place the control itself)
// have the same signatures, and one C++ name cannot stand for both.
#pragma once

#include "atl/atlcom.h"
#include "core/LXCustomControl.h"
#include "core/LXPlatformCallbacks.h"
#include "sharedkit/ZRString.h"

// The spinner's own operations, after the framework control's.
struct ILoading : ILXControl {
  // Stores the rectangle and gives it to the spinner image (in the control's
  // client coordinates; with an anchor only its size counts).
  STDMETHOD(SetSpinnerRect)(RECT rect) PURE;
  // Stores the anchor ("CENTER", "TOPRIGHT", ...) and gives it to the image.
  STDMETHOD(SetSpinnerAnchor)(LPCWSTR anchor) PURE;
  // Hides the spinner and stops its timer.
  STDMETHOD(Stop)() PURE;
  // Shows the spinner at its first picture and (re)starts the 100 ms timer;
  // while spinning, starts over at the first picture.
  STDMETHOD(Start)() PURE;
};
PANDREL_INTERFACE_ID(ILoading, "8C4C89D0-E364-4383-AD2E-56B9A5CFD127")

inline constexpr CLSID CLSID_Loading = winapi::MakeGuid("{8C4C89D0-E364-4383-AD2E-56B9A5CFD127}");

class ATL_NO_VTABLE Loading : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
                              public ATL::CComCoClass<Loading, &CLSID_Loading>,
                              public TLXCustomControl<ILoading, ILXControl>,
                              public ATL::IProvideClassInfo2Impl<&CLSID_Loading, nullptr> {
  typedef TLXCustomControl<ILoading, ILXControl> Base;

 public:
  // The spinner's timer id and period.
  static constexpr UINT kFrameTimerId = 10001;
  static constexpr UINT kFramePeriodMs = 100;
  static constexpr int kFrameCount = 8;
  // The pictures: Util::GetResPrefix() + kPictureFolder + "1.png" ... "8.png".
  static constexpr const char16_t* kPictureFolder = u"NewDesktopFrame\\Addins\\BkgTool\\Bkgtips\\Loading\\";

  Loading();
  ~Loading() override;

  DECLARE_REGISTRY_ENTRIES(Loading)

  BEGIN_COM_MAP(Loading)
    COM_INTERFACE_ENTRY(ILoading)
    COM_INTERFACE_ENTRY_CHAIN(Base)
    COM_INTERFACE_ENTRY(IProvideClassInfo)
    COM_INTERFACE_ENTRY(IProvideClassInfo2)
  END_COM_MAP()

  // The framework's creation first, then the spinner image under the control.
  STDMETHODIMP Create(ILXElement* parent, DWORD flags) override;
  // The timer stops with the element: a destroyed control spins no more.
  STDMETHODIMP OnDestroy() override;

  STDMETHODIMP SetSpinnerRect(RECT rect) override;
  STDMETHODIMP SetSpinnerAnchor(LPCWSTR anchor) override;
  STDMETHODIMP Stop() override;
  STDMETHODIMP Start() override;

  // The spinner image (null before creation) and the number of the next
  // picture minus 1.
  ILXImageElement* SpinnerImage() const { return m_image; }
  int FrameIndex() const { return m_frameIndex; }

 private:
  HRESULT OnTimer(UINT timerId);
  void ShowPicture(int number);

  ATL::CComPtr<ILXImageElement> m_image;
  int m_frameIndex = 0;
  RECT m_rect{0, 0, 48, 48};
  CZRStringW m_anchor{u"CENTER"};
  CZRTimerCallbackPtr<Loading> m_timer{this};
};
