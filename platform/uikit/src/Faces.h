// The COM faces of the element interfaces: one template per interface
// level, each implementing that level's methods over ElementCore for any
// interface I derived from it (ILXFrame's methods are written once and serve
// ILXFrame, ILXControl, ILXButton, ILXPopupWin ...). The faces only convert
// arguments and results; the behaviour is ElementCore's. Inside a face the
// core is reached through Self(), never by an unqualified call, because the
// COM methods and the core's share names.
#pragma once

#include "ElementCore.h"
#include "Log.h"
#include "TearOffs.h"
#include "Window.h"
#include "sharedkit/ZRData.h"
#include "uikit/LXObjects.h"
#include "uikit/LXWindow.h"

namespace uikit {

// QueryFace's answer for one interface of a face: the pointer with a
// reference added, or false for another iid.
template <class I, class T>
bool Answer(T* self, REFIID iid, void** out) {
  // A mismatch leaves *out untouched, so the caller can try its next interface with the same out
  // pointer.
  if (out == nullptr || iid != __uuidof(I)) return false;
  *out = static_cast<I*>(self);
  // The reference goes on the core's count, the same one that AddRef and Release of the face use,
  // so the caller gives it back with an ordinary Release.
  self->AddRefCore();
  return true;
}

// Animator.cpp: an effect object played on an element, and the stop of all of them.
void PlayEffectOn(ElementCore* core, IUnknown* effect, HRESULT* result);
void StopEffectsOn(ElementCore* core);

template <class I>
class ElementFace : public I, public ElementCore {
 public:
  // The level steers behaviour outside the faces too: on a mouse press, Input.cpp walks up from
  // the element hit and gives the focus to the nearest one whose level is Control.
  ElementFace(const CLSID& clsid, ElementLevel level) : ElementCore(clsid, level) {}

  // The reference type makes name lookup start in ElementCore. Without it, a call such as
  // SetRect(rect) inside the COM method of that name would find the COM method again.
  ElementCore& Self() { return *this; }
  // The cast goes through I, so the result is the ILXElement inside this object's own interface.
  // SetOuterElement relies on that when it compares pointers.
  ILXElement* OwnFace() override { return static_cast<I*>(this); }

  // IUnknown, IDispatch
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override { return QueryFace(iid, out); }
  // Both counting methods forward to the core, so references taken through a COM pointer and those
  // taken by AddRefCore in QueryFace balance each other.
  STDMETHODIMP_(ULONG) AddRef() override { return AddRefCore(); }
  STDMETHODIMP_(ULONG) Release() override { return ReleaseCore(); }
  UIKIT_DISPATCH_STUBS

