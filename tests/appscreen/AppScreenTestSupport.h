// The app screen's tests: a fresh platform root with the system's cells,
// the application-position service open for a logged-in account, the
// screen's item manager and clipboard, a stand-in screen that answers a
// mode, and seeding helpers (applications with a name, a run address and a
// real 48-pixel PNG icon on the mapped drive).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "appscreen/AppScreenItemMgr.h"
#include "appscreen/ClipBoardHelper.h"
#include "appscreen/IAppScreen.h"
#include "atl/atlcom.h"
#include "core/ComModule.h"
#include "core/LXCustomControl.h"
#include "core/NotifyBridgeBinding.h"
#include "core/OXHttpBinding.h"
#include "core/OrvixCoreBinding.h"
#include "core/ShellAidBinding.h"
#include "core/SingletonRegistry.h"
#include "iconplace/iconplace.h"
#include "iconplace/iconplace_sim.h"
#include "infohub/infohub_sim.h"
#include "itemgrid/OrvixItem.h"
#include "orvixcore/orvixcore_sim.h"
#include "pixmill/pixmill_sim.h"
#include "sharedkit/sharedkit_sim.h"
#include "shellaid/shellaid_sim.h"
#include "support/PlatformFixture.h"
#include "uikit/uikit_render_sim.h"
#include "uikit/uikit_sim.h"
#include "winapi/window.h"
#include "winapi/com_sim.h"

namespace pandrel::test {

inline constexpr UINT32 kApp1 = 300000001;
inline constexpr UINT32 kAccount = 10001;

inline std::u16string U16(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// A shown top-level framework window at a screen rectangle.
inline ATL::CComPtr<ILXPopupWin> NewShownWindow(RECT rect) {
  ATL::CComPtr<ILXPopupWin> window;
  EXPECT_EQ(S_OK, Util::LX::CreateObject(uikit::clsid::PopupWin, __uuidof(ILXPopupWin),
                                         reinterpret_cast<void**>(&window)));
  if (!window) return window;
  EXPECT_EQ(S_OK, window->Create(nullptr, 0));
  EXPECT_EQ(S_OK, window->SetRect(rect));
  EXPECT_EQ(S_OK, window->Show(SW_SHOWNA));
  return window;
}

// What the host does now and then: the element's window is painted, and
// its lists make the cells that came into view.
inline void PaintWindowOf(ILXFrame* element) {
  HWND hwnd = nullptr;
  ASSERT_EQ(S_OK, element->GetWindowHandle(&hwnd));
  HCANVAS canvas = sim::uikit::RenderWindow(hwnd);
  ASSERT_NE(nullptr, canvas);
  (void)DeleteCanvas(canvas);
}

// The screen as far as the lists ask it: its mode.
class ATL_NO_VTABLE TestAppScreen : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
                                    public TLXCustomControl<IAppScreen, ILXControl> {
  typedef TLXCustomControl<IAppScreen, ILXControl> Base;

 public:
  BEGIN_COM_MAP(TestAppScreen)
    COM_INTERFACE_ENTRY(IAppScreen)
    COM_INTERFACE_ENTRY_CHAIN(Base)
  END_COM_MAP()
  LXCUSTOM_DISPATCH_METHODS

  STDMETHODIMP ToggleMode() override { return S_OK; }
  STDMETHODIMP SetMode(int value, int) override {
    mode = value;
    return S_OK;
  }
  STDMETHODIMP DismissLoginGuide() override { return S_OK; }
  STDMETHODIMP GetMode() override { return mode; }
  STDMETHODIMP UpdateScrollBar(int) override { return S_OK; }
  STDMETHODIMP UpdateLoginGuide() override { return S_OK; }
  STDMETHODIMP HideLoginGuide() override { return S_OK; }
  STDMETHODIMP ShowBackgroundMenu(ILXElement*, LXMessage*, LXWORD, LXWORD, BOOL*) override { return S_OK; }
  STDMETHODIMP CommitRename(ILXElement*, LXMessage*, LXWORD, LXWORD, BOOL*) override { return S_OK; }

  static ATL::CComPtr<IAppScreen> Make(int mode, TestAppScreen** impl = nullptr) {
    ATL::CComObject<TestAppScreen>* object = nullptr;
    EXPECT_EQ(S_OK, ATL::CComObject<TestAppScreen>::CreateInstance(&object));
    object->mode = mode;
    if (impl != nullptr) *impl = object;
    return ATL::CComPtr<IAppScreen>(object);
  }

  int mode = 1;
};

class AppScreenFixture : public PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    sim::pixmill::SetFontConfigFile(SourceDir() / "res/fonts/fonts.conf");
    sim::sharedkit::ClearLog();
    sim::sharedkit::SetLogLevel(9);
    for (const CLSID& clsid : {CLSID_OrvixItem, CLSID_OrvixItemClass}) {
      ATL::CComPtr<IClassFactory> factory;
      ASSERT_EQ(S_OK, DllGetClassObject(clsid, __uuidof(IClassFactory), reinterpret_cast<void**>(&factory)));
      m_cookies.push_back(sim::com::RegisterClassObject(clsid, factory));
    }
    sim::infohub::SetLoginStatus(2, kAccount);
    RunUntilIdle();
    ASSERT_TRUE(OXInitAppPos(nullptr, nullptr));
    clipboard = std::make_unique<CClipBoardHelper>();
    mgr = std::make_unique<AppScreenItemMgr>();
    clipboard->AddListener(mgr.get());
  }

