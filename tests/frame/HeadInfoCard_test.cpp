// The rank card: building it from the shipped layout, placing the marker and
// the bubble, showing and keeping the rank data, fetching them from the rank
// service at most every 15 seconds, and its clicks.
#include "frame/HeadInfoCard.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "OXHttp/OXHttp_sim.h"
#include "atl/atlbase.h"
#include "core/FloatingCardMgr.h"
#include "core/LXElementCreate.h"
#include "core/OXHttpBinding.h"
#include "core/OrvixCoreBinding.h"
#include "core/ShellAidBinding.h"
#include "core/SingletonRegistry.h"
#include "core/TextConv.h"
#include "frame/RankServer.h"
#include "infohub/infohub_sim.h"
#include "orvixcore/orvixcore_sim.h"
#include "pixmill/pixmill_sim.h"
#include "shellaid/shellaid_sim.h"
#include "support/LoopbackServer.h"
#include "support/PlatformFixture.h"
#include "uikit/LXUtil.h"
#include "uikit/uikit_render_sim.h"
#include "uikit/uikit_sim.h"

namespace fs = std::filesystem;
using ATL::CComBSTR;
using ATL::CComPtr;
using pandrel::test::LoopbackServer;
using pandrel::test::PointStringAt;
using pandrel::test::ScriptedReply;

namespace {

constexpr DWORD kAccount = 10001;
constexpr RECT kAnchor{100, 0, 136, 36};

std::u16string Text(ILXControl* control) {
  CComBSTR text;
  if (!control || FAILED(control->GetText(&text)) || !text.m_str) return u"";
  return std::u16string(text.m_str);
}

std::u16string PictureOf(ILXImageElement* element) {
  CComPtr<ILXImage> image;
  CComBSTR path;
  if (!element || FAILED(element->GetImage(&image)) || !image || FAILED(image->GetPath(&path)) || !path.m_str) {
    return u"";
  }
  return std::u16string(path.m_str);
}

std::vector<std::u16string> Runs(ILXRichText* text) {
  std::vector<std::u16string> runs;
  LONG count = 0;
  if (!text || FAILED(text->GetRunCount(&count))) return runs;
  for (LONG i = 0; i < count; ++i) {
    CComBSTR run;
    (void)text->GetRunText(i, &run);
    runs.emplace_back(run.m_str ? run.m_str : u"");
  }
  return runs;
}

bool HasReport(const std::string& id) {
  for (const std::string& report : sim::infohub::ButtonReports()) {
    if (report == id) return true;
  }
  return false;
}

size_t ReportCount(const std::string& id) {
  size_t count = 0;
  for (const std::string& report : sim::infohub::ButtonReports()) count += report == id;
  return count;
}

class HeadInfoCardTest : public pandrel::test::PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    SingletonRegistry::Shutdown();
    OXHttp::Unload();
    sim::infohub::SetUserInfo({kAccount, "小明", 2, ""});
    sim::infohub::SetLoginStatus(LOGIN_STATUS_LOGGEDIN, kAccount, 3);
    RunUntilIdle();
    m_card = std::make_unique<HeadInfoCard>();
  }
  void TearDown() override {
    m_card.reset();
    SingletonRegistry::Shutdown();
    ShellAidBinding::Unload();
    OrvixCoreBinding::Unload();
    sim::oxhttp::Reset();
    OXHttp::Unload();
    PlatformFixture::TearDown();
  }

  template <class I>
  CComPtr<I> Part(LPCWSTR name) {
    CComPtr<I> part;
    if (m_card->CardFrame()) (void)GetChildElementAs(m_card->CardFrame(), name, &part);
    return part;
  }
  RECT RectOf(LPCWSTR name) {
    RECT rect{};
    if (CComPtr<ILXFrame> frame = Part<ILXFrame>(name)) (void)frame->GetRect(&rect);
    return rect;
  }
  void MoveBar(LONG x) {
    CComPtr<ILXFrame> bar = Part<ILXFrame>(u"rank_progress");
    RECT rect{};
    ASSERT_TRUE(bar && SUCCEEDED(bar->GetRect(&rect)));
    ASSERT_TRUE(SUCCEEDED(bar->SetPosition(x, rect.top)));
  }
  static FloatingCardMgr* Cards() { return Singlton<FloatingCardMgr>::Instance(); }

  // The rank service answers once, with the reply held until the test
  // releases it.
  static void HoldRankReply(LoopbackServer& server, const char* json) {
    ScriptedReply held = ScriptedReply::Json(json);
    held.hold = true;
    server.Enqueue("/rank", held);
    PointStringAt(u"platform:OD_ORVIXGRADE", server, "/rank");
  }

  // Waits until the rank client has answered and is free again.
  bool WaitForRankReply() {
    const bool done = RunUntil([] { return !Singlton<RankServer>::Instance()->IsPending(); }, 10000);
    RunUntilIdle();
    return done;
  }

  std::unique_ptr<HeadInfoCard> m_card;
};

