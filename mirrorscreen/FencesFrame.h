// FencesFrame: one fence of the mirror screen: a titled box holding a grid of
// desktop items. The user drags it by its title bar (snapping beside the
// other fences), sizes it by its edges, folds it to its title bar with a
// double click there, renames it in place and removes or adds fences from the
// settings button of the title bar. The rectangle, title and fold flag live
// in the model (FencesData); the model keeps the unfolded height, folding
// changes the frame alone.
//
// The frame holds itself during every handler: removal from its own menu
// destroys it, and what follows (the menu's close, the edit's end) then does
// nothing. UI thread only.
#pragma once

#include <string>
#include <vector>

#include "atl/atlcom.h"
#include "core/ComModule.h"
#include "core/LXCustomControl.h"
#include "core/LXEventListenerHelper.h"
#include "core/LXMessageListenerHelper.h"
#include "core/TextPainter.h"
#include "itemgrid/IItemListCtrl.h"
#include "mirrorscreen/FenceGeometry.h"
#include "mirrorscreen/IFencesFrame.h"
#include "uikit/LXEdit.h"
#include "uikit/LXMenu.h"
#include "uikit/LXObjects.h"
#include "uikit/LXScrollView.h"

class CMRItemListCtrlLogic;
class FencesData;

inline constexpr CLSID CLSID_FencesFrame = winapi::MakeGuid("{62CBE57C-2188-4dee-BCB3-22C480AD9C13}");

