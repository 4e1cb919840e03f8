/*
 * Implements the base of a tree of UI elements: lifetime, parent and child links, geometry,
 * layout, state, attributes and hit-testing. A parent owns its children through the face held in
 * each entry, while a child points back with a plain pointer that must be cleared when the link
 * ends. Changes to size, anchors, margins or visibility can lead to LayoutChildren, which works
 * out rectangles and applies them through SetRectInternal; that in turn raises messages whose
 * handlers may change the tree. Destroy notifies first, then TearDown empties the listener lists;
 * deletion follows when the last reference goes.
 */
#include "ElementCore.h"

#include <algorithm>
#include <atomic>
#include <cwctype>
#include <deque>
#include <utility>

#include "Animator.h"
#include "Input.h"
#include "Log.h"
#include "Window.h"
#include "sharedkit/ZRData.h"

namespace uikit {

// Shared between an element and the weak handles made from it. The element's destructor nulls the
// pointer, and the shared ownership keeps this record alive while a handle remains, so Get can
// answer null after the element is gone. It holds no reference on the element itself.
struct WeakElement::Anchor {
  ElementCore* core;
};

WeakElement::WeakElement(ElementCore* core) : m_anchor(core ? core->m_anchor : nullptr) {}

ElementCore* WeakElement::Get() const { return m_anchor ? m_anchor->core : nullptr; }

namespace {

// Counts constructed cores whose destructor has not run, so an element that was destroyed but is
// still referenced is included.
std::atomic<size_t> g_liveElements{0};

// Takes blanks at both ends, a sign, and decimal digits or 0x with hexadecimal ones. The output is
// written only on success, so a caller's value survives a failed parse.
bool ParseLong(std::u16string_view text, LONG* value) {
  size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
    negative = text[i] == u'-';
    ++i;
  }
  int base = 10;
  if (i + 1 < text.size() && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
    base = 16;
    i += 2;
  }
  if (i >= text.size()) return false;
  int64_t result = 0;
  for (; i < text.size(); ++i) {
    const char16_t c = text[i];
    int digit = -1;
    if (c >= u'0' && c <= u'9') digit = c - u'0';
    if (base == 16 && c >= u'a' && c <= u'f') digit = c - u'a' + 10;
    if (base == 16 && c >= u'A' && c <= u'F') digit = c - u'A' + 10;
    if (digit < 0) {
      if (c == u' ' || c == u'\t') break;
      return false;
    }
    result = result * base + digit;
    // Testing after each digit keeps the 64-bit sum far from overflow. The bound is the unsigned
    // 32-bit one, so "4294967295" passes and is stored as -1, and "0xFF000000" (4278190080) as
    // -16777216.
    if (result > 0xFFFFFFFFLL) return false;
  }
  for (; i < text.size(); ++i) {
    if (text[i] != u' ' && text[i] != u'\t') return false;
  }
  // Hexadecimal texts keep their 32 bits ("0xFF000000" is a colour).
  *value = static_cast<LONG>(static_cast<uint32_t>(negative ? -result : result));
  return true;
}

std::u16string DecimalText(LONG value) {
  std::string narrow = std::to_string(value);
  return std::u16string(narrow.begin(), narrow.end());
}

LONG Width(const RECT& r) { return r.right - r.left; }
LONG Height(const RECT& r) { return r.bottom - r.top; }

}  // namespace

size_t LiveElementCount() { return g_liveElements.load(); }

uint32_t ParseAnchor(std::u16string_view text) {
  uint32_t flags = 0;
  size_t start = 0;
  // The loop also runs with start equal to the size, which covers an empty text or a trailing
  // separator: the word is empty and adds no flag. After the last word end is the size, so start
  // becomes size + 1 and the loop stops. In "left, top" the comma and the blank enclose one such
  // empty word.
  while (start <= text.size()) {
    size_t end = text.find_first_of(u",| ", start);
    if (end == std::u16string_view::npos) end = text.size();
    std::u16string word(text.substr(start, end - start));
    for (auto& c : word) c = static_cast<char16_t>(std::towupper(c));
    if (word.empty()) {
    } else if (word == u"TOPLEFT") {
      flags |= kAnchorTop | kAnchorLeft;
    } else if (word == u"TOPRIGHT") {
      flags |= kAnchorTop | kAnchorRight;
    } else if (word == u"BOTTOMLEFT") {
      flags |= kAnchorBottom | kAnchorLeft;
    } else if (word == u"BOTTOMRIGHT") {
      flags |= kAnchorBottom | kAnchorRight;
    } else if (word == u"LEFT") {
      flags |= kAnchorLeft;
    } else if (word == u"RIGHT") {
      flags |= kAnchorRight;
    } else if (word == u"TOP") {
      flags |= kAnchorTop;
    } else if (word == u"BOTTOM") {
      flags |= kAnchorBottom;
    } else if (word == u"CENTER" || word == u"CENTRE") {
      flags |= kAnchorHCenter | kAnchorVCenter;
    } else if (word == u"HCENTER") {
      flags |= kAnchorHCenter;
    } else if (word == u"VCENTER") {
      flags |= kAnchorVCenter;
    } else if (word == u"FILL" || word == u"ALL") {
      flags |= kAnchorLeft | kAnchorTop | kAnchorRight | kAnchorBottom;
    } else {
      UIKIT_LOG(1, u"unknown anchor word \"%s\" ignored", word.c_str());
    }
    start = end + 1;
  }
  return flags;
}

