// The spinner control on the virtual clock: eight pictures one every 100 ms,
// start, restart, stop and placement, values given before creation, the
// end of the timer with the element, its registration and its creation from
// a layout that names it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ElementTestSupport.h"
#include "RegistryDump.h"
#include "atl/atlcom.h"
#include "core/ComModule.h"
#include "core/ConfigString.h"
#include "core/LXElementCreate.h"
#include "core/Loading.h"
#include "support/PlatformFixture.h"
#include "uikit/uikit.h"
#include "winapi/com_sim.h"

namespace pandrel::test {
namespace {

std::u16string PicturePath(int number) {
  return std::u16string(Util::GetResPrefix().GetString()) + u"NewDesktopFrame\\Addins\\BkgTool\\Bkgtips\\Loading\\" +
         static_cast<char16_t>(u'0' + number) + u".png";
}

std::string Narrow(std::u16string_view text) { return regdump::Utf8(text); }

class LoadingTest : public PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    ATL::CComPtr<IClassFactory> factory;
    ASSERT_EQ(S_OK, DllGetClassObject(CLSID_Loading, __uuidof(IClassFactory), reinterpret_cast<void**>(&factory)));
    EXPECT_NE(0u, sim::com::RegisterClassObject(CLSID_Loading, factory));
    ASSERT_EQ(S_OK, Util::LX::CreateObject(uikit::clsid::Frame, __uuidof(ILXFrame), reinterpret_cast<void**>(&m_host)));
    ASSERT_EQ(S_OK, m_host->SetRect(RECT{0, 0, 200, 100}));
  }
  void TearDown() override {
    if (m_host) (void)m_host->Destroy();
    m_host.Release();
    PlatformFixture::TearDown();
  }

  // A spinner made by class id, as the framework makes one that a layout
  // names, put under the host and filling it.
  ATL::CComPtr<ILoading> MakeSpinner() {
    ATL::CComPtr<ILoading> spinner;
    EXPECT_EQ(S_OK, Util::LX::CreateObject(CLSID_Loading, __uuidof(ILoading), reinterpret_cast<void**>(&spinner)));
    if (!spinner) return spinner;
    EXPECT_EQ(S_OK, spinner->Create(m_host, 0));
    EXPECT_EQ(S_OK, spinner->SetRect(RECT{0, 0, 200, 100}));
    return spinner;
  }

  static ATL::CComPtr<ILXImageElement> ImageOf(ILoading* spinner) {
    ATL::CComPtr<ILXElement> child;
    EXPECT_EQ(S_OK, spinner->GetChildElementByName(u"spinner", &child));
    ATL::CComQIPtr<ILXImageElement> image(child);
    EXPECT_TRUE(image);
    return ATL::CComPtr<ILXImageElement>(image);
  }

  // The picture the spinner shows ("" for none), checked to be loaded.
  static std::u16string Shown(ILoading* spinner) { return ShownPicture(ImageOf(spinner)); }

  static bool Hidden(ILoading* spinner) { return HiddenOf(ImageOf(spinner)); }

  ATL::CComPtr<ILXFrame> m_host;
};

TEST_F(LoadingTest, StartShowsTheEightPicturesOneEvery100Ms) {
  ATL::CComPtr<ILoading> spinner = MakeSpinner();
  ASSERT_TRUE(spinner);
  EXPECT_EQ(u"", Shown(spinner));
  ASSERT_EQ(S_OK, spinner->Start());
  EXPECT_FALSE(Hidden(spinner));
  EXPECT_EQ(PicturePath(1), Shown(spinner));
  const int expected[] = {2, 3, 4, 5, 6, 7, 8, 1, 2, 3};
  for (int picture : expected) {
    SCOPED_TRACE("then picture " + std::to_string(picture));
    const std::u16string before = Shown(spinner);
    AdvanceAndRun(99);
    EXPECT_EQ(before, Shown(spinner));
    AdvanceAndRun(1);
    EXPECT_EQ(PicturePath(picture), Shown(spinner));
  }
}