TEST_F(HeadInfoCardTest, TheCardIsBuiltOnceFromTheShippedLayout) {
  RECT refused{1, 2, 3, 4};
  EXPECT_FALSE(m_card->GetCardRect(kAnchor, &refused)) << "not built yet";
  CComPtr<ILXElement> content;
  EXPECT_FALSE(m_card->GetContent(&content));

  ASSERT_TRUE(m_card->BuildCard());
  EXPECT_TRUE(m_card->IsBuilt());
  EXPECT_FALSE(m_card->BuildCard()) << "a built card is not built again";
  EXPECT_FALSE(m_card->GetContent(nullptr));
  ASSERT_TRUE(m_card->GetContent(&content));
  EXPECT_EQ(content.p, static_cast<ILXElement*>(m_card->CardFrame()));

  SIZE size{};
  ASSERT_TRUE(SUCCEEDED(m_card->CardFrame()->GetSize(&size)));
  RECT card{};
  ASSERT_TRUE(m_card->GetCardRect(kAnchor, &card));
  EXPECT_EQ(card.left, kAnchor.left - 8);
  EXPECT_EQ(card.top, kAnchor.bottom);
  EXPECT_EQ(card.right - card.left, size.cx);
  EXPECT_EQ(card.bottom - card.top, size.cy);

  EXPECT_EQ(Text(Part<ILXTextElement>(u"PELOName")), u"小明");
  CComPtr<ILXFrame> icon = Part<ILXFrame>(u"current_rank");
  CComBSTR tooltip;
  ASSERT_TRUE(icon && SUCCEEDED(icon->GetTooltip(&tooltip)));
  EXPECT_EQ(std::u16string(tooltip.m_str), u"Orvix等级");
  EXPECT_FALSE(m_card->HasRankData());
  EXPECT_EQ(m_card->KeptLevel(), -1);
}

TEST_F(HeadInfoCardTest, RankDataFillTheBadgesTheBarTheMarkerAndTheLines) {
  ASSERT_TRUE(m_card->BuildCard());
  const RECT bar = RectOf(u"rank_progress");
  const LONG barWidth = bar.right - bar.left;
  const RECT markerBefore = RectOf(u"index");
  const RECT bubbleBefore = RectOf(u"index_value");

  m_card->ShowRankData(3, 120, 80);

  EXPECT_EQ(m_card->KeptLevel(), 3);
  EXPECT_EQ(m_card->KeptRecord(), 120);
  EXPECT_EQ(m_card->KeptLeft(), 80);
  EXPECT_TRUE(m_card->HasRankData());
  EXPECT_EQ(PictureOf(Part<ILXImageElement>(u"rank_current")),
            u"platformres:NewDesktopFrame\\Addins\\HeadTool\\rank_3.png");
  EXPECT_EQ(PictureOf(Part<ILXImageElement>(u"rank_surplus")),
            u"platformres:NewDesktopFrame\\Addins\\HeadTool\\rank_4.png");
  EXPECT_EQ(PictureOf(Part<ILXImageElement>(u"current_rank")),
            u"platformres:NewDesktopFrame\\Addins\\HeadTool\\icon_3.png");

  CComPtr<ILXProgress> progress = Part<ILXProgress>(u"rank_progress");
  LONG low = -1, high = -1, pos = -1;
  ASSERT_TRUE(SUCCEEDED(progress->GetRange(&low, &high)));
  ASSERT_TRUE(SUCCEEDED(progress->GetPos(&pos)));
  EXPECT_EQ(low, 0);
  EXPECT_EQ(high, 200);
  EXPECT_EQ(pos, 120);

  const std::vector<std::u16string> gained{u"120", u"  积分"};
  const std::vector<std::u16string> missing{u"80", u"  积分"};
  EXPECT_EQ(Runs(Part<ILXRichText>(u"currentvalue")), gained);
  EXPECT_EQ(Runs(Part<ILXRichText>(u"surplusvalue")), missing);

  // The marker stands at 60 % of the bar, its tip 5 pixels left of it; the
  // bubble is centred over it and shows the points gained.
  const RECT marker = RectOf(u"index");
  EXPECT_EQ(marker.left, bar.left + barWidth * 60 / 100 - 5);
  EXPECT_EQ(marker.top, markerBefore.top);
  EXPECT_EQ(Text(Part<ILXTextElement>(u"value")), u"120");
  const RECT value = RectOf(u"value");
  const RECT bubble = RectOf(u"index_value");
  const LONG bubbleWidth = (value.right - value.left) + 10;
  EXPECT_EQ(bubble.right - bubble.left, bubbleWidth);
  EXPECT_EQ(bubble.left, marker.left - bubbleWidth / 2 + 5);
  EXPECT_EQ(bubble.top, bubbleBefore.top);
  EXPECT_EQ(bubble.bottom - bubble.top, bubbleBefore.bottom - bubbleBefore.top);
}