// ---------------------------------------------------------------------------
// Identity and lifetime

ElementCore::ElementCore(const CLSID& clsid, ElementLevel level)
    : m_anchor(std::make_shared<WeakElement::Anchor>(WeakElement::Anchor{this})),
      m_clsid(clsid),
      m_level(level) {
  ++g_liveElements;
}

// The anchor is cleared first, so weak handles already answer null during the rest. The children
// are moved to a local list and lose their parent pointer before their faces are released: a child
// that outlives this element then holds no dangling parent, and one deleted by the release finds
// no half-destroyed list here.
ElementCore::~ElementCore() {
  m_anchor->core = nullptr;
  Animator::Instance().StopAllOf(this);
  std::vector<Child> children;
  children.swap(m_children);
  for (auto& child : children) child.core->m_parent = nullptr;
  children.clear();
  m_window.reset();
  --g_liveElements;
}

ULONG ElementCore::ReleaseCore() {
  // The count is copied to a local because the object, and m_refs with it, is gone after the
  // delete.
  const ULONG left = --m_refs;
  if (left == 0) delete this;
  return left;
}

// The level of the element decides which interfaces it admits to: a request above its level fails
// with E_NOINTERFACE and leaves the output null. The supporter faces are members of this object,
// so the reference taken is on the whole core.
HRESULT ElementCore::QueryFace(REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  if (iid == IID_IUnknown || iid == IID_IDispatch || iid == __uuidof(ILXElement)) {
    *out = OwnFace();
  } else if (IsFrameLevel() && iid == __uuidof(ILXMessageSupporter)) {
    *out = static_cast<ILXMessageSupporter*>(&m_messageSupporter);
  } else if (IsFrameLevel() && iid == __uuidof(ILXMessageHandler)) {
    *out = static_cast<ILXMessageHandler*>(&m_messageHandler);
  } else if (IsControlLevel() && iid == __uuidof(ILXEventSupporter)) {
    *out = static_cast<ILXEventSupporter*>(&m_eventSupporter);
  } else if (IsWindowKind() && iid == __uuidof(ILXFocusMgr)) {
    *out = static_cast<ILXFocusMgr*>(&m_focusMgr);
  } else {
    return E_NOINTERFACE;
  }
  AddRefCore();
  return S_OK;
}

// Returns a plain pointer without a reference: the local smart pointers release theirs on return,
// so the caller must keep the element alive by other means. Null stands both for a null input and
// for an object with no framework element behind it.
ElementCore* ElementCore::FromElement(IUnknown* element) {
  if (element == nullptr) return nullptr;
  ComPtr<ILXElement> face;
  if (FAILED(element->QueryInterface(__uuidof(ILXElement), reinterpret_cast<void**>(&face))) ||
      !face) {
    return nullptr;
  }
  if (auto* core = dynamic_cast<ElementCore*>(face.p)) return core;
  // A custom element: its framework element is the inner one.
  ComPtr<ILXElement> inner;
  // An element that names itself as its inner one was already tried by the cast above, so it ends
  // here.
  if (FAILED(face->GetFrameworkElement(&inner)) || !inner || inner.p == face.p) return nullptr;
  return dynamic_cast<ElementCore*>(inner.p);
}

// ---------------------------------------------------------------------------
// Creation and teardown

HRESULT ElementCore::CreateDefault(ILXElement* parent, DWORD flags) {
  (void)flags;
  if (IsDestroyed()) return E_FAIL;
  if (parent != nullptr) {
    ElementCore* parentCore = FromElement(parent);
    if (parentCore == nullptr || !parentCore->IsFrameLevel()) {
      UIKIT_LOG(1, u"Create: the parent of \"%s\" is not a framework frame", m_name.c_str());
      return E_INVALIDARG;
    }
    // Insertion comes before the change of life state, so a refused parent leaves the element as
    // it was. An element already under this parent keeps its place.
    if (m_parent != parentCore) {
      const HRESULT hr = parentCore->InsertChild(PublicFace(), -1);
      if (FAILED(hr)) return hr;
    }
  }
  // Creation may be asked for more than once, for example to set another parent; OnCreated runs
  // only on the first call. The state is changed before that hook, so code in it sees a created
  // element.
  const bool first = m_life == Life::New;
  m_life = Life::Created;
  if (IsWindowKind()) WindowHandle();
  if (first) OnCreated();
  return S_OK;
}

HRESULT ElementCore::Destroy() {
  if (IsDestroyed()) return S_OK;
  // The notifications may drop every outside reference.
  ComPtr<ILXElement> keep(PublicFace());
  m_life = Life::Destroying;

  // Children first, from the top of the z-order down.
  while (!m_children.empty()) {
    ElementCore* child = m_children.back().core;
    ComPtr<ILXElement> childKeep(m_children.back().face);
    child->Destroy();
    // Destroy normally unlinks the child itself. One that was already destroyed returns at once
    // and stays in the list, so it is removed here; without this the loop would not end.
    if (!m_children.empty() && m_children.back().core == child) (void)RemoveChild(child);
  }

  // The element's own listeners hear of it first, while their bindings stand.
  RaiseEventHere(LXE_DESTROYED, nullptr);

  // Each destroy listener once; one may remove others while it runs.
  for (const auto& entry : m_destroyListeners.Snapshot()) {
    if (!entry->alive) continue;
    // Cleared before the call, so a nested pass over the same entries skips this listener. The
    // local reference below keeps it alive if it removes itself while running.
    entry->alive = false;
    ComPtr<ILXElementDestroyListener> listener(entry->listener);
    listener->OnElementDestroy(PublicFace());
  }
  m_destroyListeners.Clear();

  // The destruction notification goes through the outer object, which
  // forwards it to us; the teardown runs even when it does not.
  PublicFace()->OnDestroy();
  TearDown();

  if (m_parent != nullptr) (void)m_parent->RemoveChild(this);
  m_life = Life::Destroyed;
  return S_OK;
}