  // ILXElement
  STDMETHODIMP Create(ILXElement* parent, DWORD flags) override {
    return Self().CreateDefault(parent, flags);
  }
  STDMETHODIMP IsCreated(BOOL* created) override {
    if (created == nullptr) return E_POINTER;
    *created = Self().IsCreated() ? TRUE : FALSE;
    return S_OK;
  }
  STDMETHODIMP Destroy() override { return Self().Destroy(); }
  // Runs the core's TearDown directly and reports S_OK, while Destroy goes through the core's
  // Destroy and passes on its result.
  STDMETHODIMP OnDestroy() override {
    Self().TearDown();
    return S_OK;
  }
  STDMETHODIMP SetOuterElement(ILXElement* outer) override {
    // An element named as its own outer is stored as having none, so the outer link does not point
    // back at the element itself. Both sides of the comparison are ILXElement pointers, which
    // makes it a plain identity test.
    Self().SetOuter(outer == OwnFace() ? nullptr : outer);
    return S_OK;
  }
  STDMETHODIMP GetOuterElement(ILXElement** outer) override {
    return OutInterface(Self().Outer(), outer);
  }
  // Hands out OwnFace, not PublicFace, so the caller reaches this very object even when an outer
  // element is set.
  STDMETHODIMP GetFrameworkElement(ILXElement** element) override {
    return OutInterface(OwnFace(), element);
  }
  STDMETHODIMP GetClassId(CLSID* clsid) override {
    if (clsid == nullptr) return E_POINTER;
    *clsid = Self().ClassId();
    return S_OK;
  }
  STDMETHODIMP GetParentElement(ILXElement** parent) override {
    // With no parent, OutInterface receives null and settles the result. GetParentFrame below
    // differs: it answers E_FAIL in that case.
    ElementCore* p = Self().Parent();
    return OutInterface(p ? p->PublicFace() : nullptr, parent);
  }
  STDMETHODIMP GetChildElementByName(LPCWSTR name, ILXElement** child) override {
    if (child == nullptr) return E_POINTER;
    *child = nullptr;
    // By now *child is already null, so this return and the failed search below both leave the
    // caller with a null pointer rather than a stale one.
    if (name == nullptr || *name == 0) return E_INVALIDARG;
    ElementCore* found = Self().FindByName(name);
    // A name that is not found is a failure, E_FAIL, not a success with a null child, and it
    // leaves a log line naming both the element and the name searched for.
    if (found == nullptr) {
      UIKIT_LOG(1, u"\"%s\" has no child named \"%s\"", Self().Name().c_str(), name);
      return E_FAIL;
    }
    return OutInterface(found->PublicFace(), child);
  }
  STDMETHODIMP AddDestroyListener(ILXElementDestroyListener* listener) override {
    if (listener == nullptr) return E_INVALIDARG;
    // A destroyed element refuses new listeners with E_FAIL, so the caller learns that its
    // registration did not take place.
    if (Self().IsDestroyed()) return E_FAIL;
    Self().DestroyListeners().Add(listener);
    return S_OK;
  }
  STDMETHODIMP RemoveDestroyListener(ILXElementDestroyListener* listener) override {
    // S_FALSE still passes SUCCEEDED, so a caller that must know whether the listener had been
    // registered has to compare with S_OK.
    return Self().DestroyListeners().Remove(listener) ? S_OK : S_FALSE;
  }
  STDMETHODIMP SetName(LPCWSTR name) override {
    Self().SetName(TextOf(name));
    return S_OK;
  }
  STDMETHODIMP GetName(BSTR* name) override { return OutText(Self().Name(), name); }
  STDMETHODIMP SetData(IZRData* data) override {
    Self().SetData(data);
    return S_OK;
  }
  STDMETHODIMP GetData(IZRData** data) override { return OutInterface(Self().Data(), data); }
};

// The base class depends on I, and unqualified names are not looked up in a dependent base. That
// is why each face from here on needs its using-declaration for Self, and why the window faces
// write this->m_window.
template <class I>
class FrameFace : public ElementFace<I> {
 public:
  using ElementFace<I>::ElementFace;
  using ElementFace<I>::Self;

  // QueryInterface calls this virtual, so the search starts at the most derived face and steps
  // down one level at a time. A StandardWinFace asked for ILXControl misses in the standard,
  // floating, popup and window faces and matches in ControlFace. A null out matches at none of
  // these levels and falls through to the core. A new level must override QueryFace and end by
  // calling its base's version, or the interfaces below it can no longer be reached.
  HRESULT QueryFace(REFIID iid, void** out) override {
    if (out != nullptr && iid == __uuidof(ILXFrame)) {
      *out = static_cast<ILXFrame*>(this);
      Self().AddRefCore();
      return S_OK;
    }
    return ElementFace<I>::QueryFace(iid, out);
  }

