// CRecentAppCtrl: the recent row at the foot of the guide screen: a title,
// a separator and up to seven cells (CRecentAppItem) of recently used
// applications. A click opens the application through the guide's app open;
// names and logos the platform lacks are fetched in the background, and a
// cell refreshes itself when its application is updated.
//
// Cells beyond the list the row was given last are hidden, so an app that
// left the list can neither be seen nor started from it.
//
// UI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "atl/atlcom.h"
#include "core/BatchInfoFetcher.h"
#include "core/LXCustomControl.h"
#include "core/LXEventListenerHelper.h"
#include "core/VBatchInfoFetcherSink.h"
#include "guidescreen/CRecentAppItem.h"
#include "uikit/LXObjects.h"

struct IRecentAppCtrl : ILXControl {
  // The ids to show, in order; -1 entries are skipped.
  STDMETHOD(SetApps)(const std::vector<UINT32>* appIds) PURE;
};
PANDREL_INTERFACE_ID(IRecentAppCtrl, "6FEE78CD-8573-4D77-9D6F-35CE1F27231E")

inline constexpr CLSID CLSID_RecentAppCtrl = winapi::MakeGuid("{5BC05348-2224-46E9-8E5D-3637190BA91B}");

class ATL_NO_VTABLE CRecentAppCtrl : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
                                     public ATL::CComCoClass<CRecentAppCtrl, &CLSID_RecentAppCtrl>,
                                     public TLXCustomControl<IRecentAppCtrl, ILXControl>,
                                     public ILXCalcSizeSupporter,
                                     public VBatchInfoFetcherSink,
                                     public ATL::IProvideClassInfo2Impl<&CLSID_RecentAppCtrl, nullptr> {
  typedef TLXCustomControl<IRecentAppCtrl, ILXControl> Base;

 public:
  static constexpr size_t kMaxCells = 7;
  static constexpr LONG kRowLeft = 86;
  static constexpr LONG kRowTop = 5;
  static constexpr LONG kTitleGap = 50;

  CRecentAppCtrl();
  ~CRecentAppCtrl() override;

  DECLARE_REGISTRY_ENTRIES(CRecentAppCtrl)

  BEGIN_COM_MAP(CRecentAppCtrl)
  COM_INTERFACE_ENTRY(IRecentAppCtrl)
  COM_INTERFACE_ENTRY(ILXCalcSizeSupporter)
  COM_INTERFACE_ENTRY_CHAIN(Base)
  COM_INTERFACE_ENTRY(IProvideClassInfo)
  COM_INTERFACE_ENTRY(IProvideClassInfo2)
  END_COM_MAP()

  LXCUSTOM_DISPATCH_METHODS

  STDMETHODIMP Create(ILXElement* parent, DWORD flags) override;
  STDMETHODIMP OnDestroy() override;
  STDMETHODIMP CalcSize(LONG availableWidth, LONG availableHeight, SIZE* wanted) override;
  STDMETHODIMP SetApps(const std::vector<UINT32>* appIds) override;

  void OnBatchInfoFetched(uint32_t appId) override;
  static void CALLBACK OnAppUpdatedCallback(DWORD appId, DWORD flag, void* context);
  void OnAppUpdated(uint32_t appId, DWORD flag);

  // For the tests.
  IRecentAppItem* CellAt(size_t position) const { return position < kMaxCells ? m_cells[position].p : nullptr; }
  IRecentAppItem* CellOf(uint32_t appId) const;
  size_t ShownCells() const { return m_cellMap.size(); }

 private:
  HRESULT AddItem(uint32_t appId, size_t position);
  HRESULT OnAppClick(ILXElement* sender);
  void FetchInfo(const std::vector<uint32_t>& ids);
  void Unregister();

  std::map<uint32_t, ATL::CComPtr<IRecentAppItem>> m_cellMap;
  std::vector<uint32_t> m_ids;
  std::unique_ptr<CBatchInfoFetcher> m_fetcher;
  std::array<ATL::CComPtr<IRecentAppItem>, kMaxCells> m_cells;
  ATL::CComPtr<ILXImageElement> m_title;
  ATL::CComPtr<ILXImageElement> m_separator;
  ATL::CComPtr<ILXFrame> m_row;
  ATL::CComPtr<ILXFrame> m_cellContainer;
  CLXEventListenerHelper<CRecentAppCtrl> m_events{this};
  bool m_updateRegistered = false;
};