void ElementCore::TearDown() {
  // Destroy calls this after OnDestroy, which may have led here already; the flag makes the second
  // run do nothing.
  if (m_tornDown) return;
  m_tornDown = true;
  OnTearDown();
  Animator::Instance().StopAllOf(this);
  DropInputStateBelow();
  m_messageListeners.Clear();
  m_eventListeners.Clear();
  m_destroyListeners.Clear();
  // These references are dropped now rather than in the destructor: if one of the objects referred
  // back to this element, the cycle would otherwise keep the count above zero and the destructor
  // would not run.
  m_data.Release();
  m_background.Release();
  m_content.Release();
  if (m_window) m_window->Close();
}

// ---------------------------------------------------------------------------
// Tree

LONG ElementCore::IndexOf(const ElementCore* child) const {
  // From the top: a tree is torn down from the last child, so a destroyed
  // child is found at once.
  for (size_t i = m_children.size(); i-- > 0;) {
    if (m_children[i].core == child) return static_cast<LONG>(i);
  }
  return -1;
}

// Places a child at an index, or at the end when the index is negative or too large. A child of
// another parent is taken from it first. The parent's own size is settled before its children are
// placed, because a parent sized by its content may change with the new child.
HRESULT ElementCore::InsertChild(ILXElement* face, LONG index) {
  if (!IsFrameLevel()) return E_FAIL;
  ElementCore* child = FromElement(face);
  if (child == nullptr) return E_INVALIDARG;
  // Only a child with children of its own can be above this one; a new
  // leaf (each element a layout builds) skips the walk up the tree.
  if (child == this || (!child->m_children.empty() && child->IsAncestorOf(this))) {
    UIKIT_LOG(1, u"an element cannot become a child of itself or of its own descendant");
    return E_INVALIDARG;
  }
  // Taking the child out of its old parent releases that parent's reference, which could be the
  // last one; this one carries the child across.
  ComPtr<ILXElement> keep(face);
  const bool moved = child->m_parent == this;
  if (moved) {
    const LONG old = IndexOf(child);
    Child entry = std::move(m_children[old]);
    m_children.erase(m_children.begin() + old);
    // The index counts places in the list before the erase, so a target behind the old place moves
    // down by one. With A, B, C, moving A to index 2 erases place 0, lowers the index to 1 and
    // gives B, A, C.
    if (index > old) --index;
    const size_t at = (index < 0 || static_cast<size_t>(index) > m_children.size())
                          ? m_children.size()
                          : static_cast<size_t>(index);
    m_children.insert(m_children.begin() + at, std::move(entry));
  } else {
    if (child->m_parent != nullptr) (void)child->m_parent->RemoveChild(child);
    const size_t at = (index < 0 || static_cast<size_t>(index) > m_children.size())
                          ? m_children.size()
                          : static_cast<size_t>(index);
    m_children.insert(m_children.begin() + at, Child{child, keep});
    child->m_parent = this;
  }
  MarkDirty();
  child->MarkDirty();
  // A child with fixed sizes and no anchors, in a parent that is not a stack, keeps the rectangle
  // it has, so no layout is needed.
  if (m_stackMode != 0 || child->m_anchorFlags != 0 ||
      child->m_layout.widthMode != LXLAYOUT_FIXED || child->m_layout.heightMode != LXLAYOUT_FIXED) {
    if (m_parent != nullptr && (m_layout.widthMode == LXLAYOUT_CONTENT ||
                                m_layout.heightMode == LXLAYOUT_CONTENT)) {
      InvalidateParentLayout();
    }
    // A child moved within a stack moves the ones after its old place too.
    LayoutChildren(moved ? nullptr : child);
  }
  OnChildInserted(child);
  return S_OK;
}

HRESULT ElementCore::RemoveChild(ElementCore* child) {
  if (IndexOf(child) < 0) return E_INVALIDARG;
  // A press dropped here is reported (908), and its handlers may change the
  // tree: the child's place is looked up afterwards.
  ComPtr<ILXElement> keepChild(child->PublicFace());
  child->DropInputStateBelow();
  const LONG index = IndexOf(child);
  // A handler run by the call above may have removed the child already. The caller's goal is then
  // met, so this counts as success.
  if (index < 0) return S_OK;
  // The face goes last: releasing it may delete the child.
  ComPtr<ILXElement> face = std::move(m_children[index].face);
  m_children.erase(m_children.begin() + index);
  child->m_parent = nullptr;
  MarkDirty();
  // Only in a stack does a sibling's place depend on the others; elsewhere the remaining children
  // stay where they are.
  if (m_stackMode != 0) {
    if (m_parent != nullptr && (m_layout.widthMode == LXLAYOUT_CONTENT ||
                                m_layout.heightMode == LXLAYOUT_CONTENT)) {
      InvalidateParentLayout();
    }
    LayoutChildren();
  }
  return S_OK;
}

