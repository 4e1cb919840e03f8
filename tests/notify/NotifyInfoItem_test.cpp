// The message card's rows: what each shows from its record, the host's logo
// answers (early, late, none) and "AppUpdate", the clicks, and teardown.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "NotifyInfoItemTestSupport.h"
#include "core/LXEventListenerHelper.h"
#include "frame/OrvixDatacenterWrapper.h"
#include "infohub/infohub_sim.h"
#include "notify/DynamicNotifyInfoItem.h"
#include "notify/ShareNotifyInfoItem.h"
#include "notify/SystemNotifyInfoItem.h"
#include "notifybridge/notifybridge.h"
#include "sharedkit/ZRData.h"
#include "support/LoopbackServer.h"
#include "support/PictureBytes.h"
#include "uikit/uikit_sim.h"

using ATL::CComPtr;
using pandrel::test::PictureOf;
using pandrel::test::TextOf;

namespace {

// Runs the three row types against a simulated host: a test fills a record on its stack, hands it
// to SetData, and reads the element tree back by child name. Texts can be checked straight after
// SetData, while logos arrive in posted replies, so the clock or the queue has to move before a
// new picture is looked for. The simulated application table holds the logo paths, and the
// service's request log tells what a row asked. Rows register with the channel and the downloader,
// so the teardown checks call OnDestroy and Release before counting what is left.
constexpr DWORD kApp = 300000001;
constexpr DWORD kFriend = 20002;

struct HeardEvent {
  DWORD id;
  std::u16string name;
  LONG value;
};

// Listens to a row's element events 1 and 2 and reads their data.
class EventRecorder {
 public:
  explicit EventRecorder(ILXElement* row) {
    m_events.AddEventListener(row, kNotifyItemEventActivated, &EventRecorder::OnEvent);
    m_events.AddEventListener(row, kNotifyItemEventHeadClick, &EventRecorder::OnEvent);
  }
  HRESULT OnEvent(DWORD eventId, ILXElement*, IUnknown* argument) {
    ATL::CComQIPtr<IZRData> data(argument);
    // Stays -1 when the event carries no IZRData, so missing data cannot pass for a kind (1 to 3)
    // or a friend's number.
    LONG value = -1;
    // The two events keep their number under different keys: the activation carries the row's
    // kind, the head click the friend's account.
    const LPCWSTR name = eventId == kNotifyItemEventActivated ? u"msgType" : u"uin";
    if (data) (void)data->GetInt(name, &value);
    heard.push_back({eventId, name, value});
    return S_OK;
  }
  std::vector<HeardEvent> heard;