TEST_F(LoadingTest, StartWhileSpinningBeginsAgainAtTheFirstPictureWithAFreshPeriod) {
  ATL::CComPtr<ILoading> spinner = MakeSpinner();
  ASSERT_EQ(S_OK, spinner->Start());
  AdvanceAndRun(250);
  EXPECT_EQ(PicturePath(3), Shown(spinner));
  ASSERT_EQ(S_OK, spinner->Start());
  EXPECT_EQ(PicturePath(1), Shown(spinner));
  AdvanceAndRun(99);  // the old timer would have fired at 300
  EXPECT_EQ(PicturePath(1), Shown(spinner));
  AdvanceAndRun(1);
  EXPECT_EQ(PicturePath(2), Shown(spinner));
}

TEST_F(LoadingTest, StopHidesTheSpinnerAndEndsTheTimer) {
  ATL::CComPtr<ILoading> spinner = MakeSpinner();
  ASSERT_EQ(S_OK, spinner->Start());
  AdvanceAndRun(100);
  ASSERT_EQ(S_OK, spinner->Stop());
  EXPECT_TRUE(Hidden(spinner));
  AdvanceAndRun(1000);
  EXPECT_EQ(PicturePath(2), Shown(spinner));
  // Started again, it shows from the first picture.
  ASSERT_EQ(S_OK, spinner->Start());
  EXPECT_FALSE(Hidden(spinner));
  EXPECT_EQ(PicturePath(1), Shown(spinner));
}

TEST_F(LoadingTest, TheSpinnerSitsCentredAtItsRectangleAndFollowsNewPlacements) {
  ATL::CComPtr<ILoading> spinner = MakeSpinner();
  ATL::CComPtr<ILXImageElement> image = ImageOf(spinner);
  RECT rect{};
  ASSERT_EQ(S_OK, image->GetRect(&rect));
  // The default 48 x 48, centred in the 200 x 100 control.
  EXPECT_EQ(76, rect.left);
  EXPECT_EQ(26, rect.top);
  EXPECT_EQ(124, rect.right);
  EXPECT_EQ(74, rect.bottom);
  ATL::CComBSTR anchor;
  ASSERT_EQ(S_OK, image->GetAnchor(&anchor));
  EXPECT_EQ(u"CENTER", std::u16string(anchor.m_str));

  ASSERT_EQ(S_OK, spinner->SetSpinnerAnchor(u"TOPLEFT"));
  ASSERT_EQ(S_OK, spinner->SetSpinnerRect(RECT{0, 0, 24, 24}));
  ASSERT_EQ(S_OK, image->GetRect(&rect));
  EXPECT_EQ(0, rect.left);
  EXPECT_EQ(0, rect.top);
  EXPECT_EQ(24, rect.right);
  EXPECT_EQ(24, rect.bottom);
  // A new size under the centring anchor is centred again.
  ASSERT_EQ(S_OK, spinner->SetSpinnerAnchor(u"CENTER"));
  ASSERT_EQ(S_OK, spinner->SetSpinnerRect(RECT{0, 0, 32, 32}));
  ASSERT_EQ(S_OK, image->GetRect(&rect));
  EXPECT_EQ(84, rect.left);
  EXPECT_EQ(34, rect.top);
  EXPECT_EQ(116, rect.right);
  EXPECT_EQ(66, rect.bottom);
  // The control itself keeps its own place.
  ASSERT_EQ(S_OK, spinner->GetRect(&rect));
  EXPECT_EQ(200, rect.right);
  EXPECT_EQ(100, rect.bottom);
}

TEST_F(LoadingTest, BeforeCreationValuesAreStoredAndStartStopDoNothing) {
  ATL::CComPtr<ILoading> spinner;
  ASSERT_EQ(S_OK, Util::LX::CreateObject(CLSID_Loading, __uuidof(ILoading), reinterpret_cast<void**>(&spinner)));
  EXPECT_EQ(S_FALSE, spinner->Start());
  EXPECT_EQ(S_FALSE, spinner->Stop());
  EXPECT_EQ(S_OK, spinner->SetSpinnerRect(RECT{0, 0, 32, 32}));
  EXPECT_EQ(S_OK, spinner->SetSpinnerAnchor(u"TOPRIGHT"));
  AdvanceAndRun(500);
  LONG children = -1;
  ASSERT_EQ(S_OK, spinner->GetChildCount(&children));
  EXPECT_EQ(0, children);

  ASSERT_EQ(S_OK, spinner->Create(m_host, 0));
  ASSERT_EQ(S_OK, spinner->SetRect(RECT{0, 0, 200, 100}));
  ATL::CComPtr<ILXImageElement> image = ImageOf(spinner);
  RECT rect{};
  ASSERT_EQ(S_OK, image->GetRect(&rect));
  EXPECT_EQ(168, rect.left);
  EXPECT_EQ(0, rect.top);
  EXPECT_EQ(200, rect.right);
  EXPECT_EQ(32, rect.bottom);
  EXPECT_EQ(S_OK, spinner->Start());
  EXPECT_EQ(PicturePath(1), Shown(spinner));
}

