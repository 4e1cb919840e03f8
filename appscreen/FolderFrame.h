// FolderFrame: the content of an open folder's card: the folder's
// applications in a five-column item list, and a text while it is empty.
// The folder popup makes one per opening, gives it the folder id, the
// clipboard helper and the item manager before its framework create, and
// destroys it when the next folder replaces it.
//
// UI thread only.
#pragma once

#include "appscreen/FolderItemListCtrlLogic.h"
#include "atl/atlcom.h"
#include "core/LXCustomControl.h"
#include "core/LXMessageListenerHelper.h"
#include "itemgrid/IItemListCtrl.h"

class AppScreenItemMgr;
class CClipBoardHelper;

struct IFolderFrame : ILXControl {
  STDMETHOD(SetFolderId)(UINT32 id) PURE;
  STDMETHOD(SetClipBoardHelper)(CClipBoardHelper* helper) PURE;
  STDMETHOD(SetItemMgr)(AppScreenItemMgr* mgr) PURE;
  STDMETHOD(HideEmptyText)() PURE;
  STDMETHOD(ResetPlaceModes)() PURE;
};
PANDREL_INTERFACE_ID(IFolderFrame, "3E215398-E974-49AA-8EF9-2211606A0554")

inline constexpr CLSID CLSID_FolderFrame = winapi::MakeGuid("{22116068-0C22-4138-87B0-0757F84AE1CF}");

class ATL_NO_VTABLE FolderFrame : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
                                  public ATL::CComCoClass<FolderFrame, &CLSID_FolderFrame>,
                                  public TLXCustomControl<IFolderFrame, ILXControl>,
                                  public ATL::IProvideClassInfo2Impl<&CLSID_FolderFrame, nullptr> {
  typedef TLXCustomControl<IFolderFrame, ILXControl> Base;

 public:
  static constexpr LONG kWidth = 500;
  static constexpr LONG kMinListHeight = 200;
  static constexpr UINT kEmptyMessage = 924;

  FolderFrame();
  ~FolderFrame() override;

  DECLARE_REGISTRY_ENTRIES(FolderFrame)

  BEGIN_COM_MAP(FolderFrame)
    COM_INTERFACE_ENTRY(IFolderFrame)
    COM_INTERFACE_ENTRY_CHAIN(Base)
    COM_INTERFACE_ENTRY(IProvideClassInfo)
    COM_INTERFACE_ENTRY(IProvideClassInfo2)
  END_COM_MAP()

  LXCUSTOM_DISPATCH_METHODS

  STDMETHODIMP Create(ILXElement* parent, DWORD flags) override;
  STDMETHODIMP OnDestroy() override;
  STDMETHODIMP HandleMessage(ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD* result,
                             LXWORD reserved) override;

  STDMETHODIMP SetFolderId(UINT32 id) override;
  STDMETHODIMP SetClipBoardHelper(CClipBoardHelper* helper) override;
  STDMETHODIMP SetItemMgr(AppScreenItemMgr* mgr) override;
  STDMETHODIMP HideEmptyText() override;
  STDMETHODIMP ResetPlaceModes() override;

  // Shows the empty text exactly while the folder has no application.
  void UpdateEmptyText();

  UINT32 GetFolderId() const { return m_folderId; }
  IItemListCtrl* GetList() const { return m_list; }
  ILXTextElement* GetEmptyText() const { return m_emptyText; }
  FolderItemListCtrlLogic& Logic() { return m_logic; }

 private:
  void CreateList();
  void CreateEmptyText();
  void LoadItems();
  void TearDown();
  HRESULT OnMessage924(LXMessage* message, BOOL* handled, LXWORD* result, LXWORD reserved);
  HRESULT OnDropLeave(LXMessage* message, BOOL* handled, LXWORD* result, LXWORD reserved);
  HRESULT OnListResized(LXMessage* message, BOOL* handled, LXWORD* result, LXWORD reserved);

  UINT32 m_folderId = 0xFFFFFFFFu;
  ATL::CComPtr<IItemListCtrl> m_list;
  FolderItemListCtrlLogic m_logic;
  ATL::CComPtr<ILXTextElement> m_emptyText;
  ATL::CComPtr<ILXFrame> m_container;
  CLXMessageListenerHelper<FolderFrame> m_frameListener{this};
  CLXMessageListenerHelper<FolderFrame> m_listListener{this};
};
