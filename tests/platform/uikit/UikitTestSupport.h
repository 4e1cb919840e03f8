// Shared pieces of the framework's tests: the fixture (a platform root whose
// resource folder is the fixtures folder) and small recording listeners.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "atl/atlbase.h"
#include "pixmill/pixmill.h"
#include "pixmill/pixmill_sim.h"
#include "sharedkit/ZRData.h"
#include "support/PlatformFixture.h"
#include "uikit/uikit.h"
#include "uikit/uikit_sim.h"
#include "winapi/shellnotify.h"
#include "winapi/window.h"

namespace uikit_test {

class UikitTest : public pandrel::test::PlatformFixture {
 public:
  // Set in the constructor, which gtest runs before SetUp, and run anew for each test, so no test
  // sees another's options.
  UikitTest() { m_options.resSource = pandrel::test::SourceDir() / "tests/platform/uikit/fixtures"; }

  // The element of a fixture layout reference ("testwin.xml|mainwnd").
  CComPtr<ILXElement> Load(const char16_t* reference, ILXElement* parent = nullptr) {
    // A failed load is recorded but doesn't stop the test, and a null pointer comes back; callers
    // that go on to use the element rely on the load having worked.
    CComPtr<ILXElement> element;
    const std::u16string path = std::u16string(u"platformxtml:") + reference;
    EXPECT_EQ(S_OK, Util::LX::RawCreateLXElementByXtml(path.c_str(), &element, parent, nullptr, 0));
    return element;
  }

  // The failure text names the missing child, since the line reported is this one and not the
  // caller's. The result is null in that case.
  static CComPtr<ILXElement> Child(ILXElement* root, const char16_t* name) {
    CComPtr<ILXElement> child;
    EXPECT_EQ(S_OK, root->GetChildElementByName(name, &child)) << "no child " << ToText(name);
    return child;
  }

  // Gives a null pointer when the element lacks the interface. Tests often call straight through
  // the result, so they must ask only for faces the element has.
  template <class I>
  static CComQIPtr<I> As(IUnknown* element) {
    return CComQIPtr<I>(element);
  }

  // An element without a frame face fails the test but still yields an empty rectangle at 0,0, so
  // Center can go on with its arithmetic.
  static RECT ScreenRect(ILXElement* element) {
    RECT r{};
    CComQIPtr<ILXFrame> frame(element);
    EXPECT_TRUE(frame);
    if (frame) {
      EXPECT_EQ(S_OK, frame->GetScreenRect(&r));
    }
    return r;
  }

  // Screen coordinates, halved with integer division: edges 10 and 25 give 17. The point can be
  // passed to calls that take screen positions.
  static POINT Center(ILXElement* element) {
    const RECT r = ScreenRect(element);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }

  // Meant for failure messages only: each UTF-16 unit from 128 up becomes a question mark, so a
  // character stored as a surrogate pair shows as two.
  static std::string ToText(std::u16string_view text) {
    std::string out;
    for (char16_t c : text) out += c < 128 ? static_cast<char>(c) : '?';
    return out;
  }

  // Null is accepted because the recorders pass on whatever sender they get. A null element and an
  // unnamed one stay apart: "(null)" against an empty string. The text is copied, as the BSTR is
  // freed on return.
  static std::u16string NameOf(ILXElement* element) {
    if (element == nullptr) return u"(null)";
    CComBSTR name;
    element->GetName(&name);
    return name.m_str ? std::u16string(name.m_str) : std::u16string();
  }
};

// Base of the recording listeners: reference counted, IDispatch answered
// with nothing.
template <class I>
class ListenerBase : public I {
 public:
  // Only IUnknown, IDispatch and the one listener interface are answered. A reference is added for
  // the caller, as COM requires, and the out pointer is nulled on refusal.
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == __uuidof(I)) {
      *out = static_cast<I*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
  STDMETHODIMP_(ULONG) Release() override {
    // The new count is copied first because m_refs is gone once the object has deleted itself.
    const ULONG left = --m_refs;
    if (left == 0) delete this;
    return left;
  }
  STDMETHODIMP GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }

 protected:
  // Virtual so that the delete in Release destroys the whole derived recorder with its vectors and
  // callbacks; protected so that nobody deletes through this base past the count.
  virtual ~ListenerBase() = default;
  ULONG m_refs = 0;
};

// Created with one reference held by the CComPtr that takes it.
template <class T, class... Args>
CComPtr<T> Make(Args&&... args) {
  // The count starts at 0 and the CComPtr raises it to 1, so T must not count its own creation, or
  // the object would never be freed.
  return CComPtr<T>(new T(std::forward<Args>(args)...));
}

