// The account head on a started desktop frame: its look for each login
// status as infohub reports it, the spinner on the virtual clock, the click
// that logs in or opens the account page, the hover card through the
// floating card manager, and the platform callbacks over several logins.
#include "frame/HeadAddin.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "FrameTestSupport.h"
#include "OXHttp/OXHttp_sim.h"
#include "atl/atlbase.h"
#include "core/ConfigString.h"
#include "core/DesktopMetrics.h"
#include "core/EventBus.h"
#include "core/FloatingCardMgr.h"
#include "core/LXElementCreate.h"
#include "core/OXHttpBinding.h"
#include "core/OrvixCoreBinding.h"
#include "core/ShellAidBinding.h"
#include "frame/AddinManager.h"
#include "frame/DesktopFrame.h"
#include "frame/RankServer.h"
#include "infohub/infohub_sim.h"
#include "infohub/login_cancel_sim.h"
#include "orvixcore/orvixcore_sim.h"
#include "pixmill/pixmill.h"
#include "shellaid/shellaid_sim.h"
#include "sharedkit/sharedkit_sim.h"
#include "support/LoopbackServer.h"
#include "uikit/uikit_render_sim.h"
#include "uikit/uikit_sim.h"

namespace fs = std::filesystem;
using ATL::CComBSTR;
using ATL::CComPtr;
using ATL::CComQIPtr;

namespace pandrel::test {
namespace {

constexpr DWORD kAccount = 10001;
constexpr char16_t kHeadDir[] = u"C:\\Orvix\\1.0.0\\Data\\Head\\";
constexpr char16_t kLoginPicture[] = u"platformres:NewDesktopFrame\\Addins\\HeadTool\\login_images.png";
constexpr char16_t kFacePicture[] = u"C:\\Orvix\\1.0.0\\Data\\Head\\3.png";

std::u16string PathOf(ILXImage* image) {
  CComBSTR path;
  if (!image || FAILED(image->GetPath(&path)) || !path.m_str) return u"";
  return std::u16string(path.m_str);
}

bool IsGray(ILXImage* image) {
  BOOL gray = FALSE;
  return image && SUCCEEDED(image->GetGray(&gray)) && gray;
}

bool HasTexture(ILXImage* image) {
  CComPtr<IUnknown> texture;
  return image && SUCCEEDED(image->GetTexture(&texture)) && texture;
}

bool IsHidden(ILXFrame* frame) {
  BOOL hidden = FALSE;
  return frame && SUCCEEDED(frame->GetHidden(&hidden)) && hidden;
}

std::u16string TooltipOf(ILXFrame* frame) {
  CComBSTR text;
  if (!frame || FAILED(frame->GetTooltip(&text)) || !text.m_str) return u"";
  return std::u16string(text.m_str);
}

std::u16string SpinnerPicture(ILXImageElement* spinner) {
  CComPtr<ILXImage> image;
  if (!spinner || FAILED(spinner->GetImage(&image))) return u"";
  return PathOf(image);
}

size_t ReportCount(const std::string& id) {
  size_t count = 0;
  for (const std::string& report : sim::infohub::ButtonReports()) count += report == id;
  return count;
}

std::u16string Bundle(const char16_t* key) { return LoadConfigString(key); }

// A title bar of the test's own: one window at the top of the screen whose
// toolbar is a row of the added elements, 40 pixels apart in key order of
// arrival. Journals each addition.
class HostBar : public ITitleBar {
 public:
  HostBar() {
    (void)Util::LX::CreateObject(uikit::clsid::PopupWin, __uuidof(ILXFrame), reinterpret_cast<void**>(&m_window));
    if (!m_window) return;
    (void)m_window->Create(nullptr, 0);
    (void)m_window->SetRect(RECT{200, 0, 600, 40});
  }
  ~HostBar() override {
    if (m_window) (void)m_window->Destroy();
  }
  void Init() override {}
  void Show() override {
    if (m_window) (void)m_window->Show(SW_SHOWNOACTIVATE);
  }
  void Rebuild() override {}
  HWND GetWindowHandle() override {
    HWND hwnd = nullptr;
    if (m_window) (void)m_window->GetWindowHandle(&hwnd);
    return hwnd;
  }
  int GetNavButtonRect(int, RECT*) override { return 1; }
  int GetOwnerElement(ILXElement**) override { return 1; }
  int AddElement(ILXElement* element, int group, int order) override {
    Journal().push_back("AddElement " + std::to_string(group) + " " + std::to_string(order));
    if (!m_window || !element) return 0;
    CComPtr<ILXFrame> frame;
    (void)element->QueryInterface(__uuidof(ILXFrame), reinterpret_cast<void**>(&frame));
    (void)m_window->AddChild(element, 0);
    if (frame) (void)frame->SetPosition(2 + 40 * m_count++, 2);
    return 1;
  }
  int GetToolbarElementState(int, RECT*, int*) override { return 1; }