 private:
  // Declared after heard, so the helper is destroyed before the vector that OnEvent appends to.
  CLXEventListenerHelper<EventRecorder> m_events{this};
};

// What the framework does for a click on a control: its click event.
void Click(ILXElement* root, LPCWSTR name) {
  // A failed ASSERT leaves this helper but not the calling test, which goes on to its own checks
  // with the failure already recorded.
  CComPtr<ILXEventSupporter> child;
  ASSERT_TRUE(GetChildElementAs(root, name, &child));
  ASSERT_EQ(child->FireEvent(LXE_CLICK, nullptr), S_OK);
}

class NotifyInfoItemTest : public pandrel::test::NotifyFixture {
 protected:
  void SetUp() override {
    NotifyFixture::SetUp();
    // The base SetUp has to run first because it builds the platform and the host service. Each
    // size has its own key: dynamic rows ask for the 48 logo, system rows and application shares
    // for the 16 one.
    sim::infohub::SetAppInfo(kApp, "logo_48_url", "C:\\Orvix\\icons\\app48.png");
    sim::infohub::SetAppInfo(kApp, "logo_16_url", "C:\\Orvix\\icons\\app16.png");
  }
  DynamicMsgGroup Group(DynamicMsg* message, DWORD appId = kApp) {
    DynamicMsgGroup group{};
    group.appId = appId;
    // The group holds a bare pointer, so the caller's message must stay alive for as long as the
    // group is used.
    group.newest = message;
    return group;
  }
  // A friend's share of an application.
  static ShareMsgGroup AppShare(ShareMsg* share, DWORD appId) {
    // Writes the friend's account into the caller's record as well as building the group; kind 1
    // is what makes the row ask for an application logo.
    share->account = kFriend;
    ShareMsgGroup group{};
    group.kind = 1;
    group.appId = appId;
    group.newest = share;
    return group;
  }
};

TEST_F(NotifyInfoItemTest, ADynamicRowShowsItsTextsAtOnceAndTheLogoWhenTheHostAnswers) {
  // The braces zero the whole record, which supplies the terminator behind the 239 bytes written
  // next.
  DynamicMsg message{};
  std::memset(message.title, 'T', 239);  // 239 bytes and the terminator
  std::strcpy(message.content, "content");
  DynamicMsgGroup group = Group(&message);
  auto row = MakeRow<CZRDynamicNotifyInfoItem>();
  // The layout's own picture is read before SetData, as the baseline for showing that nothing
  // changed while the answer was still on its way.
  const std::u16string layoutPicture = PictureOf(Element(row), u"ImageHead");
  m_appInfo->SetAnswerDelay(5000);  // slower than the old wait
  ASSERT_TRUE(row->SetData(&group));
  EXPECT_EQ(TextOf(Element(row), u"Title"), std::u16string(239, u'T'));
  EXPECT_EQ(TextOf(Element(row), u"Content"), u"content");
  EXPECT_EQ(PictureOf(Element(row), u"ImageHead"), layoutPicture);
  EXPECT_EQ(row->Id(), kApp);
  // One request is logged although its answer is 5000 ms away, and it is marked as posted: SetData
  // came back without waiting for the reply.
  ASSERT_EQ(m_appInfo->Requests().size(), 1u);
  EXPECT_EQ(m_appInfo->Requests()[0].key, u"logo_48_url");
  EXPECT_TRUE(m_appInfo->Requests()[0].posted);
  AdvanceAndRun(5000);
  EXPECT_EQ(PictureOf(Element(row), u"ImageHead"), u"C:\\Orvix\\icons\\app48.png");
  // A logo that the host already knows needs no UpdateAppInfo, and the answered query no longer
  // counts as pending.
  EXPECT_EQ(m_appInfo->CountOf(u"UpdateAppInfo"), 0u);
  EXPECT_EQ(row->PendingReplies(), 0u);
}

TEST_F(NotifyInfoItemTest, RecordsThatCannotBeShownAnswerFalseAndChangeNothing) {
  auto dynamic = MakeRow<CZRDynamicNotifyInfoItem>();
  auto share = MakeRow<CZRShareNotifyInfoItem>();
  auto system = MakeRow<CZRSystemNotifyInfoItem>();
  // A group with a null newest pointer is a second way to have nothing to show, apart from a null
  // group; both must be refused before any request goes out.
  DynamicMsgGroup empty{};
  ShareMsgGroup emptyShare{};
  EXPECT_FALSE(dynamic->SetData(nullptr));
  EXPECT_FALSE(dynamic->SetData(&empty));
  EXPECT_FALSE(share->SetData(&emptyShare));
  EXPECT_FALSE(system->SetData(nullptr));
  EXPECT_TRUE(m_appInfo->Requests().empty());
  EXPECT_EQ(dynamic->Id(), 0u);
}

TEST_F(NotifyInfoItemTest, AnUnknownLogoSendsOneUpdateAndTheMatchingAppUpdateSetsIt) {
  constexpr DWORD kNew = 300000077;
  // Keeps the service from sending its own AppUpdate, so the row reacts to the two events sent by
  // hand below and to nothing else.
  m_appInfo->SetSendsAppUpdate(false);
  DynamicMsg message{};
  DynamicMsgGroup group = Group(&message, kNew);
  auto row = MakeRow<CZRDynamicNotifyInfoItem>();
  const std::u16string layoutPicture = PictureOf(Element(row), u"ImageHead");
  ASSERT_TRUE(row->SetData(&group));
  RunUntilIdle();
  EXPECT_EQ(PictureOf(Element(row), u"ImageHead"), layoutPicture);
  // The query was answered without a logo, so the row keeps the layout's picture and asks the host
  // once to fetch the application's data.
  EXPECT_EQ(m_appInfo->CountOf(u"UpdateAppInfo"), 1u);

  // Another application's update changes nothing.
  ASSERT_TRUE(m_channel->SendServiceEvent(u"AppUpdate", host::packet::Build({host::packet::U32(kApp),
                                                                             host::packet::Byte(1)})));
  RunUntilIdle();
  // Still the single query from SetData: the row compares the number in the event with its own
  // before it asks again.
  EXPECT_EQ(m_appInfo->CountOf(u"QueryAppInfo"), 1u);
  // The event carries a number and a byte but no path, so the new logo must be in the table before
  // the event is sent.
  sim::infohub::SetAppInfo(kNew, "logo_48_url", "C:\\Orvix\\icons\\new48.png");
  ASSERT_TRUE(m_channel->SendServiceEvent(u"AppUpdate", host::packet::Build({host::packet::U32(kNew),
                                                                             host::packet::Byte(1)})));
  RunUntilIdle();
  EXPECT_EQ(PictureOf(Element(row), u"ImageHead"), u"C:\\Orvix\\icons\\new48.png");
  EXPECT_EQ(m_appInfo->CountOf(u"UpdateAppInfo"), 1u);
}

TEST_F(NotifyInfoItemTest, WithoutAnAnswerOrAChannelTheRowKeepsItsTextsAndLayoutPictures) {
  DynamicMsg message{};
  std::strcpy(message.title, "still");
  DynamicMsgGroup group = Group(&message);
  m_appInfo->SetSilent(true);
  auto row = MakeRow<CZRDynamicNotifyInfoItem>();
  const std::u16string layoutPicture = PictureOf(Element(row), u"ImageHead");
  ASSERT_TRUE(row->SetData(&group));
  // A full minute without an answer leaves the callback registered, as the pending count of 1
  // below shows; what removes it is the row's teardown, not a timeout.
  AdvanceAndRun(60000);
  EXPECT_EQ(PictureOf(Element(row), u"ImageHead"), layoutPicture);
  EXPECT_EQ(TextOf(Element(row), u"Title"), u"still");
  EXPECT_EQ(row->PendingReplies(), 1u);
  row->OnDestroy();
  row.Release();
  EXPECT_TRUE(m_channel->RpcReplyCallbackMap2()->Callbacks().empty());

  // Stopped before the next row is made, so that row is created without a channel. TearDown calls
  // ODStopService a second time.
  ODStopService();
  auto lonely = MakeRow<CZRDynamicNotifyInfoItem>();
  ASSERT_TRUE(lonely->SetData(&group));
  EXPECT_EQ(TextOf(Element(lonely), u"Title"), u"still");
  EXPECT_EQ(PictureOf(Element(lonely), u"ImageHead"), layoutPicture);

  // An app share without a channel shows an empty small picture at once.
  ShareMsg shared{};
  ShareMsgGroup appShare = AppShare(&shared, kApp);
  auto shareRow = MakeRow<CZRShareNotifyInfoItem>();
  // Proves that the layout does supply a small picture, so the empty string after SetData is a
  // change made by the row and not the starting state.
  ASSERT_NE(PictureOf(Element(shareRow), u"ImageIcon"), u"");
  ASSERT_TRUE(shareRow->SetData(&appShare));
  EXPECT_EQ(PictureOf(Element(shareRow), u"ImageIcon"), u"");
  EXPECT_EQ(shareRow->PendingReplies(), 0u);
  shareRow->OnDestroy();
  lonely->OnDestroy();
}

TEST_F(NotifyInfoItemTest, AnAnswerForARowThatIsGoneIsDropped) {
  DynamicMsg message{};
  DynamicMsgGroup group = Group(&message);
  m_appInfo->SetAnswerDelay(1000);
  auto row = MakeRow<CZRDynamicNotifyInfoItem>();
  ASSERT_TRUE(row->SetData(&group));
  row->OnDestroy();
  row.Release();
  // Zero right after Release shows that the unanswered request held no reference which would have
  // kept the row alive until the reply.
  EXPECT_EQ(CZRNotifyInfoItem::LiveCount(), 0u);
  AdvanceAndRun(1000);  // the reply finds no callback
  EXPECT_EQ(m_channel->PendingDeliveries(), 0u);
}

TEST_F(NotifyInfoItemTest, EachRowRemovesOnlyItsOwnAppUpdateHandler) {
  auto first = MakeRow<CZRDynamicNotifyInfoItem>();
  auto second = MakeRow<CZRSystemNotifyInfoItem>();
  // Both rows listen under the same event name. The count goes 2, 1, 0 as they are destroyed, and
  // the name must stay registered with the host until the last handler is gone.
  EXPECT_EQ(AppUpdateHandlers(), 2u);
  EXPECT_TRUE(m_channel->IsRegistered(u"AppUpdate"));
  first->OnDestroy();
  first.Release();
  EXPECT_EQ(AppUpdateHandlers(), 1u);

  SystemMsgRecord record{};
  record.appId = kApp;
  ASSERT_TRUE(second->SetData(&record));
  // Lets the first answer, app16.png, arrive before the table changes, so the later app16b.png can
  // only come from the event.
  RunUntilIdle();
  sim::infohub::SetAppInfo(kApp, "logo_16_url", "C:\\Orvix\\icons\\app16b.png");
  ASSERT_TRUE(m_channel->SendServiceEvent(u"AppUpdate", host::packet::Build({host::packet::U32(kApp),
                                                                             host::packet::Byte(0)})));
  RunUntilIdle();
  EXPECT_EQ(PictureOf(Element(second), u"ImageIcon"), u"C:\\Orvix\\icons\\app16b.png");
  second->OnDestroy();
  second.Release();
  EXPECT_EQ(AppUpdateHandlers(), 0u);
  EXPECT_FALSE(m_channel->IsRegistered(u"AppUpdate"));
}

TEST_F(NotifyInfoItemTest, ASystemRowShowsTheSystemPictureItsTextsAndAppZerosLogoRequest) {
  SystemMsgRecord record{};
  std::memset(record.title, 'S', 239);
  std::strcpy(record.content, "system body");
  // Zero is treated as an application number like any other: the row still queries its logo, and
  // the empty answer leads to an update request for application 0.
  record.appId = 0;
  auto row = MakeRow<CZRSystemNotifyInfoItem>();
  ASSERT_TRUE(row->SetData(&record));
  EXPECT_EQ(TextOf(Element(row), u"Title"), std::u16string(239, u'S'));
  EXPECT_EQ(TextOf(Element(row), u"Content"), u"system body");
  EXPECT_EQ(PictureOf(Element(row), u"ImageHead"),
            u"platformres:NewDesktopFrame\\Addins\\TrayMenu\\icon_system.png");
  RunUntilIdle();
  // A lower bound, since this test leaves the service free to send AppUpdate, which can lead to
  // further requests. It is an ASSERT because the lines below index the first two.
  ASSERT_GE(m_appInfo->Requests().size(), 2u);
  EXPECT_EQ(m_appInfo->Requests()[0].appId, 0u);
  EXPECT_EQ(m_appInfo->Requests()[0].key, u"logo_16_url");
  EXPECT_EQ(m_appInfo->Requests()[1].method, u"UpdateAppInfo");
  EXPECT_EQ(m_appInfo->Requests()[1].appId, 0u);
}

TEST_F(NotifyInfoItemTest, ShareRowsTakeTheNameFromOffset132Else6Trimmed) {
  struct Case {
    const char* second;
    const char* nick;
    std::u16string shown;
  };
  // The second name wins if anything is left after trimming. In the middle case a space, a tab and
  // a space trim to nothing, so the nick is used and trimmed to "Nick"; with both empty the title
  // is empty.
  const Case cases[] = {{"  Friend  ", "nick", u"Friend"}, {" \t ", " Nick ", u"Nick"}, {"", "", u""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.second);
    // Set before SetData, because the title is expected as soon as that call returns.
    sim::infohub::SetUserInfo({kFriend, c.nick, 0, c.second});
    ShareMsg share{};
    share.account = kFriend;
    std::strcpy(share.text, "shared an app");
    ShareMsgGroup group{};
    group.kind = 3;
    group.newest = &share;
    auto row = MakeRow<CZRShareNotifyInfoItem>();
    ASSERT_TRUE(row->SetData(&group));
    EXPECT_EQ(TextOf(Element(row), u"Title"), c.shown);
    EXPECT_EQ(TextOf(Element(row), u"Content"), u"shared an app");
    EXPECT_EQ(PictureOf(Element(row), u"ImageIcon"), u"");  // kind 3: no small picture
    // For this kind the row's Id is the friend's account, where a dynamic row's Id is its
    // application.
    EXPECT_EQ(row->Id(), kFriend);
    row->OnDestroy();
  }
  EXPECT_TRUE(m_appInfo->Requests().empty());  // kind 3 asks nothing
}

TEST_F(NotifyInfoItemTest, AnAppShareShowsTheLogoAnswerEvenWhenEmpty) {
  constexpr DWORD kUnknown = 300000099;
  m_appInfo->SetSendsAppUpdate(false);
  ShareMsg share{};
  ShareMsgGroup group = AppShare(&share, kUnknown);
  auto row = MakeRow<CZRShareNotifyInfoItem>();
  ASSERT_NE(PictureOf(Element(row), u"ImageIcon"), u"");
  ASSERT_TRUE(row->SetData(&group));
  RunUntilIdle();
  // Unlike a dynamic row, which keeps the layout's picture when no logo is known, an application
  // share shows the empty answer and so clears its small picture.
  EXPECT_EQ(PictureOf(Element(row), u"ImageIcon"), u"");
  EXPECT_EQ(m_appInfo->CountOf(u"UpdateAppInfo"), 1u);
  sim::infohub::SetAppInfo(kUnknown, "logo_16_url", "C:\\Orvix\\icons\\u16.png");
  ASSERT_TRUE(m_channel->SendServiceEvent(u"AppUpdate", host::packet::Build({host::packet::U32(kUnknown),
                                                                             host::packet::Byte(1)})));
  RunUntilIdle();
  EXPECT_EQ(PictureOf(Element(row), u"ImageIcon"), u"C:\\Orvix\\icons\\u16.png");
}

TEST_F(NotifyInfoItemTest, PictureSharesTakeOnlyTheirOwnCompletionAndNeverShowTheAddress) {
  // Declared first and so destroyed last: the server outlives the rows that download from it.
  pandrel::test::LoopbackServer server;
  // The bytes depend on the requested path, so the two shares are answered separately under their
  // own addresses.
  server.SetHandler("/p*", [](const pandrel::test::RecordedRequest& request) {
    return pandrel::test::ScriptedReply::Bytes(pandrel::test::PictureBytesOf(request.path), "image/jpeg");
  });
  ShareMsg shares[2]{};
  ShareMsgGroup groups[2]{};
  CComPtr<CZRShareNotifyInfoItem> rows[2];
  std::u16string layoutPicture;
  for (int i = 0; i < 2; ++i) {
    shares[i].account = kFriend + i;
    const std::string url = server.Url("/p" + std::to_string(i) + ".jpg");
    std::strcpy(shares[i].url, url.c_str());
    groups[i].kind = 2;
    groups[i].newest = &shares[i];
    rows[i] = MakeRow<CZRShareNotifyInfoItem>();
    layoutPicture = PictureOf(Element(rows[i]), u"ImageIcon");
    ASSERT_TRUE(rows[i]->SetData(&groups[i]));
    // Until the download completes the row keeps the layout's picture; the address itself is not
    // put into the image.
    EXPECT_EQ(PictureOf(Element(rows[i]), u"ImageIcon"), layoutPicture);
  }
  // Waits for the downloader to run empty instead of a fixed time, as the pictures come from a
  // loopback server.
  ASSERT_TRUE(RunUntil([] { return Download::Instance().PendingCount() == 0; }));
  for (int i = 0; i < 2; ++i) {
    const std::u16string cached = Download::Instance().CachedPath(rows[i]->PictureUrl());
    ASSERT_FALSE(cached.empty());
    EXPECT_EQ(PictureOf(Element(rows[i]), u"ImageIcon"), cached);
  }
  EXPECT_TRUE(m_appInfo->Requests().empty());

  // A file:// address is refused: the layout's picture stays.
  ShareMsg local{};
  std::strcpy(local.url, "file:///C:/Windows/win.ini");
  ShareMsgGroup localGroup{};
  localGroup.kind = 2;
  localGroup.newest = &local;
  auto row = MakeRow<CZRShareNotifyInfoItem>();
  // SetData still answers true, because the record can be shown; the address is what gets refused.
  ASSERT_TRUE(row->SetData(&localGroup));
  EXPECT_EQ(PictureOf(Element(row), u"ImageIcon"), layoutPicture);
  for (auto& r : rows) r->OnDestroy();
  rows[0].Release();
  rows[1].Release();
  EXPECT_EQ(Download::Instance().ObserverCount(), 0u);
}

TEST_F(NotifyInfoItemTest, ClicksFireTheirKindOrTheFriendsNumber) {
  ShareMsg share{};
  share.account = kFriend;
  ShareMsgGroup shareGroup{};
  shareGroup.kind = 3;
  shareGroup.newest = &share;
  DynamicMsg message{};
  DynamicMsgGroup dynamicGroup = Group(&message);
  SystemMsgRecord system{};
  auto dynamic = MakeRow<CZRDynamicNotifyInfoItem>();
  auto shareRow = MakeRow<CZRShareNotifyInfoItem>();
  auto systemRow = MakeRow<CZRSystemNotifyInfoItem>();
  ASSERT_TRUE(dynamic->SetData(&dynamicGroup));
  ASSERT_TRUE(shareRow->SetData(&shareGroup));
  ASSERT_TRUE(systemRow->SetData(&system));
  struct Case {
    ILXElement* row;
    LPCWSTR child;
    DWORD event;
    LONG value;
  };
  // Event 0 marks a click that must fire nothing. The bodies report kinds 1, 2 and 3 for dynamic,
  // share and system rows, and the share's head reports account 20002, while a dynamic row's head
  // stays silent.
  const Case cases[] = {{Element(dynamic), u"itemcontent", 1, 1},
                        {Element(shareRow), u"itemcontent", 1, 2},
                        {Element(shareRow), u"ImageHead", 2, static_cast<LONG>(kFriend)},
                        {Element(systemRow), u"itemcontent", 1, 3},
                        {Element(dynamic), u"ImageHead", 0, 0}};
  for (const Case& c : cases) {
    // Narrows the name one character at a time, which works because the child names are plain
    // ASCII.
    SCOPED_TRACE(std::string(c.child, c.child + std::char_traits<char16_t>::length(c.child)));
    // A new recorder for each case, so the size check counts the events of this click alone.
    EventRecorder recorder(c.row);
    Click(c.row, c.child);
    if (c.event == 0) {
      EXPECT_TRUE(recorder.heard.empty());
      continue;
    }
    ASSERT_EQ(recorder.heard.size(), 1u);
    EXPECT_EQ(recorder.heard[0].id, c.event);
    EXPECT_EQ(recorder.heard[0].value, c.value);
  }
  dynamic->OnDestroy();
  shareRow->OnDestroy();
  systemRow->OnDestroy();
}

TEST_F(NotifyInfoItemTest, TheHeadPictureOfAShareRowTogglesTheBodysHoverPicture) {
  auto row = MakeRow<CZRShareNotifyInfoItem>();
  ASSERT_NE(row->HoverPicture(), nullptr);
  CComPtr<ILXButton> body;
  ASSERT_TRUE(GetChildElementAs(Element(row), u"itemcontent", &body));
  LXMessage message{};
  // The second round shows that leaving restores a state from which entering works again.
  for (int round = 0; round < 2; ++round) {
    message.words[0] = LXM_MOUSEENTER;
    ASSERT_EQ(row->OnHeadEnter(&message, nullptr, nullptr, 0), S_OK);
    CComPtr<ILXImage> shown;
    ASSERT_TRUE(SUCCEEDED(body->GetStateImage(0, &shown)));
    EXPECT_EQ(shown.p, row->HoverPicture());
    message.words[0] = LXM_MOUSELEAVE;
    ASSERT_EQ(row->OnHeadLeave(&message, nullptr, nullptr, 0), S_OK);
    // A fresh pointer, because an ATL smart pointer must be empty when its address is passed to
    // receive an object, and shown still holds one.
    CComPtr<ILXImage> gone;
    (void)body->GetStateImage(0, &gone);
    EXPECT_EQ(gone.p, nullptr);
  }
  row->OnDestroy();
}

}  // namespace
