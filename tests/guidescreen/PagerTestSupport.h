// The tree a paged list stands in, made in code the way the controls'
// layouts lay it out: the frame "AppFrame", the buttons "PreBtn" and
// "NextBtn", the dots "Dot1" to "Dot3" and the page containers "Page1" to
// "Page3" 320 pixels apart, all in one root frame.
#pragma once

#include <string>

#include "atl/atlbase.h"
#include "guidescreen/GuideAppPager.h"
#include "uikit/LXObjects.h"
#include "uikit/LXUtil.h"

namespace pandrel::test {

struct PagerTree {
  ATL::CComPtr<ILXFrame> root;

  static ATL::CComPtr<ILXFrame> Make(const CLSID& clsid, ILXFrame* parent, LPCWSTR name, RECT rect) {
    ATL::CComPtr<ILXFrame> element;
    if (FAILED(Util::LX::CreateObject(clsid, __uuidof(ILXFrame), reinterpret_cast<void**>(&element)))) return {};
    element->SetName(name);
    if (parent) element->Create(parent, 0);
    element->SetRect(rect);
    return element;
  }

  bool Build() {
    root = Make(uikit::clsid::Frame, nullptr, u"PagedCtrl", RECT{0, 0, 960, 260});
    if (!root) return false;
    Make(uikit::clsid::Frame, root, u"AppFrame", RECT{0, 0, 320, 260});
    Make(uikit::clsid::Button, root, u"PreBtn", RECT{0, 100, 20, 140});
    Make(uikit::clsid::Button, root, u"NextBtn", RECT{300, 100, 320, 140});
    static constexpr LPCWSTR kDots[] = {u"Dot1", u"Dot2", u"Dot3"};
    static constexpr LPCWSTR kPages[] = {u"Page1", u"Page2", u"Page3"};
    for (int i = 0; i < 3; ++i) {
      Make(uikit::clsid::ImageElement, root, kDots[i], RECT{0, 0, 8, 8});
      Make(uikit::clsid::Frame, root, kPages[i], RECT{320 * i, 30, 320 * i + 320, 230});
    }
    return true;
  }

  ATL::CComPtr<ILXFrame> Child(LPCWSTR name) const {
    ATL::CComPtr<ILXElement> child;
    if (!root || FAILED(root->GetChildElementByName(name, &child))) return {};
    ATL::CComQIPtr<ILXFrame> frame(child);
    return ATL::CComPtr<ILXFrame>(frame.p);
  }

  POINT PageAt(int page) const {
    static constexpr LPCWSTR kPages[] = {u"Page1", u"Page2", u"Page3"};
    RECT rect{};
    Child(kPages[page])->GetRect(&rect);
    return POINT{rect.left, rect.top};
  }

  void Destroy() {
    if (root) root->Destroy();
    root.Release();
  }
};

// The parameters of a paged list under test.
inline GuideAppPager::Params TestPagerParams() {
  GuideAppPager::Params params;
  params.open.source = u"guide_screen_test";
  params.open.runReport = "0x8001e01";
  params.open.installReport = "0x8001e02";
  params.stayReportIds[0] = 0x1e10;
  params.stayReportIds[1] = 0x1e11;
  return params;
}

}  // namespace pandrel::test