  static HostBar* Current() { return s_current; }
  static ITitleBar* Make() { return s_current = new HostBar(); }
  static inline HostBar* s_current = nullptr;

 private:
  CComPtr<ILXFrame> m_window;
  LONG m_count = 0;
};

class HeadAddinTest : public FrameFixture {
 protected:
  void SetUp() override {
    FrameFixture::SetUp();
    OXHttp::Unload();
    m_realHead = AddinFactories::Get(AddinSlot::Head);
    m_fakes = std::make_unique<FakeAddinScope>();
    AddinFactories::Set(AddinSlot::Head, m_realHead);
    m_titleBar = DesktopPartFactories::SetTitleBar(&HostBar::Make);
    m_tray = DesktopPartFactories::SetTray(nullptr);

    fs::create_directories(HostPath(kHeadDir));
    fs::copy_file(SourceDir() / "res/skin/NewDesktopFrame/Addins/HeadTool/login_images.png",
                  HostPath(kHeadDir) / "3.png");
    fs::copy_file(SourceDir() / "res/skin/NewDesktopFrame/Addins/HeadTool/login_images.png",
                  HostPath(kHeadDir) / "1.png");
    sim::infohub::SetUserInfo({kAccount, "小明", 2, ""});
    sim::infohub::SetUserInfo({20002, "另一个", 0, ""});
  }
  void TearDown() override {
    FrameFixture::TearDown();
    ShellAidBinding::Unload();
    OrvixCoreBinding::Unload();
    sim::oxhttp::Reset();
    OXHttp::Unload();
    DesktopPartFactories::SetTitleBar(m_titleBar);
    DesktopPartFactories::SetTray(m_tray);
    m_fakes.reset();
    HostBar::s_current = nullptr;
  }

  // The frame started as the desktop starts it, the deferred Init run.
  CHeadAddin* Start() {
    Desk_Init();
    RunUntilIdle();
    AddinManager* manager = Singlton<CDesktopFrame>::Instance()->GetAddinManager();
    return manager ? dynamic_cast<CHeadAddin*>(manager->AddinAt(AddinSlot::Head)) : nullptr;
  }

  static void Status(DWORD status, DWORD account, DWORD reason = 0) {
    sim::infohub::SetLoginStatus(status, account, reason);
    RunUntilIdle();
  }
  static void LogIn() { Status(LOGIN_STATUS_LOGGEDIN, kAccount, 3); }

