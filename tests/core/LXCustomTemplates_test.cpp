// The control base templates: forwarding to the inner framework element,
// E_FAIL without one, the COM maps of the template levels, IDispatch, and a
// control that builds itself from a layout and finds its children by name.
#include <functional>

#include "LXTestSupport.h"
#include "core/LXCustomStandardWin.h"
#include "core/WebBrowserCtrl.h"

namespace lxtest {
namespace {

// A framework class that does not exist: the templates over it get no
// inner element.
struct ILXMissingWin : ILXStandardWin {};
PANDREL_INTERFACE_ID(ILXMissingWin, "541C9715-2696-4ED0-8F78-CB92D9FF1CAB")

struct ILXOrphanWin : ILXStandardWin {};
PANDREL_INTERFACE_ID(ILXOrphanWin, "71FD2EC9-AA72-4875-8F31-DC1EBF6D1CD8")

class ATL_NO_VTABLE LXOrphanWin : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
                                  public TLXCustomStandardWin<ILXOrphanWin, ILXMissingWin> {
  typedef TLXCustomStandardWin<ILXOrphanWin, ILXMissingWin> Base;

 public:
  BEGIN_COM_MAP(LXOrphanWin)
    COM_INTERFACE_ENTRY(ILXOrphanWin)
    COM_INTERFACE_ENTRY_CHAIN(Base)
  END_COM_MAP()
};

// A standard window with its framework window inside.
struct ILXPlainWin : ILXStandardWin {};
PANDREL_INTERFACE_ID(ILXPlainWin, "C5C8C282-33AD-457C-B598-1045F2C256CE")

class ATL_NO_VTABLE LXPlainWin : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
                                 public TLXCustomStandardWin<ILXPlainWin, ILXStandardWin> {
  typedef TLXCustomStandardWin<ILXPlainWin, ILXStandardWin> Base;

 public:
  BEGIN_COM_MAP(LXPlainWin)
    COM_INTERFACE_ENTRY(ILXPlainWin)
    COM_INTERFACE_ENTRY_CHAIN(Base)
  END_COM_MAP()
};

template <class T>
ATL::CComPtr<T> Make() {
  ATL::CComObject<T>* object = nullptr;
  EXPECT_EQ(S_OK, ATL::CComObject<T>::CreateInstance(&object));
  return ATL::CComPtr<T>(object);
}

class EventCounter : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
                           public ATL::IDispatchImpl<ILXEventListener> {
 public:
  BEGIN_COM_MAP(EventCounter)
    COM_INTERFACE_ENTRY(ILXEventListener)
  END_COM_MAP()
  STDMETHODIMP OnEvent(DWORD eventId, ILXElement* sender, IUnknown*) override {
    ids.push_back(eventId);
    senders.push_back(ATL::CComPtr<ILXElement>(sender));
    return S_OK;
  }
  std::vector<DWORD> ids;
  std::vector<ATL::CComPtr<ILXElement>> senders;
};

using LXCustomTemplatesTest = LXTest;

TEST_F(LXCustomTemplatesTest, WithoutAnInnerElementEveryForwardedMethodFails) {
  ATL::CComPtr<LXOrphanWin> win = Make<LXOrphanWin>();  // construction itself succeeds
  ASSERT_TRUE(win);
  EXPECT_EQ(win->InnerElement(), nullptr);
  ILXOrphanWin* w = win;
  ATL::CComPtr<ILXElement> element;
  BSTR text = nullptr;
  RECT rect{};
  BOOL flag = FALSE;
  LONG value = 0;
  HWND hwnd = nullptr;
  LXMessage message{};
  LXWORD result = 0;
  POINTL point{};
  DWORD effect = 0;

  struct Row {
    const char* what;
    std::function<HRESULT()> call;
  };
  const Row rows[] = {
      {"ILXElement::Create", [&] { return w->Create(nullptr, 0); }},
      {"ILXElement::Destroy", [&] { return w->Destroy(); }},
      {"ILXElement::OnDestroy", [&] { return w->OnDestroy(); }},
      {"ILXElement::SetName", [&] { return w->SetName(u"x"); }},
      {"ILXElement::GetName", [&] { return w->GetName(&text); }},
      {"ILXElement::GetFrameworkElement", [&] { return w->GetFrameworkElement(&element); }},
      {"ILXElement::GetChildElementByName", [&] { return w->GetChildElementByName(u"x", &element); }},
      {"ILXFrame::Show", [&] { return w->Show(SW_SHOW); }},
      {"ILXFrame::SetRect", [&] { return w->SetRect(RECT{0, 0, 10, 10}); }},
      {"ILXFrame::GetRect", [&] { return w->GetRect(&rect); }},
      {"ILXFrame::AddChild", [&] { return w->AddChild(nullptr, 0); }},
      {"ILXFrame::SetAttributeInt", [&] { return w->SetAttributeInt(u"a", 1); }},
      {"ILXFrame::GetAlpha", [&] { return w->GetAlpha(&value); }},
      {"ILXFrame::GetWindowHandle", [&] { return w->GetWindowHandle(&hwnd); }},
      {"ILXFrame::StopEffects", [&] { return w->StopEffects(); }},
      {"ILXControl::SetFocus", [&] { return w->SetFocus(); }},
      {"ILXControl::SetText", [&] { return w->SetText(u"t"); }},
      {"ILXWin::ModifyStyle", [&] { return w->ModifyStyle(0, 0, 0); }},
      {"ILXWin::Close", [&] { return w->Close(); }},
      {"ILXPopupWin::SetAutoHide", [&] { return w->SetAutoHide(TRUE); }},
      {"ILXFloatingWnd::ShowFloating", [&] { return w->ShowFloating(TRUE, TRUE); }},
      {"ILXFloatingWnd::SetTopMost", [&] { return w->SetTopMost(TRUE); }},
      {"ILXStandardWin::Minimize", [&] { return w->Minimize(); }},
      {"ILXStandardWin::GetResizable", [&] { return w->GetResizable(&flag); }},
      {"ILXMessageSupporter::AttachMessageListener",
       [&] { return ATL::CComQIPtr<ILXMessageSupporter>(w)->AttachMessageListener(nullptr); }},
      {"ILXMessageHandler::HandleMessage",
       [&] { return ATL::CComQIPtr<ILXMessageHandler>(w)->HandleMessage(w, &message, &flag, &result, 0); }},
      {"ILXEventSupporter::AddEventListener",
       [&] { return ATL::CComQIPtr<ILXEventSupporter>(w)->AddEventListener(LXE_CLICK, nullptr); }},
      {"ILXEventSupporter::FireEvent",
       [&] { return ATL::CComQIPtr<ILXEventSupporter>(w)->FireEvent(LXE_CLICK, nullptr); }},
      {"IDropTarget::DragEnter",
       [&] { return ATL::CComQIPtr<IDropTarget>(w)->DragEnter(nullptr, 0, point, &effect); }},
      {"IDropTarget::Drop", [&] { return ATL::CComQIPtr<IDropTarget>(w)->Drop(nullptr, 0, point, &effect); }},
      {"ILXFocusMgr::GetFocusElement",
       [&] { return ATL::CComQIPtr<ILXFocusMgr>(w)->GetFocusElement(&element); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(E_FAIL, row.call());
  }
  EXPECT_EQ(text, nullptr);
  EXPECT_FALSE(element);
}

TEST_F(LXCustomTemplatesTest, TheMapAnswersTheInterfacesOfEachLevelUnderOneIdentity) {
  struct Row {
    const char* what;
    GUID iid;
    bool control;  // answered by the sample control
    bool window;   // answered by the standard window
  };
  const Row rows[] = {
      {"IDispatch", __uuidof(IDispatch), true, true},
      {"ILXElement", __uuidof(ILXElement), true, true},
      {"ILXFrame", __uuidof(ILXFrame), true, true},
      {"ILXControl", __uuidof(ILXControl), true, true},
      {"ILXMessageSupporter", __uuidof(ILXMessageSupporter), true, true},
      {"ILXMessageHandler", __uuidof(ILXMessageHandler), true, true},
      {"ILXEventSupporter", __uuidof(ILXEventSupporter), true, true},
      {"ILXWin", __uuidof(ILXWin), false, true},
      {"ILXPopupWin", __uuidof(ILXPopupWin), false, true},
      {"ILXFloatingWnd", __uuidof(ILXFloatingWnd), false, true},
      {"ILXStandardWin", __uuidof(ILXStandardWin), false, true},
      {"IDropTarget", __uuidof(IDropTarget), false, true},
      {"ILXFocusMgr", __uuidof(ILXFocusMgr), false, true},
      {"ILXButton (the inner element's kind is not the outer's)", __uuidof(ILXButton), false, false},
  };
  ATL::CComPtr<LXSampleCtrl> control = Make<LXSampleCtrl>();
  ATL::CComPtr<LXPlainWin> window = Make<LXPlainWin>();
  IUnknown* objects[] = {static_cast<ILXSampleCtrl*>(control), static_cast<ILXPlainWin*>(window)};
  for (int which = 0; which < 2; ++which) {
    ATL::CComPtr<IUnknown> identity;
    ASSERT_EQ(S_OK, objects[which]->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)));
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(row.what) + (which == 0 ? " of the control" : " of the window"));
      ATL::CComPtr<IUnknown> answered;
      const HRESULT hr = objects[which]->QueryInterface(row.iid, reinterpret_cast<void**>(&answered));
      const bool expected = which == 0 ? row.control : row.window;
      EXPECT_EQ(expected ? S_OK : E_NOINTERFACE, hr);
      if (!answered) continue;
      ATL::CComPtr<IUnknown> back;
      ASSERT_EQ(S_OK, answered->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&back)));
      EXPECT_EQ(identity.p, back.p);
    }
  }
}

