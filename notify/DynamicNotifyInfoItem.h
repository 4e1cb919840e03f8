// The message card's row for a group of one application's messages: the app's 48-pixel logo from the host, the newest message's title and content.
#pragma once

#include "atl/atlcom.h"
#include "core/LXCustomControl.h"
#include "notify/IZRNotifyInfoItem.h"
#include "notify/NotifyInfoItem.h"

class ATL_NO_VTABLE CZRDynamicNotifyInfoItem
    : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
      public ATL::CComCoClass<CZRDynamicNotifyInfoItem, &CLSID_CZRDynamicNotifyInfoItem>,
      public TLXCustomControl<IZRNotifyInfoItem, ILXControl>,
      public CZRNotifyInfoItem {
  typedef TLXCustomControl<IZRNotifyInfoItem, ILXControl> Base;

 public:
  static constexpr DWORD kKind = 1;

  CZRDynamicNotifyInfoItem() : CZRNotifyInfoItem(kKind) {}

  DECLARE_REGISTRY_ENTRIES(CZRDynamicNotifyInfoItem)

  BEGIN_COM_MAP(CZRDynamicNotifyInfoItem)
    COM_INTERFACE_ENTRY(IZRNotifyInfoItem)
    COM_INTERFACE_ENTRY_CHAIN(Base)
  END_COM_MAP()

  STDMETHODIMP Create(ILXElement* parent, DWORD flags) override;
  STDMETHODIMP OnDestroy() override;
  // A DynamicMsgGroup.
  STDMETHODIMP_(BOOL) SetData(const void* record) override;
};
