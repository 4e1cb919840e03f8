// CItemLightCtrl: the highlight glow over a new item's cell. Five frame
// pictures forth and back, one every 300 ms, twice (frames 1, 2, 3, 4, 3, 2,
// 1, 0, 1, 2, 3, 4, 3, 2, 1), then a fade in steps of 30 every 100 ms down
// from 225 to 15, and then the control destroys itself; its owner learns of
// it through an element-destroy listener.
//
//   light->Create(cell, 0);
//   light->Start();
//   ...
//   light->Stop();   // no new frames; a fade under way goes on
//
// The frame timer keeps running during the fade and re-arms the fade timer
// on each of its ticks. Start on a live control re-arms the frame timer and
// keeps where the glow stands. UI thread only.
#pragma once

#include "atl/atlcom.h"
#include "core/LXCustomControl.h"
#include "core/LXPlatformCallbacks.h"
#include "sharedkit/ZRString.h"

struct IItemLightCtrl : ILXControl {
  // Re-arms the frame timer (300 ms).
  STDMETHOD(Start)() PURE;
  // Erases the frame timer.
  STDMETHOD(Stop)() PURE;
};
PANDREL_INTERFACE_ID(IItemLightCtrl, "650CAF55-A857-4901-8966-AF798206CFF1")

inline constexpr CLSID CLSID_ItemLightCtrl = winapi::MakeGuid("{ECC8C6AB-174F-4215-8F52-59EB2AA68AFF}");

class ATL_NO_VTABLE CItemLightCtrl : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
                                     public ATL::CComCoClass<CItemLightCtrl, &CLSID_ItemLightCtrl>,
                                     public TLXCustomControl<IItemLightCtrl, ILXControl>,
                                     public ATL::IProvideClassInfo2Impl<&CLSID_ItemLightCtrl, nullptr> {
  typedef TLXCustomControl<IItemLightCtrl, ILXControl> Base;

 public:
  static constexpr UINT kFrameTimerId = 1;
  static constexpr UINT kFramePeriodMs = 300;
  static constexpr UINT kFadeTimerId = 2;
  static constexpr UINT kFadePeriodMs = 100;
  static constexpr LONG kFadeStep = 30;
  static constexpr int kFrameCount = 5;
  // The frames' pictures, below Util::GetResPrefix(), "$INDEX$" the frame.
  static constexpr const char16_t* kFramePicture = u"Controls\\Item\\bkg_light$INDEX$.png.lxt";

  CItemLightCtrl();
  ~CItemLightCtrl() override;

  DECLARE_REGISTRY_ENTRIES(CItemLightCtrl)

  BEGIN_COM_MAP(CItemLightCtrl)
    COM_INTERFACE_ENTRY(IItemLightCtrl)
    COM_INTERFACE_ENTRY_CHAIN(Base)
    COM_INTERFACE_ENTRY(IProvideClassInfo)
    COM_INTERFACE_ENTRY(IProvideClassInfo2)
  END_COM_MAP()

  // Makes the frame image; E_FAIL without one (the glow then shows nothing
  // but still runs, fades and goes).
  STDMETHODIMP Create(ILXElement* parent, DWORD flags) override;
  // Every timer stops with the element.
  STDMETHODIMP OnDestroy() override;
  // Paints the frame picture over the control; other messages go on to the
  // framework.
  STDMETHODIMP HandleMessage(ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD* result,
                             LXWORD reserved) override;

  STDMETHODIMP Start() override;
  STDMETHODIMP Stop() override;

  // The frame shown last (empty before the first tick) and the fade's alpha.
  const CZRStringW& FramePath() const { return m_framePath; }
  LONG FadeAlpha() const { return m_alpha; }

 private:
  HRESULT OnTimer(UINT timerId);
  void NextFrame();
  void FadeStep();

  int m_frameIndex = 0;
  int m_frameCount = kFrameCount;
  int m_step = 1;
  LONG m_alpha = 255;
  int m_bounces = 0;
  CZRStringW m_framePath;
  ATL::CComPtr<ILXImage> m_frameImage;
  CZRTimerCallbackPtr<CItemLightCtrl> m_timer{this};
};
