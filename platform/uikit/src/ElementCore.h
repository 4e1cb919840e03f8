// ElementCore: the state and behaviour of one framework element, behind the
// COM faces of Faces.h. Every framework class (frame, button, window, menu,
// image object, ...) is an ElementCore; the class-specific behaviour comes
// through the virtual hooks below.
//
// Ownership: a parent holds a reference on each child's public face (the
// outer object of a custom element, else the element itself); a child knows
// its parent by a plain pointer, which the parent clears when it lets the
// child go. Everything else that outlives a call (hover, capture, focus,
// open menus) holds a WeakElement.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ComUtil.h"
#include "Listeners.h"
#include "TearOffs.h"
#include "uikit/LXElement.h"
#include "uikit/LXWindow.h"

struct IZRData;

namespace uikit {

class ElementCore;
class WindowState;

// A reference that does not keep the element alive; Get() is null once the
// element is gone.
class WeakElement {
 public:
  WeakElement() = default;
  explicit WeakElement(ElementCore* core);
  ElementCore* Get() const;
  void Reset() { m_anchor.reset(); }
  explicit operator bool() const { return Get() != nullptr; }

 private:
  struct Anchor;
  friend class ElementCore;
  std::shared_ptr<Anchor> m_anchor;
};

// What a class is, for QueryInterface levels, hit-testing and layout.
enum class ElementLevel { Object, Frame, Control, Window };

// Anchor edge bits.
enum AnchorBits : uint32_t {
  kAnchorLeft = 1,
  kAnchorTop = 2,
  kAnchorRight = 4,
  kAnchorBottom = 8,
  kAnchorHCenter = 16,
  kAnchorVCenter = 32,
};
// Parses an anchor text; nothing for an unknown word (which is logged).
uint32_t ParseAnchor(std::u16string_view text);

struct LiveCounter;

class ElementCore {
 public:
  ElementCore(const CLSID& clsid, ElementLevel level);
  virtual ~ElementCore();
  ElementCore(const ElementCore&) = delete;
  ElementCore& operator=(const ElementCore&) = delete;

  // ---- identity and lifetime
  virtual ILXElement* OwnFace() = 0;
  // The element handed out as sender and held by parents: the outer object
  // of a custom element, else the element itself.
  ILXElement* PublicFace() { return m_outer != nullptr ? m_outer : OwnFace(); }
  ULONG AddRefCore() { return ++m_refs; }
  ULONG ReleaseCore();
  // QueryInterface for every level; classes extend it for their interfaces.
  virtual HRESULT QueryFace(REFIID iid, void** out);
  // The framework element behind any element (an outer object included);
  // null for anything that is not ours.
  static ElementCore* FromElement(IUnknown* element);
  const CLSID& ClassId() const { return m_clsid; }
  ElementLevel Level() const { return m_level; }
  bool IsFrameLevel() const { return m_level != ElementLevel::Object; }
  bool IsControlLevel() const {
    return m_level == ElementLevel::Control || m_level == ElementLevel::Window;
  }
  bool IsWindowKind() const { return m_level == ElementLevel::Window; }
  ILXElement* Outer() const { return m_outer; }
  void SetOuter(ILXElement* outer) { m_outer = outer; }
  bool IsCreated() const { return m_life != Life::New; }
  bool IsDestroyed() const { return m_life == Life::Destroying || m_life == Life::Destroyed; }
  WeakElement Weak() { return WeakElement(this); }

  // ---- creation and teardown
  // The framework's creation notification (ILXElement::Create).
  HRESULT CreateDefault(ILXElement* parent, DWORD flags);
  // The destroy request (ILXElement::Destroy).
  HRESULT Destroy();
  // The framework's destruction notification: listeners, animations, focus,
  // window dropped. Runs once.
  void TearDown();

  // ---- tree
  ElementCore* Parent() const { return m_parent; }
  size_t ChildCount() const { return m_children.size(); }
  ElementCore* ChildAt(size_t index) const { return m_children[index].core; }
  ILXElement* ChildFaceAt(size_t index) const { return m_children[index].face; }
  LONG IndexOf(const ElementCore* child) const;
  // Inserts (index past the end or negative: appends). A child with another
  // parent leaves it first.
  HRESULT InsertChild(ILXElement* face, LONG index);
  HRESULT RemoveChild(ElementCore* child);
  void RemoveAllChildren();
  bool IsAncestorOf(const ElementCore* other) const;
  // Nearest level first.
  ElementCore* FindByName(std::u16string_view name);
  // The nearest window element at or above this one.
  ElementCore* WindowRoot();
  // Ancestors up to and including the window root (this first).
  std::vector<ElementCore*> BubbleChain();
  void SetZOrder(LONG z);