void ElementCore::RemoveAllChildren() {
  while (!m_children.empty()) (void)RemoveChild(m_children.back().core);
}

bool ElementCore::IsAncestorOf(const ElementCore* other) const {
  for (const ElementCore* e = other ? other->m_parent : nullptr; e != nullptr; e = e->m_parent) {
    if (e == this) return true;
  }
  return false;
}

// Searches breadth-first, so the match nearest to this element wins, and the earlier sibling on
// the same level. The element itself is not tested, and names are compared with case. An empty
// name is refused at the start, as it would match the first unnamed element.
ElementCore* ElementCore::FindByName(std::u16string_view name) {
  if (name.empty()) return nullptr;
  std::deque<ElementCore*> queue;
  for (auto& child : m_children) queue.push_back(child.core);
  while (!queue.empty()) {
    ElementCore* e = queue.front();
    queue.pop_front();
    if (e->m_name == name) return e;
    for (auto& child : e->m_children) queue.push_back(child.core);
  }
  return nullptr;
}

ElementCore* ElementCore::WindowRoot() {
  for (ElementCore* e = this; e != nullptr; e = e->m_parent) {
    if (e->IsWindowKind()) return e;
  }
  return nullptr;
}

// Lists the element first and then its parents up to and including the nearest window, so what
// bubbles along it does not leave that window.
std::vector<ElementCore*> ElementCore::BubbleChain() {
  std::vector<ElementCore*> chain;
  for (ElementCore* e = this; e != nullptr; e = e->m_parent) {
    chain.push_back(e);
    if (e->IsWindowKind()) break;
  }
  return chain;
}

// Here z is the final index in the list, the last being the front; a negative or too large value
// means the front. Unlike in InsertChild, no correction follows the erase: A, B, C with A set to 1
// gives B, A, C. In a stack the same list is the stacking order, hence the new layout.
void ElementCore::SetZOrder(LONG z) {
  if (m_parent == nullptr) return;
  const LONG count = static_cast<LONG>(m_parent->m_children.size());
  const LONG target = (z < 0 || z >= count) ? count - 1 : z;
  // Already in front: no search through a long list of siblings.
  if (count > 0 && target == count - 1 && m_parent->m_children.back().core == this) return;
  const LONG index = m_parent->IndexOf(this);
  if (index == target) return;
  Child entry = std::move(m_parent->m_children[index]);
  m_parent->m_children.erase(m_parent->m_children.begin() + index);
  m_parent->m_children.insert(m_parent->m_children.begin() + target, std::move(entry));
  m_parent->MarkDirty();
  if (m_parent->m_stackMode != 0) m_parent->LayoutChildren();
}

void ElementCore::SetData(IZRData* data) { m_data = data; }

// ---------------------------------------------------------------------------
// Geometry

RECT ElementCore::Rect() {
  // Once a native window exists it is the source of the position, since it can be moved without
  // passing through SetRect; m_rect serves until then.
  if (IsWindowKind() && m_window && m_window->Handle() != nullptr) return m_window->RectInParent();
  return m_rect;
}

void ElementCore::SetRect(RECT rect) { SetRectInternal(rect, false); }

// The common end of moves from callers and from layouts. A reversed rectangle is closed to zero
// size: left 50 with right 40 becomes 50 to 50. The new value is stored before messages go out, so
// handlers of the position and size messages read it back.
void ElementCore::SetRectInternal(const RECT& requested, bool fromLayout) {
  RECT rect = requested;
  if (rect.right < rect.left) rect.right = rect.left;
  if (rect.bottom < rect.top) rect.bottom = rect.top;
  const RECT old = Rect();
  m_rect = rect;
  if (IsWindowKind() && m_window && m_window->Handle() != nullptr) {
    m_window->MoveTo(rect);
    m_window->CheckSize();
  } else {
    if (old.left != rect.left || old.top != rect.top) RaiseMessage(LXM_POSCHANGED, rect.left, rect.top);
    if (Width(old) != Width(rect) || Height(old) != Height(rect)) AfterSizeChange(SIZE{Width(old), Height(old)});
  }
  MarkDirty();
  if (m_parent != nullptr) m_parent->MarkDirty();
  // A move made by the layout itself must not start the parent's layout again, or the two would
  // call each other. A direct move inside a stack is followed by a new pass, which puts the child
  // back in line.
  if (!fromLayout && m_parent != nullptr && m_parent->m_stackMode != 0 && !IsWindowKind()) {
    m_parent->LayoutChildren();
  }
}

void ElementCore::AfterSizeChange(SIZE old) {
  // Children are laid out before the size message, so its handlers find them in their new places.
  // The message carries the new size in words 4 and 5 and the old one in 6 and 7.
  LayoutChildren();
  const SIZE size = Size();
  LXMessage message = MakeMessage(LXM_SIZE);
  message.words[4] = size.cx;
  message.words[5] = size.cy;
  message.words[6] = old.cx;
  message.words[7] = old.cy;
  RaiseMessage(message);
}

SIZE ElementCore::Size() {
  const RECT r = Rect();
  return SIZE{Width(r), Height(r)};
}