TEST_F(HeadInfoCardTest, TheMarkerAndTheBubbleStayInsideTheCard) {
  ASSERT_TRUE(m_card->BuildCard());
  SIZE card{};
  ASSERT_TRUE(SUCCEEDED(m_card->CardFrame()->GetSize(&card)));
  const RECT original = RectOf(u"rank_progress");
  const LONG barWidth = original.right - original.left;
  struct Row {
    const char* name;
    LONG barX;
    int value;
    int total;
    // Expected marker left; the bubble is checked against the card's edges.
    LONG marker;
  };
  const Row rows[] = {
      {"middle", original.left, 50, 100, original.left + barWidth / 2 - 5},
      {"start of a bar at the card's edge: 12 px kept", 0, 0, 100, 12},
      {"start of a bar near the edge", 10, 0, 100, 12},
      {"just past the margin", 20, 0, 100, 15},
      {"end of a bar at the right edge", card.cx - barWidth, 100, 100, card.cx - 5},
      {"a value below zero stands at the start", original.left, -40, 100, original.left - 5},
      {"a value beyond the total stands at the end", original.left, 900, 100, original.left + barWidth - 5},
      {"a large bar product is taken in 64 bits", original.left, 2000000000, 2100000000,
       original.left + static_cast<LONG>(static_cast<int64_t>(barWidth) * 2000000000 / 2100000000) - 5},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    MoveBar(row.barX);
    m_card->SetProgressIndex(row.value, row.total);
    const RECT marker = RectOf(u"index");
    EXPECT_EQ(marker.left, row.marker);
    EXPECT_EQ(Text(Part<ILXTextElement>(u"value")), Utf8ToWide(std::to_string(row.value)));
    const RECT bubble = RectOf(u"index_value");
    const LONG width = bubble.right - bubble.left;
    EXPECT_GE(bubble.left, 12);
    EXPECT_LE(bubble.right, card.cx - 6);
    // Unless an edge holds it, the bubble is centred over the marker.
    const LONG centred = marker.left - width / 2 + 5;
    if (centred >= 12 && centred + width <= card.cx - 6) {
      EXPECT_EQ(bubble.left, centred);
    }
  }
  // The two clamps themselves.
  MoveBar(0);
  m_card->SetProgressIndex(0, 100);
  EXPECT_EQ(RectOf(u"index_value").left, 12);
  MoveBar(card.cx - barWidth);
  m_card->SetProgressIndex(100, 100);
  const RECT right = RectOf(u"index_value");
  EXPECT_EQ(right.right, card.cx - 6);
}

TEST_F(HeadInfoCardTest, ATotalOfZeroLeavesMarkerAndBubbleWhereTheyWere) {
  ASSERT_TRUE(m_card->BuildCard());
  const RECT marker = RectOf(u"index");
  const RECT bubble = RectOf(u"index_value");
  const std::u16string value = Text(Part<ILXTextElement>(u"value"));

  m_card->ShowRankData(1, 0, 0);
  CComPtr<ILXProgress> progress = Part<ILXProgress>(u"rank_progress");
  LONG low = -1, high = -1;
  ASSERT_TRUE(SUCCEEDED(progress->GetRange(&low, &high)));
  EXPECT_EQ(low, 0);
  EXPECT_EQ(high, 0);
  EXPECT_EQ(RectOf(u"index").left, marker.left);
  EXPECT_EQ(RectOf(u"index_value").left, bubble.left);
  EXPECT_EQ(RectOf(u"index_value").right, bubble.right);
  EXPECT_EQ(Text(Part<ILXTextElement>(u"value")), value);
  // "left" 0 is no rank data for the head.
  EXPECT_FALSE(m_card->HasRankData());

  // Numbers whose sum leaves the int range do not wrap into a negative total.
  m_card->ShowRankData(2, 2147483000, 2147483000);
  ASSERT_TRUE(SUCCEEDED(progress->GetRange(&low, &high)));
  EXPECT_EQ(high, 2147483647);
}

TEST_F(HeadInfoCardTest, DataArrivingBeforeTheCardIsBuiltAreNeitherShownNorKept) {
  m_card->ShowRankData(5, 10, 20);
  EXPECT_EQ(m_card->KeptLevel(), -1);
  ASSERT_TRUE(m_card->BuildCard());
  EXPECT_TRUE(Runs(Part<ILXRichText>(u"currentvalue")).empty());
}

