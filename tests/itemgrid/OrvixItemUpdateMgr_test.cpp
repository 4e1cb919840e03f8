// The item update manager: the service callbacks against two cells filed
// under one id, pushes that refresh every application cell and the folders
// that hold their application, position changes, the registry's rules, and
// the registrations that Init makes and Uninit takes back.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "CellTestSupport.h"
#include "core/NotifyMgr.h"
#include "iconplace/iconplace.h"
#include "infohub/infohub_sim.h"
#include "itemgrid/ItemType.h"
#include "notifybridge/notifybridge_sim.h"
#include "sharedkit/sharedkit_sim.h"

namespace pandrel::test {
namespace {

// The ids lie in different ranges, and a push treats them differently: it refreshes cells of the
// two 3000004xx applications, passes over the built-in one, and touches a folder only if that
// folder holds the named application.
constexpr UINT32 kApp = 300000401;
constexpr UINT32 kOtherApp = 300000402;
constexpr UINT32 kBuiltIn = 200000005;
constexpr UINT32 kHoldingFolder = 200001510;
constexpr UINT32 kOtherFolder = 200001511;

// Each test runs with the manager started. SetUp brings up the cell fixture, then the position
// service, then the manager's registrations, and TearDown undoes them in exactly the reverse
// order.
class UpdateMgrTest : public CellFixture {
 protected:
  void SetUp() override {
    CellFixture::SetUp();
    ASSERT_TRUE(OXInitAppPos(nullptr, nullptr));
    Updates()->Init();
  }
  void TearDown() override {
    // The manager goes first, because its position callbacks are registered with the service that
    // the next call shuts down.
    Updates()->Uninit();
    (void)OXUnInitAppPos();
    CellFixture::TearDown();
  }

  static COrvixItemUpdateMgr* Updates() { return Singlton<COrvixItemUpdateMgr>::Instance(); }

  // The badge a cell shows: its picture below the resource prefix and its
  // text, "" for none.
  static std::pair<std::u16string, std::u16string> BadgeOf(IOrvixItem* cell) {
    // A missing badge and a badge without a picture element give the same empty pair, so a test
    // that expects "" does not tell the two apart.
    CItemNotifyCtrl* badge = Impl(cell)->Badge();
    if (badge == nullptr || badge->ImageElement() == nullptr) return {u"", u""};
    std::u16string picture = ShownPicture(badge->ImageElement());
    const std::u16string prefix = Res(u"");
    // rfind with start 0 matches only at the very front, so this is a starts-with test. A picture
    // from outside the resources keeps its full path and cannot equal one of the short names
    // below.
    if (picture.rfind(prefix, 0) == 0) picture.erase(0, prefix.size());
    std::u16string text;
    if (badge->TextElement() != nullptr) {
      CZRBSTR value;
      // The helpers use EXPECT because ASSERT returns without a value and so does not compile in a
      // function that returns one.
      EXPECT_EQ(S_OK, badge->TextElement()->GetText(&value));
      text = value.ToString().Str();
    }
    return {picture, text};
  }

  static UINT32 ProgressOf(IOrvixItem* cell) {
    UINT32 value = 0;
    EXPECT_EQ(S_OK, cell->get_Progress(&value));
    return value;
  }
  static UINT32 ProgressVisibleOf(IOrvixItem* cell) {
    UINT32 value = 0;
    EXPECT_EQ(S_OK, cell->get_ProgressVisible(&value));
    return value;
  }
  // Returns -1 when the cell has no bar. The -2 start value keeps a GetPos that wrote nothing from
  // passing for a missing bar.
  static LONG BarPos(IOrvixItem* cell) {
    ILXProgress* bar = Impl(cell)->ProgressBar();
    if (bar == nullptr) return -1;
    LONG pos = -2;
    EXPECT_EQ(S_OK, bar->GetPos(&pos));
    return pos;
  }
  static CZRStringW IconPathOf(IOrvixItem* cell) {
    CZRBSTR path;
    EXPECT_EQ(S_OK, cell->get_IconPath(&path));
    return path.ToString();
  }