// Adds up offsets until a window supplies screen coordinates. With the window at (100, 50), a
// child at (10, 20) and its child at (5, 5), the result for the last is (115, 75). Without a
// window above, the sum is relative to the topmost element.
POINT ElementCore::ClientOrigin() {
  if (IsWindowKind()) {
    if (m_window && m_window->Handle() != nullptr) {
      RECT r{};
      GetWindowRect(m_window->Handle(), &r);
      return POINT{r.left, r.top};
    }
    return POINT{m_rect.left, m_rect.top};
  }
  if (m_parent != nullptr) {
    const POINT origin = m_parent->ClientOrigin();
    return POINT{origin.x + m_rect.left, origin.y + m_rect.top};
  }
  return POINT{m_rect.left, m_rect.top};
}

RECT ElementCore::ScreenRect() {
  const POINT origin = ClientOrigin();
  const SIZE size = Size();
  return RECT{origin.x, origin.y, origin.x + size.cx, origin.y + size.cy};
}

void ElementCore::SetMargins(const RECT& margins) {
  m_margins = margins;
  InvalidateParentLayout();
}

void ElementCore::SetAnchor(std::u16string_view text) {
  m_anchorText = text;
  m_anchorFlags = ParseAnchor(text);
  InvalidateParentLayout();
}

void ElementCore::SetLayoutRecord(const LXLayoutRecord& record) {
  m_layout = record;
  InvalidateParentLayout();
}

void ElementCore::SetStackMode(LONG mode, LONG spacing) {
  m_stackMode = (mode == 1 || mode == 2) ? mode : 0;
  m_spacing = spacing;
  // The parent goes first, as the new mode can change this element's content size; its own
  // children are then placed in the size that results.
  InvalidateParentLayout();
  LayoutChildren();
}

void ElementCore::ResumeLayout() {
  // Suspensions nest, and only the last resume lays out. Requests made meanwhile are merged into
  // one flag, so they cost a single pass.
  if (m_layoutSuspend > 0) --m_layoutSuspend;
  if (m_layoutSuspend == 0 && m_layoutPending) {
    m_layoutPending = false;
    LayoutChildren();
  }
}

void ElementCore::InvalidateParentLayout() {
  ElementCore* parent = m_parent;
  if (parent == nullptr || IsWindowKind()) return;
  // A parent sized by its content is resized by its own parent first.
  if (parent->m_layout.widthMode == LXLAYOUT_CONTENT ||
      parent->m_layout.heightMode == LXLAYOUT_CONTENT) {
    parent->InvalidateParentLayout();
  }
  parent->LayoutChildren();
}

namespace {

// Works out a child's size without moving it. A filled axis takes the parent's extent less the
// margins and the record's value: 300 wide with margins of 10 and 10 and a value of 20 gives 260.
// A content axis adds the value to the measured size, and a fixed one keeps the current size.
// Results below zero become 0.
SIZE ResolveSize(ElementCore* child, LONG parentWidth, LONG parentHeight) {
  const RECT current = child->Rect();
  const RECT m = child->Margins();
  const LXLayoutRecord record = child->LayoutRecord();
  LONG width = Width(current);
  LONG height = Height(current);
  // The -1 marks a size not measured yet, so a child sized by content on both axes is normally
  // measured once, and one without such an axis not at all.
  SIZE content{-1, -1};
  auto contentSize = [&]() {
    if (content.cx < 0) content = child->ContentSize(parentWidth, parentHeight);
    return content;
  };
  if (record.widthMode == LXLAYOUT_FILL) {
    width = parentWidth - m.left - m.right - record.widthValue;
  } else if (record.widthMode == LXLAYOUT_CONTENT) {
    width = contentSize().cx + record.widthValue;
  }
  if (record.heightMode == LXLAYOUT_FILL) {
    height = parentHeight - m.top - m.bottom - record.heightValue;
  } else if (record.heightMode == LXLAYOUT_CONTENT) {
    height = contentSize().cy + record.heightValue;
  }
  return SIZE{std::max<LONG>(width, 0), std::max<LONG>(height, 0)};
}

}  // namespace

namespace {

// One axis of a child's place: both anchors stretch it between the margins,
// one anchor keeps its size against that edge, centring puts it in the
// middle (shifted by the margins' difference), none keeps where it stands.
std::pair<LONG, LONG> PlaceOnAxis(bool low, bool high, bool centre, LONG extent, LONG marginLow, LONG marginHigh,
                                  LONG current, LONG size) {
  if (low && high) return {marginLow, extent - marginHigh};
  // The far edge wins over centring, and centring over the near edge. Margins wider than the
  // extent can put the end before the start when both edges are held; SetRectInternal closes that
  // to zero size.
  if (high) return {extent - marginHigh - size, extent - marginHigh};
  LONG start = current;
  if (centre) {
    // With an extent of 200, a size of 50 and margins of 10 and 4, the start is 75 + 10 - 4 = 81.
    start = (extent - size) / 2 + marginLow - marginHigh;
  } else if (low) {
    start = marginLow;
  }
  return {start, start + size};
}

}  // namespace