TEST_F(HeadInfoCardTest, AFailedFetchClosesTheCardWithoutDataAndShowsTheKeptDataOtherwise) {
  ASSERT_TRUE(m_card->BuildCard());
  ASSERT_TRUE(Cards()->ShowCard(kAnchor, m_card.get()));
  ASSERT_EQ(Cards()->CurrentProvider(), m_card.get());
  m_card->ShowRankData(-1, -1, -1);
  EXPECT_EQ(Cards()->CurrentProvider(), nullptr) << "no data at all: the card closes";
  EXPECT_EQ(m_card->KeptLevel(), -1);

  ASSERT_TRUE(Cards()->ShowCard(kAnchor, m_card.get()));
  m_card->ShowRankData(7, 30, 70);
  ASSERT_TRUE(Cards()->ShowCard(kAnchor, m_card.get()));
  // The lines are wiped so that showing the kept data again is seen.
  Part<ILXRichText>(u"currentvalue")->ClearRuns();
  m_card->ShowRankData(-1, -1, -1);
  EXPECT_EQ(Cards()->CurrentProvider(), m_card.get()) << "kept data: the card stays";
  EXPECT_EQ(m_card->KeptLevel(), 7);
  const std::vector<std::u16string> gained{u"30", u"  积分"};
  EXPECT_EQ(Runs(Part<ILXRichText>(u"currentvalue")), gained);
  EXPECT_EQ(PictureOf(Part<ILXImageElement>(u"rank_surplus")),
            u"platformres:NewDesktopFrame\\Addins\\HeadTool\\rank_8.png");
  EXPECT_TRUE(Cards()->HideCard(m_card.get()));
}

TEST_F(HeadInfoCardTest, PrepareFetchesFromTheRankServiceAtMostEveryFifteenSeconds) {
  LoopbackServer server;
  server.SetDefault("/rank", ScriptedReply::Json(R"({"result":{"record":120,"level":3,"left":80}})"));
  PointStringAt(u"platform:OD_ORVIXGRADE", server, "/rank?uin=$UIN$");
  ASSERT_TRUE(m_card->BuildCard());

  EXPECT_TRUE(m_card->Prepare());
  ASSERT_TRUE(WaitForRankReply());
  ASSERT_EQ(server.RequestsTo("/rank").size(), 1u);
  EXPECT_EQ(server.RequestsTo("/rank")[0].Param("uin"), "10001");
  EXPECT_EQ(m_card->KeptLevel(), 3);
  const std::vector<std::u16string> missing{u"80", u"  积分"};
  EXPECT_EQ(Runs(Part<ILXRichText>(u"surplusvalue")), missing);
  EXPECT_EQ(Text(Part<ILXTextElement>(u"value")), u"120");

  // Within 15 seconds of the data, a second showing asks nothing.
  AdvanceAndRun(HeadInfoCard::kRefetchMs);
  EXPECT_TRUE(m_card->Prepare());
  RunUntilIdle();
  EXPECT_FALSE(Singlton<RankServer>::Instance()->IsPending());
  EXPECT_EQ(server.RequestsTo("/rank").size(), 1u);

  // A card taken apart and built again keeps its data and their age.
  m_card->Reset();
  EXPECT_FALSE(m_card->IsBuilt());
  EXPECT_EQ(m_card->KeptLevel(), 3);
  ASSERT_TRUE(m_card->BuildCard());
  EXPECT_TRUE(m_card->Prepare());
  RunUntilIdle();
  EXPECT_EQ(server.RequestsTo("/rank").size(), 1u);

  AdvanceAndRun(1);
  EXPECT_TRUE(m_card->Prepare());
  ASSERT_TRUE(WaitForRankReply());
  EXPECT_EQ(server.RequestsTo("/rank").size(), 2u);
}

