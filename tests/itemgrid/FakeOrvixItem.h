// A cell with the real interface for the grid's tests: it keeps what it is
// told (id, kind, caption, icon path, selection, cut, dimmed, highlight, the
// icon's frame and mask, the caption's lines, the hover cursor) and
// records moves, and it is made by the platform core like the real one
// (FakeOrvixItemClass registers it under the cell's class id).
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "atl/atlcom.h"
#include "core/LXCustomControl.h"
#include "itemgrid/IOrvixItem.h"
#include "winapi/com_sim.h"

namespace pandrel::test {

// What every fake cell did, for the whole test (reset by FakeOrvixItemClass).
struct FakeCellLog {
  int created = 0;
  int destroyed = 0;
  // While set, Create returns E_FAIL before the base class runs, so created stays as it was and
  // the cell gets no parent or size.
  bool failCreate = false;
  // Captions from all the fakes in call order, repeats included; a null caption is logged as an
  // empty string.
  std::vector<std::u16string> captions;
};
// The static of an inline function is one object for the whole program, so tests and fakes in
// different source files share this log. It outlives a single test, which is why the
// FakeOrvixItemClass constructor assigns a fresh one.
inline FakeCellLog& CellLog() {
  static FakeCellLog log;
  return log;
}

struct CellMove {
  POINT from;
  POINT to;
};

class ATL_NO_VTABLE FakeOrvixItem : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
                                    public TLXCustomControl<IOrvixItem, ILXControl> {
  typedef TLXCustomControl<IOrvixItem, ILXControl> Base;

 public:
  BEGIN_COM_MAP(FakeOrvixItem)
    COM_INTERFACE_ENTRY(IOrvixItem)
    COM_INTERFACE_ENTRY_CHAIN(Base)
  END_COM_MAP()

  // The fake behind an interface pointer the tests got from the grid.
  static FakeOrvixItem* Of(IOrvixItem* cell) { return static_cast<FakeOrvixItem*>(cell); }

  // The count goes up only once the base has created the element. The 82 by 86 size set after that
  // is what GetIconRect and GetTextRect work from, so a cell has usable rectangles before anyone
  // places it.
  STDMETHODIMP Create(ILXElement* parent, DWORD flags) override {
    if (CellLog().failCreate) return E_FAIL;
    const HRESULT hr = Base::Create(parent, flags);
    if (SUCCEEDED(hr)) {
      ++CellLog().created;
      (void)SetSize(82, 86);
    }
    return hr;
  }
  // Marks both the shared log and this object. A test that still holds a reference can read the
  // flag on the cell after its destruction, while the log only gives the total.
  STDMETHODIMP OnDestroy() override {
    ++CellLog().destroyed;
    destroyed = true;
    return Base::OnDestroy();
  }

  STDMETHODIMP get_Id(UINT32* value) override { return Out(value, id); }
  STDMETHODIMP put_Id(UINT32 value) override {
    id = value;
    return S_OK;
  }
  STDMETHODIMP get_Type(UINT32* value) override { return Out(value, type); }
  STDMETHODIMP put_Type(UINT32 value) override {
    type = value;
    return S_OK;
  }
  STDMETHODIMP get_Caption(BSTR* value) override { return OutText(value, caption); }
  STDMETHODIMP put_Caption(BSTR value) override {
    caption = value != nullptr ? value : u"";
    CellLog().captions.push_back(caption);
    return S_OK;
  }
  STDMETHODIMP get_IconPath(BSTR* value) override { return OutText(value, iconPath); }
  STDMETHODIMP put_IconPath(BSTR value) override {
    iconPath = value != nullptr ? value : u"";
    // Counts calls, not changes, so setting the same path twice adds two.
    ++iconPathCalls;
    return S_OK;
  }
  STDMETHODIMP get_Selected(UINT32* value) override { return Out(value, selected); }
  STDMETHODIMP put_Selected(UINT32 value) override {
    selected = value;
    ++selectedCalls;
    return S_OK;
  }
  STDMETHODIMP get_Cut(UINT32* value) override { return Out(value, cut); }
  STDMETHODIMP put_Cut(UINT32 value) override {
    cut = value;
    return S_OK;
  }
  STDMETHODIMP get_Dimmed(UINT32* value) override { return Out(value, dimmed); }
  STDMETHODIMP put_Dimmed(UINT32 value) override {
    dimmed = value;
    return S_OK;
  }
  STDMETHODIMP get_Highlight(UINT32* value) override { return Out(value, highlight); }
  STDMETHODIMP put_Highlight(UINT32 value) override {
    highlight = value;
    highlightCalls.push_back(value);
    return S_OK;
  }
// The getter answers E_NOTIMPL until the setter has run, so a test can tell a cell that was never
// told from one that was told 0.
#define FAKE_CELL_KEPT_U32(Name, member)                                                \
  STDMETHODIMP get_##Name(UINT32* value) override { return OutSet(value, member); } \
  STDMETHODIMP put_##Name(UINT32 value) override {                                  \
    member = value;                                                                 \
    return S_OK;                                                                    \
  }
  FAKE_CELL_KEPT_U32(MaskIcon, maskIcon)
  FAKE_CELL_KEPT_U32(FramedIcon, framedIcon)
  FAKE_CELL_KEPT_U32(SingleLineCaption, singleLineCaption)
#undef FAKE_CELL_KEPT_U32
  STDMETHODIMP get_HoverCursor(BSTR* value) override {
    return hoverCursor ? OutText(value, *hoverCursor) : E_NOTIMPL;
  }
  STDMETHODIMP put_HoverCursor(BSTR value) override {
    hoverCursor = value != nullptr ? value : u"";
    return S_OK;
  }
  STDMETHODIMP AnimateMove(INT32 fromX, INT32 fromY, INT32 toX, INT32 toY) override {
    // A move with equal ends is neither recorded nor applied. The comparison uses the arguments,
    // not the cell's present position, so such a call leaves the cell where it stands.
    if (fromX == toX && fromY == toY) return S_OK;
    moves.push_back(CellMove{POINT{fromX, fromY}, POINT{toX, toY}});
    // The slide is the framework's; the fake lands at once.
    return SetPosition(toX, toY);
  }
  STDMETHODIMP StopMoveAnimation() override {
    // Only counted: AnimateMove has already put the cell at its target, so there is no slide to
    // halt.
    ++stops;
    return S_OK;
  }
  STDMETHODIMP GetIconRect(RECT* rect) override {
    if (rect == nullptr) return E_FAIL;
    RECT r{};
    (void)GetRect(&r);
    // The 52 pixel icon is centred across the cell and starts 9 below its top. A cell 82 wide at
    // (100, 0) gives left 100 + (82 - 52) / 2 = 115 and right 167, with top 9 and bottom 61.
    rect->left = r.left + ((r.right - r.left) - 52) / 2;
    rect->top = r.top + 9;
    rect->right = rect->left + 52;
    rect->bottom = rect->top + 52;
    return S_OK;
  }
  STDMETHODIMP GetTextRect(RECT* rect) override {
    if (rect == nullptr) return E_FAIL;
    // Offsets are from the cell's top left corner and ignore its size: a cell at (100, 0) gives
    // (107, 61) to (175, 83), beginning right at the icon's bottom edge.
    RECT r{};
    (void)GetRect(&r);
    *rect = RECT{r.left + 7, r.top + 61, r.left + 75, r.top + 83};
    return S_OK;
  }

// The members below are accepted but not kept: setters succeed and drop the value, getters return
// E_NOTIMPL and leave the output untouched.
#define FAKE_CELL_U32(Name)                                       \
  STDMETHODIMP get_##Name(UINT32*) override { return E_NOTIMPL; } \
  STDMETHODIMP put_##Name(UINT32) override { return S_OK; }
#define FAKE_CELL_TEXT(Name)                                    \
  STDMETHODIMP get_##Name(BSTR*) override { return E_NOTIMPL; } \
  STDMETHODIMP put_##Name(BSTR) override { return S_OK; }
  FAKE_CELL_U32(PlaceMode)
  FAKE_CELL_U32(CaptionHidden)
  FAKE_CELL_U32(IconDrawOption)
  FAKE_CELL_U32(ProgressVisible)
  FAKE_CELL_U32(Progress)
  FAKE_CELL_U32(TooltipEnabled)
  FAKE_CELL_TEXT(StatusTip)
  FAKE_CELL_TEXT(OverrideTip)
  FAKE_CELL_TEXT(CaptionTip)
#undef FAKE_CELL_U32
#undef FAKE_CELL_TEXT
  STDMETHODIMP get_IconSize(SIZE*) override { return E_NOTIMPL; }
  STDMETHODIMP put_IconSize(LONG, LONG) override { return S_OK; }
  STDMETHODIMP SetNotify(UINT32, IZRData*) override { return S_OK; }
  STDMETHODIMP GetIconTexture(HTEXTURE*) override { return E_NOTIMPL; }
  STDMETHODIMP DrawDragImage(HCANVAS, UINT32, POINT*) override { return E_NOTIMPL; }
  STDMETHODIMP ResetCaption() override { return S_OK; }