class ATL_NO_VTABLE FencesFrame : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
                                  public ATL::CComCoClass<FencesFrame, &CLSID_FencesFrame>,
                                  public TLXCustomControl<IFencesFrame, ILXControl>,
                                  public ILXCalcSizeSupporter,
                                  public ATL::IProvideClassInfo2Impl<&CLSID_FencesFrame, nullptr> {
  typedef TLXCustomControl<IFencesFrame, ILXControl> Base;

 public:
  static constexpr LONG kTitleIndent = 14;
  static constexpr LONG kTitleLimit = 20;
  static constexpr UINT kMessageBoxStyle = 0x41;
  static constexpr int kMessageBoxWidth = 360;
  static constexpr int kMessageBoxHeight = 160;
  static constexpr LONG kListChrome = 52;

  FencesFrame();
  ~FencesFrame() override;

  DECLARE_REGISTRY_ENTRIES(FencesFrame)

  BEGIN_COM_MAP(FencesFrame)
    COM_INTERFACE_ENTRY(IFencesFrame)
    COM_INTERFACE_ENTRY(ILXCalcSizeSupporter)
    COM_INTERFACE_ENTRY_CHAIN(Base)
    COM_INTERFACE_ENTRY(IProvideClassInfo)
    COM_INTERFACE_ENTRY(IProvideClassInfo2)
  END_COM_MAP()

  LXCUSTOM_DISPATCH_METHODS

  // The model the fence shows; the process's one unless set before Create.
  void SetModel(FencesData* model) { m_model = model; }

  STDMETHODIMP Create(ILXElement* parent, DWORD flags) override;
  STDMETHODIMP OnDestroy() override;
  STDMETHODIMP HandleMessage(ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD* result,
                             LXWORD reserved) override;
  STDMETHODIMP CalcSize(LONG, LONG, SIZE*) override { return 0; }

  // --- IFencesFrame
  IItemListCtrlLogic* GetItemListLogic() override;
  IItemListCtrl* GetItemList() override { return m_list; }
  INT32 GetFenceId() override { return m_fenceId; }
  void SetFenceId(INT32 id) override { m_fenceId = id; }
  void SetTitle(LPCWSTR title) override;
  HRESULT SetTitleHidden(BOOL hide) override;
  void SetMovable(BOOL movable) override;
  HRESULT IsScrollBarShown(BOOL* shown) override;
  HRESULT GetListExtent(WORD* extent) override;
  HRESULT GetListColumnCount(WORD* count) override;
  UINT32 GetScreenCell() override;
  void SetTitleIndent(INT32 indent) override { m_titleIndent = indent; }
  void Fold(BOOL fold) override { SetFolded(fold); }
  HRESULT BeginTitleEdit() override;
  BOOL IsFolded() override { return m_folded ? TRUE : FALSE; }
  void HideTitleEdit() override;

  // --- the fence's own operations (the contacts fence overrides them)
  virtual void SetFolded(BOOL fold);
  virtual void OnMove();

  const std::u16string& Title() const { return m_title; }
  bool IsMoving() const { return m_moving; }
  bool IsMenuOpen() const { return m_menuOpen; }
  bool IsMovable() const { return m_movable; }
  ILXFrame* TitleControl() const { return m_titleCtrl; }
  ILXEdit* TitleEdit() const { return m_titleEdit; }
  ILXControl* ToolButton() const { return m_tool; }
  const std::vector<FenceGeometry::SnapTarget>& SnapTargets() const { return m_snapTargets; }

 protected:
  // A frame that exists and is not hidden; one element under two interfaces.
  static bool IsShown(ILXFrame* frame);
  static bool Same(ILXElement* element, IUnknown* other);

  FencesData& Model() const;
  // Keeps the frame on the screen after a drop (also the contacts fence's).
  void ClampToScreen();
  void BuildSnapTargets();
  void SetHoverSkin(bool hover);
  void ShowSettingsMenu();

  // The steps of Create that the contacts fence shares: the element from
  // its layout with the scroll view and the title bar found and the lock
  // applied; the list under the scroll view with its logic (owned) and the
  // fence's list settings; the title's painter.
  HRESULT CreateFromLayout(ILXElement* parent, DWORD flags, LPCWSTR layout);
  void AttachList(ATL::CComPtr<IItemListCtrl> list, CMRItemListCtrlLogic* logic, bool joinSelection);
  void AttachTitlePainter();

  // Where the frame's rectangle and fold flag are kept: the fence's record
  // in the model, or the contacts data for the contacts fence.
  virtual bool StoredRect(RECT* rect);
  virtual void StoreRect(const RECT& rect);
  virtual void StoreFold(bool folded);
  virtual void SaveStore();

  virtual HRESULT OnMouseLeave();
  virtual HRESULT OnSize();
  HRESULT OnMouseEnter();
  HRESULT OnMouseMove();
  HRESULT OnLButtonDown(ILXElement* sender, LXMessage* message);
  HRESULT OnLButtonUp();
  HRESULT OnTitleToggle(ILXElement* sender);
  void SuspendJointSelection(bool suspend);
  bool IsTitleShown();
  bool IsEditShown();

 private:
  HRESULT OnKeyDown(ILXElement* sender, LXMessage* message, BOOL* handled);
  HRESULT OnResizeStart();
  HRESULT OnResizeTrack(LXMessage* message);
  HRESULT OnResizeEnd(LXMessage* message);
  HRESULT OnTitlePaint(ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD* result, LXWORD reserved);
  HRESULT OnTitleEditMessage(ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD* result, LXWORD reserved);
  HRESULT OnTitleEditNotify(DWORD eventId, ILXElement* sender, IUnknown* argument);
  HRESULT OnToolClick(ILXElement* sender);
  HRESULT OnMenuRow(DWORD eventId, ILXElement* sender, IUnknown* argument);
  HRESULT OnMenuClosed(ILXElement* sender);
  void OnTitleEditDone(bool cancelled);
  void OnMenuRename();
  void ConfirmRemove();
  void OnMenuNew();
  void ShowIllegalCharTip();
  void CloseIllegalCharTip();

 protected:
  FencesData* m_model = nullptr;
  ATL::CComPtr<IItemListCtrl> m_list;
  CMRItemListCtrlLogic* m_logic = nullptr;
  INT32 m_fenceId = -1;
  ATL::CComPtr<ILXScrollView> m_scrollView;
  ATL::CComPtr<ILXFrame> m_fencePanel;
  ATL::CComPtr<ILXControl> m_tool;
  ATL::CComPtr<ILXEdit> m_titleEdit;
  ATL::CComPtr<ILXFrame> m_titleCtrl;
  ATL::CComPtr<ILXBalloonTip> m_tip;
  ATL::CComPtr<ILXPopupMenu> m_menu;
  CShadowText m_titlePainter;
  CLXEventListenerHelper<FencesFrame> m_events{this};
  CLXMessageListenerHelper<FencesFrame> m_titleMessages{this};
  CLXMessageListenerHelper<FencesFrame> m_editMessages{this};
  bool m_created = false;
  bool m_destroyed = false;
  bool m_moving = false;
  bool m_movable = true;
  bool m_autoHide = false;
  bool m_folded = false;
  bool m_menuOpen = false;
  POINT m_pressCursor{};
  POINT m_pressPosition{};
  RECT m_frameRect{};
  std::u16string m_title;
  // The title as the edit opened with it: Escape restores it, and a commit
  // of the same text is no change.
  std::u16string m_editStartTitle;
  std::vector<FenceGeometry::SnapTarget> m_snapTargets;
  INT32 m_titleIndent = 0;
};

// A new fence frame created under parent over model (null: the process's
// model); null when its layout cannot be built.
ATL::CComPtr<IFencesFrame> CreateFencesFrame(ILXElement* parent, FencesData* model = nullptr,
                                             FencesFrame** out = nullptr);