  // visibility and drawing
  STDMETHODIMP Show(int command) override {
    Self().ShowCommand(command);
    return S_OK;
  }
  // The DWORD is ignored: each call marks the element as a whole dirty, whatever flags are passed.
  STDMETHODIMP Redraw(DWORD) override {
    Self().MarkDirty();
    return S_OK;
  }
  STDMETHODIMP GetHidden(BOOL* hidden) override {
    if (hidden == nullptr) return E_POINTER;
    *hidden = Self().IsHidden() ? TRUE : FALSE;
    return S_OK;
  }
  STDMETHODIMP SetHidden(BOOL hidden) override {
    // BOOL is an integer, so callers may pass values other than TRUE. Comparing with FALSE makes
    // 1, 2 and -1 alike mean hidden. The other BOOL setters convert the same way.
    Self().SetHidden(hidden != FALSE);
    return S_OK;
  }
  STDMETHODIMP IsVisible(BOOL* visible) override {
    if (visible == nullptr) return E_POINTER;
    *visible = Self().IsVisible() ? TRUE : FALSE;
    return S_OK;
  }
  STDMETHODIMP SetEnabled(BOOL enabled) override {
    Self().SetEnabled(enabled != FALSE);
    return S_OK;
  }
  STDMETHODIMP GetEnabled(BOOL* enabled) override {
    if (enabled == nullptr) return E_POINTER;
    *enabled = Self().IsEnabled() ? TRUE : FALSE;
    return S_OK;
  }
  STDMETHODIMP SetAlpha(LONG alpha) override {
    Self().SetAlpha(alpha);
    return S_OK;
  }
  STDMETHODIMP GetAlpha(LONG* alpha) override {
    if (alpha == nullptr) return E_POINTER;
    *alpha = Self().Alpha();
    return S_OK;
  }

  // children
  STDMETHODIMP AddChild(ILXElement* child, DWORD) override {
    if (child == nullptr) return E_INVALIDARG;
    // The core gets -1 here, an index that InsertChild below cannot pass on because it raises
    // negative values to 0. The DWORD is not used.
    return Self().InsertChild(child, -1);
  }
  STDMETHODIMP InsertChild(ILXElement* child, LONG index) override {
    if (child == nullptr) return E_INVALIDARG;
    // A negative index means the front: -3 becomes 0. An index past the last child goes to the
    // core unchanged.
    return Self().InsertChild(child, index < 0 ? 0 : index);
  }
  STDMETHODIMP RemoveChild(ILXElement* child) override {
    ElementCore* core = ElementCore::FromElement(child);
    // The core works on ElementCore pointers, so an element that FromElement finds no core for is
    // rejected here and does not reach the core's RemoveChild.
    if (core == nullptr) return E_INVALIDARG;
    return Self().RemoveChild(core);
  }
  STDMETHODIMP RemoveAllChildren() override {
    Self().RemoveAllChildren();
    return S_OK;
  }
  STDMETHODIMP GetChildAt(LONG index, ILXElement** child) override {
    if (child == nullptr) return E_POINTER;
    *child = nullptr;
    // With three children, 0 to 2 pass, while -1 and 3 give E_INVALIDARG. The check must stay
    // ahead of ChildAt, whose result is dereferenced at once.
    if (index < 0 || static_cast<size_t>(index) >= Self().ChildCount()) return E_INVALIDARG;
    return OutInterface(Self().ChildAt(static_cast<size_t>(index))->PublicFace(), child);
  }
  STDMETHODIMP GetChildCount(LONG* count) override {
    if (count == nullptr) return E_POINTER;
    *count = static_cast<LONG>(Self().ChildCount());
    return S_OK;
  }
  STDMETHODIMP GetChildIndex(ILXElement* child, LONG* index) override {
    if (index == nullptr) return E_POINTER;
    *index = Self().IndexOf(ElementCore::FromElement(child));
    // For an element that is not a child, *index holds a negative number and the result is
    // S_FALSE. Since SUCCEEDED accepts that, callers should look at the index or compare with
    // S_OK.
    return *index >= 0 ? S_OK : S_FALSE;
  }
  STDMETHODIMP GetParentFrame(ILXFrame** frame) override {
    if (frame == nullptr) return E_POINTER;
    *frame = nullptr;
    ElementCore* parent = Self().Parent();
    if (parent == nullptr) return E_FAIL;
    // The query both converts the pointer and adds the caller's reference. If the parent's face
    // does not offer ILXFrame, the query's own error code is returned.
    return parent->PublicFace()->QueryInterface(__uuidof(ILXFrame),
                                                reinterpret_cast<void**>(frame));
  }
  STDMETHODIMP SetZOrder(LONG z) override {
    Self().SetZOrder(z);
    return S_OK;
  }
  STDMETHODIMP GetZOrder(LONG* z) override {
    if (z == nullptr) return E_POINTER;
    // The z order reported is the element's current position among its parent's children, looked
    // up on each call and not kept as a number. The first child reports 0, and so does an element
    // without a parent.
    ElementCore* parent = Self().Parent();
    *z = parent ? parent->IndexOf(&Self()) : 0;
    return S_OK;
  }