  RECT Rect() {
    RECT r{};
    (void)GetRect(&r);
    return r;
  }
  POINT Position() {
    const RECT r = Rect();
    return POINT{r.left, r.top};
  }

  UINT32 id = 0;
  UINT32 type = 0;
  // Not empty, so a cell whose caption was never set differs from one that was given an empty
  // caption.
  std::u16string caption = u"default";
  std::u16string iconPath;
  int iconPathCalls = 0;
  UINT32 selected = 0;
  int selectedCalls = 0;
  UINT32 cut = 0;
  UINT32 dimmed = 0;
  UINT32 highlight = 0;
  std::vector<UINT32> highlightCalls;
  // Unset until the cell is told.
  std::optional<UINT32> maskIcon;
  std::optional<UINT32> framedIcon;
  std::optional<UINT32> singleLineCaption;
  std::optional<std::u16string> hoverCursor;
  // Moves with different ends, oldest first; plain SetPosition calls do not appear here.
  std::vector<CellMove> moves;
  int stops = 0;
  bool destroyed = false;

 private:
  static HRESULT Out(UINT32* out, UINT32 value) {
    if (out == nullptr) return E_INVALIDARG;
    *out = value;
    return S_OK;
  }
  static HRESULT OutSet(UINT32* out, const std::optional<UINT32>& value) {
    // The unset case is decided first, so a null output gives E_INVALIDARG only once a value has
    // been stored.
    return value ? Out(out, *value) : E_NOTIMPL;
  }
  static HRESULT OutText(BSTR* out, const std::u16string& value) {
    // Each call allocates a new string that the caller owns and must free with SysFreeString.
    if (out == nullptr) return E_INVALIDARG;
    *out = SysAllocString(value.c_str());
    return S_OK;
  }
};

