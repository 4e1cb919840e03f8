// The web page control: a layout that names it loads, and the control stays
// an empty framework control that answers its own interface.
#include "LXTestSupport.h"
#include "core/WebBrowserCtrl.h"

namespace lxtest {
namespace {

using WebBrowserCtrlTest = LXTest;

TEST_F(WebBrowserCtrlTest, ALayoutNamingItLoadsAndLeavesAnEmptyElement) {
  ATL::CComPtr<ILXElement> host = Load(u"lxbindings.xml|hostwin");
  ASSERT_TRUE(host);
  ATL::CComPtr<ILXElement> web = Child(host, u"web");
  ATL::CComQIPtr<IWebBrowserCtrl> control(web);
  ASSERT_TRUE(control);
  LONG children = -1;
  ASSERT_EQ(S_OK, control->GetChildCount(&children));
  EXPECT_EQ(0, children);
  // Placed by the layout, inside its window.
  RECT rect{};
  ASSERT_EQ(S_OK, control->GetRect(&rect));
  EXPECT_EQ(10, rect.left);
  EXPECT_EQ(120, rect.top);
  EXPECT_EQ(210, rect.right);
  EXPECT_EQ(220, rect.bottom);
  ATL::CComPtr<ILXElement> parent;
  ASSERT_EQ(S_OK, control->GetParentElement(&parent));
  EXPECT_EQ(host.p, parent.p);
  ASSERT_EQ(S_OK, host->Destroy());
}

TEST_F(WebBrowserCtrlTest, ItAnswersItsInterfaceTheControlsAndTheClassInformation) {
  ATL::CComPtr<IWebBrowserCtrl> control;
  ASSERT_EQ(S_OK, WebBrowserCtrl::CreateInstance(&control));
  ATL::CComQIPtr<ILXControl> asControl(control);
  EXPECT_TRUE(asControl);
  ATL::CComQIPtr<ILXEventSupporter> events(control);
  EXPECT_TRUE(events);
  ATL::CComQIPtr<ILXWin> asWindow(control);
  EXPECT_FALSE(asWindow);
  ATL::CComQIPtr<IProvideClassInfo> classInfo(control);
  ASSERT_TRUE(classInfo);
  ITypeInfo* info = nullptr;
  EXPECT_EQ(TYPE_E_CANTLOADLIBRARY, classInfo->GetClassInfo(&info));

  // Its creation under a frame builds nothing; the destruction reaches the
  // framework control.
  ATL::CComPtr<ILXElement> frame = Load(u"lxbindings.xml|plainframe");
  ASSERT_EQ(S_OK, control->Create(frame, 0));
  LONG children = -1;
  ASSERT_EQ(S_OK, control->GetChildCount(&children));
  EXPECT_EQ(0, children);
  BOOL created = FALSE;
  ASSERT_EQ(S_OK, control->IsCreated(&created));
  EXPECT_TRUE(created);
  ASSERT_EQ(S_OK, control->Destroy());
  ATL::CComPtr<ILXElement> parent;
  (void)control->GetParentElement(&parent);
  EXPECT_FALSE(parent);  // a destroyed element leaves its parent
}

}  // namespace
}  // namespace lxtest