  // geometry
  STDMETHODIMP SetRect(RECT rect) override {
    Self().SetRect(rect);
    return S_OK;
  }
  STDMETHODIMP SetRectValues(LONG left, LONG top, LONG right, LONG bottom) override {
    Self().SetRect(RECT{left, top, right, bottom});
    return S_OK;
  }
  STDMETHODIMP GetRect(RECT* rect) override {
    if (rect == nullptr) return E_POINTER;
    *rect = Self().Rect();
    return S_OK;
  }
  STDMETHODIMP GetScreenRect(RECT* rect) override {
    if (rect == nullptr) return E_POINTER;
    *rect = Self().ScreenRect();
    return S_OK;
  }
  STDMETHODIMP GetClientRect(RECT* rect) override {
    if (rect == nullptr) return E_POINTER;
    // The client rectangle starts at 0,0 wherever the element sits: one of 100 by 50 gives {0, 0,
    // 100, 50}.
    const SIZE size = Self().Size();
    *rect = RECT{0, 0, size.cx, size.cy};
    return S_OK;
  }
  STDMETHODIMP GetSize(SIZE* size) override {
    if (size == nullptr) return E_POINTER;
    *size = Self().Size();
    return S_OK;
  }
  STDMETHODIMP SetSize(LONG cx, LONG cy) override {
    const RECT r = Self().Rect();
    // The top left corner stays and the far edges move: {10, 20, 110, 70} with SetSize(40, 30)
    // becomes {10, 20, 50, 50}. It goes through the core's SetRect, so a resize takes the same
    // path as any other change of rectangle.
    Self().SetRect(RECT{r.left, r.top, r.left + cx, r.top + cy});
    return S_OK;
  }
  STDMETHODIMP SetPosition(LONG x, LONG y) override {
    const RECT r = Self().Rect();
    // The size is worked out from the old edges and carried along: {10, 20, 110, 70} with
    // SetPosition(5, 5) becomes {5, 5, 105, 55}.
    Self().SetRect(RECT{x, y, x + (r.right - r.left), y + (r.bottom - r.top)});
    return S_OK;
  }
  STDMETHODIMP ScreenToClient(POINT* point) override {
    if (point == nullptr) return E_POINTER;
    // The point is changed in place. With the client origin at screen (300, 200), screen point
    // (310, 225) becomes (10, 25), and ClientToScreen adds the same origin to undo it.
    const POINT origin = Self().ClientOrigin();
    point->x -= origin.x;
    point->y -= origin.y;
    return S_OK;
  }
  STDMETHODIMP ClientToScreen(POINT* point) override {
    if (point == nullptr) return E_POINTER;
    const POINT origin = Self().ClientOrigin();
    point->x += origin.x;
    point->y += origin.y;
    return S_OK;
  }
  STDMETHODIMP HitTest(POINT screenPoint, ILXElement** element) override {
    if (element == nullptr) return E_POINTER;
    // The point is in screen coordinates and goes to the core as it is. A miss hands null to
    // OutInterface.
    ElementCore* hit = Self().HitTest(screenPoint);
    return OutInterface(hit ? hit->PublicFace() : nullptr, element);
  }

