// Shared helpers of the framework-binding tests: a fixture whose resource
// folder holds the test layouts (lxfixtures/), a sample control written the
// way every control of the system is (own interface, layout, listeners), and
// small tree helpers.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "atl/atlcom.h"
#include "core/ComModule.h"
#include "core/ConfigString.h"
#include "core/LXCustomControl.h"
#include "core/LXElementCreate.h"
#include "core/LXEventListenerHelper.h"
#include "core/LXMessageListenerHelper.h"
#include "core/WebBrowserCtrl.h"
#include "support/PlatformFixture.h"
#include "uikit/uikit.h"
#include "uikit/uikit_sim.h"
#include "winapi/com_sim.h"
#include "winapi/window.h"

namespace lxtest {

// The sample control's own interface: the control's methods, then its own.
struct ILXSampleCtrl : ILXControl {
  STDMETHOD(GetNotificationCounts)(LONG* created, LONG* destroyed) PURE;
  // The children the control found by name when it built itself.
  STDMETHOD(GetFoundChildren)(ILXButton** action, ILXFrame** body) PURE;
  STDMETHOD(GetActionClicks)(LONG* clicks) PURE;
};
PANDREL_INTERFACE_ID(ILXSampleCtrl, "0DF1D187-5A82-4013-94EE-00A027680662")

inline constexpr CLSID CLSID_LXSampleCtrl = winapi::MakeGuid("{14338503-EFA7-4EB1-9785-83A59883671E}");

inline std::u16string LayoutPath(const char16_t* reference) {
  return std::u16string(Util::GetXtmlPrefix().GetString()) + reference;
}

// Builds itself from "lxbindings.xml|samplectrl" in its creation
// notification, looks up its parts by name and counts the clicks of its
// "action" button through an event-listener helper.
class ATL_NO_VTABLE LXSampleCtrl : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
                                   public ATL::CComCoClass<LXSampleCtrl, &CLSID_LXSampleCtrl>,
                                   public TLXCustomControl<ILXSampleCtrl, ILXControl> {
  typedef TLXCustomControl<ILXSampleCtrl, ILXControl> Base;

 public:
  DECLARE_REGISTRY_ENTRIES(LXSampleCtrl)

  BEGIN_COM_MAP(LXSampleCtrl)
    COM_INTERFACE_ENTRY(ILXSampleCtrl)
    COM_INTERFACE_ENTRY_CHAIN(Base)
  END_COM_MAP()

  STDMETHODIMP Create(ILXElement* parent, DWORD flags) override {
    ++m_created;
    HRESULT hr = Base::Create(parent, flags);
    if (FAILED(hr)) return hr;
    hr = InitLXElementByXtml(LayoutPath(u"lxbindings.xml|samplectrl").c_str(), ThisElement(), parent,
                             nullptr, 0);
    if (FAILED(hr)) return hr;
    (void)GetChildElementAs(ThisElement(), u"action", &m_action);
    (void)Util::GetChildFrame(ThisElement(), u"body", &m_body);
    if (m_action) m_events.AddEventListener(m_action, LXE_CLICK, &LXSampleCtrl::OnActionClick);
    return S_OK;
  }
  STDMETHODIMP OnDestroy() override {
    ++m_destroyed;
    m_events.RemoveAll();
    m_action.Release();
    m_body.Release();
    return Base::OnDestroy();
  }

  STDMETHODIMP GetNotificationCounts(LONG* created, LONG* destroyed) override {
    if (created == nullptr || destroyed == nullptr) return E_POINTER;
    *created = m_created;
    *destroyed = m_destroyed;
    return S_OK;
  }
  STDMETHODIMP GetFoundChildren(ILXButton** action, ILXFrame** body) override {
    if (action == nullptr || body == nullptr) return E_POINTER;
    (void)m_action.CopyTo(action);
    (void)m_body.CopyTo(body);
    return S_OK;
  }
  STDMETHODIMP GetActionClicks(LONG* clicks) override {
    if (clicks == nullptr) return E_POINTER;
    *clicks = m_clicks;
    return S_OK;
  }

 private:
  HRESULT OnActionClick(ILXElement*) {
    ++m_clicks;
    return S_OK;
  }

  LONG m_created = 0;
  LONG m_destroyed = 0;
  LONG m_clicks = 0;
  ATL::CComPtr<ILXButton> m_action;
  ATL::CComPtr<ILXFrame> m_body;
  CLXEventListenerHelper<LXSampleCtrl> m_events{this};
};

// Each test program is one source file, so the class joins that program's
// object map once.
OBJECT_ENTRY_AUTO(CLSID_LXSampleCtrl, LXSampleCtrl)

// A fresh platform root whose resource folder is tests/core/lxfixtures, with
// the library's classes that the layouts name registered in process.
class LXTest : public pandrel::test::PlatformFixture {
 public:
  LXTest() { m_options.resSource = pandrel::test::SourceDir() / "tests/core/lxfixtures"; }

  void SetUp() override {
    PlatformFixture::SetUp();
    RegisterInProcess(CLSID_LXSampleCtrl);
    RegisterInProcess(CLSID_WebBrowserCtrl);
  }

  // Makes a class of this program's object map creatable by class id, as
  // the registered library would be.
  static void RegisterInProcess(REFCLSID clsid) {
    ATL::CComPtr<IClassFactory> factory;
    ASSERT_EQ(S_OK, DllGetClassObject(clsid, __uuidof(IClassFactory), reinterpret_cast<void**>(&factory)));
    EXPECT_NE(0u, sim::com::RegisterClassObject(clsid, factory));
  }

  static ATL::CComPtr<ILXElement> Load(const char16_t* reference, ILXElement* parent = nullptr) {
    ATL::CComPtr<ILXElement> element;
    EXPECT_EQ(S_OK, RawCreateLXElementByXtml(LayoutPath(reference).c_str(), &element, parent, nullptr, 0))
        << "layout " << Text(reference);
    return element;
  }

  static ATL::CComPtr<ILXElement> Child(ILXElement* root, const char16_t* name) {
    ATL::CComPtr<ILXElement> child;
    EXPECT_EQ(S_OK, root->GetChildElementByName(name, &child)) << "no child " << Text(name);
    return child;
  }

  static RECT ScreenRect(ILXElement* element) {
    RECT rect{};
    ATL::CComQIPtr<ILXFrame> frame(element);
    EXPECT_TRUE(frame);
    if (frame) {
      EXPECT_EQ(S_OK, frame->GetScreenRect(&rect));
    }
    return rect;
  }

  static POINT Center(ILXElement* element) {
    const RECT r = ScreenRect(element);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }

  static std::u16string NameOf(IUnknown* object) {
    ATL::CComQIPtr<ILXElement> element(object);
    if (!element) return u"(none)";
    ATL::CComBSTR name;
    (void)element->GetName(&name);
    return name.m_str != nullptr ? std::u16string(name.m_str) : std::u16string();
  }

  static std::string Text(std::u16string_view text) {
    std::string out;
    for (char16_t c : text) out += c < 128 ? static_cast<char>(c) : '?';
    return out;
  }
};

}  // namespace lxtest
