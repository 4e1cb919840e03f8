// COrvixItem: the cell of one item (an application, a folder or a local
// program) in an icon grid: its icon drawn by the item's logic and painter,
// its caption under the icon, a badge and a highlight glow, a download
// progress bar, and the states the grid gives it (selected, cut, dimmed,
// hovered, pressed). Mouse input becomes framework events on the cell
// (1 click, 2 double click, 3 right click, 7 selection changed with an
// IZRData "bSelected"); the drag machinery gets its payload and picture.
//
// Item managers get a cell from the platform core as the service
// CLSID_OrvixItem (IOrvixItem.h), create it without a parent and set its id
// (which files it with the item update manager), kind and caption:
//
//   ATL::CComPtr<IOrvixItem> cell;
//   Util::QueryPlatformService(CLSID_OrvixItem, __uuidof(IOrvixItem), reinterpret_cast<void**>(&cell));
//   cell->Create(nullptr, 0);            // 82 x 86
//   cell->put_Id(appId);
//   cell->put_Type(static_cast<UINT32>(ItemType::App));
//   cell->put_Caption(CZRBSTR(name));
//   ...
//   cell->Destroy();                     // leaves the update manager, drops the logic
//
// Geometry (cell coordinates, defaults): the cell 82 x 86; the icon box, the
// icon size plus 4 (52 x 52), centred at top 9; the caption (7, 61)-(75, 83),
// which a press lets grow downwards when SingleLineCaption is 0 and framework
// message 1003 with word 4 = 0 (focus lost) collapses again. Mouse points are
// screen points and are tested against the cell's screen rectangle less 3
// pixels on every side.
//
// The cell owns its logic (and through it the painter); the badge, the
// highlight, the progress bar, the caption painter and the move animation
// are counted references it releases when it goes. UI thread only.
#pragma once

#include <cstddef>
#include <memory>

#include "atl/atlcom.h"
#include "core/LXCustomControl.h"
#include "core/LXListeners.h"
#include "core/TextPainter.h"
#include "itemgrid/IOrvixItem.h"
#include "itemgrid/ItemLightCtrl.h"
#include "itemgrid/ItemLogicBase.h"
#include "itemgrid/ItemNotifyCtrl.h"
#include "sharedkit/ZRString.h"

inline constexpr CLSID CLSID_OrvixItemClass = winapi::MakeGuid("{82B740C2-A498-41CE-AE39-833168FD4980}");

// The events the cell fires (ILXEventSupporter).
inline constexpr DWORD kItemEventClick = 1;
inline constexpr DWORD kItemEventDoubleClick = 2;
inline constexpr DWORD kItemEventRightClick = 3;
inline constexpr DWORD kItemEventSelected = 7;

// The drag payload a cell hands out with message 601 (words 6 and 7 of the
// message: the payload's address and its size, 48). The cell owns the
// payload and its block and frees them at drag end (602) or when it goes.
struct OrvixItemDragBlock {
  UINT32 itemId;
  BYTE unused[16];
};
struct OrvixItemDragPayload {
  UINT32 itemId;
  BYTE unused[36];
  OrvixItemDragBlock* block;  // at byte 40, pointer-sized
};
static_assert(sizeof(OrvixItemDragBlock) == 20);
static_assert(offsetof(OrvixItemDragPayload, block) == 40);
static_assert(sizeof(OrvixItemDragPayload) == 48);
inline constexpr int kDragPayloadWord = 6;
inline constexpr int kDragPayloadSizeWord = 7;