  // layout
  STDMETHODIMP GetLayoutRecord(LXLayoutRecord* record) override {
    if (record == nullptr) return E_POINTER;
    *record = Self().LayoutRecord();
    return S_OK;
  }
  STDMETHODIMP SetLayoutRecord(LXLayoutRecord record) override {
    Self().SetLayoutRecord(record);
    return S_OK;
  }
  STDMETHODIMP SetAnchor(LPCWSTR anchor) override {
    Self().SetAnchor(TextOf(anchor));
    return S_OK;
  }
  STDMETHODIMP GetAnchor(BSTR* anchor) override { return OutText(Self().AnchorText(), anchor); }
  STDMETHODIMP SetMargins(RECT margins) override {
    Self().SetMargins(margins);
    return S_OK;
  }
  STDMETHODIMP GetMargins(RECT* margins) override {
    if (margins == nullptr) return E_POINTER;
    *margins = Self().Margins();
    return S_OK;
  }
  STDMETHODIMP SetStackMode(LONG mode, LONG spacing) override {
    Self().SetStackMode(mode, spacing);
    return S_OK;
  }
  STDMETHODIMP GetStackMode(LONG* mode, LONG* spacing) override {
    // Both pointers are tested before either value is written, so a failed call leaves both of the
    // caller's variables alone.
    if (mode == nullptr || spacing == nullptr) return E_POINTER;
    *mode = Self().StackMode();
    *spacing = Self().Spacing();
    return S_OK;
  }
  STDMETHODIMP SuspendLayout() override {
    Self().SuspendLayout();
    return S_OK;
  }
  STDMETHODIMP ResumeLayout() override {
    Self().ResumeLayout();
    return S_OK;
  }
  STDMETHODIMP UpdateLayout() override {
    Self().LayoutChildren();
    return S_OK;
  }

  // window
  STDMETHODIMP GetWindowHandle(HWND* hwnd) override {
    if (hwnd == nullptr) return E_POINTER;
    *hwnd = Self().WindowHandle();
    // On E_FAIL the caller's handle has still been written, as null.
    return *hwnd != nullptr ? S_OK : E_FAIL;
  }
  STDMETHODIMP GetHostWindow(ILXElement** window) override {
    ElementCore* root = Self().WindowRoot();
    return OutInterface(root ? root->PublicFace() : nullptr, window);
  }

  // pointer
  STDMETHODIMP SetCursor(LPCWSTR name) override {
    Self().SetCursor(TextOf(name));
    return S_OK;
  }
  STDMETHODIMP GetCursor(BSTR* name) override { return OutText(Self().Cursor(), name); }
  STDMETHODIMP SetTooltip(LPCWSTR text) override {
    Self().SetTooltip(TextOf(text));
    return S_OK;
  }
  STDMETHODIMP GetTooltip(BSTR* text) override { return OutText(Self().Tooltip(), text); }
  STDMETHODIMP SetMouseTransparent(BOOL transparent) override {
    Self().SetMouseTransparent(transparent != FALSE);
    return S_OK;
  }
  STDMETHODIMP GetMouseTransparent(BOOL* transparent) override {
    if (transparent == nullptr) return E_POINTER;
    *transparent = Self().IsMouseTransparent() ? TRUE : FALSE;
    return S_OK;
  }

  // attributes and options
  STDMETHODIMP SetAttributeInt(LPCWSTR name, LONG value) override {
    if (name == nullptr) return E_INVALIDARG;
    return Self().SetAttribute(name, ElementCore::AttributeValue(value));
  }
  STDMETHODIMP GetAttributeInt(LPCWSTR name, LONG* value) override {
    if (name == nullptr) return E_INVALIDARG;
    return Self().GetAttributeInt(name, value);
  }
  STDMETHODIMP SetAttributeText(LPCWSTR name, LPCWSTR value) override {
    if (name == nullptr) return E_INVALIDARG;
    return Self().SetAttribute(name, ElementCore::AttributeValue(TextOf(value)));
  }
  STDMETHODIMP GetAttributeText(LPCWSTR name, BSTR* value) override {
    if (value == nullptr) return E_POINTER;
    *value = nullptr;
    // *value was set to null before this test, so each failure from here on leaves a null BSTR,
    // which SysFreeString accepts.
    if (name == nullptr) return E_INVALIDARG;
    std::u16string text;
    // The text is read into a local string first, and a BSTR is made from it only once the core
    // has reported success.
    const HRESULT hr = Self().GetAttributeText(name, &text);
    if (FAILED(hr)) return hr;
    return OutText(text, value);
  }
  STDMETHODIMP RemoveAttribute(LPCWSTR name) override {
    if (name == nullptr) return E_INVALIDARG;
    return Self().RemoveAttribute(name);
  }
  STDMETHODIMP SetOption(DWORD option, LONG value) override {
    Self().SetOption(option, value);
    return S_OK;
  }
  STDMETHODIMP GetOption(DWORD option, LONG* value) override {
    if (value == nullptr) return E_POINTER;
    *value = Self().Option(option);
    return S_OK;
  }