  static POINT CentreOf(ILXFrame* frame) {
    RECT rect{};
    EXPECT_TRUE(frame && SUCCEEDED(frame->GetScreenRect(&rect)));
    return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
  }
  static std::vector<uint8_t> PictureBytes() {
    std::ifstream in(SourceDir() / "res/skin/NewDesktopFrame/Addins/HeadTool/login_images.png", std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  static FloatingCardMgr* Cards() { return Singlton<FloatingCardMgr>::Instance(); }

  AddinFactory m_realHead = nullptr;
  std::unique_ptr<FakeAddinScope> m_fakes;
  TitleBarFactory m_titleBar = nullptr;
  TrayFactory m_tray = nullptr;
};

TEST_F(HeadAddinTest, TheSlotMakesTheHeadFirstOnTheToolbarWithTheIdleLook) {
  ASSERT_NE(m_realHead, nullptr);
  EXPECT_EQ(AddinRowOf(AddinSlot::Head).maskBit, 0x10u);
  CHeadAddin* head = Start();
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(JournalOf("AddElement"), std::vector<std::string>{"AddElement 0 0"});

  ILXFrame* frame = head->HeadFrame();
  ASSERT_TRUE(frame);
  CComPtr<ILXElement> parent;
  ASSERT_TRUE(SUCCEEDED(frame->GetParentElement(&parent)) && parent);
  EXPECT_FALSE(IsHidden(frame));
  EXPECT_EQ(TooltipOf(frame), Bundle(u"TrayToolTips_loginIdle"));
  EXPECT_FALSE(Bundle(u"TrayToolTips_loginIdle").empty());
  EXPECT_EQ(PathOf(head->HeadImage()), kLoginPicture);
  EXPECT_EQ(PathOf(head->Cover()), u"platformres:NewDesktopFrame\\Addins\\HeadTool\\head_coverbig.lxt");

  CComPtr<ILXFrame> holder;
  ASSERT_TRUE(Util::GetChildFrame(frame, u"OrvixHeadImage", &holder));
  EXPECT_EQ(holder.p, head->PictureHolder());
  EXPECT_TRUE(IsHidden(holder));
  CComPtr<IUnknown> content;
  ASSERT_TRUE(SUCCEEDED(holder->GetContent(&content)));
  EXPECT_TRUE(content.IsEqualObject(head->HeadImage())) << "the holder is given every head picture";

  ASSERT_TRUE(head->Spinner());
  EXPECT_TRUE(IsHidden(CComQIPtr<ILXFrame>(head->Spinner())));
}

TEST_F(HeadAddinTest, TheLookFollowsTheLoginStatus) {
  CHeadAddin* head = Start();
  ASSERT_NE(head, nullptr);
  ILXFrame* frame = head->HeadFrame();
  CComQIPtr<ILXFrame> spinner(head->Spinner());

  Status(LOGIN_STATUS_LOGGINGIN, 0);
  EXPECT_FALSE(IsHidden(spinner));
  EXPECT_EQ(TooltipOf(frame), Bundle(u"TrayToolTips_logining"));
  EXPECT_EQ(PathOf(head->HeadImage()), kLoginPicture) << "the picture stays while logging in";

  LogIn();
  EXPECT_TRUE(IsHidden(spinner));
  EXPECT_EQ(TooltipOf(frame), u"");
  EXPECT_EQ(PathOf(head->HeadImage()), kFacePicture) << "face 2 is the third default picture";
  EXPECT_FALSE(head->IsCustomHead());
  EXPECT_FALSE(IsGray(head->HeadImage()));

  // Kicked out by the server: grey, the offline text, and the record's
  // values handed on.
  LoginStatusRecord kick{};
  kick.first = 11;
  kick.reason = REASON_SERVERKICKOUT;
  kick.third = 33;
  kick.second = 22;
  sim::infohub::SetLoginStatus(LOGIN_STATUS_OFFLINE, kAccount, kick);
  RunUntilIdle();
  EXPECT_TRUE(IsGray(head->HeadImage()));
  EXPECT_EQ(PathOf(head->HeadImage()), kFacePicture);
  EXPECT_EQ(TooltipOf(frame), Bundle(u"TrayToolTips_offline"));
  const auto kicks = sim::shellaid::KickOuts();
  ASSERT_EQ(kicks.size(), 1u);
  EXPECT_EQ(kicks[0].first, 11u);
  EXPECT_EQ(kicks[0].second, 22u);
  EXPECT_EQ(kicks[0].third, 33u);
  EXPECT_TRUE(head->Card().HeadImage() == nullptr) << "the card has no head item before its first hover";

  // Offline then not logged in: the grey picture stays under the idle text.
  Status(LOGIN_STATUS_NOTLOGIN, 0);
  EXPECT_TRUE(IsGray(head->HeadImage()));
  EXPECT_EQ(PathOf(head->HeadImage()), kFacePicture);
  EXPECT_EQ(TooltipOf(frame), Bundle(u"TrayToolTips_loginIdle"));

  // Back online by a reconnect: the same picture in colour.
  Status(LOGIN_STATUS_LOGGEDIN, kAccount, 4);
  EXPECT_FALSE(IsGray(head->HeadImage()));
  EXPECT_EQ(PathOf(head->HeadImage()), kFacePicture);

  // The network lost: grey again, no kick-out.
  Status(LOGIN_STATUS_OFFLINE, kAccount, REASON_NETOUT);
  EXPECT_TRUE(IsGray(head->HeadImage()));
  EXPECT_EQ(TooltipOf(frame), Bundle(u"TrayToolTips_offline"));
  EXPECT_EQ(sim::shellaid::KickOuts().size(), 1u);

  // An offline report with another reason changes nothing.
  Status(LOGIN_STATUS_LOGGEDIN, kAccount, 4);
  Status(LOGIN_STATUS_OFFLINE, kAccount, 9);
  EXPECT_FALSE(IsGray(head->HeadImage()));

  // Logged out after a fresh login: the login picture again.
  LogIn();
  Status(LOGIN_STATUS_NOTLOGIN, 0);
  EXPECT_EQ(PathOf(head->HeadImage()), kLoginPicture);
}

TEST_F(HeadAddinTest, ACustomPictureTurnsGreyByItsTextureAndIsMadeAnewInColour) {
  sim::infohub::SetAccountData(kAccount, DATACENTER_KIND_CUSTOM_HEAD, PictureBytes());
  CHeadAddin* head = Start();
  ASSERT_NE(head, nullptr);
  LogIn();
  EXPECT_TRUE(head->IsCustomHead());
  EXPECT_EQ(PathOf(head->HeadImage()), u"") << "a custom picture comes from bytes";
  EXPECT_FALSE(HasTexture(head->HeadImage()));
  const ILXImage* before = head->HeadImage();

  Status(LOGIN_STATUS_OFFLINE, kAccount, REASON_NETOUT);
  ASSERT_TRUE(head->HeadImage());
  EXPECT_NE(head->HeadImage(), before) << "made anew from the data centre";
  EXPECT_TRUE(HasTexture(head->HeadImage())) << "greyed through a texture of its own";
  const ILXImage* gray = head->HeadImage();

  Status(LOGIN_STATUS_LOGGEDIN, kAccount, 4);
  ASSERT_TRUE(head->HeadImage());
  EXPECT_NE(head->HeadImage(), gray);
  EXPECT_FALSE(HasTexture(head->HeadImage()));
  EXPECT_FALSE(IsGray(head->HeadImage()));
}

TEST_F(HeadAddinTest, TheSpinnerRunsThroughItsEightPicturesEveryHundredMilliseconds) {
  CHeadAddin* head = Start();
  ASSERT_NE(head, nullptr);
  auto picture = [](int n) {
    return u"platformres:NewDesktopFrame\\Common\\Loading\\24X24_" + std::u16string(1, u'0' + n) + u".png";
  };
  Status(LOGIN_STATUS_LOGGINGIN, 0);
  EXPECT_EQ(SpinnerPicture(head->Spinner()), picture(1));
  for (int n : {2, 3, 4, 5, 6, 7, 8, 1, 2}) {
    SCOPED_TRACE(n);
    AdvanceAndRun(99);
    EXPECT_NE(SpinnerPicture(head->Spinner()), picture(n));
    AdvanceAndRun(1);
    EXPECT_EQ(SpinnerPicture(head->Spinner()), picture(n));
  }
  // A second logging-in report starts over at the first picture.
  Status(LOGIN_STATUS_LOGGINGIN, 0);
  EXPECT_EQ(SpinnerPicture(head->Spinner()), picture(1));
  AdvanceAndRun(100);
  EXPECT_EQ(SpinnerPicture(head->Spinner()), picture(2));

  LogIn();
  const std::u16string stopped = SpinnerPicture(head->Spinner());
  AdvanceAndRun(1000);
  EXPECT_EQ(SpinnerPicture(head->Spinner()), stopped) << "the timer stops with the login";
  EXPECT_TRUE(IsHidden(CComQIPtr<ILXFrame>(head->Spinner())));
}

TEST_F(HeadAddinTest, TheCancelStatusCancelsTheLogin) {
  CHeadAddin* head = Start();
  ASSERT_NE(head, nullptr);
  const size_t before = sim::infohub::CancelLoginCount();
  Status(LOGIN_STATUS_LOGGINGIN, 0);
  Status(LOGIN_STATUS_CANCEL, 0);
  EXPECT_EQ(sim::infohub::CancelLoginCount(), before + 1);
  EXPECT_EQ(GetLoginStatus(), LOGIN_STATUS_NOTLOGIN);
  // The cancel's own change brings the idle look back.
  EXPECT_TRUE(IsHidden(CComQIPtr<ILXFrame>(head->Spinner())));
  EXPECT_EQ(TooltipOf(head->HeadFrame()), Bundle(u"TrayToolTips_loginIdle"));
}

TEST_F(HeadAddinTest, AClickLogsInWhenNobodyIsAndOpensTheAccountPageOtherwise) {
  CHeadAddin* head = Start();
  ASSERT_NE(head, nullptr);
  int fired = 0;
  struct Counter {
    int* count;
    bool On() {
      ++*count;
      return true;
    }
  } counter{&fired};
  const EventBus::HandlerId handler = AddEventHandler(CHeadAddin::kLoginFromHeadEvent, &counter, &Counter::On);
  const POINT centre = CentreOf(head->HeadFrame());
  ASSERT_TRUE(sim::uikit::MouseMove(centre));
  EXPECT_EQ(sim::uikit::CurrentCursor(), u"hand");

  struct Row {
    const char* name;
    DWORD status;
    DWORD reason;
    bool logsIn;
  };
  const Row rows[] = {
      {"not logged in", LOGIN_STATUS_NOTLOGIN, 0, true},
      {"logging in", LOGIN_STATUS_LOGGINGIN, 0, true},
      {"logged in", LOGIN_STATUS_LOGGEDIN, 3, false},
      {"offline", LOGIN_STATUS_OFFLINE, REASON_NETOUT, false},
  };
  size_t logins = 0;
  size_t starts = 0;
  int events = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Status(row.status, row.status == LOGIN_STATUS_NOTLOGIN || row.status == LOGIN_STATUS_LOGGINGIN ? 0 : kAccount,
           row.reason);
    const size_t clicks = ReportCount("0x8001e8f");
    // Past the double-click time, so that each click is a click.
    AdvanceAndRun(600);
    ASSERT_TRUE(sim::uikit::Click(centre));
    RunUntilIdle();
    EXPECT_EQ(ReportCount("0x8001e8f"), clicks + 1);
    if (row.logsIn) {
      ++logins;
      ++events;
    } else {
      ++starts;
    }
    EXPECT_EQ(sim::shellaid::LoginCount(), logins);
    EXPECT_EQ(fired, events);
    const auto started = sim::orvixcore::Starts();
    ASSERT_EQ(started.size(), starts);
    if (!row.logsIn) {
      EXPECT_EQ(started.back().appId, CHeadAddin::kAccountAppId);
      EXPECT_EQ(started.back().text, u"orvix_appstoreparam=10001");
      EXPECT_EQ(ReportCount("0x8001eb2"), starts);
    }
  }
  EXPECT_EQ(sim::shellaid::UnregisterOfflineLogicCalls(), (std::vector<UINT_PTR>{0, 0}));
  EventBus::RemoveHandlerById(handler);
}

TEST_F(HeadAddinTest, ALoginStartedFromTheHeadIsReportedOnceWhenItSucceeds) {
  CHeadAddin* head = Start();
  ASSERT_NE(head, nullptr);
  // A login started elsewhere reports nothing.
  LogIn();
  Status(LOGIN_STATUS_NOTLOGIN, 0);
  EXPECT_EQ(ReportCount("0x8001c27"), 0u);

  ASSERT_TRUE(sim::uikit::Click(CentreOf(head->HeadFrame())));
  RunUntilIdle();
  Status(LOGIN_STATUS_LOGGINGIN, 0);
  EXPECT_EQ(ReportCount("0x8001c27"), 0u);
  LogIn();
  EXPECT_EQ(ReportCount("0x8001c27"), 1u);
  Status(LOGIN_STATUS_NOTLOGIN, 0);
  LogIn();
  EXPECT_EQ(ReportCount("0x8001c27"), 1u);
}

TEST_F(HeadAddinTest, HoveringShowsTheRankCardWhileLoggedInOrWithRankData) {
  LoopbackServer server;
  server.SetDefault("/rank", ScriptedReply::Json(R"({"result":{"record":120,"level":3,"left":80}})"));
  PointStringAt(u"platform:OD_ORVIXGRADE", server, "/rank?uin=$UIN$");
  CHeadAddin* head = Start();
  ASSERT_NE(head, nullptr);
  const POINT centre = CentreOf(head->HeadFrame());
  // On the bar, beside the head.
  const POINT away{500, 20};

  // Nobody logged in and no data: no card.
  ASSERT_TRUE(sim::uikit::MouseMove(centre));
  RunUntilIdle();
  EXPECT_TRUE(head->Card().IsBuilt()) << "the card is built on the first hover";
  EXPECT_EQ(Cards()->CurrentProvider(), nullptr);
  EXPECT_EQ(ReportCount("0x8001dbe"), 0u);
  ASSERT_TRUE(sim::uikit::MouseMove(away));

  LogIn();
  ASSERT_TRUE(sim::uikit::MouseMove(centre));
  RunUntilIdle();
  EXPECT_EQ(Cards()->CurrentProvider(), &head->Card());
  EXPECT_EQ(ReportCount("0x8001dbe"), 1u);
  RECT anchor = Cards()->Anchor();
  RECT screen{};
  ASSERT_TRUE(SUCCEEDED(head->HeadFrame()->GetScreenRect(&screen)));
  EXPECT_EQ(anchor.left, screen.left);
  EXPECT_EQ(anchor.bottom, screen.bottom);
  EXPECT_FALSE(Cards()->IsCardShown()) << "shown only once the pointer rested 300 ms";
  AdvanceAndRun(FloatingCardMgr::kShowDelayMs);
  EXPECT_TRUE(Cards()->IsCardShown());
  EXPECT_EQ(ReportCount("0x8001e90"), 1u);
  ASSERT_TRUE(RunUntil([] { return !Singlton<RankServer>::Instance()->IsPending(); }, 10000));
  RunUntilIdle();
  EXPECT_EQ(head->Card().KeptLevel(), 3);
  EXPECT_EQ(head->Card().HeadImage() != nullptr, true) << "the card's head is loaded while logged in";
  RECT tip{};
  ASSERT_TRUE(SUCCEEDED(CComQIPtr<ILXFrame>(Cards()->TipWnd())->GetRect(&tip)));
  EXPECT_EQ(tip.left, screen.left - 8);

  // A click on the head closes the card before it opens the account page.
  ASSERT_TRUE(sim::uikit::Click(centre));
  RunUntilIdle();
  EXPECT_EQ(Cards()->CurrentProvider(), nullptr);
  ASSERT_TRUE(sim::uikit::MouseMove(away));

  // Logged out, the card still shows the rank data received before.
  Status(LOGIN_STATUS_NOTLOGIN, 0);
  ASSERT_TRUE(sim::uikit::MouseMove(centre));
  RunUntilIdle();
  EXPECT_EQ(Cards()->CurrentProvider(), &head->Card());
  EXPECT_EQ(server.RequestsTo("/rank").size(), 1u) << "no new fetch within 15 seconds";
}

TEST_F(HeadAddinTest, TheHeadIsPaintedUnderItsCover) {
  CHeadAddin* head = Start();
  ASSERT_NE(head, nullptr);
  LogIn();
  LXMessage nothing{};
  EXPECT_EQ(head->OnMessage(head->HeadFrame(), nullptr, nullptr, nullptr, 0, 0), E_FAIL);
  nothing.words[0] = 4242;
  EXPECT_EQ(head->OnMessage(head->HeadFrame(), &nothing, nullptr, nullptr, 0, 0), S_OK);

  HCANVAS canvas = sim::uikit::RenderWindow(HostBar::Current()->GetWindowHandle());
  ASSERT_TRUE(canvas);
  RECT rect{};
  ASSERT_TRUE(SUCCEEDED(head->HeadFrame()->GetRect(&rect)));
  HTEXTURE texture = CanvasToTexture(canvas);
  TEXTUREBITS bits{};
  ASSERT_TRUE(LockTextureBits(texture, &bits));
  auto pixel = [&](int x, int y) {
    const BYTE* p = bits.bits + y * bits.pitch + x * 4;
    return std::vector<int>{p[2], p[1], p[0], p[3]};
  };
  // The cover's opaque white corner over the picture, the picture's blue in
  // the middle.
  EXPECT_EQ(pixel(rect.left + 1, rect.top + 1), (std::vector<int>{255, 255, 255, 255}));
  const std::vector<int> middle = pixel((rect.left + rect.right) / 2, rect.top + (rect.bottom - rect.top) * 3 / 8);
  EXPECT_EQ(middle[3], 255);
  EXPECT_GT(middle[2], middle[0]) << "blue over red";
  UnlockTextureBits(texture);
  DeleteTexture(texture);
  DeleteCanvas(canvas);
}

TEST_F(HeadAddinTest, CallbacksStandOnceOverLoginsAndGoWithTheAddin) {
  const size_t loginHooks = sim::infohub::LoginCallbackCount();
  CHeadAddin* head = Start();
  ASSERT_NE(head, nullptr);
  const size_t withHead = sim::infohub::LoginCallbackCount();
  EXPECT_GE(withHead, loginHooks + 1);
  EXPECT_EQ(sim::infohub::BasicInfoCallbackCount(), 0u) << "nobody logged in at Init";

  for (int login = 0; login < 2; ++login) {
    SCOPED_TRACE(login);
    LogIn();
    Status(LOGIN_STATUS_NOTLOGIN, 0);
  }
  LogIn();
  EXPECT_EQ(sim::infohub::LoginCallbackCount(), withHead);
  EXPECT_EQ(sim::infohub::BasicInfoCallbackCount(), 1u);
  EXPECT_EQ(sim::infohub::CustomHeadCallbackCount(), 1u);
  EXPECT_EQ(sim::infohub::VasFlagCallbackCount(), 1u);

  // A custom-head change of another account changes nothing; of the
  // current one, the picture is made anew.
  ILXImage* before = head->HeadImage();
  ASSERT_TRUE(sim::infohub::NotifyCustomHeadChanged(20002));
  RunUntilIdle();
  EXPECT_EQ(head->HeadImage(), before);
  ASSERT_TRUE(sim::infohub::NotifyCustomHeadChanged(kAccount));
  RunUntilIdle();
  EXPECT_NE(head->HeadImage(), before);
  before = head->HeadImage();
  ASSERT_TRUE(sim::infohub::NotifyVasFlagChanged(kAccount, 0, 0x100));
  RunUntilIdle();
  EXPECT_EQ(head->HeadImage(), before) << "only the flag's low byte counts";
  ASSERT_TRUE(sim::infohub::NotifyVasFlagChanged(kAccount, 0, 1));
  RunUntilIdle();
  EXPECT_NE(head->HeadImage(), before);
  before = head->HeadImage();
  ASSERT_TRUE(sim::infohub::NotifyBasicInfoChanged(1));
  RunUntilIdle();
  EXPECT_EQ(head->HeadImage(), before) << "a default picture is not made anew on basic info";

  Desk_Exit();
  EXPECT_EQ(sim::infohub::BasicInfoCallbackCount(), 0u);
  EXPECT_EQ(sim::infohub::CustomHeadCallbackCount(), 0u);
  EXPECT_EQ(sim::infohub::VasFlagCallbackCount(), 0u);
  EXPECT_LT(sim::infohub::LoginCallbackCount(), withHead);
  // A late change reaches no head.
  Status(LOGIN_STATUS_LOGGINGIN, 0);
  AdvanceAndRun(500);
}

TEST_F(HeadAddinTest, ABasicInfoChangeRenewsACustomPicture) {
  sim::infohub::SetAccountData(kAccount, DATACENTER_KIND_CUSTOM_HEAD, PictureBytes());
  LogIn();
  CHeadAddin* head = Start();
  ASSERT_NE(head, nullptr);
  // Logged in before Init: the picture and the callbacks come from Init.
  EXPECT_TRUE(head->IsCustomHead());
  EXPECT_EQ(sim::infohub::BasicInfoCallbackCount(), 1u);
  ILXImage* before = head->HeadImage();
  ASSERT_TRUE(sim::infohub::NotifyBasicInfoChanged(0x100));
  RunUntilIdle();
  EXPECT_EQ(head->HeadImage(), before) << "only the low byte counts";
  ASSERT_TRUE(sim::infohub::NotifyBasicInfoChanged(1));
  RunUntilIdle();
  EXPECT_NE(head->HeadImage(), before);
}

TEST_F(HeadAddinTest, UninitTakesTheHeadAndItsCardAwayAndASpinnerTickReachesNothing) {
  CHeadAddin* head = Start();
  ASSERT_NE(head, nullptr);
  LogIn();
  ASSERT_TRUE(sim::uikit::MouseMove(CentreOf(head->HeadFrame())));
  RunUntilIdle();
  ASSERT_EQ(Cards()->CurrentProvider(), &head->Card());
  Status(LOGIN_STATUS_LOGGINGIN, 0);

  CComPtr<ILXFrame> frame = head->HeadFrame();
  EXPECT_TRUE(head->Uninit());
  EXPECT_EQ(Cards()->CurrentProvider(), nullptr);
  EXPECT_FALSE(head->Card().IsBuilt());
  EXPECT_EQ(head->HeadFrame(), nullptr);
  CComPtr<ILXElement> parent;
  EXPECT_TRUE(FAILED(frame->GetParentElement(&parent)) || !parent) << "the head has left the toolbar";
  AdvanceAndRun(500);
  LXMessage click{};
  click.words[0] = LXM_CLICK;
  (void)head->OnMessage(frame, &click, nullptr, nullptr, 0, 0);
  EXPECT_EQ(sim::shellaid::LoginCount(), 0u);
}

// With the desktop's own title bar, the head stands first in its toolbar.
class HeadAddinTitleBarTest : public HeadAddinTest {
 protected:
  void SetUp() override {
    HeadAddinTest::SetUp();
    DesktopPartFactories::SetTitleBar(m_titleBar);
  }
};

TEST_F(HeadAddinTitleBarTest, TheHeadIsTheFirstToolbarElement) {
  if (DesktopPartFactories::TitleBar() == nullptr) GTEST_SKIP() << "no title bar in this build";
  DesktopMetrics::Create();
  DesktopMetrics::Current()->Recalc();
  CHeadAddin* head = Start();
  ASSERT_NE(head, nullptr);
  CComPtr<ILXFrame> other;
  ASSERT_EQ(S_OK, Util::LX::CreateObject(uikit::clsid::Frame, __uuidof(ILXFrame), reinterpret_cast<void**>(&other)));
  (void)other->SetRect(RECT{0, 0, 30, 30});
  Desk_AddToolbarElement(other, 1, 0);

  CComPtr<ILXElement> owner;
  Desk_GetTitleBarOwner(&owner);
  CComQIPtr<ILXFrame> panel(owner);
  ASSERT_TRUE(panel);
  CComPtr<ILXElement> first;
  ASSERT_TRUE(SUCCEEDED(panel->GetChildAt(0, &first)));
  EXPECT_EQ(first.p, static_cast<ILXElement*>(head->HeadFrame()));
  RECT rect{};
  int hidden = -1;
  Desk_GetToolbarElementState(0, &rect, &hidden);
  EXPECT_EQ(hidden, 0);
}

}  // namespace
}  // namespace pandrel::test