TEST_F(HeadInfoCardTest, AFailedFirstFetchClosesTheShownCardAndALaterOneKeepsTheData) {
  LoopbackServer server;
  server.Enqueue("/rank", ScriptedReply::Status(404));
  server.Enqueue("/rank", ScriptedReply::Json(R"({"result":{"record":5,"level":2,"left":15}})"));
  server.Enqueue("/rank", ScriptedReply::Status(500));
  PointStringAt(u"platform:OD_ORVIXGRADE", server, "/rank");
  ASSERT_TRUE(m_card->BuildCard());

  ASSERT_TRUE(Cards()->ShowCard(kAnchor, m_card.get()));  // calls Prepare
  ASSERT_TRUE(WaitForRankReply());
  EXPECT_EQ(Cards()->CurrentProvider(), nullptr);
  EXPECT_EQ(m_card->KeptLevel(), -1);

  // A card without data asks again at once.
  ASSERT_TRUE(Cards()->ShowCard(kAnchor, m_card.get()));
  ASSERT_TRUE(WaitForRankReply());
  EXPECT_EQ(m_card->KeptLevel(), 2);

  // The pointer never rested on the anchor, so the show check has let the
  // request go by now.
  AdvanceAndRun(HeadInfoCard::kRefetchMs + 1);
  EXPECT_EQ(Cards()->CurrentProvider(), nullptr);
  ASSERT_TRUE(Cards()->ShowCard(kAnchor, m_card.get()));
  ASSERT_TRUE(WaitForRankReply());
  EXPECT_EQ(server.RequestsTo("/rank").size(), 3u);
  EXPECT_EQ(Cards()->CurrentProvider(), m_card.get());
  EXPECT_EQ(m_card->KeptLevel(), 2);
  EXPECT_EQ(m_card->KeptLeft(), 15);
  EXPECT_TRUE(Cards()->HideCard(m_card.get()));

  // A reply whose values are missing or mistyped is a failed one too: the
  // card shows what it had, never level 0.
  for (const char* refused : {R"({"result":{}})", R"({"result":{"level":"abc","record":null,"left":[1]}})"}) {
    SCOPED_TRACE(refused);
    server.Enqueue("/rank", ScriptedReply::Json(refused));
    AdvanceAndRun(HeadInfoCard::kRefetchMs + 1);
    ASSERT_TRUE(Cards()->ShowCard(kAnchor, m_card.get()));
    ASSERT_TRUE(WaitForRankReply());
    EXPECT_EQ(Cards()->CurrentProvider(), m_card.get());
    EXPECT_EQ(m_card->KeptLevel(), 2);
    EXPECT_EQ(m_card->KeptRecord(), 5);
    EXPECT_EQ(m_card->KeptLeft(), 15);
    EXPECT_TRUE(Cards()->HideCard(m_card.get()));
  }
  EXPECT_EQ(server.RequestsTo("/rank").size(), 5u);
}

TEST_F(HeadInfoCardTest, AReplyForACardThatHasGoneReachesNothing) {
  LoopbackServer server;
  HoldRankReply(server, R"({"result":{"record":1,"level":1,"left":1}})");
  ASSERT_TRUE(m_card->BuildCard());
  EXPECT_TRUE(m_card->Prepare());
  ASSERT_TRUE(RunUntil([&] { return server.HeldCount() == 1; }, 10000));
  m_card.reset();
  server.ReleaseHeld();
  ASSERT_TRUE(WaitForRankReply());
}

TEST_F(HeadInfoCardTest, EachRankFieldReportsItselfClosesTheCardAndOpensTheGradePage) {
  ASSERT_TRUE(m_card->BuildCard());
  struct Row {
    LPCWSTR field;
    const char* report;
  };
  const Row rows[] = {
      {u"current_rank", "0x8001dbf"}, {u"value", "0x8001dc0"},        {u"rank_progress", "0x8001dc1"},
      {u"rank_current", "0x8001dc2"}, {u"rank_surplus", "0x8001dc3"}, {u"currentvalue", "0x8001dc4"},
      {u"surplusvalue", "0x8001dc5"},
  };
  size_t jumps = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.report);
    ASSERT_TRUE(Cards()->ShowCard(kAnchor, m_card.get()));
    CComPtr<ILXEventSupporter> events = Part<ILXEventSupporter>(row.field);
    ASSERT_TRUE(events);
    ASSERT_TRUE(SUCCEEDED(events->FireEvent(HeadInfoCard::kRankFieldEvent, nullptr)));
    EXPECT_EQ(ReportCount(row.report), 1u);
    EXPECT_EQ(Cards()->CurrentProvider(), nullptr);
    EXPECT_EQ(sim::shellaid::JumpGradeUrlCount(), ++jumps);
  }
  // An element the card does not know is not reported, but still opens the
  // grade page.
  const size_t reports = sim::infohub::ButtonReports().size();
  CComPtr<ILXElement> stranger;
  ASSERT_TRUE(SUCCEEDED(Util::LX::CreateObject(uikit::clsid::Button, __uuidof(ILXElement),
                                               reinterpret_cast<void**>(&stranger))));
  EXPECT_EQ(m_card->OnCardEvent(stranger), S_OK);
  EXPECT_EQ(sim::infohub::ButtonReports().size(), reports);
  EXPECT_EQ(sim::shellaid::JumpGradeUrlCount(), jumps + 1);
}