// The sender is kept as a name, not a pointer, so recording doesn't keep elements alive and the
// record can be read after they are gone. The argument is held by reference for as long as the
// record exists.
struct EventRecord {
  DWORD id;
  std::u16string sender;
  CComPtr<IUnknown> argument;
};

class EventRecorder final : public ListenerBase<ILXEventListener> {
 public:
  STDMETHODIMP OnEvent(DWORD eventId, ILXElement* sender, IUnknown* argument) override {
    events.push_back(EventRecord{eventId, UikitTest::NameOf(sender), CComPtr<IUnknown>(argument)});
    // The record is stored before the callback runs, so the callback finds its own event last in
    // the list, and events raised from inside it are appended after it.
    if (onEvent) onEvent(eventId, sender);
    return S_OK;
  }
  std::vector<EventRecord> events;
  std::function<void(DWORD, ILXElement*)> onEvent;
};

// Id and point are copied out of the message, so the record doesn't depend on the message object
// after the hook returns.
struct MessageRecord {
  UINT id;
  std::u16string sender;
  bool before;  // first hook
  POINT point;
};

class MessageRecorder final : public ListenerBase<ILXMessageListener> {
 public:
  STDMETHODIMP OnMessageBefore(ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD*,
                               LXWORD, LXWORD) override {
    messages.push_back(MessageRecord{message->Id(), UikitTest::NameOf(sender), true, message->Point()});
    // Several recorders can share one log, which then shows the order of hooks across elements.
    // The test owns the vector and must keep it alive while messages can arrive.
    if (log) log->push_back("before " + std::to_string(message->Id()));
    // Set only for the chosen id and otherwise left as it came, so a value already put there by
    // someone else isn't overwritten.
    if (handleBefore == message->Id()) *handled = TRUE;
    return S_OK;
  }
  STDMETHODIMP OnMessageAfter(ILXElement* sender, LXMessage* message, BOOL*, LXWORD*, LXWORD,
                              LXWORD) override {
    messages.push_back(MessageRecord{message->Id(), UikitTest::NameOf(sender), false, message->Point()});
    if (log) log->push_back("after " + std::to_string(message->Id()));
    return S_OK;
  }

  // The ids heard by the first hook, in order, from one sender (any when empty).
  std::vector<UINT> Ids(std::u16string_view sender = {}) const {
    std::vector<UINT> ids;
    for (const auto& m : messages) {
      if (m.before && (sender.empty() || m.sender == sender)) ids.push_back(m.id);
    }
    return ids;
  }
  // Only first-hook records count, so a message that reaches both hooks counts once, and one
  // marked handled in the first hook is counted as well. An empty sender matches every element.
  size_t Count(UINT id, std::u16string_view sender = {}) const {
    size_t n = 0;
    for (const auto& m : messages) {
      if (m.before && m.id == id && (sender.empty() || m.sender == sender)) ++n;
    }
    return n;
  }

  std::vector<MessageRecord> messages;
  std::vector<std::string>* log = nullptr;
  UINT handleBefore = 0;
};

class DestroyRecorder final : public ListenerBase<ILXElementDestroyListener> {
 public:
  STDMETHODIMP OnElementDestroy(ILXElement* element) override {
    // The name is taken before the callback runs, so the record holds it whatever the callback
    // does to the element.
    destroyed.push_back(UikitTest::NameOf(element));
    if (onDestroy) onDestroy(element);
    return S_OK;
  }
  std::vector<std::u16string> destroyed;
  std::function<void(ILXElement*)> onDestroy;
};

class AnimationRecorder final : public ListenerBase<ILXAnimationEvent> {
 public:
  STDMETHODIMP OnAnimationEvent(LONG code, LONG value) override {
    reports.emplace_back(code, value);
    if (onEvent) onEvent(code, value);
    return S_OK;
  }
  // Counts reports by code and ignores their value, which lets a test check that an animation
  // ended exactly once.
  size_t Finished() const {
    size_t n = 0;
    for (const auto& r : reports) n += r.first == LXA_FINISHED ? 1 : 0;
    return n;
  }
  std::vector<std::pair<LONG, LONG>> reports;
  std::function<void(LONG, LONG)> onEvent;
};

