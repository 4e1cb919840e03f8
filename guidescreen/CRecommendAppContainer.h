// CRecommendAppContainer: the middle panel of the guide screen: up to six
// category cells, one per caption, and the friends' cell after them, in a
// grid of three columns and two rows centred in "ContainerPanel". Hovering
// one category cell drops the hover look of the others.
//
// UI thread only.
#pragma once

#include <vector>

#include "atl/atlcom.h"
#include "core/LXCustomControl.h"
#include "core/LXEventListenerHelper.h"
#include "guidescreen/CCategoryAppCtrl.h"
#include "guidescreen/CFriendUsingAppCtrl.h"
#include "uikit/LXObjects.h"

struct IRecommendAppContainer : ILXControl {
  STDMETHOD(AddCategory)(BSTR caption, const CategoryImageNames* images,
                         const std::vector<CategoryAppRecord>* apps) PURE;
  STDMETHOD(CreateFriendControl)() PURE;
  STDMETHOD(SetFriendApps)(const std::vector<FriendAppRecord>* apps) PURE;
  STDMETHOD(SetRecommendApps)(const std::vector<uint32_t>* appIds) PURE;
  STDMETHOD(Clear)() PURE;
};
PANDREL_INTERFACE_ID(IRecommendAppContainer, "0D6F3B0E-4C1A-4B7E-9C57-6E1B2D4A8F31")

inline constexpr CLSID CLSID_RecommendAppContainer = winapi::MakeGuid("{9A1D2C47-3E5B-4F60-8B71-C2D3E4F5A6B7}");

class ATL_NO_VTABLE CRecommendAppContainer
    : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
      public ATL::CComCoClass<CRecommendAppContainer, &CLSID_RecommendAppContainer>,
      public TLXCustomControl<IRecommendAppContainer, ILXControl>,
      public ATL::IProvideClassInfo2Impl<&CLSID_RecommendAppContainer, nullptr> {
  typedef TLXCustomControl<IRecommendAppContainer, ILXControl> Base;

 public:
  static constexpr size_t kMaxCells = 6;
  static constexpr LONG kColumnGap = 10;
  static constexpr LONG kRowGap = 22;

  CRecommendAppContainer();
  ~CRecommendAppContainer() override;

  DECLARE_REGISTRY_ENTRIES(CRecommendAppContainer)

  BEGIN_COM_MAP(CRecommendAppContainer)
  COM_INTERFACE_ENTRY(IRecommendAppContainer)
  COM_INTERFACE_ENTRY_CHAIN(Base)
  COM_INTERFACE_ENTRY(IProvideClassInfo)
  COM_INTERFACE_ENTRY(IProvideClassInfo2)
  END_COM_MAP()

  STDMETHODIMP Create(ILXElement* parent, DWORD flags) override;
  STDMETHODIMP OnDestroy() override;

  STDMETHODIMP AddCategory(BSTR caption, const CategoryImageNames* images,
                           const std::vector<CategoryAppRecord>* apps) override;
  STDMETHODIMP CreateFriendControl() override;
  STDMETHODIMP SetFriendApps(const std::vector<FriendAppRecord>* apps) override;
  STDMETHODIMP SetRecommendApps(const std::vector<uint32_t>* appIds) override;
  STDMETHODIMP Clear() override;

  // The first cell's place in a panel, from the panel's and the cell's sizes.
  static POINT FirstCellAt(SIZE panel, SIZE cell);

  // For the tests.
  const std::vector<ATL::CComPtr<ICategoryAppCtrl>>& Cells() const { return m_cells; }
  IFriendUsingAppCtrl* FriendControl() const { return m_friend; }

 private:
  void Layout();
  ATL::CComPtr<ICategoryAppCtrl> FindCell(BSTR caption) const;
  HRESULT OnCellEvent(DWORD eventId, ILXElement* sender, IUnknown* data);
  void ReleaseAll();

  std::vector<ATL::CComPtr<ICategoryAppCtrl>> m_cells;
  ATL::CComPtr<IFriendUsingAppCtrl> m_friend;
  ATL::CComPtr<ILXFrame> m_panel;
  CLXEventListenerHelper<CRecommendAppContainer> m_events{this};
};
