// The message card's row for a group of things a friend shared: the friend's
// head picture and name, the newest share's text, and a small picture (the
// shared application's 16-pixel logo from the host, or the shared picture,
// fetched through the picture cache). A click on the head picture fires
// element event 2 with the friend's "uin"; while the pointer is over it the
// body shows the hover picture.
#pragma once

#include <string>

#include "atl/atlcom.h"
#include "core/LXCustomControl.h"
#include "core/LXMessageListenerHelper.h"
#include "notify/IZRNotifyInfoItem.h"
#include "notify/NotifyInfoItem.h"

class ATL_NO_VTABLE CZRShareNotifyInfoItem
    : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
      public ATL::CComCoClass<CZRShareNotifyInfoItem, &CLSID_CZRShareNotifyInfoItem>,
      public TLXCustomControl<IZRNotifyInfoItem, ILXControl>,
      public CZRNotifyInfoItem {
  typedef TLXCustomControl<IZRNotifyInfoItem, ILXControl> Base;

 public:
  static constexpr DWORD kKind = 2;

  CZRShareNotifyInfoItem() : CZRNotifyInfoItem(kKind) {}
  ~CZRShareNotifyInfoItem() override;

  DECLARE_REGISTRY_ENTRIES(CZRShareNotifyInfoItem)

  BEGIN_COM_MAP(CZRShareNotifyInfoItem)
    COM_INTERFACE_ENTRY(IZRNotifyInfoItem)
    COM_INTERFACE_ENTRY_CHAIN(Base)
  END_COM_MAP()

  STDMETHODIMP Create(ILXElement* parent, DWORD flags) override;
  STDMETHODIMP OnDestroy() override;
  // A ShareMsgGroup.
  STDMETHODIMP_(BOOL) SetData(const void* record) override;

  // The picture cache's answer: only the completion of this row's own address
  // sets its picture.
  bool OnDownloaded(LPCWSTR url, LPCWSTR path, bool ok) override;

  HRESULT OnHeadClick(ILXElement* sender);
  HRESULT OnHeadSetCursor(LXMessage* message, BOOL* handled, LXWORD* result, LXWORD reserved);
  HRESULT OnHeadEnter(LXMessage* message, BOOL* handled, LXWORD* result, LXWORD reserved);
  HRESULT OnHeadLeave(LXMessage* message, BOOL* handled, LXWORD* result, LXWORD reserved);

  // For tests.
  [[nodiscard]] const std::u16string& PictureUrl() const { return m_pictureUrl; }
  [[nodiscard]] ILXImage* HoverPicture() const { return m_hoverPicture; }

 private:
  void ReleaseElements() override;
  void SetName(DWORD account);

  std::u16string m_pictureUrl;
  ATL::CComPtr<ILXImage> m_hoverPicture;
  CLXMessageListenerHelper<CZRShareNotifyInfoItem> m_messages{this};
  CLXEventListenerHelper<CZRShareNotifyInfoItem> m_headEvents{this};
};