  const std::u16string& Name() const { return m_name; }
  void SetName(std::u16string_view name) { m_name = name; }
  IZRData* Data() const { return m_data; }
  void SetData(IZRData* data);

  // ---- geometry
  RECT Rect();
  void SetRect(RECT rect);
  SIZE Size();
  // Screen position of the element's client point (0, 0).
  POINT ClientOrigin();
  RECT ScreenRect();
  RECT Margins() const { return m_margins; }
  void SetMargins(const RECT& margins);
  uint32_t AnchorFlags() const { return m_anchorFlags; }
  const std::u16string& AnchorText() const { return m_anchorText; }
  void SetAnchor(std::u16string_view text);
  LXLayoutRecord LayoutRecord() const { return m_layout; }
  void SetLayoutRecord(const LXLayoutRecord& record);
  LONG StackMode() const { return m_stackMode; }
  LONG Spacing() const { return m_spacing; }
  void SetStackMode(LONG mode, LONG spacing);
  void SuspendLayout() { ++m_layoutSuspend; }
  void ResumeLayout();
  // Lays the children out now (anchors, layout records, stacking). Given
  // the child just inserted, only that one is placed where no other child's
  // place depends on it: in a frame that does not stack, or at a stack's end.
  void LayoutChildren(ElementCore* inserted = nullptr);
  // A child's placement rules changed: the parent (and a content-sized
  // grandparent) lays out again.
  void InvalidateParentLayout();
  // The size the element wants (layout mode 2).
  SIZE ContentSize(LONG availableWidth, LONG availableHeight);

  // ---- state
  bool IsHidden();
  void SetHidden(bool hidden);
  // ILXFrame::Show: a window passes the command to its window.
  void ShowCommand(int command);
  // The hidden flag a class starts with, before anything watches it.
  void InitHidden(bool hidden) { m_hidden = hidden; }
  // Not hidden and no ancestor hidden (up to the window, whose own flag
  // counts too).
  bool IsVisible();
  bool IsEnabled() const { return m_enabled; }
  void SetEnabled(bool enabled);
  LONG Alpha() const { return m_alpha; }
  void SetAlpha(LONG alpha);
  bool IsMouseTransparent() const { return m_mouseTransparent; }
  void SetMouseTransparent(bool value) { m_mouseTransparent = value; }
  const std::u16string& Cursor() const { return m_cursor; }
  void SetCursor(std::u16string_view name) { m_cursor = name; }
  const std::u16string& Tooltip() const { return m_tooltip; }
  void SetTooltip(std::u16string_view text) { m_tooltip = text; }
  bool IsDirty() const { return m_dirty; }
  void MarkDirty();
  // The renderer clears the flags of what it painted.
  void ClearDirtyTree();
  // Painted as part of its parent's window: any element but a window, and a
  // window element drawn in its host's window.
  bool PaintedWithParent() const;
  bool AnyDirty() const;

  // ---- attributes and options
  using AttributeValue = std::variant<LONG, std::u16string>;
  HRESULT SetAttribute(std::u16string_view name, AttributeValue value);
  HRESULT GetAttributeInt(std::u16string_view name, LONG* value);
  HRESULT GetAttributeText(std::u16string_view name, std::u16string* value);
  HRESULT RemoveAttribute(std::u16string_view name);
  void SetOption(DWORD option, LONG value) { m_options[option] = value; }
  LONG Option(DWORD option) const;

  IUnknown* Background() const { return m_background; }
  void SetBackground(IUnknown* fill);
  IUnknown* Content() const { return m_content; }
  void SetContent(IUnknown* content);

  // ---- messages and events
  static LXMessage MakeMessage(UINT id);
  // Raises a message on this element: it bubbles up to the window.
  // *handledOut (may be null): whether an element on the way took it.
  LXWORD RaiseMessage(LXMessage& message, BOOL* handledOut = nullptr);
  LXWORD RaiseMessage(UINT id, LXWORD word4 = 0, LXWORD word5 = 0);
  // One step of the bubbling at this element only (the renderer's 901 and
  // 936 are for the element that paints).
  LXWORD DeliverHere(LXMessage& message, BOOL* handled);
  // The element's own handling at one step of the bubbling.
  HRESULT HandleMessageDefault(ILXElement* sender, LXMessage* message, BOOL* handled,
                               LXWORD* result);
  void RaiseEvent(DWORD eventId, IUnknown* argument);
  // To this element's own listeners only.
  void RaiseEventHere(DWORD eventId, IUnknown* argument);

  ListenerList<ILXElementDestroyListener>& DestroyListeners() { return m_destroyListeners; }
  ListenerList<ILXMessageListener>& MessageListeners() { return m_messageListeners; }
  ListenerList<ILXEventListener>& EventListeners() { return m_eventListeners; }

