// The message card's row for one system message: the system picture, the app's 16-pixel logo from the host, the message's title and content.
#pragma once

#include "atl/atlcom.h"
#include "core/LXCustomControl.h"
#include "notify/IZRNotifyInfoItem.h"
#include "notify/NotifyInfoItem.h"

class ATL_NO_VTABLE CZRSystemNotifyInfoItem
    : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
      public ATL::CComCoClass<CZRSystemNotifyInfoItem, &CLSID_CZRSystemNotifyInfoItem>,
      public TLXCustomControl<IZRNotifyInfoItem, ILXControl>,
      public CZRNotifyInfoItem {
  typedef TLXCustomControl<IZRNotifyInfoItem, ILXControl> Base;

 public:
  static constexpr DWORD kKind = 3;

  CZRSystemNotifyInfoItem() : CZRNotifyInfoItem(kKind) {}

  DECLARE_REGISTRY_ENTRIES(CZRSystemNotifyInfoItem)

  BEGIN_COM_MAP(CZRSystemNotifyInfoItem)
    COM_INTERFACE_ENTRY(IZRNotifyInfoItem)
    COM_INTERFACE_ENTRY_CHAIN(Base)
  END_COM_MAP()

  STDMETHODIMP Create(ILXElement* parent, DWORD flags) override;
  STDMETHODIMP OnDestroy() override;
  // A SystemMsgRecord.
  STDMETHODIMP_(BOOL) SetData(const void* record) override;
};