  // skin
  STDMETHODIMP SetBackground(IUnknown* fill) override {
    Self().SetBackground(fill);
    return S_OK;
  }
  STDMETHODIMP GetBackground(IUnknown** fill) override {
    return OutInterface(Self().Background(), fill);
  }
  STDMETHODIMP SetContent(IUnknown* content) override {
    Self().SetContent(content);
    return S_OK;
  }
  STDMETHODIMP GetContent(IUnknown** content) override {
    return OutInterface(Self().Content(), content);
  }

  // effects
  STDMETHODIMP PlayEffect(IUnknown* effect) override {
    // PlayEffectOn reports through the pointer and returns nothing, so this initial value is the
    // answer if it leaves the result unset.
    HRESULT hr = E_FAIL;
    PlayEffectOn(&Self(), effect, &hr);
    return hr;
  }
  STDMETHODIMP StopEffects() override {
    StopEffectsOn(&Self());
    return S_OK;
  }
};

template <class I>
class ControlFace : public FrameFace<I> {
 public:
  using FrameFace<I>::FrameFace;
  using ElementFace<I>::Self;

  HRESULT QueryFace(REFIID iid, void** out) override {
    if (out != nullptr && iid == __uuidof(ILXControl)) {
      *out = static_cast<ILXControl*>(this);
      Self().AddRefCore();
      return S_OK;
    }
    return FrameFace<I>::QueryFace(iid, out);
  }

  STDMETHODIMP SetFocus() override {
    Self().SetFocusHere();
    return S_OK;
  }
  STDMETHODIMP KillFocus() override {
    // Besides answering S_FALSE when there is nothing to clear, this test guards the next line,
    // which dereferences WindowRoot() without a null check on the premise that a focused element
    // sits in a window.
    if (!Self().HasFocus()) return S_FALSE;
    return Self().WindowRoot()->FocusMgr().ClearFocus();
  }
  STDMETHODIMP HasFocus(BOOL* focused) override {
    if (focused == nullptr) return E_POINTER;
    *focused = Self().HasFocus() ? TRUE : FALSE;
    return S_OK;
  }
  STDMETHODIMP SetText(LPCWSTR text) override {
    Self().SetTextValue(TextOf(text));
    return S_OK;
  }
  STDMETHODIMP GetText(BSTR* text) override { return OutText(Self().Text(), text); }
  STDMETHODIMP GetControlState(DWORD* state) override {
    if (state == nullptr) return E_POINTER;
    *state = Self().ControlState();
    return S_OK;
  }
};

// The window levels keep their Win32 side in m_window, a WindowState, while rectangles, children
// and visibility stay with the core. The methods of this face and of those derived from it work on
// one or the other, and some need both in a fixed order.
template <class I>
class WinFace : public ControlFace<I> {
 public:
  WinFace(const CLSID& clsid, bool host) : ControlFace<I>(clsid, ElementLevel::Window) {
    // Set in the constructor, before a COM call can arrive, which is why the window methods use
    // m_window without a null test.
    this->m_window = std::make_unique<WindowState>(this, host);
    // A window stays hidden until it is shown.
    Self().InitHidden(true);
  }
  using ElementFace<I>::Self;

  HRESULT QueryFace(REFIID iid, void** out) override {
    if (out != nullptr && iid == __uuidof(ILXWin)) {
      *out = static_cast<ILXWin*>(this);
      Self().AddRefCore();
      return S_OK;
    }
    return ControlFace<I>::QueryFace(iid, out);
  }