// The factory the platform core reaches through CoCreateInstance.
class FakeOrvixItemFactory : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>, public IClassFactory {
 public:
  BEGIN_COM_MAP(FakeOrvixItemFactory)
    COM_INTERFACE_ENTRY(IClassFactory)
  END_COM_MAP()
  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    ATL::CComObject<FakeOrvixItem>* cell = nullptr;
    HRESULT hr = ATL::CComObject<FakeOrvixItem>::CreateInstance(&cell);
    if (FAILED(hr)) return hr;
    // CComObject's CreateInstance hands back an object with a reference count of zero. This
    // temporary reference keeps it alive through QueryInterface; the Release then leaves the
    // caller's reference as the owner, or deletes the cell if the interface was refused.
    cell->AddRef();
    hr = cell->QueryInterface(iid, out);
    cell->Release();
    return hr;
  }
  STDMETHODIMP LockServer(BOOL) override { return S_OK; }
};

// Registers the fake under the cell's class id for its lifetime (a test
// fixture's member, made after the platform root) and resets the log.
class FakeOrvixItemClass {
 public:
  FakeOrvixItemClass() {
    // Clears the counts, the captions and failCreate, so a test must set failCreate after
    // constructing this object.
    CellLog() = FakeCellLog{};
    ATL::CComObject<FakeOrvixItemFactory>* factory = nullptr;
    EXPECT_EQ(S_OK, ATL::CComObject<FakeOrvixItemFactory>::CreateInstance(&factory));
    // Takes the first reference on the new factory, whose count starts at zero, and drops it when
    // the constructor ends.
    ATL::CComPtr<IClassFactory> hold(factory);
    m_cookie = sim::com::RegisterClassObject(CLSID_OrvixItem, hold);
    EXPECT_NE(m_cookie, 0u);
  }
  ~FakeOrvixItemClass() { Revoke(); }
  // A copy would hold the same cookie and revoke the registration a second time.
  FakeOrvixItemClass(const FakeOrvixItemClass&) = delete;
  FakeOrvixItemClass& operator=(const FakeOrvixItemClass&) = delete;

  // Can be called before the destructor to end the registration early; zeroing the cookie makes
  // later calls do nothing.
  void Revoke() {
    if (m_cookie != 0) sim::com::RevokeClassObject(m_cookie);
    m_cookie = 0;
  }

 private:
  DWORD m_cookie = 0;
};

}  // namespace pandrel::test
