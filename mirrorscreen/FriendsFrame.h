// FriendsFrame: the contacts fence on the mirror screen. A fence with its
// own layout, grid and logic, whose rectangle and fold flag live in the
// contacts data, and whose buttons and tips follow the messenger: not
// installed (download and hide buttons), signed out (login button), signed
// in (messenger button and, until switched off, the tip that invites a
// drag into the empty cell after the last contact).
//
// UI thread only.
#pragma once

#include "core/LXMessageListenerHelper.h"
#include "core/TextPainter.h"
#include "mirrorscreen/FencesFrame.h"

class FriendsData;

class ATL_NO_VTABLE FriendsFrame : public FencesFrame {
 public:
  static constexpr INT32 kTitleIndent = 38;
  static constexpr LONG kTipWidth = 66;
  static constexpr LONG kTipHeight = 71;
  static constexpr char16_t kLoginTip[] = u"快速访问PELO常用联系人";
  static constexpr char16_t kDownloadTip[] = u"您的PELO客户端版本过低";
  static constexpr char16_t kProductPage[] = u"/productForPC.shtml";

  FriendsFrame();
  ~FriendsFrame() override;

  // The contacts it shows; null: the process's contacts.
  void SetFriendsData(FriendsData* data) { m_friends = data; }

  STDMETHODIMP Create(ILXElement* parent, DWORD flags) override;
  STDMETHODIMP OnDestroy() override;
  STDMETHODIMP HandleMessage(ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD* result,
                             LXWORD reserved) override;

  // Switches the drag tip off for good (kept in "info.ini").
  void HideDragTip();
  // Places the drag tip in the cell after the last contact, or hides it.
  void UpdateDragTip();
  void ShowSignedIn();
  void HideStateButtons();

  ILXControl* LoginButton() const { return m_login; }
  ILXControl* DownloadButton() const { return m_download; }
  ILXControl* HiddenButton() const { return m_hidden; }
  ILXControl* PeloButton() const { return m_pelo; }
  ILXFrame* DragTip() const { return m_dragTip; }
  // Where the tips go in the frame's own coordinates (empty when not drawn).
  RECT LoginTipRect();
  RECT DownloadTipRect();

 protected:
  bool StoredRect(RECT* rect) override;
  void StoreRect(const RECT& rect) override;
  void StoreFold(bool folded) override;
  void SaveStore() override;
  HRESULT OnMouseLeave() override;
  HRESULT OnSize() override;

 private:
  FriendsData& Friends() const;
  RECT TipRectAbove(ILXControl* button);
  HRESULT OnDraw(LXMessage* message);
  HRESULT OnPeloButtonClick(ILXElement* sender);
  HRESULT OnLoginClick(ILXElement* sender);
  HRESULT OnHiddenClick(ILXElement* sender);
  HRESULT OpenProductPage(ILXElement* sender);
  HRESULT OnListSize(ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD* result, LXWORD reserved);

  FriendsData* m_friends = nullptr;
  ATL::CComPtr<ILXControl> m_pelo;
  ATL::CComPtr<ILXFrame> m_dragTip;
  CLXMessageListenerHelper<FriendsFrame> m_listMessages{this};
  CLXEventListenerHelper<FriendsFrame> m_buttons{this};
  ATL::CComPtr<ILXControl> m_hidden;
  ATL::CComPtr<ILXControl> m_login;
  ATL::CComPtr<ILXControl> m_download;
  CShadowText m_tipPainter;
};

// A new contacts frame under parent showing data (null: the process's
// contacts) over model (null: the process's mirror model); null when its
// layout cannot be built.
ATL::CComPtr<IFencesFrame> CreateFriendsFrame(ILXElement* parent, FriendsData* data = nullptr,
                                              FencesData* model = nullptr, FriendsFrame** out = nullptr);