// A custom element in the manner of the system's controls: it owns an inner
// framework control, tells it its outer object, and forwards every element
// operation and message to it; a test's element overrides what it records.
class OuterElement : public ListenerBase<ILXElement>, public ILXMessageHandler {
 public:
  OuterElement() {
    Util::LX::CreateObject(uikit::clsid::Control, __uuidof(ILXElement), reinterpret_cast<void**>(&m_inner));
    m_inner->SetOuterElement(this);
  }
  // Others may still hold the inner control through faces handed out by QueryInterface, so it can
  // outlive this object; clearing the link keeps it from pointing to a destroyed outer.
  ~OuterElement() override { m_inner->SetOuterElement(nullptr); }

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    // This must come before the query is passed on: the inner has a message handler face too, and
    // answering with that one would let messages bypass HandleMessage here and in derived classes.
    if (iid == __uuidof(ILXMessageHandler)) {
      *out = static_cast<ILXMessageHandler*>(this);
      AddRef();
      return S_OK;
    }
    // Identity and the element face are answered by the outer itself, so callers that ask for
    // ILXElement reach its overrides and not the inner directly.
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == __uuidof(ILXElement)) {
      return ListenerBase<ILXElement>::QueryInterface(iid, out);
    }
    return m_inner->QueryInterface(iid, out);  // the frame and control faces of the inner
  }
  // Both base interfaces declare the reference methods; these overrides serve them from the one
  // count in ListenerBase.
  STDMETHODIMP_(ULONG) AddRef() override { return ListenerBase<ILXElement>::AddRef(); }
  STDMETHODIMP_(ULONG) Release() override { return ListenerBase<ILXElement>::Release(); }
  STDMETHODIMP GetTypeInfoCount(UINT* c) override { return ListenerBase<ILXElement>::GetTypeInfoCount(c); }
  STDMETHODIMP GetTypeInfo(UINT i, LCID l, ITypeInfo** t) override {
    return ListenerBase<ILXElement>::GetTypeInfo(i, l, t);
  }
  STDMETHODIMP GetIDsOfNames(REFIID r, LPOLESTR* n, UINT c, LCID l, DISPID* d) override {
    return ListenerBase<ILXElement>::GetIDsOfNames(r, n, c, l, d);
  }
  STDMETHODIMP Invoke(DISPID d, REFIID r, LCID l, WORD f, DISPPARAMS* p, VARIANT* v, EXCEPINFO* e,
                      UINT* a) override {
    return ListenerBase<ILXElement>::Invoke(d, r, l, f, p, v, e, a);
  }

  STDMETHODIMP Create(ILXElement* parent, DWORD flags) override { return m_inner->Create(parent, flags); }
  STDMETHODIMP IsCreated(BOOL* c) override { return m_inner->IsCreated(c); }
  STDMETHODIMP Destroy() override { return m_inner->Destroy(); }
  STDMETHODIMP OnDestroy() override { return m_inner->OnDestroy(); }
  STDMETHODIMP SetOuterElement(ILXElement* o) override { return m_inner->SetOuterElement(o); }
  STDMETHODIMP GetOuterElement(ILXElement** o) override { return m_inner->GetOuterElement(o); }
  STDMETHODIMP GetFrameworkElement(ILXElement** e) override { return m_inner->GetFrameworkElement(e); }
  STDMETHODIMP GetClassId(CLSID* c) override { return m_inner->GetClassId(c); }
  STDMETHODIMP GetParentElement(ILXElement** p) override { return m_inner->GetParentElement(p); }
  STDMETHODIMP GetChildElementByName(LPCWSTR n, ILXElement** c) override {
    return m_inner->GetChildElementByName(n, c);
  }
  STDMETHODIMP AddDestroyListener(ILXElementDestroyListener* l) override { return m_inner->AddDestroyListener(l); }
  STDMETHODIMP RemoveDestroyListener(ILXElementDestroyListener* l) override {
    return m_inner->RemoveDestroyListener(l);
  }
  STDMETHODIMP SetName(LPCWSTR n) override { return m_inner->SetName(n); }
  STDMETHODIMP GetName(BSTR* n) override { return m_inner->GetName(n); }
  STDMETHODIMP SetData(IZRData* d) override { return m_inner->SetData(d); }
  STDMETHODIMP GetData(IZRData** d) override { return m_inner->GetData(d); }

  STDMETHODIMP HandleMessage(ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD* result,
                             LXWORD reserved) override {
    // The handler face is asked for on each call and used unchecked, so the inner control must
    // support it. The sender is passed on unchanged.
    CComQIPtr<ILXMessageHandler> inner(m_inner);
    return inner->HandleMessage(sender, message, handled, result, reserved);
  }

  // Borrowed: no reference is added, so the pointer is good only while this object lives or the
  // caller takes its own reference.
  ILXElement* Inner() const { return m_inner; }

 protected:
  CComPtr<ILXElement> m_inner;
};