TEST_F(HeadInfoCardTest, AClickOnTheCardsHeadLogsInOrOpensTheAccountPage) {
  ASSERT_TRUE(m_card->BuildCard());
  CComPtr<ILXElement> headItem = Part<ILXElement>(u"headItem");
  CComPtr<ILXElement> name = Part<ILXElement>(u"PELOName");
  ASSERT_TRUE(headItem);
  LXMessage click{};
  click.words[0] = LXM_CLICK;
  EXPECT_EQ(m_card->OnMessage(name, &click, nullptr, nullptr, 0, 0), E_FAIL) << "only the head item";

  EXPECT_EQ(m_card->OnMessage(headItem, &click, nullptr, nullptr, 0, 0), S_OK);
  EXPECT_EQ(ReportCount("0x8001e92"), 1u);
  EXPECT_TRUE(HasReport("0x8001eb2"));
  const auto starts = sim::orvixcore::Starts();
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].appId, 200000020u);
  EXPECT_EQ(starts[0].text, u"orvix_appstoreparam=10001");
  EXPECT_EQ(sim::shellaid::LoginCount(), 0u);

  sim::infohub::SetLoginStatus(LOGIN_STATUS_NOTLOGIN, 0);
  RunUntilIdle();
  EXPECT_EQ(m_card->OnMessage(headItem, &click, nullptr, nullptr, 0, 0), S_OK);
  EXPECT_EQ(sim::shellaid::LoginCount(), 1u);
  EXPECT_EQ(sim::shellaid::UnregisterOfflineLogicCalls(), std::vector<UINT_PTR>{0});
  EXPECT_EQ(sim::orvixcore::Starts().size(), 1u);

  // The cursor over any listened part is the hand; no sender is refused.
  LXMessage cursor{};
  cursor.words[0] = LXM_SETCURSOR;
  EXPECT_EQ(m_card->OnMessage(nullptr, &cursor, nullptr, nullptr, 0, 0), E_FAIL);
  EXPECT_EQ(m_card->OnMessage(name, &cursor, nullptr, nullptr, 0, 0), S_OK);
  CComPtr<ILXFrame> nameFrame = Part<ILXFrame>(u"PELOName");
  CComBSTR shape;
  ASSERT_TRUE(SUCCEEDED(nameFrame->GetCursor(&shape)));
  EXPECT_EQ(std::u16string(shape.m_str), u"hand");
}