TEST_F(LXCustomTemplatesTest, IDispatchOfEveryInterfaceHasOneTypeInfoAndNoTypeLibrary) {
  ATL::CComPtr<LXPlainWin> window = Make<LXPlainWin>();
  ATL::CComQIPtr<IDispatch> primary(static_cast<ILXPlainWin*>(window));
  ATL::CComQIPtr<ILXEventSupporter> events(primary);
  ATL::CComQIPtr<ILXMessageHandler> handler(primary);
  ATL::CComQIPtr<ILXFocusMgr> focus(primary);
  IDispatch* dispatches[] = {primary, events, handler, focus};
  for (IDispatch* dispatch : dispatches) {
    ASSERT_NE(dispatch, nullptr);
    UINT count = 0;
    EXPECT_EQ(S_OK, dispatch->GetTypeInfoCount(&count));
    EXPECT_EQ(1u, count);
    ITypeInfo* info = reinterpret_cast<ITypeInfo*>(1);
    EXPECT_EQ(TYPE_E_CANTLOADLIBRARY, dispatch->GetTypeInfo(0, 0, &info));
    EXPECT_EQ(info, nullptr);
    EXPECT_EQ(DISP_E_BADINDEX, dispatch->GetTypeInfo(1, 0, &info));
    EXPECT_EQ(TYPE_E_CANTLOADLIBRARY, dispatch->Invoke(0, IID_NULL, 0, 0, nullptr, nullptr, nullptr, nullptr));
  }
}