RECT ElementCore::PlaceChild(ElementCore* child, LONG width, LONG height) {
  const SIZE size = ResolveSize(child, width, height);
  const RECT current = child->Rect();
  const RECT m = child->m_margins;
  const uint32_t flags = child->m_anchorFlags;
  const auto [left, right] = PlaceOnAxis(flags & kAnchorLeft, flags & kAnchorRight, flags & kAnchorHCenter, width,
                                         m.left, m.right, current.left, size.cx);
  const auto [top, bottom] = PlaceOnAxis(flags & kAnchorTop, flags & kAnchorBottom, flags & kAnchorVCenter, height,
                                         m.top, m.bottom, current.top, size.cy);
  return RECT{left, top, right, bottom};
}

namespace {

// Across a stack: centred, against the far edge, or at the near margin.
LONG StartAcrossStack(bool centre, bool atFarEdge, LONG extent, LONG size, LONG marginNear, LONG marginFar) {
  if (centre) return (extent - size) / 2;
  if (atFarEdge) return extent - marginFar - size;
  return marginNear;
}

}  // namespace

// Gives the child's rectangle and moves pos on to where the next one begins. In mode 1, a row, pos
// 0 with side margins of 5, a width of 40 and a spacing of 8 yields 5 to 45 and a new pos of 58.
// Mode 2 does the same downwards.
RECT ElementCore::PlaceInStack(ElementCore* c, const SIZE& size, LONG* pos) const {
  const SIZE s = ResolveSize(c, size.cx, size.cy);
  const RECT m = c->m_margins;
  const uint32_t flags = c->m_anchorFlags;
  if (m_stackMode == 1) {
    const LONG left = *pos + m.left;
    const LONG top = StartAcrossStack(flags & kAnchorVCenter, flags & kAnchorBottom, size.cy, s.cy, m.top, m.bottom);
    *pos = left + s.cx + m.right + m_spacing;
    return RECT{left, top, left + s.cx, top + s.cy};
  }
  const LONG top = *pos + m.top;
  *pos = top + s.cy + m.bottom + m_spacing;
  // Held at both side edges: across the whole stack less the margins.
  if ((flags & kAnchorLeft) && (flags & kAnchorRight)) {
    return RECT{m.left, top, std::max(m.left, size.cx - m.right), top + s.cy};
  }
  const LONG left = StartAcrossStack(flags & kAnchorHCenter, flags & kAnchorRight, size.cx, s.cx, m.left, m.right);
  return RECT{left, top, left + s.cx, top + s.cy};
}

// Without an argument it places the children again; with the child just inserted it places only
// that one where the others cannot be affected, which holds outside a stack or at a stack's end.
// While layout is suspended it only notes the request for ResumeLayout.
void ElementCore::LayoutChildren(ElementCore* inserted) {
  if (m_layoutSuspend > 0) {
    m_layoutPending = true;
    return;
  }
  // Size messages raised by the layout may lay out again; a cycle of
  // layouts that keep changing each other is cut here.
  if (m_layoutDepth > 8) {
    UIKIT_LOG(1, u"layout of \"%s\" keeps changing; stopped", m_name.c_str());
    return;
  }
  const SIZE size = Size();
  const auto placed = [](const ElementCore* c) {
    return c->m_anchorFlags != 0 || c->m_layout.widthMode != LXLAYOUT_FIXED ||
           c->m_layout.heightMode != LXLAYOUT_FIXED;
  };
  // Placing every child again at each insertion would make building a frame
  // of n children cost n * n placements.
  if (inserted != nullptr && inserted->m_parent == this &&
      (m_stackMode == 0 || m_children.back().core == inserted)) {
    if (inserted->IsWindowKind() || (m_stackMode == 0 && !placed(inserted)) ||
        (m_stackMode != 0 && inserted->m_hidden)) {
      return;
    }
    ++m_layoutDepth;
    if (m_stackMode == 0) {
      inserted->SetRectInternal(PlaceChild(inserted, size.cx, size.cy), true);
    } else {
      // After the last visible child before it, where the stack left it.
      LONG pos = 0;
      for (auto it = m_children.rbegin() + 1; it != m_children.rend(); ++it) {
        const ElementCore* c = it->core;
        if (c->m_hidden || c->IsWindowKind()) continue;
        const RECT r = c->m_rect;
        // Must match the step PlaceInStack makes: far edge, far margin, spacing. If one formula
        // changes alone, a child appended here lands elsewhere than after a full pass.
        pos = (m_stackMode == 1 ? r.right + c->m_margins.right : r.bottom + c->m_margins.bottom) + m_spacing;
        break;
      }
      inserted->SetRectInternal(PlaceInStack(inserted, size, &pos), true);
    }
    --m_layoutDepth;
    return;
  }
  ++m_layoutDepth;
  std::vector<Child> children = m_children;  // handlers may change the list
  LONG pos = 0;
  for (auto& child : children) {
    ElementCore* c = child.core;
    // The copied list may still name a child that a handler has removed or moved to another
    // parent. Its entry keeps the child alive, and this test leaves it unplaced. Window elements
    // are not placed by their parent.
    if (c->m_parent != this || c->IsWindowKind()) continue;
    if (m_stackMode != 0) {
      if (c->m_hidden) continue;
      c->SetRectInternal(PlaceInStack(c, size, &pos), true);
    } else if (placed(c)) {
      c->SetRectInternal(PlaceChild(c, size.cx, size.cy), true);
    }
  }
  OnLayout();
  --m_layoutDepth;
}