  STDMETHODIMP AttachWindow(HWND hwnd) override { return this->m_window->Attach(hwnd); }
  STDMETHODIMP DetachWindow() override {
    this->m_window->Detach();
    return S_OK;
  }
  STDMETHODIMP ModifyStyle(DWORD remove, DWORD add, UINT swpFlags) override {
    // Called for its effect, as the returned handle is not used. Keep it ahead of ModifyStyle.
    Self().WindowHandle();
    // The first argument picks the style word: false for the ordinary style, true for the extended
    // one in ModifyStyleEx.
    return this->m_window->ModifyStyle(false, remove, add, swpFlags);
  }
  STDMETHODIMP ModifyStyleEx(DWORD remove, DWORD add, UINT swpFlags) override {
    Self().WindowHandle();
    return this->m_window->ModifyStyle(true, remove, add, swpFlags);
  }
  STDMETHODIMP GetStyle(DWORD* style) override {
    if (style == nullptr) return E_POINTER;
    *style = this->m_window->Style();
    return S_OK;
  }
  STDMETHODIMP GetExStyle(DWORD* exStyle) override {
    if (exStyle == nullptr) return E_POINTER;
    *exStyle = this->m_window->ExStyle();
    return S_OK;
  }
  STDMETHODIMP SetTitle(LPCWSTR title) override {
    this->m_window->SetTitle(TextOf(title));
    return S_OK;
  }
  STDMETHODIMP GetTitle(BSTR* title) override { return OutText(this->m_window->Title(), title); }
  STDMETHODIMP SetOwnerWindow(HWND owner) override {
    this->m_window->SetOwnerWindow(owner);
    return S_OK;
  }
  STDMETHODIMP Activate() override {
    HWND hwnd = Self().WindowHandle();
    if (hwnd == nullptr) return E_FAIL;
    SetActiveWindow(hwnd);
    return S_OK;
  }
  STDMETHODIMP IsActive(BOOL* active) override {
    if (active == nullptr) return E_POINTER;
    // GetActiveWindow returns null when the calling thread has no active window, so without the
    // null test a window that has no handle would compare equal and report itself active. For the
    // same reason of scope, a window that belongs to another thread reports FALSE.
    HWND hwnd = this->m_window->Handle();
    *active = hwnd != nullptr && GetActiveWindow() == hwnd ? TRUE : FALSE;
    return S_OK;
  }
  STDMETHODIMP BringToTop() override {
    HWND hwnd = Self().WindowHandle();
    if (hwnd == nullptr) return E_FAIL;
    // SWP_NOMOVE and SWP_NOSIZE make Windows ignore the four zeros, and SWP_NOACTIVATE raises the
    // window without activating it. Activate is the method for that.
    SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return S_OK;
  }
  STDMETHODIMP Close() override { return this->m_window->RequestClose(); }
};

template <class I>
class PopupWinFace : public WinFace<I> {
 public:
  // The popup levels are fixed as non-host windows here. The floating and standard faces inherit
  // this constructor, so they too take just a class id.
  PopupWinFace(const CLSID& clsid) : WinFace<I>(clsid, false) {}
  using ElementFace<I>::Self;

  HRESULT QueryFace(REFIID iid, void** out) override {
    if (out != nullptr && iid == __uuidof(ILXPopupWin)) {
      *out = static_cast<ILXPopupWin*>(this);
      Self().AddRefCore();
      return S_OK;
    }
    return WinFace<I>::QueryFace(iid, out);
  }

  STDMETHODIMP SetAutoHide(BOOL autoHide) override {
    this->m_window->SetAutoHide(autoHide != FALSE);
    return S_OK;
  }
  STDMETHODIMP GetAutoHide(BOOL* autoHide) override {
    if (autoHide == nullptr) return E_POINTER;
    *autoHide = this->m_window->AutoHide() ? TRUE : FALSE;
    return S_OK;
  }
  STDMETHODIMP RunModal(DWORD, LONG* result) override { return this->m_window->RunModal(result); }
  STDMETHODIMP EndModal(LONG result) override {
    // The result is handed over before the close is requested, so it is already in place whatever
    // the close sets off. The HRESULT returned tells only how the close request went.
    this->m_window->EndModal(result);
    return this->m_window->RequestClose();
  }
};

template <class I>
class FloatingWndFace : public PopupWinFace<I> {
 public:
  using PopupWinFace<I>::PopupWinFace;
  using ElementFace<I>::Self;