TEST_F(LXCustomTemplatesTest, ForwardsToTheInnerElementWhichHandsOutTheOuterObject) {
  ATL::CComPtr<LXSampleCtrl> control = Make<LXSampleCtrl>();
  ILXElement* outer = control->ThisElement();
  ILXControl* inner = control->InnerElement();
  ASSERT_NE(inner, nullptr);

  ASSERT_EQ(S_OK, outer->SetName(u"outer"));
  EXPECT_EQ(u"outer", NameOf(inner));

  ATL::CComPtr<ILXElement> framework;
  ASSERT_EQ(S_OK, outer->GetFrameworkElement(&framework));
  EXPECT_TRUE(framework.IsEqualObject(inner));
  ATL::CComPtr<ILXElement> told;
  ASSERT_EQ(S_OK, inner->GetOuterElement(&told));
  EXPECT_EQ(outer, told.p);

  // Added to a frame, the outer object is the child the frame hands out.
  ATL::CComPtr<ILXElement> parent = Load(u"lxbindings.xml|plainframe");
  ATL::CComQIPtr<ILXFrame> frame(parent);
  ASSERT_EQ(S_OK, frame->AddChild(outer, 0));
  ATL::CComPtr<ILXElement> child;
  ASSERT_EQ(S_OK, frame->GetChildAt(0, &child));
  EXPECT_EQ(outer, child.p);
  ATL::CComPtr<ILXElement> found;
  ASSERT_EQ(S_OK, parent->GetChildElementByName(u"outer", &found));
  EXPECT_EQ(outer, found.p);

  // An event raised through the outer object's secondary interface reaches
  // the inner element's listeners with the outer object as sender.
  ATL::CComObject<EventCounter>* counter = nullptr;
  ASSERT_EQ(S_OK, ATL::CComObject<EventCounter>::CreateInstance(&counter));
  ATL::CComPtr<ILXEventListener> listener(counter);
  ATL::CComQIPtr<ILXEventSupporter> events(outer);
  ASSERT_EQ(S_OK, events->AddEventListener(LXE_CLICK, listener));
  ASSERT_EQ(S_OK, events->FireEvent(LXE_CLICK, nullptr));
  ASSERT_EQ(1u, counter->ids.size());
  EXPECT_EQ(outer, counter->senders[0].p);
  BOOL has = FALSE;
  ATL::CComQIPtr<ILXEventSupporter> innerEvents(inner);
  ASSERT_EQ(S_OK, innerEvents->HasEventListener(LXE_CLICK, &has));
  EXPECT_TRUE(has);
  ASSERT_EQ(S_OK, parent->Destroy());
}

