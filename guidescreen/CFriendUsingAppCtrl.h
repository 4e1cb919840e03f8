// CFriendUsingAppCtrl: the friends' cell of the guide screen. In friend mode
// one page of up to eight apps the user's friends use (each cell's further
// tooltip tells how many), or a login prompt while logged out; after an
// empty friends' list, guess-you-like mode: 24 recommended apps asked of the
// data service, on three pages (GuideAppPager). The title and its icon open
// the app store at the friends' category.
//
// The friends' page has cells of its own in its own container, so a change
// of mode never leaves a page drawing on cells of the other container.
//
// UI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "atl/atlcom.h"
#include "core/LXCustomControl.h"
#include "core/LXPlatformCallbacks.h"
#include "core/TextPainter.h"
#include "guidescreen/GuideAppPager.h"
#include "guidescreen/GuideRecords.h"
#include "uikit/LXObjects.h"

struct IFriendUsingAppCtrl : ILXControl {
  STDMETHOD(SetApps)(const std::vector<FriendAppRecord>* apps) PURE;
  STDMETHOD(SetRecommendApps)(const std::vector<uint32_t>* appIds) PURE;
  STDMETHOD(Refresh)() PURE;
};
PANDREL_INTERFACE_ID(IFriendUsingAppCtrl, "77718A44-F707-409F-9F09-2EAC2CAD2077")

inline constexpr CLSID CLSID_FriendUsingAppCtrl = winapi::MakeGuid("{55CEFB28-4D88-41E0-85D7-787C705796F8}");

class ATL_NO_VTABLE CFriendUsingAppCtrl : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
                                          public ATL::CComCoClass<CFriendUsingAppCtrl, &CLSID_FriendUsingAppCtrl>,
                                          public TLXCustomControl<IFriendUsingAppCtrl, ILXControl>,
                                          public VBatchInfoFetcherSink,
                                          public ATL::IProvideClassInfo2Impl<&CLSID_FriendUsingAppCtrl, nullptr> {
  typedef TLXCustomControl<IFriendUsingAppCtrl, ILXControl> Base;

 public:
  static constexpr UINT kFillTimer = 1;
  static constexpr UINT kFillDelayMs = 10;
  static constexpr size_t kFriendCells = 8;
  static constexpr uint32_t kRecommendCount = 24;
  // Report buffers: the number of friends' apps, and which list came.
  static constexpr DWORD kFriendCountReport = 0x8001ec1;
  static constexpr DWORD kListKindReport = 0x8001ecb;
  static constexpr DWORD kReportSubId = 0x1000000;
  static constexpr DWORD kReportKey = 1;

  CFriendUsingAppCtrl();
  ~CFriendUsingAppCtrl() override;

  DECLARE_REGISTRY_ENTRIES(CFriendUsingAppCtrl)

  BEGIN_COM_MAP(CFriendUsingAppCtrl)
  COM_INTERFACE_ENTRY(IFriendUsingAppCtrl)
  COM_INTERFACE_ENTRY_CHAIN(Base)
  COM_INTERFACE_ENTRY(IProvideClassInfo)
  COM_INTERFACE_ENTRY(IProvideClassInfo2)
  END_COM_MAP()

  STDMETHODIMP Create(ILXElement* parent, DWORD flags) override;
  STDMETHODIMP OnDestroy() override;
  STDMETHODIMP HandleMessage(ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD* result,
                             LXWORD reserved) override;

  STDMETHODIMP SetApps(const std::vector<FriendAppRecord>* apps) override;
  STDMETHODIMP SetRecommendApps(const std::vector<uint32_t>* appIds) override;
  STDMETHODIMP Refresh() override;

  void OnBatchInfoFetched(uint32_t appId) override;

  // The two once-per-run flags of the list-kind report, for the tests.
  static void ForgetReportedLists();

  // For the tests.
  bool IsFriendMode() const { return m_friendMode; }
  bool IsPromptShown() const { return m_promptShown; }
  int PromptFontSize() const { return m_promptPainter.FontSize(); }
  GuideAppPager& Pager() { return m_pager; }
  IOrvixItem* FriendCellAt(size_t position) const {
    return position < kFriendCells ? m_friendCells[position].p : nullptr;
  }

 private:
  void ResetCells();
  void FillFriendPage();
  IOrvixItem* CreateFriendCell(size_t position, uint32_t appId);
  void FillFriendCell(IOrvixItem* cell, uint32_t appId, uint32_t friends);
  uint32_t FriendCountOf(uint32_t appId) const;
  void AskForRecommendations();
  void ShowPrompt(bool guessMode);
  void HidePrompt();
  void ShowPictures(bool hover);
  void SetPicture(ILXImageElement* picture, LPCWSTR file);
  bool IsTitleOrIcon(ILXElement* element) const;
  HRESULT ShowLoginPrompt(LXMessage* message);
  HRESULT OnTimer(UINT timerId);
  HRESULT OnLoginClick(ILXElement* sender);
  HRESULT OnRefreshClick(ILXElement* sender);
  HRESULT OnOpenStore(ILXElement* sender);
  HRESULT OnFriendCellClick(ILXElement* sender);
  static void WriteReport(DWORD reportId, uint16_t value);

  bool m_friendMode = true;
  bool m_promptShown = false;
  std::vector<FriendAppRecord> m_friends;
  std::vector<uint32_t> m_recommended;
  std::map<uint32_t, IOrvixItem*> m_friendCellMap;
  std::array<ATL::CComPtr<IOrvixItem>, kFriendCells> m_friendCells;
  std::unique_ptr<CBatchInfoFetcher> m_fetcher;
  GuideAppPager m_pager;
  ATL::CComPtr<ILXImageElement> m_title;
  ATL::CComPtr<ILXImageElement> m_titleIcon;
  ATL::CComPtr<ILXFrame> m_titleFrame;
  ATL::CComPtr<ILXFrame> m_loginButton;
  ATL::CComPtr<ILXFrame> m_refreshButton;
  ATL::CComPtr<ILXFrame> m_prompt;
  ATL::CComPtr<ILXFrame> m_friendContainer;
  std::array<ATL::CComPtr<ILXFrame>, GuideAppPager::kMaxPages> m_recommendContainers;
  CShadowText m_promptPainter;
  CZRTimerCallbackPtr<CFriendUsingAppCtrl> m_timer{this};
  CLXEventListenerHelper<CFriendUsingAppCtrl> m_events{this};
};