  HRESULT QueryFace(REFIID iid, void** out) override {
    if (out != nullptr && iid == __uuidof(ILXFloatingWnd)) {
      *out = static_cast<ILXFloatingWnd*>(this);
      Self().AddRefCore();
      return S_OK;
    }
    return PopupWinFace<I>::QueryFace(iid, out);
  }

  STDMETHODIMP ShowFloating(BOOL show, BOOL noActivate) override {
    // A false show hides the window whatever noActivate says. When showing, a true noActivate
    // picks SW_SHOWNA, which leaves the active window as it is, and a false one picks SW_SHOW,
    // which activates.
    Self().ShowCommand(!show ? SW_HIDE : (noActivate ? SW_SHOWNA : SW_SHOW));
    return S_OK;
  }
  STDMETHODIMP AttachPopup(HWND popup) override {
    HWND hwnd = Self().WindowHandle();
    // A missing handle of this window gives E_INVALIDARG as well, so that code does not always
    // mean that popup was a bad handle.
    if (hwnd == nullptr || !IsWindow(popup)) return E_INVALIDARG;
    // On a top-level window, GWLP_HWNDPARENT sets the owner, not the parent. Windows then keeps
    // the popup above this window, hides it when this one is minimized and destroys it along with
    // this one.
    SetWindowLongPtrW(popup, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(hwnd));
    return S_OK;
  }
  STDMETHODIMP SetTopMost(BOOL topMost) override {
    // As in ModifyStyle, the handle is asked for first and its value dropped, then the window
    // state makes the change.
    Self().WindowHandle();
    this->m_window->SetTopMost(topMost != FALSE);
    return S_OK;
  }
};

template <class I>
class StandardWinFace : public FloatingWndFace<I> {
 public:
  using FloatingWndFace<I>::FloatingWndFace;
  using ElementFace<I>::Self;

  HRESULT QueryFace(REFIID iid, void** out) override {
    if (out != nullptr && iid == __uuidof(ILXStandardWin)) {
      *out = static_cast<ILXStandardWin*>(this);
      Self().AddRefCore();
      return S_OK;
    }
    return FloatingWndFace<I>::QueryFace(iid, out);
  }

  STDMETHODIMP Minimize() override { return ShowIt(SW_MINIMIZE); }
  STDMETHODIMP Maximize() override { return ShowIt(SW_MAXIMIZE); }
  STDMETHODIMP Restore() override { return ShowIt(SW_RESTORE); }
  STDMETHODIMP SetResizable(BOOL resizable) override {
    this->m_window->SetResizable(resizable != FALSE);
    return S_OK;
  }
  STDMETHODIMP GetResizable(BOOL* resizable) override {
    if (resizable == nullptr) return E_POINTER;
    *resizable = this->m_window->Resizable() ? TRUE : FALSE;
    return S_OK;
  }
  STDMETHODIMP SetIcon(BOOL big, LPCWSTR path) override {
    // Building a string view from a null pointer is undefined behaviour, so a null path is passed
    // on as an empty view.
    this->m_window->SetIcon(big != FALSE, path != nullptr ? std::u16string_view(path) : std::u16string_view());
    return S_OK;
  }
  STDMETHODIMP GetIcon(BOOL big, BSTR* path) override {
    if (path == nullptr) return E_POINTER;
    *path = SysAllocString(this->m_window->Icon(big != FALSE).c_str());
    // SysAllocString makes a copy that the caller frees with SysFreeString. An empty path yields
    // an empty BSTR and S_OK, so a null result here means that memory ran out.
    return *path != nullptr ? S_OK : E_OUTOFMEMORY;
  }

 private:
  HRESULT ShowIt(int command) {
    // Unlike Show, which passes its command straight to the core, these three commands need a
    // window handle and fail with E_FAIL before anything changes when there is none.
    if (Self().WindowHandle() == nullptr) return E_FAIL;
    Self().ShowCommand(command);
    return S_OK;
  }
};

}  // namespace uikit