  void TearDown() override {
    if (clipboard && mgr) clipboard->RemoveListener(mgr.get());
    mgr.reset();
    clipboard.reset();
    (void)OXUnInitAppPos();
    for (DWORD cookie : m_cookies) sim::com::RevokeClassObject(cookie);
    SingletonRegistry::Shutdown();
    NotifyBridgeBinding::Unload();
    ShellAidBinding::Unload();
    OrvixCoreBinding::Unload();
    OXHttp::Unload();
    PlatformFixture::TearDown();
  }

  // A 48-pixel icon as a real PNG file on the mapped drive; its Windows path.
  std::u16string WriteIcon(UINT32 id, uint32_t argb = 0xFF3080C0) {
    const std::u16string path = u"C:\\Orvix\\Apps\\" + U16(std::to_string(id)) + u"\\logo_48.png";
    HCANVAS canvas = CreateCanvas(48, 48, nullptr);
    EXPECT_NE(nullptr, canvas);
    const RECT all{0, 0, 48, 48};
    (void)FillSolidRect(canvas, &all, argb);
    const std::filesystem::path host = HostPath(path);
    std::error_code ec;
    std::filesystem::create_directories(host.parent_path(), ec);
    EXPECT_TRUE(sim::pixmill::WriteCanvasPng(canvas, host));
    (void)DeleteCanvas(canvas);
    return path;
  }

  // An application with its record ("name", "run_url") and icon, placed on
  // the page or at the end of a folder.
  void SeedApp(UINT32 id, DWORD folder = OXAP_NONE, bool runUrl = true) {
    const std::string name = "App " + std::to_string(id);
    sim::infohub::SetAppInfo(id, "name", name);
    if (runUrl) sim::infohub::SetAppInfo(id, "run_url", "https://apps.example/" + std::to_string(id));
    sim::iconplace::Item item;
    item.id = id;
    item.name = U16(name);
    item.icon48 = WriteIcon(id);
    ASSERT_TRUE(sim::iconplace::AddItem(item, folder));
  }
  // A user folder on the page holding these applications (made when unknown).
  void SeedFolder(UINT32 folder, const std::vector<DWORD>& apps) { sim::iconplace::SetFolder(folder, apps); }
  // count ordinary applications from first, on the page or in a folder.
  std::vector<DWORD> SeedApps(int count, UINT32 first, DWORD folder = OXAP_NONE) {
    std::vector<DWORD> ids;
    for (int i = 0; i < count; ++i) {
      const UINT32 id = first + static_cast<UINT32>(i);
      SeedApp(id, folder);
      ids.push_back(id);
    }
    return ids;
  }

  static std::vector<DWORD> Page() {
    std::vector<DWORD> ids;
    for (DWORD i = 0; i < OXGetAppCountInPage(); ++i) ids.push_back(OXGetAppIdInPage(i));
    return ids;
  }
  static std::vector<DWORD> InFolder(DWORD folder) {
    std::vector<DWORD> ids;
    for (DWORD i = 0; i < OXGetAppCountInFolder(folder); ++i) ids.push_back(OXGetAppIdInFolder(folder, i));
    return ids;
  }

  // The cut mark of an id's cell; -1 when it has none.
  int CutOf(UINT32 id) {
    ATL::CComPtr<IOrvixItem> cell;
    mgr->GetItem(id, &cell, false);
    if (!cell) return -1;
    UINT32 cut = 0;
    EXPECT_EQ(S_OK, cell->get_Cut(&cut));
    return static_cast<int>(cut);
  }
  ATL::CComPtr<IOrvixItem> CellOf(UINT32 id, bool create = true) {
    ATL::CComPtr<IOrvixItem> cell;
    mgr->GetItem(id, &cell, create);
    return cell;
  }

  static size_t LogCount(const std::u16string& tag, const std::u16string& text) {
    size_t n = 0;
    for (const auto& record : sim::sharedkit::LoggedRecords()) {
      if (record.tag == tag && record.text.find(text) != std::u16string::npos) ++n;
    }
    return n;
  }

  std::unique_ptr<CClipBoardHelper> clipboard;
  std::unique_ptr<AppScreenItemMgr> mgr;

 private:
  std::vector<DWORD> m_cookies;
};

}  // namespace pandrel::test