class ATL_NO_VTABLE COrvixItem : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
                                 public ATL::CComCoClass<COrvixItem, &CLSID_OrvixItemClass>,
                                 public TLXCustomControl<IOrvixItem, ILXControl>,
                                 public ATL::IProvideClassInfo2Impl<&CLSID_OrvixItemClass, nullptr> {
  typedef TLXCustomControl<IOrvixItem, ILXControl> Base;

 public:
  static constexpr LONG kCellWidth = 82;
  static constexpr LONG kCellHeight = 86;
  static constexpr LONG kIconBox = 52;
  static constexpr LONG kIconTop = 9;
  static constexpr LONG kCaptionGap = 3;
  static constexpr RECT kCaptionRect{7, 61, 75, 83};
  // Pressed and released this close to each other: may be a double click.
  static constexpr LONG kDoubleClickSlop = 5;
  // The hit rectangle is the cell less this on every side.
  static constexpr LONG kHitInset = 3;
  // Below Util::GetResPrefix().
  static constexpr const char16_t* kHoverPicture = u"Controls\\Item\\bkg_mouseover.png.lxt";
  static constexpr const char16_t* kPressedPicture = u"Controls\\Item\\bkg_mousedown.png.lxt";

  COrvixItem();
  ~COrvixItem() override;

  DECLARE_REGISTRY_ENTRIES(COrvixItem)

  BEGIN_COM_MAP(COrvixItem)
    COM_INTERFACE_ENTRY(IOrvixItem)
    COM_INTERFACE_ENTRY_CHAIN(Base)
    COM_INTERFACE_ENTRY(IProvideClassInfo)
    COM_INTERFACE_ENTRY(IProvideClassInfo2)
  END_COM_MAP()

  // The framework's: size 82 x 86 after creation; teardown leaves the update
  // manager and destroys the item logic.
  STDMETHODIMP Create(ILXElement* parent, DWORD flags) override;
  STDMETHODIMP OnDestroy() override;
  STDMETHODIMP HandleMessage(ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD* result,
                             LXWORD reserved) override;

  // IOrvixItem
  STDMETHODIMP get_Id(UINT32* id) override;
  STDMETHODIMP put_Id(UINT32 id) override;
  STDMETHODIMP get_Type(UINT32* type) override;
  STDMETHODIMP put_Type(UINT32 type) override;
  STDMETHODIMP get_IconPath(BSTR* path) override;
  STDMETHODIMP put_IconPath(BSTR path) override;
  STDMETHODIMP get_IconSize(SIZE* size) override;
  STDMETHODIMP put_IconSize(LONG cx, LONG cy) override;
  STDMETHODIMP get_MaskIcon(UINT32* mask) override;
  STDMETHODIMP put_MaskIcon(UINT32 mask) override;
  STDMETHODIMP get_FramedIcon(UINT32* framed) override;
  STDMETHODIMP put_FramedIcon(UINT32 framed) override;
  STDMETHODIMP get_Caption(BSTR* caption) override;
  STDMETHODIMP put_Caption(BSTR caption) override;
  STDMETHODIMP get_PlaceMode(UINT32* mode) override;
  STDMETHODIMP put_PlaceMode(UINT32 mode) override;
  STDMETHODIMP get_CaptionHidden(UINT32* hidden) override;
  STDMETHODIMP put_CaptionHidden(UINT32 hidden) override;
  STDMETHODIMP get_IconDrawOption(UINT32* option) override;
  STDMETHODIMP put_IconDrawOption(UINT32 option) override;
  STDMETHODIMP get_HoverCursor(BSTR* cursor) override;
  STDMETHODIMP put_HoverCursor(BSTR cursor) override;
  STDMETHODIMP get_Selected(UINT32* selected) override;
  STDMETHODIMP put_Selected(UINT32 selected) override;
  STDMETHODIMP get_ProgressVisible(UINT32* visible) override;
  STDMETHODIMP put_ProgressVisible(UINT32 visible) override;
  STDMETHODIMP get_Progress(UINT32* progress) override;
  STDMETHODIMP put_Progress(UINT32 progress) override;
  STDMETHODIMP get_Highlight(UINT32* highlight) override;
  STDMETHODIMP put_Highlight(UINT32 highlight) override;
  STDMETHODIMP get_Cut(UINT32* cut) override;
  STDMETHODIMP put_Cut(UINT32 cut) override;
  STDMETHODIMP get_Dimmed(UINT32* dimmed) override;
  STDMETHODIMP put_Dimmed(UINT32 dimmed) override;
  STDMETHODIMP get_SingleLineCaption(UINT32* single) override;
  STDMETHODIMP put_SingleLineCaption(UINT32 single) override;
  STDMETHODIMP get_TooltipEnabled(UINT32* enabled) override;
  STDMETHODIMP put_TooltipEnabled(UINT32 enabled) override;
  STDMETHODIMP get_StatusTip(BSTR* tip) override;
  STDMETHODIMP put_StatusTip(BSTR tip) override;
  STDMETHODIMP get_OverrideTip(BSTR* tip) override;
  STDMETHODIMP put_OverrideTip(BSTR tip) override;
  STDMETHODIMP get_CaptionTip(BSTR* tip) override;
  STDMETHODIMP put_CaptionTip(BSTR tip) override;
  STDMETHODIMP SetNotify(UINT32 kind, IZRData* data) override;
  STDMETHODIMP AnimateMove(INT32 fromX, INT32 fromY, INT32 toX, INT32 toY) override;
  STDMETHODIMP StopMoveAnimation() override;
  STDMETHODIMP GetIconTexture(HTEXTURE* texture) override;
  STDMETHODIMP GetIconRect(RECT* rect) override;
  STDMETHODIMP GetTextRect(RECT* rect) override;
  STDMETHODIMP DrawDragImage(HCANVAS canvas, UINT32 multi, POINT* offset) override;
  STDMETHODIMP ResetCaption() override;

  // The cell's height with a caption of height h laid out below the icon:
  // the caption's own rectangle gives way to the gap and h (86 - 22 + 3 + 44
  // is 111).
  static LONG ExpandedHeight(LONG cellHeight, LONG captionHeight, LONG gap, LONG h) {
    return cellHeight - captionHeight + gap + h;
  }

  // For the grid's own code and its tests: the parts the cell holds.
  CItemLogicBase* Logic() const { return m_logic.get(); }
  CItemNotifyCtrl* Badge() const { return m_badge; }
  CItemLightCtrl* Light() const { return m_light; }
  ILXProgress* ProgressBar() const { return m_progressBar; }
  ILXTextObject* CaptionPainter() const { return m_captionPainter; }
  bool IsExpanded() const { return m_expanded != 0; }
  RECT ExpandedCaptionRect() const { return m_expandedCaptionRect; }
  const OrvixItemDragPayload* DragPayload() const { return m_dragPayload.get(); }

 private:
  struct PayloadDeleter {
    void operator()(OrvixItemDragPayload* payload) const;
  };

  HRESULT OnMouseMove(LXMessage* message);
  HRESULT OnMouseEnter(LXMessage* message);
  HRESULT OnMouseLeave(LXMessage* message);
  HRESULT OnLButtonDown(LXMessage* message);
  HRESULT OnLButtonUp(LXMessage* message);
  HRESULT OnRButtonDown(LXMessage* message);
  HRESULT OnRButtonUp(LXMessage* message);
  HRESULT OnBeginDrag(LXMessage* message);
  HRESULT OnEndDrag(LXMessage* message);
  HRESULT OnPaint(LXMessage* message);
  HRESULT OnHighlightGone(ILXElement* element);

  // The hover cursor inside the hit rectangle, else the arrow; whether inside.
  bool ApplyCursor(POINT point);
  void UpdateTooltip();
  void SetHoverBackground();
  void SetPressedBackground();
  void RestoreBackground();
  void EnsureProgressBar();
  void RemoveProgressBar();
  void ApplyAlpha(LONG alpha);
  // The caption's height in the expanded rectangle (the press's measure).
  int MeasureExpandedCaption();
  void DrawCaption(HCANVAS canvas, const RECT& origin);
  // The cell's rectangle on the screen, less the hit inset.
  bool HitRect(RECT* rect);
  static bool Inside(const RECT& rect, POINT point);

  UINT32 m_id = 0;
  UINT32 m_type = 0;
  LONG m_cellWidth = kCellWidth;
  LONG m_cellHeight = kCellHeight;
  LONG m_iconBoxWidth = kIconBox;
  LONG m_iconBoxHeight = kIconBox;
  LONG m_iconTop = kIconTop;
  LONG m_captionGap = kCaptionGap;
  UINT32 m_iconDrawOption = 0;
  UINT32 m_selected = 0;
  UINT32 m_highlight = 0;
  UINT32 m_tooltipEnabled = 1;
  UINT32 m_singleLineCaption = 1;
  UINT32 m_cut = 0;
  UINT32 m_dimmed = 0;
  UINT32 m_maskIcon = 1;
  UINT32 m_framedIcon = 0;
  UINT32 m_captionHidden = 0;
  UINT32 m_expanded = 0;
  UINT32 m_dragging = 0;
  CZRStringW m_iconPath;
  CZRStringW m_caption;
  CZRStringW m_multiDragText;
  UINT32 m_placeMode = 2;
  CZRStringW m_statusTip;
  CZRStringW m_overrideTip;
  CZRStringW m_captionTip;
  CZRStringW m_hoverCursor{u"hand"};
  POINT m_downPoint{0, 0};
  POINT m_upPoint{0, 0};
  DWORD m_lastClickTick = 0;
  UINT32 m_progressVisible = 1;
  UINT32 m_progress = 0;
  UINT32 m_pressed = 0;
  RECT m_captionRect = kCaptionRect;
  RECT m_expandedCaptionRect = kCaptionRect;
  CShadowText m_shadowText;
  CNormalText m_normalText;
  std::unique_ptr<CItemLogicBase> m_logic;
  ATL::CComPtr<CItemNotifyCtrl> m_badge;
  ATL::CComPtr<CItemLightCtrl> m_light;
  ATL::CComPtr<ILXProgress> m_progressBar;
  ATL::CComPtr<ILXTextObject> m_captionPainter;
  ATL::CComPtr<ILXMoveEffect> m_moveAnimation;
  CLXElementDestroyListenerPtr<COrvixItem> m_lightGone{this};
  std::unique_ptr<OrvixItemDragPayload, PayloadDeleter> m_dragPayload;
};