TEST_F(LoadingTest, ADestroyedOrReleasedSpinnerSpinsNoMore) {
  ATL::CComPtr<ILoading> spinner = MakeSpinner();
  ATL::CComPtr<ILXImageElement> image = ImageOf(spinner);
  ASSERT_EQ(S_OK, spinner->Start());
  AdvanceAndRun(100);
  ASSERT_EQ(S_OK, spinner->Destroy());
  AdvanceAndRun(1000);
  ATL::CComPtr<ILXImage> picture;
  ASSERT_EQ(S_OK, image->GetImage(&picture));
  ATL::CComBSTR path;
  ASSERT_EQ(S_OK, picture->GetPath(&path));
  EXPECT_EQ(PicturePath(2), std::u16string(path.m_str));

  // A spinning control let go without a destruction stops as well.
  ATL::CComPtr<ILoading> other = MakeSpinner();
  ASSERT_EQ(S_OK, other->Start());
  ASSERT_EQ(S_OK, other->Destroy());
  other.Release();
  ATL::CComPtr<ILoading> third;
  ASSERT_EQ(S_OK, Util::LX::CreateObject(CLSID_Loading, __uuidof(ILoading), reinterpret_cast<void**>(&third)));
  ASSERT_EQ(S_OK, third->Create(m_host, 0));
  ASSERT_EQ(S_OK, third->Start());
  third.Release();  // the host still holds it; its last release comes with the host
  AdvanceAndRun(1000);
}

TEST_F(LoadingTest, ItIsRegisteredAsLoadingObjectAndALayoutCanNameIt) {
  ASSERT_EQ(S_OK, DllRegisterServer());
  OLECHAR clsid[64] = {};
  ASSERT_GT(StringFromGUID2(CLSID_Loading, clsid, 64), 0);
  const std::set<std::string> all = regdump::ClassesRoot();
  EXPECT_TRUE(all.count("Loading.Loading.1|@=Loading Object"));
  EXPECT_TRUE(all.count("Loading.Loading.1\\CLSID|@=" + Narrow(clsid)));
  EXPECT_TRUE(all.count("Loading.Loading\\CurVer|@=Loading.Loading.1"));
  ASSERT_EQ(S_OK, DllUnregisterServer());

  // A layout of our own, in a resource folder of its own.
  const std::filesystem::path layout = HostPath(u"C:\\spinnertest\\xtml\\spin.xml");
  std::filesystem::create_directories(layout.parent_path());
  std::ofstream(layout) << "<xtml>\n"
                           "  <frame name=\"panel\" rect=\"0,0,300,200\">\n"
                           "    <element clsid=\"" << Narrow(clsid) << "\" name=\"busy\" rect=\"0,0,300,200\"/>\n"
                           "  </frame>\n"
                           "</xtml>\n";
  ATL::CComPtr<ILXElement> panel;
  ASSERT_EQ(S_OK, RawCreateLXElementByXtml((Util::GetXtmlPrefix() + u"spin.xml|panel").GetString(), &panel, nullptr, u"C:\\spinnertest\\", 0));
  ATL::CComPtr<ILXElement> busy;
  ASSERT_EQ(S_OK, panel->GetChildElementByName(u"busy", &busy));
  ATL::CComQIPtr<ILoading> spinner(busy);
  ASSERT_TRUE(spinner);
  ASSERT_EQ(S_OK, spinner->Start());
  EXPECT_EQ(PicturePath(1), Shown(spinner));
  AdvanceAndRun(100);
  EXPECT_EQ(PicturePath(2), Shown(spinner));
  ASSERT_EQ(S_OK, panel->Destroy());
}

}  // namespace
}  // namespace pandrel::test