TEST_F(HeadInfoCardTest, TheHeadPictureIsLoadedOnPrepareAndPaintedUnderTheCover) {
  EXPECT_EQ(m_card->SetHeadImage(nullptr), E_POINTER);
  CComPtr<ILXImage> image;
  ASSERT_TRUE(Util::CreateLXImageObject(&image));
  EXPECT_EQ(m_card->SetHeadImage(image), E_POINTER) << "no head item before the card is built";

  const fs::path heads = HostPath(u"C:\\Orvix\\1.0.0\\Data\\Head\\");
  fs::create_directories(heads);
  fs::copy_file(pandrel::test::SourceDir() / "res/skin/NewDesktopFrame/Addins/HeadTool/login_images.png",
                heads / "3.png");
  ASSERT_TRUE(m_card->BuildCard());
  EXPECT_TRUE(m_card->Prepare());
  ASSERT_TRUE(m_card->HeadImage());
  CComBSTR path;
  ASSERT_TRUE(SUCCEEDED(m_card->HeadImage()->GetPath(&path)));
  EXPECT_EQ(std::u16string(path.m_str), u"C:\\Orvix\\1.0.0\\Data\\Head\\3.png");

  // A custom picture comes as bytes.
  std::ifstream in(heads / "3.png", std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  sim::infohub::SetAccountData(kAccount, DATACENTER_KIND_CUSTOM_HEAD, bytes);
  EXPECT_TRUE(m_card->Prepare());
  path.Empty();
  ASSERT_TRUE(SUCCEEDED(m_card->HeadImage()->GetPath(&path)));
  EXPECT_EQ(path.Length(), 0u);

  // Painting: a 60 x 60 canvas gets the picture with the cover's opaque
  // corner over it.
  CComPtr<ILXElement> headItem = Part<ILXElement>(u"headItem");
  HCANVAS canvas = CreateCanvas(100, 100, nullptr);
  ASSERT_TRUE(canvas);
  SetCanvasFilter(canvas, 0x01000000);
  const RECT at{10, 10, 70, 70};
  LXMessage paint{};
  paint.words[0] = LXM_PAINT;
  paint.words[4] = reinterpret_cast<LXWORD>(canvas);
  paint.words[5] = reinterpret_cast<LXWORD>(&at);
  BOOL handled = FALSE;
  EXPECT_EQ(m_card->OnMessage(Part<ILXElement>(u"PELOName"), &paint, &handled, nullptr, 0, 0), E_FAIL);
  EXPECT_EQ(m_card->OnMessage(headItem, &paint, &handled, nullptr, 0, 0), S_OK);
  EXPECT_TRUE(handled);
  HTEXTURE texture = CanvasToTexture(canvas);
  TEXTUREBITS bits{};
  ASSERT_TRUE(LockTextureBits(texture, &bits));
  auto alphaAt = [&](int x, int y) { return bits.bits[y * bits.pitch + x * 4 + 3]; };
  EXPECT_EQ(alphaAt(5, 5), 0) << "outside the rectangle nothing is drawn";
  EXPECT_EQ(alphaAt(11, 11), 255) << "the cover's corner";
  EXPECT_EQ(alphaAt(40, 40), 255) << "the picture in the middle";
  UnlockTextureBits(texture);
  DeleteTexture(texture);
  DeleteCanvas(canvas);
}

// The open card as the screen shows it, before and after the rank reply:
// the bar filled to the points' share, the marker and the bubble over its
// end, and both value lines drawn, numbers in orange and units in black.
class HeadInfoCardOnScreenTest : public HeadInfoCardTest {
 protected:
  void TearDown() override {
    if (m_screen != nullptr) (void)DeleteCanvas(m_screen);
    HeadInfoCardTest::TearDown();
  }

  void Compose() {
    if (m_screen != nullptr) (void)DeleteCanvas(m_screen);
    m_screen = sim::uikit::ComposeScreen();
    ASSERT_NE(m_screen, nullptr);
  }
  RECT ScreenRectOf(LPCWSTR name) {
    RECT rect{};
    if (CComPtr<ILXFrame> frame = Part<ILXFrame>(name)) (void)frame->GetScreenRect(&rect);
    return rect;
  }
  uint32_t Pixel(int x, int y) const { return sim::pixmill::CanvasPixel(m_screen, x, y); }

  // The number colour and the unit colour, with room for the edges of
  // glyphs blended into the card.
  static bool IsOrange(uint32_t argb) {
    const uint32_t r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    return r >= 0xE0 && g >= 0x40 && g <= 0xB0 && b <= 0x60;
  }
  static bool IsDark(uint32_t argb) {
    return ((argb >> 16) & 0xFF) < 0x80 && ((argb >> 8) & 0xFF) < 0x80 && (argb & 0xFF) < 0x80;
  }
  template <class Test>
  int Count(const RECT& r, Test test) const {
    int count = 0;
    for (int y = r.top; y < r.bottom; ++y) {
      for (int x = r.left; x < r.right; ++x) count += test(Pixel(x, y)) ? 1 : 0;
    }
    return count;
  }
  // Columns of the bar's middle row, from its left, that have the colour of
  // its first column.
  int FilledColumns(const RECT& bar) const {
    const int y = (bar.top + bar.bottom) / 2;
    const uint32_t first = Pixel(bar.left, y);
    int x = bar.left;
    while (x < bar.right && Pixel(x, y) == first) ++x;
    return x - bar.left;
  }

  HCANVAS m_screen = nullptr;
};

TEST_F(HeadInfoCardOnScreenTest, TheOpenCardShowsTheFilledBarAndTheValueTexts) {
  LoopbackServer server;
  HoldRankReply(server, R"({"result":{"record":1280,"level":12,"left":220}})");
  ASSERT_TRUE(m_card->BuildCard());

  // The pointer rests on the head until the card has unfolded.
  // (No window is under the anchor here, so no window takes the move.)
  const POINT onHead{(kAnchor.left + kAnchor.right) / 2, (kAnchor.top + kAnchor.bottom) / 2};
  (void)sim::uikit::MouseMove(onHead);
  ASSERT_EQ(sim::uikit::CursorPos().x, onHead.x);
  ASSERT_TRUE(Cards()->ShowCard(kAnchor, m_card.get()));
  ASSERT_TRUE(RunUntil([&] { return server.HeldCount() == 1; }, 10000));
  AdvanceAndRun(FloatingCardMgr::kShowDelayMs + 1000);
  ASSERT_TRUE(Cards()->IsCardShown());

  const RECT bar = ScreenRectOf(u"rank_progress");
  const RECT gained = ScreenRectOf(u"currentvalue");
  const RECT missing = ScreenRectOf(u"surplusvalue");
  RECT card{};
  ASSERT_TRUE(m_card->GetCardRect(kAnchor, &card));
  RECT onScreen{};
  ASSERT_TRUE(SUCCEEDED(m_card->CardFrame()->GetScreenRect(&onScreen)));
  ASSERT_EQ(onScreen.left, card.left) << "the card stands where it says";
  ASSERT_EQ(onScreen.top, card.top);
  ASSERT_GT(bar.right - bar.left, 0);

  // Open, with no data yet: an empty bar and empty lines.
  Compose();
  EXPECT_EQ(FilledColumns(bar), bar.right - bar.left);
  EXPECT_EQ(Count(gained, IsOrange), 0);
  EXPECT_EQ(Count(missing, IsDark), 0);
  const uint32_t empty = Pixel(bar.right - 1, (bar.top + bar.bottom) / 2);

  server.ReleaseHeld();
  ASSERT_TRUE(WaitForRankReply());
  ASSERT_EQ(m_card->KeptLevel(), 12);
  Compose();
  EXPECT_TRUE(sim::pixmill::WriteCanvasPng(m_screen, Root() / "rank-card.png"));

  const int width = bar.right - bar.left;
  const int filled = FilledColumns(bar);
  EXPECT_NEAR(filled, width * 1280 / 1500, 1) << "the bar runs 0 to 1500 at 1280";
  EXPECT_NE(Pixel(bar.left, (bar.top + bar.bottom) / 2), empty) << "the fill differs from the empty bar";
  EXPECT_EQ(Pixel(bar.right - 1, (bar.top + bar.bottom) / 2), empty);

  // The marker's orange stands over the end of the fill, not at the start.
  const RECT marker = ScreenRectOf(u"index");
  EXPECT_EQ(marker.left, bar.left + width * 1280 / 1500 - 5);
  EXPECT_GT(Count(marker, IsOrange), 10);
  EXPECT_EQ(Count(RECT{bar.left, marker.top, bar.left + 40, marker.bottom}, IsOrange), 0);

  // The bubble over the marker shows its number; so do both lines: the
  // orange number, then the unit.
  const RECT bubble = ScreenRectOf(u"index_value");
  EXPECT_LE(bubble.left, marker.left);
  EXPECT_GE(bubble.right, marker.right);
  EXPECT_GT(Count(bubble, IsOrange), 20);
  for (const RECT& line : {gained, missing}) {
    SCOPED_TRACE(testing::Message() << "line at y " << line.top);
    EXPECT_GT(Count(line, IsOrange), 40) << "the number";
    EXPECT_GT(Count(line, IsDark), 20) << "the unit";
    // The unit follows the number on the same line.
    int lastOrange = -1;
    int firstDark = line.right;
    for (int y = line.top; y < line.bottom; ++y) {
      for (int x = line.left; x < line.right; ++x) {
        if (IsOrange(Pixel(x, y))) lastOrange = std::max(lastOrange, x);
        if (IsDark(Pixel(x, y))) firstDark = std::min(firstDark, x);
      }
    }
    EXPECT_LT(lastOrange, firstDark);
  }
  EXPECT_TRUE(Cards()->HideCard(m_card.get()));
}

// A layout that lacks a part: the resources of the tree with a card whose
// bubble text is missing.
class HeadInfoCardBrokenLayoutTest : public HeadInfoCardTest {
 protected:
  HeadInfoCardBrokenLayoutTest() {
    m_res = fs::path(testing::TempDir()) / ("headcard-res-" + std::to_string(::getpid()));
    fs::remove_all(m_res);
    fs::create_directories(m_res / "xtml");
    const fs::path source = pandrel::test::SourceDir() / "res";
    for (const char* folder : {"skin", "strings", "fonts"}) {
      fs::create_directory_symlink(source / folder, m_res / folder);
    }
    std::ifstream in(source / "xtml" / "toolbar.xml");
    std::stringstream layout;
    layout << in.rdbuf();
    std::string broken = layout.str();
    const std::string part = R"(name="value")";
    const size_t at = broken.find(part);
    if (at != std::string::npos) broken.replace(at, part.size(), R"(name="nothing")");
    std::ofstream(m_res / "xtml" / "toolbar.xml") << broken;
    m_options.resSource = m_res;
  }
  ~HeadInfoCardBrokenLayoutTest() override { fs::remove_all(m_res); }
  fs::path m_res;
};

TEST_F(HeadInfoCardBrokenLayoutTest, AMissingPartLeavesTheCardUnbuiltAndTheDataUnkept) {
  const size_t before = sim::uikit::LiveElementCount();
  EXPECT_FALSE(m_card->BuildCard());
  EXPECT_FALSE(m_card->IsBuilt());
  EXPECT_EQ(m_card->CardFrame(), nullptr);
  RECT card{};
  EXPECT_FALSE(m_card->GetCardRect(kAnchor, &card));
  m_card->ShowRankData(4, 1, 2);
  EXPECT_EQ(m_card->KeptLevel(), -1);
  m_card->SetProgressIndex(1, 2);
  // The next attempt starts from a clean card and fails the same way.
  EXPECT_FALSE(m_card->BuildCard());
  EXPECT_LE(sim::uikit::LiveElementCount(), before);
}

}  // namespace