// Asks the outer object first, then measures a stack from its children, and otherwise falls back
// to the intrinsic size. It is called with the space available, which children that fill an axis
// take as their parent's extent.
SIZE ElementCore::ContentSize(LONG availableWidth, LONG availableHeight) {
  if (m_outer != nullptr) {
    ComPtr<ILXCalcSizeSupporter> calc;
    if (SUCCEEDED(m_outer->QueryInterface(__uuidof(ILXCalcSizeSupporter),
                                          reinterpret_cast<void**>(&calc))) &&
        calc) {
      SIZE wanted{};
      if (SUCCEEDED(calc->CalcSize(availableWidth, availableHeight, &wanted))) return wanted;
    }
  }
  if (m_stackMode != 0) {
    LONG main = 0;
    LONG cross = 0;
    int count = 0;
    for (auto& child : m_children) {
      ElementCore* c = child.core;
      if (c->m_hidden || c->IsWindowKind()) continue;
      const SIZE s = ResolveSize(c, availableWidth, availableHeight);
      const RECT m = c->m_margins;
      if (m_stackMode == 1) {
        main += s.cx + m.left + m.right;
        cross = std::max(cross, s.cy + m.top + m.bottom);
      } else {
        main += s.cy + m.top + m.bottom;
        cross = std::max(cross, s.cx + m.left + m.right);
      }
      ++count;
    }
    // Spacing lies only between visible children: three of width 40 without margins and a spacing
    // of 8 need 120 + 16 = 136.
    if (count > 1) main += m_spacing * (count - 1);
    const SIZE current = Size();
    if (m_stackMode == 1) {
      return SIZE{main, m_layout.heightMode == LXLAYOUT_CONTENT ? cross : current.cy};
    }
    return SIZE{m_layout.widthMode == LXLAYOUT_CONTENT ? cross : current.cx, main};
  }
  return IntrinsicSize();
}

SIZE ElementCore::IntrinsicSize() { return Size(); }

// ---------------------------------------------------------------------------
// State

bool ElementCore::IsHidden() {
  if (IsWindowKind() && m_window && m_window->Handle() != nullptr) return !m_window->IsShown();
  return m_hidden;
}

void ElementCore::SetHidden(bool hidden) {
  // SetHidden and ShowCommand pass work to each other, but on opposite conditions: an element with
  // a window ends in ShowCommand, one without ends here. Changing one test without the other could
  // make them call each other without end.
  if (IsWindowKind() && m_window) {
    ShowCommand(hidden ? SW_HIDE : SW_SHOWNA);
    return;
  }
  if (m_hidden == hidden) return;
  m_hidden = hidden;
  HiddenChanged(hidden);
}

void ElementCore::ShowCommand(int command) {
  if (!IsWindowKind() || !m_window) {
    SetHidden(command == SW_HIDE);
    return;
  }
  const bool was = IsHidden();
  WindowHandle();
  m_window->Show(command);
  // Visibility is read again from the window instead of being derived from the command, so a
  // command that leaves it as it was, such as minimising a shown window, need not be told apart
  // here.
  const bool now = IsHidden();
  if (was != now) HiddenChanged(now);
}

void ElementCore::HiddenChanged(bool hidden) {
  // Input state goes before the hook and the message, so their handlers do not meet a press still
  // held in a hidden subtree.
  if (hidden) DropInputStateBelow();
  MarkDirty();
  if (m_parent != nullptr) {
    m_parent->MarkDirty();
    if (m_parent->m_stackMode != 0) InvalidateParentLayout();
  }
  OnHiddenChanged();
  RaiseMessage(LXM_HIDDENCHANGED, hidden ? 1 : 0);
}

// Looks up to the nearest window and no further: a hidden parent above that window does not count.
bool ElementCore::IsVisible() {
  for (ElementCore* e = this; e != nullptr; e = e->m_parent) {
    if (e->IsHidden()) return false;
    if (e->IsWindowKind()) break;
  }
  return true;
}

void ElementCore::SetEnabled(bool enabled) {
  if (m_enabled == enabled) return;
  m_enabled = enabled;
  // Only an element that owns its native window switches it; under a host the handle belongs to
  // the host, and disabling it would stop the host's other elements too.
  if (IsWindowKind() && m_window && m_window->OwnsHandle()) {
    EnableWindow(m_window->Handle(), enabled ? TRUE : FALSE);
  }
  if (!enabled) input::ForgetPress(this);
  SetControlStateBit(LXSTATE_DISABLED, !enabled);
  MarkDirty();
  RaiseMessage(LXM_ENABLECHANGED, enabled ? 1 : 0);
}

void ElementCore::SetAlpha(LONG alpha) {
  alpha = std::clamp<LONG>(alpha, 0, 255);
  if (alpha == m_alpha) return;
  m_alpha = alpha;
  MarkDirty();
}

void ElementCore::MarkDirty() { m_dirty = true; }

bool ElementCore::PaintedWithParent() const {
  // A window element under a window host is drawn in the host's window.
  return !IsWindowKind() || (m_window != nullptr && !m_window->OwnsHandle());
}

// Stops at windows of their own, which are painted separately, so their marks remain for their own
// painting. AnyDirty uses the same test; the two must agree, or a mark could be seen here and not
// cleared.
void ElementCore::ClearDirtyTree() {
  m_dirty = false;
  for (auto& child : m_children) {
    if (child.core->PaintedWithParent()) child.core->ClearDirtyTree();
  }
}