// A visible plain (not framework) popup window of a class of that name,
// registered at the first call.
inline HWND MakePlainWindow(LPCWSTR className, int width, int height) {
  // Registering a name a second time fails, and that is ignored on purpose: the class from the
  // first call is still there, and the window is created from it.
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = className;
  (void)RegisterClassExW(&wc);
  return CreateWindowExW(0, className, u"", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr, nullptr, nullptr,
                         nullptr);
}

// A hidden owner window of a class of that name with its notification icon
// of id 1 in the taskbar (the callback message and the icon each when not
// 0); null when either cannot be made.
inline HWND AddTrayIconOwner(LPCWSTR className, WNDPROC proc, UINT callbackMessage, HICON icon) {
  // The window procedure belongs to the class, so a second call with the same name but another
  // procedure still gets windows with the first one. Tests that need their own procedure need
  // their own class name.
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = proc;
  wc.lpszClassName = className;
  (void)RegisterClassExW(&wc);
  HWND owner = CreateWindowExW(0, className, u"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  if (owner == nullptr) return nullptr;
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof(data);
  data.hWnd = owner;
  data.uID = 1;
  // The flags tell the shell which fields to read, so a zero message or a null icon can be stored
  // below without being taken as a value.
  data.uFlags = (callbackMessage != 0 ? NIF_MESSAGE : 0u) | (icon != nullptr ? NIF_ICON : 0u);
  data.uCallbackMessage = callbackMessage;
  data.hIcon = icon;
  if (!Shell_NotifyIconW(NIM_ADD, &data)) {
    // The window is destroyed on failure, so a null result leaves nothing behind for the caller.
    // On success the caller owns the window and its icon.
    DestroyWindow(owner);
    return nullptr;
  }
  return owner;
}

// A texture holder as the system's own: owns the texture, counts deletes.
class HeldTexture final : public ITextureContent {
 public:
  // Takes over the texture, which is deleted with the last reference, so the caller must not
  // delete it as well. The count starts at 0, so the object has to go straight into a CComPtr.
  explicit HeldTexture(HTEXTURE texture) : m_texture(texture) {}
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (iid != __uuidof(ITextureContent) && iid != __uuidof(IUnknown)) return E_NOINTERFACE;
    *out = static_cast<ITextureContent*>(this);
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
  STDMETHODIMP_(ULONG) Release() override {
    const ULONG left = --m_refs;
    if (left == 0) {
      (void)DeleteTexture(m_texture);
      delete this;
    }
    return left;
  }
  STDMETHODIMP_(HTEXTURE) Texture() override { return m_texture; }

 private:
  // Private, so the object can't live on the stack or be deleted directly; only Release ends it.
  ~HeldTexture() = default;
  HTEXTURE m_texture;
  ULONG m_refs = 0;
};

// A 4 x 4 texture of one colour.
inline HTEXTURE SolidTexture(uint32_t argb) {
  HCANVAS canvas = CreateCanvas(4, 4, nullptr);
  const RECT all{0, 0, 4, 4};
  (void)FillSolidRect(canvas, &all, argb);
  // The texture is made before the canvas is deleted and outlives it. The caller has to delete it
  // or hand it to a HeldTexture.
  HTEXTURE texture = CanvasToTexture(canvas);
  (void)DeleteCanvas(canvas);
  return texture;
}

// The bounding box of the pixels of the canvas that differ from the colour
// ({width, height, -1, -1} when none does).
inline RECT InkBox(HCANVAS canvas, uint32_t colour) {
  SIZE size{};
  EXPECT_TRUE(GetCanvasSize(canvas, &size));
  // The box starts inside out, so the first differing pixel sets all four edges through min and
  // max, and a right edge of -1 tells that there was none.
  RECT box{size.cx, size.cy, -1, -1};
  for (int y = 0; y < size.cy; ++y) {
    for (int x = 0; x < size.cx; ++x) {
      if (sim::pixmill::CanvasPixel(canvas, x, y) == colour) continue;
      box.left = std::min<LONG>(box.left, x);
      box.top = std::min<LONG>(box.top, y);
      // Right and bottom are exclusive: a single pixel at (2,3) gives {2,3,3,4}, so right minus
      // left is the width in pixels.
      box.right = std::max<LONG>(box.right, x + 1);
      box.bottom = std::max<LONG>(box.bottom, y + 1);
    }
  }
  return box;
}

}  // namespace uikit_test