  // ---- hit-testing (screen points)
  bool ContainsScreenPoint(POINT point);
  // The deepest element of the subtree that takes the point; null outside.
  ElementCore* HitTest(POINT point);

  // ---- windows (Window.cpp)
  WindowState* Window() const { return m_window.get(); }
  // The window the element is drawn in, made when it is first needed;
  // null when there is none.
  HWND WindowHandle();

  // ---- focus (Focus.cpp)
  // The focus manager of the element's window.
  void SetFocusHere();
  bool HasFocus();

  // ---- control state
  DWORD ControlState() const { return m_controlState; }
  void SetControlStateBit(DWORD bit, bool on);
  const std::u16string& Text() const { return m_text; }
  virtual void SetTextValue(std::u16string_view text);

  // ---- painting hook: after the class's own content the renderer asks the
  // element to paint itself into its rectangle of the canvas (unless a 901
  // handler took the paint).
  virtual void PaintSelf(void* canvas, const RECT& rect) {
    (void)canvas;
    (void)rect;
  }

  // Tear-offs of the secondary interfaces.
  MessageSupporterTearOff& MessageSupporter() { return m_messageSupporter; }
  MessageHandlerTearOff& MessageHandler() { return m_messageHandler; }
  EventSupporterTearOff& EventSupporter() { return m_eventSupporter; }
  FocusMgrTearOff& FocusMgr() { return m_focusMgr; }

 protected:
  // ---- class hooks
  // Called for every message at this element (sender may be a descendant).
  virtual void OnDefaultMessage(ILXElement* sender, LXMessage& message, BOOL* handled,
                                LXWORD* result);
  // After the framework's creation notification.
  virtual void OnCreated() {}
  // At the framework's destruction notification.
  virtual void OnTearDown() {}
  // The size a leaf wants in layout mode 2.
  virtual SIZE IntrinsicSize();
  // The element was just hidden or shown.
  virtual void OnHiddenChanged() {}
  // After the children were laid out (a class that places some children
  // itself does it here).
  virtual void OnLayout() {}
  // A child was just inserted or moved among the children.
  virtual void OnChildInserted(ElementCore* child) { (void)child; }

  std::unique_ptr<WindowState> m_window;  // window elements only
  std::u16string m_text;

 private:
  friend class WindowState;
  friend class WeakElement;

  struct Child {
    ElementCore* core;
    ComPtr<ILXElement> face;
  };
  enum class Life { New, Created, Destroying, Destroyed };

  void SetRectInternal(const RECT& rect, bool fromLayout);
  // Lays the children out and raises 1101 with the new and the old size.
  void AfterSizeChange(SIZE old);
  void HiddenChanged(bool hidden);
  RECT PlaceChild(ElementCore* child, LONG width, LONG height);
  // A visible child's place in a stacking frame of that size, from *pos
  // along the stack; *pos moves past it.
  RECT PlaceInStack(ElementCore* child, const SIZE& size, LONG* pos) const;
  void DropInputStateBelow();

  ULONG m_refs = 1;
  std::shared_ptr<WeakElement::Anchor> m_anchor;
  CLSID m_clsid;
  ElementLevel m_level;
  ILXElement* m_outer = nullptr;
  Life m_life = Life::New;
  bool m_tornDown = false;

  ElementCore* m_parent = nullptr;
  std::vector<Child> m_children;

  std::u16string m_name;
  ComPtr<IZRData> m_data;

  RECT m_rect{};
  RECT m_margins{};
  uint32_t m_anchorFlags = 0;
  std::u16string m_anchorText;
  LXLayoutRecord m_layout{LXLAYOUT_FIXED, 0, LXLAYOUT_FIXED, 0};
  LONG m_stackMode = 0;
  LONG m_spacing = 0;
  int m_layoutSuspend = 0;
  bool m_layoutPending = false;
  int m_layoutDepth = 0;

  bool m_hidden = false;
  bool m_enabled = true;
  bool m_mouseTransparent = false;
  bool m_dirty = true;
  LONG m_alpha = 255;
  DWORD m_controlState = 0;
  std::u16string m_cursor;
  std::u16string m_tooltip;
  std::map<std::u16string, AttributeValue, std::less<>> m_attributes;
  std::map<DWORD, LONG> m_options;
  ComPtr<IUnknown> m_background;
  ComPtr<IUnknown> m_content;

  ListenerList<ILXElementDestroyListener> m_destroyListeners;
  ListenerList<ILXMessageListener> m_messageListeners;
  ListenerList<ILXEventListener> m_eventListeners;

  MessageSupporterTearOff m_messageSupporter{this};
  MessageHandlerTearOff m_messageHandler{this};
  EventSupporterTearOff m_eventSupporter{this};
  FocusMgrTearOff m_focusMgr{this};
};

// Elements alive in the process (for leak checks in tests).
size_t LiveElementCount();

}  // namespace uikit