TEST_F(LXCustomTemplatesTest, AControlCreatedFromALayoutFindsItsChildrenByName) {
  ATL::CComPtr<ILXElement> host = Load(u"lxbindings.xml|hostwin");
  ASSERT_TRUE(host);
  ATL::CComPtr<ILXElement> sampleElement = Child(host, u"sample");
  ATL::CComQIPtr<ILXSampleCtrl> sample(sampleElement);
  ASSERT_TRUE(sample);

  ATL::CComPtr<ILXButton> action;
  ATL::CComPtr<ILXFrame> body;
  ASSERT_EQ(S_OK, sample->GetFoundChildren(&action, &body));
  ASSERT_TRUE(action);
  ASSERT_TRUE(body);
  EXPECT_EQ(u"action", NameOf(action));
  EXPECT_EQ(u"body", NameOf(body));
  // The parts hang below the control itself (the outer object), and the
  // subtree lookup reaches a grandchild.
  ATL::CComPtr<ILXElement> actionParent;
  ASSERT_EQ(S_OK, action->GetParentElement(&actionParent));
  EXPECT_EQ(static_cast<ILXElement*>(sample.p), actionParent.p);
  ATL::CComPtr<ILXElement> icon = Child(sample, u"icon");
  EXPECT_TRUE(icon);
  // The hosting layout places the control; its own layout names it "samplectrl"
  // but the name the hosting layout gives stands.
  RECT rect{};
  ASSERT_EQ(S_OK, sample->GetRect(&rect));
  EXPECT_EQ(10, rect.left);
  EXPECT_EQ(10, rect.top);
  EXPECT_EQ(210, rect.right);
  EXPECT_EQ(110, rect.bottom);
  EXPECT_EQ(u"sample", NameOf(sample));
  LONG count = 0;
  ASSERT_EQ(S_OK, sample->GetChildCount(&count));
  EXPECT_EQ(3, count);

  // The control's own click binding.
  ATL::CComQIPtr<ILXEventSupporter> actionEvents(action);
  ASSERT_EQ(S_OK, actionEvents->FireEvent(LXE_CLICK, nullptr));
  LONG clicks = 0;
  ASSERT_EQ(S_OK, sample->GetActionClicks(&clicks));
  EXPECT_EQ(1, clicks);
  ASSERT_EQ(S_OK, host->Destroy());
}

TEST_F(LXCustomTemplatesTest, OverriddenCreationAndDestructionNotificationsRunOnce) {
  ATL::CComPtr<ILXElement> host = Load(u"lxbindings.xml|hostwin");
  ASSERT_TRUE(host);
  ATL::CComQIPtr<ILXSampleCtrl> sample(Child(host, u"sample"));
  ASSERT_TRUE(sample);
  LONG created = 0;
  LONG destroyed = 0;
  ASSERT_EQ(S_OK, sample->GetNotificationCounts(&created, &destroyed));
  EXPECT_EQ(1, created);
  EXPECT_EQ(0, destroyed);

  ATL::CComPtr<ILXButton> action;
  ATL::CComPtr<ILXFrame> body;
  ASSERT_EQ(S_OK, sample->GetFoundChildren(&action, &body));
  ASSERT_TRUE(action);

  ASSERT_EQ(S_OK, host->Destroy());
  ASSERT_EQ(S_OK, sample->GetNotificationCounts(&created, &destroyed));
  EXPECT_EQ(1, created);
  EXPECT_EQ(1, destroyed);
  // Destroyed twice, by its window and by itself: no second notification.
  ASSERT_EQ(S_OK, host->Destroy());
  ASSERT_EQ(S_OK, sample->Destroy());
  ASSERT_EQ(S_OK, sample->GetNotificationCounts(&created, &destroyed));
  EXPECT_EQ(1, created);
  EXPECT_EQ(1, destroyed);

  // The control let its parts and bindings go in its destruction
  // notification: a click of the old part reaches nothing.
  ATL::CComQIPtr<ILXEventSupporter> actionEvents(action);
  (void)actionEvents->FireEvent(LXE_CLICK, nullptr);
  LONG clicks = -1;
  ASSERT_EQ(S_OK, sample->GetActionClicks(&clicks));
  EXPECT_EQ(0, clicks);
}

TEST_F(LXCustomTemplatesTest, TheLastReferenceFreesTheOuterObjectAndItsInnerElement) {
  const size_t before = sim::uikit::LiveElementCount();
  {
    ATL::CComPtr<LXPlainWin> never = Make<LXPlainWin>();  // never created
    EXPECT_EQ(before + 1, sim::uikit::LiveElementCount());
  }
  EXPECT_EQ(before, sim::uikit::LiveElementCount());
  {
    ATL::CComPtr<ILXElement> host = Load(u"lxbindings.xml|hostwin");
    ATL::CComPtr<ILXElement> sample = Child(host, u"sample");
    ASSERT_EQ(S_OK, host->Destroy());
  }
  EXPECT_EQ(before, sim::uikit::LiveElementCount());
}

}  // namespace
}  // namespace lxtest