bool ElementCore::AnyDirty() const {
  if (m_dirty) return true;
  for (const auto& child : m_children) {
    if (child.core->PaintedWithParent() && child.core->AnyDirty()) return true;
  }
  return false;
}

void ElementCore::SetControlStateBit(DWORD bit, bool on) {
  const DWORD state = on ? (m_controlState | bit) : (m_controlState & ~bit);
  if (state == m_controlState) return;
  m_controlState = state;
  MarkDirty();
}

void ElementCore::SetTextValue(std::u16string_view text) {
  // Equal text ends the call before any repaint or layout. For new text the parent's layout is
  // needed only if this element's size follows its content.
  if (m_text == text) return;
  m_text = text;
  MarkDirty();
  if (m_layout.widthMode == LXLAYOUT_CONTENT || m_layout.heightMode == LXLAYOUT_CONTENT) {
    InvalidateParentLayout();
  }
}

void ElementCore::SetBackground(IUnknown* fill) {
  m_background = fill;
  MarkDirty();
}

void ElementCore::SetContent(IUnknown* content) {
  m_content = content;
  MarkDirty();
}

// ---------------------------------------------------------------------------
// Attributes and options

HRESULT ElementCore::SetAttribute(std::u16string_view name, AttributeValue value) {
  if (name.empty()) return E_INVALIDARG;
  // The name lives in its own field, where FindByName reads it, and not in the map. A number is
  // stored as its decimal text, so 7 becomes "7".
  if (name == u"name") {
    if (auto* text = std::get_if<std::u16string>(&value)) {
      m_name = *text;
    } else {
      m_name = DecimalText(std::get<LONG>(value));
    }
    return S_OK;
  }
  auto it = m_attributes.find(name);
  if (it == m_attributes.end()) {
    m_attributes.emplace(std::u16string(name), std::move(value));
  } else {
    it->second = std::move(value);
  }
  return S_OK;
}

// Converts stored text on each read, so "0x10" gives 16. A missing attribute and a text that is no
// number have different error codes, and in both cases the output stays untouched.
HRESULT ElementCore::GetAttributeInt(std::u16string_view name, LONG* value) {
  if (value == nullptr) return E_POINTER;
  std::u16string text;
  if (name == u"name") {
    text = m_name;
  } else {
    auto it = m_attributes.find(name);
    if (it == m_attributes.end()) return DISP_E_MEMBERNOTFOUND;
    if (auto* number = std::get_if<LONG>(&it->second)) {
      *value = *number;
      return S_OK;
    }
    text = std::get<std::u16string>(it->second);
  }
  LONG parsed = 0;
  if (!ParseLong(text, &parsed)) return DISP_E_TYPEMISMATCH;
  *value = parsed;
  return S_OK;
}

HRESULT ElementCore::GetAttributeText(std::u16string_view name, std::u16string* value) {
  if (value == nullptr) return E_POINTER;
  if (name == u"name") {
    *value = m_name;
    return S_OK;
  }
  auto it = m_attributes.find(name);
  if (it == m_attributes.end()) return DISP_E_MEMBERNOTFOUND;
  if (auto* number = std::get_if<LONG>(&it->second)) {
    *value = DecimalText(*number);
  } else {
    *value = std::get<std::u16string>(it->second);
  }
  return S_OK;
}

HRESULT ElementCore::RemoveAttribute(std::u16string_view name) {
  auto it = m_attributes.find(name);
  if (it == m_attributes.end()) return S_FALSE;
  m_attributes.erase(it);
  return S_OK;
}

// An option that was not set reads as 0, the same as one set to 0.
LONG ElementCore::Option(DWORD option) const {
  auto it = m_options.find(option);
  return it == m_options.end() ? 0 : it->second;
}

// ---------------------------------------------------------------------------
// Hit-testing

bool ElementCore::ContainsScreenPoint(POINT point) {
  const RECT r = ScreenRect();
  // Right and bottom edges are outside: a span from 10 to 20 holds 10 to 19, so two elements that
  // share an edge do not both claim a point on it.
  return point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom;
}

// Goes through the children from the front, so the topmost match wins, and descends until no child
// takes the point. Hidden and mouse-transparent children let it through to the siblings behind
// them, whereas a disabled child stops the search and gives the point to this element.
ElementCore* ElementCore::HitTest(POINT point) {
  if (IsHidden() || m_mouseTransparent || !ContainsScreenPoint(point)) return nullptr;
  if (!m_enabled) return nullptr;
  ElementCore* root = WindowRoot();
  const HWND own = root != nullptr && root->m_window ? root->m_window->Handle() : nullptr;
  for (auto it = m_children.rbegin(); it != m_children.rend(); ++it) {
    ElementCore* c = it->core;
    // A window of its own is hit through that window, not through its parent.
    if (c->IsWindowKind() &&
        (c->m_window == nullptr || own == nullptr || c->m_window->Handle() != own)) {
      continue;
    }
    if (c->IsHidden() || c->m_mouseTransparent || !c->ContainsScreenPoint(point)) continue;
    if (!c->m_enabled) return this;  // a disabled child leaves the point to its parent
    if (ElementCore* hit = c->HitTest(point)) return hit;
  }
  return this;
}

void ElementCore::DropInputStateBelow() { input::ForgetSubtree(this); }

}  // namespace uikit