  static bool Logged(std::u16string_view text) {
    for (const auto& record : sim::sharedkit::LoggedRecords()) {
      if (record.text.find(text) != std::u16string::npos) return true;
    }
    return false;
  }
};

// Badge pictures in the form BadgeOf returns them, without the resource prefix. State 3 of
// SetNotify, which the tests use as their starting point, shows kUpdate.
const std::u16string kDown = u"Controls\\Item\\notify_down.png";
const std::u16string kUpdate = u"Controls\\Item\\notify_update.png";
const std::u16string kRedPoint = u"Controls\\Item\\notify_redpoint.png";
const std::u16string kCount = u"Controls\\Item\\notify_bkg.png";

// Runs a table of service events, each against two fresh cells filed under one id. A handler that
// updated only the first cell it found would fail on the second.
TEST_F(UpdateMgrTest, EachCallbackUpdatesBothCellsOfTheId) {
  const std::u16string logo = WritePicture(u"C:\\Orvix\\Apps\\300000401\\logo_48.png", 48, 48, 0xFF3060C0);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    std::function<void()> prepare;
    std::function<void()> fire;
    std::function<void(IOrvixItem*)> check;
  };
  // Makes the name and the logo known to the service. Cases that leave this out show what a cell
  // does when the application has no information yet.
  const auto named = [logo] {
    sim::infohub::SetAppInfo(kApp, "name", "邮件");
    sim::infohub::SetAppInfo(kApp, "logo_48_url", winapi::internal::ToUtf8(logo));
  };
  // Returns the action for the table. The inner lambda copies value, since the parameter is gone
  // by the time the case runs. A failing ASSERT in it leaves only the lambda, not the test.
  const auto progress = [](double value) {
    return [value] { ASSERT_TRUE(sim::infohub::FireAppInstallProgress(kApp, value)); };
  };
  const auto progressShows = [](UINT32 value, LONG bar) {
    return [value, bar](IOrvixItem* cell) {
      EXPECT_EQ(value, ProgressOf(cell));
      EXPECT_EQ(bar, BarPos(cell));
    };
  };
  const std::u16string loading = Bundle(u"OD_ITEM_LOADING");
  const std::u16string unknown = Bundle(u"MYAPP_TOOLTIP_UNKNOWN");
  // The progress rows fix how a double becomes a whole percentage: 99.9 is cut to 99 and not
  // rounded to 100, which would end the bar. Not-a-number and -7.5 become 0, and 1e12 becomes 100.
  // The limits have to be applied before the conversion, because converting a double that does not
  // fit an integer is undefined.
  const Case cases[] = {
      {"information updated", named, [] { ASSERT_TRUE(sim::infohub::FireAppInfoUpdated(kApp)); },
       [&](IOrvixItem* cell) {
         EXPECT_EQ(u"邮件", Caption(cell));
         EXPECT_EQ(logo, IconPathOf(cell).Str());
       }},
      {"installed", named, [] { ASSERT_TRUE(sim::infohub::FireAppInstalled(kApp, 1)); },
       [&](IOrvixItem* cell) {
         EXPECT_EQ(u"邮件", Caption(cell));
         EXPECT_EQ(logo, IconPathOf(cell).Str());
       }},
      {"a failed installation", named, [] { ASSERT_TRUE(sim::infohub::FireAppInstalled(kApp, 0x100)); },
       [&](IOrvixItem* cell) {
         // 0x100 is not zero and still counts as a failure. The cell falls back to the unknown
         // text and an empty icon path although the service knows both name and logo.
         EXPECT_EQ(unknown, Caption(cell));
         EXPECT_TRUE(IconPathOf(cell).IsEmpty());
       }},
      {"uninstalled", [] {}, [] { ASSERT_TRUE(sim::infohub::FireAppUninstalled(kApp, 1)); },
       [](IOrvixItem* cell) { EXPECT_EQ(u"", BadgeOf(cell).first); }},
      {"a failed uninstallation", [] {}, [] { ASSERT_TRUE(sim::infohub::FireAppUninstalled(kApp, 0)); },
       [](IOrvixItem* cell) { EXPECT_EQ(kUpdate, BadgeOf(cell).first); }},
      {"progress 40", named, progress(40), progressShows(40, 40)},
      {"progress 99.9 shows 99", named, progress(99.9), progressShows(99, 99)},
      {"progress that is no number shows 0", named, progress(nan), progressShows(0, 0)},
      {"progress below 0 shows 0", named, progress(-7.5), progressShows(0, 0)},
      {"progress above 100 ends the bar", named, progress(1e12), progressShows(100, -1)},
      {"progress with the name as caption and tooltip", named, progress(10),
       [](IOrvixItem* cell) {
         EXPECT_EQ(u"邮件", Caption(cell));
         EXPECT_EQ(u"邮件", Tooltip(cell));
       }},
      {"progress before the name is known", [] {}, progress(10),
       [&](IOrvixItem* cell) {
         EXPECT_EQ(loading, Caption(cell));
         EXPECT_EQ(loading, Tooltip(cell));
       }},
      {"progress once the application has a run address",
       [] { sim::infohub::SetQuickAppInfo(kApp, "run_url", "http://apps.example/run"); }, progress(50),
       [](IOrvixItem* cell) {
         // The loop below has already given the cell a bar with progress 5, so -1 here means that
         // the event removed it.
         EXPECT_EQ(0u, ProgressVisibleOf(cell));
         EXPECT_EQ(-1, BarPos(cell));
       }},
      {"a download list with an unregistered id first", [] {},
       [] { ASSERT_TRUE(sim::infohub::FireAppsDownloaded({kOtherApp, kApp})); },
       [](IOrvixItem* cell) { EXPECT_EQ(kDown, BadgeOf(cell).first); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Forgets the name, logo and run address that the previous case may have set, so that the
    // order of the rows does not matter.
    sim::infohub::RemoveAppInfo(kApp);
    // The second cell stands one cell width, 82, to the right of the first. Only the position
    // differs.
    ATL::CComPtr<IOrvixItem> cells[] = {MakeCell(kApp, 1), MakeCell(kApp, 1, {82, 0})};
    for (const auto& cell : cells) {
      ASSERT_TRUE(cell);
      // Starts both cells with the update badge and a bar at 5, so a case that expects no badge,
      // no bar or another number cannot pass on an untouched cell.
      ASSERT_EQ(S_OK, cell->SetNotify(3, nullptr));
      ASSERT_EQ(S_OK, cell->put_Progress(5));
    }
    std::vector<ATL::CComPtr<IOrvixItem>> filed;
    ASSERT_TRUE(Updates()->FindItems(kApp, &filed));
    EXPECT_EQ(2u, filed.size());
    c.prepare();
    c.fire();
    // Lets posted work finish before the cells are checked.
    RunUntilIdle();
    for (const auto& cell : cells) c.check(cell);
    for (const auto& cell : cells) (void)cell->Destroy();
    // With a null list FindItems only answers whether the id is filed. Destroying both cells must
    // have removed the id, or the next case would find more than two.
    EXPECT_FALSE(Updates()->FindItems(kApp, nullptr));
  }
}

TEST_F(UpdateMgrTest, NoApplicationEventChangesAMirrorCell) {
  // Past the 400th mirror id, where the mirror ids once ran into the
  // application range.
  const UINT32 mirror = kMirrorItemIdFirst + 400;
  ATL::CComPtr<IOrvixItem> cell = MakeCell(mirror, 2);
  ASSERT_EQ(S_OK, cell->SetNotify(3, nullptr));
  // The values before the events are kept and compared afterwards, so the test does not depend on
  // what a new mirror cell starts with.
  const CZRStringW icon = IconPathOf(cell);
  const UINT32 progress = ProgressOf(cell);
  const UINT32 progressVisible = ProgressVisibleOf(cell);
  sim::infohub::SetAppInfo(mirror, "name", "应用");
  ASSERT_TRUE(sim::infohub::FireAppInstallProgress(mirror, 50));
  ASSERT_TRUE(sim::infohub::FireAppInfoUpdated(mirror));
  ASSERT_TRUE(sim::infohub::FireAppInstalled(mirror, 1));
  ASSERT_TRUE(sim::infohub::FireAppUninstalled(mirror, 1));
  // Four unread messages would turn the update badge into a number if the push below took the
  // mirror cell for an application.
  sim::notifybridge::SetUnreadCount(mirror, 4);
  ASSERT_TRUE(sim::notifybridge::Push(1, 5, mirror, 0));
  RunUntilIdle();
  EXPECT_EQ(progress, ProgressOf(cell));
  EXPECT_EQ(progressVisible, ProgressVisibleOf(cell));
  EXPECT_EQ(kUpdate, BadgeOf(cell).first);
  // GetString may give null for an empty path, and building a std::u16string from null is
  // undefined, so null is read as "".
  EXPECT_EQ(std::u16string(icon.GetString() ? icon.GetString() : u""),
            std::u16string(IconPathOf(cell).GetString() ? IconPathOf(cell).GetString() : u""));
}

TEST_F(UpdateMgrTest, APushRefreshesEveryApplicationCellAndTheFoldersOfItsApplication) {
  // The first folder holds the pushed application and a second one, and the other folder holds
  // neither. Only the first may react to a push for kApp.
  sim::iconplace::SetFolder(kHoldingFolder, {kApp, 300000409});
  sim::iconplace::SetFolder(kOtherFolder, {300000410});
  sim::infohub::SetAppInfo(kApp, "name", "邮件");
  ATL::CComPtr<IOrvixItem> app = MakeCell(kApp, 1);
  ATL::CComPtr<IOrvixItem> other = MakeCell(kOtherApp, 1);
  ATL::CComPtr<IOrvixItem> builtIn = MakeCell(kBuiltIn, 4);
  ATL::CComPtr<IOrvixItem> holding = MakeCell(kHoldingFolder, 3);
  ATL::CComPtr<IOrvixItem> elsewhere = MakeCell(kOtherFolder, 3);
  for (IOrvixItem* cell : {app.p, other.p, builtIn.p, holding.p, elsewhere.p}) {
    ASSERT_EQ(S_OK, cell->SetNotify(3, nullptr));
  }
  // kApp itself gets no unread count, so its badge must be cleared. The built-in application and
  // the other folder's content do have counts, which shows that they are skipped and do not merely
  // lack messages.
  sim::notifybridge::SetUnreadCount(kOtherApp, 3);
  sim::notifybridge::SetUnreadCount(300000409, 2);
  sim::notifybridge::SetUnreadCount(300000410, 6);
  sim::notifybridge::SetUnreadCount(kBuiltIn, 9);

  // Word 0 other than 1: logged, nothing else.
  ASSERT_TRUE(sim::notifybridge::Push(2, 5, kApp, 0));
  RunUntilIdle();
  EXPECT_TRUE(Logged(u"COrvixItemUpdateMgr::OnNotify 收到push, nEvent=5, uDestAppID=300000401, 应用名称=邮件"));
  for (IOrvixItem* cell : {app.p, other.p, builtIn.p, holding.p, elsewhere.p}) {
    EXPECT_EQ(kUpdate, BadgeOf(cell).first);
  }

  ASSERT_TRUE(sim::notifybridge::Push(1, 5, kApp, 0));
  RunUntilIdle();
  EXPECT_EQ(u"", BadgeOf(app).first);  // no unread message: cleared
  // The push named kApp, yet this cell now shows its own count of 3: a push makes every
  // application cell read its number again. The extra parentheses keep the macro from splitting
  // the braces at the comma.
  EXPECT_EQ((std::pair<std::u16string, std::u16string>{kCount, u"3"}), BadgeOf(other));
  EXPECT_EQ(kUpdate, BadgeOf(builtIn).first);      // built-in applications are left alone
  EXPECT_EQ(kRedPoint, BadgeOf(holding).first);    // 2 unread among its applications
  EXPECT_EQ(kUpdate, BadgeOf(elsewhere).first);    // does not hold the application

  // A position change naming a folder refreshes its red point in any case.
  sim::notifybridge::SetUnreadCount(300000409, 0);
  // Moving 300000409 to the page leaves only kApp in the first folder, without unread messages, so
  // the red point goes. The second move reaches a folder whose 300000410 has 6 unread. Neither
  // check waits for RunUntilIdle, so the position callbacks must act within the call.
  const DWORD moved = 300000409;
  ASSERT_TRUE(OXMoveToPage(&moved, 1, OXAP_NONE));
  EXPECT_EQ(u"", BadgeOf(holding).first);
  ASSERT_TRUE(OXMoveToFolder(&moved, 1, kOtherFolder, OXAP_NONE));
  EXPECT_EQ(kRedPoint, BadgeOf(elsewhere).first);
}

TEST_F(UpdateMgrTest, TheRegistryHoldsEachCellOnceUnderItsId) {
  ATL::CComPtr<IOrvixItem> cell = MakeCell(kApp, 1);
  cell.p->AddRef();
  // Release returns the remaining count, so an AddRef and Release pair reads it without changing
  // it. The same pair below shows that filing the cell a second time took no further reference.
  const ULONG filedOnce = cell.p->Release();
  Updates()->RegisterItem(kApp, cell);
  Updates()->RegisterItem(kApp, nullptr);
  cell.p->AddRef();
  EXPECT_EQ(filedOnce, cell.p->Release());
  EXPECT_EQ(1u, Updates()->ItemIdCount());
  ATL::CComPtr<IOrvixItem> stranger = MakeCell(kOtherApp, 1);
  EXPECT_EQ(2u, Updates()->ItemIdCount());
  // Id and cell must match for a removal. Each of these two calls pairs a filed id with the other
  // id's cell, and both entries have to survive.
  Updates()->UnregisterItem(kOtherApp, cell);
  Updates()->UnregisterItem(kApp, stranger);
  EXPECT_TRUE(Updates()->FindItems(kApp, nullptr));
  Updates()->UnregisterItem(kApp, cell);
  EXPECT_FALSE(Updates()->FindItems(kApp, nullptr));
  EXPECT_EQ(1u, Updates()->ItemIdCount());
  // Handlers skip what is not filed.
  Updates()->OnAppDownloaded(0, nullptr);
  const DWORD ids[] = {kApp};
  // A negative count and a null array with a positive count must both be turned away before any id
  // is read.
  Updates()->OnAppDownloaded(-1, ids);
  Updates()->OnAppDownloaded(1, nullptr);
  Updates()->OnAppPositionChanged(OXAP_NONE);
  // A download that reached this cell would have made its badge.
  EXPECT_EQ(nullptr, Impl(cell)->Badge());
}

// A cell that gets its id before the desktop starts makes the manager; the
// callbacks begin only with the start-up's Init.
TEST_F(UpdateMgrTest, TheAccessorRegistersNothingUntilInit) {
  using Kind = sim::iconplace::CallbackKind;
  // SetUp has already started the manager, so it is stopped and destroyed first. MakeCell then
  // creates a new one merely by filing its id.
  Updates()->Uninit();
  Singlton<COrvixItemUpdateMgr>::DestroyInstance();
  ATL::CComPtr<IOrvixItem> cell = MakeCell(kApp, 1);
  EXPECT_TRUE(Updates()->FindItems(kApp, nullptr));
  EXPECT_FALSE(Updates()->IsStarted());
  EXPECT_EQ(0u, sim::iconplace::CallbackCount(Kind::Add));
  EXPECT_EQ(0u, sim::infohub::AppEventCallbackCount(sim::infohub::AppEvent::Install));
  Updates()->Init();
  EXPECT_TRUE(Updates()->IsStarted());
  EXPECT_EQ(1u, sim::iconplace::CallbackCount(Kind::Add));
  EXPECT_EQ(1u, sim::infohub::AppEventCallbackCount(sim::infohub::AppEvent::Install));
}

TEST_F(UpdateMgrTest, UninitTakesBackEveryRegistrationAndKeepsTheCells) {
  using sim::infohub::AppEvent;
  using Kind = sim::iconplace::CallbackKind;
  ATL::CComPtr<IOrvixItem> cell = MakeCell(kApp, 1);
  const AppEvent events[] = {AppEvent::Install, AppEvent::InstallProgress, AppEvent::Uninstall, AppEvent::Downloaded,
                             AppEvent::InfoUpdated};
  for (AppEvent event : events) EXPECT_EQ(1u, sim::infohub::AppEventCallbackCount(event));
  for (Kind kind : {Kind::Add, Kind::Remove, Kind::Move}) EXPECT_EQ(1u, sim::iconplace::CallbackCount(kind));
  EXPECT_EQ(1u, Singlton<NotifyMgr>::Instance()->CallbackCount());
  // Init must be safe to repeat. A second registration would deliver each event twice, and one
  // Uninit might leave a callback behind.
  Updates()->Init();  // a second start registers nothing more
  EXPECT_EQ(1u, sim::iconplace::CallbackCount(Kind::Add));

  Updates()->Uninit();
  EXPECT_FALSE(Updates()->IsStarted());
  for (AppEvent event : events) EXPECT_EQ(0u, sim::infohub::AppEventCallbackCount(event));
  for (Kind kind : {Kind::Add, Kind::Remove, Kind::Move}) EXPECT_EQ(0u, sim::iconplace::CallbackCount(kind));
  EXPECT_EQ(0u, Singlton<NotifyMgr>::Instance()->CallbackCount());
  // Uninit ends only the registrations. The cells stay filed, so a later Init can serve them
  // without their being registered again.
  EXPECT_TRUE(Updates()->FindItems(kApp, nullptr));
  // Nothing reaches the cells any more.
  ASSERT_TRUE(sim::infohub::FireAppsDownloaded({kApp}));
  RunUntilIdle();
  EXPECT_EQ(nullptr, Impl(cell)->Badge());
}

}  // namespace
}  // namespace pandrel::test
