// The local search manager against the host's channel and its local search
// stand-in, on the virtual clock.
#include "search/LocalSearchMgr.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "LocalSearchTestSupport.h"
#include "HostRpcChannel.h"
#include "LocalSearchService.h"
#include "core/ExportedApi.h"
#include "core/OrvixCoreBinding.h"
#include "core/PathUtil.h"
#include "winapi/clock_sim.h"
#include "winapi/file.h"
#include "core/SingletonRegistry.h"
#include "frame/DesktopFacade.h"
#include "frame/DesktopParts.h"
#include "frame/FrameTestSupport.h"
#include "infohub/infohub_sim.h"
#include "orvixcore/orvixcore_sim.h"
#include "pairvault/pairvault.h"
#include "pairvault/pairvault_sim.h"
#include "sharedkit/sharedkit_sim.h"
#include "uikit/uikit_sim.h"
#include "winapi/desktop_sim.h"
#include "winapi/file_sim.h"
#include "winapi/security_sim.h"

namespace fs = std::filesystem;
using pandrel::test::Balloons;

namespace {
struct Completion {
  std::u16string text;
  int count;
  void* context;
};
std::vector<Completion> g_completions;
void OnDone(LPCWSTR text, int count, void* context) { g_completions.push_back({text ? text : u"", count, context}); }
void OnOtherDone(LPCWSTR, int, void*) {}

std::vector<void*> g_ready;
void OnReady(void* context) { g_ready.push_back(context); }

class LocalSearchMgrTest : public pandrel::test::LocalSearchFixture {
 protected:
  void SetUp() override {
    LocalSearchFixture::SetUp();
    g_completions.clear();
    g_ready.clear();
  }
};

TEST_F(LocalSearchMgrTest, TheServiceStartsRunsAndBuildsItsIndex) {
  StoreFlags(0, 1);
  LocalSearchMgr* mgr = Mgr();
  mgr->AddIndexReadyCallback(&OnReady, &g_ready);
  ASSERT_TRUE(mgr->StartService());
  ASSERT_TRUE(mgr->StartService());  // once only
  const auto starts = sim::orvixcore::Starts();
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].appId, 200000110u);
  EXPECT_EQ(starts[0].text, u"C:\\Orvix\\1.0.0\\bin\\findsvc.dll");
  EXPECT_TRUE(m_service->Running());
  EXPECT_TRUE(mgr->IsIndexNotReady());
  EXPECT_EQ(Requests(u"InitEngine"), 0u);  // "AppRun" comes on a later turn
  RunUntilIdle();
  EXPECT_EQ(Requests(u"InitEngine"), 1u);
  EXPECT_FALSE(mgr->IsIndexNotReady());
  EXPECT_EQ(g_ready, std::vector<void*>{&g_ready});
  EXPECT_TRUE(Balloons().empty());  // nobody turned it on just now

  // Every "AppRun" of the service sends "InitEngine" again, with one handler.
  (void)RunService(200000110, u"C:\\Orvix\\1.0.0\\bin\\findsvc.dll", 0, 0, 0);
  (void)RunApp(200000006, u"");  // another application: not ours
  RunUntilIdle();
  EXPECT_EQ(Requests(u"InitEngine"), 2u);
  EXPECT_EQ(m_channel->GetEventMap()->Entries().at(u"InitStausEvent").size(), 1u);
  EXPECT_EQ(g_ready.size(), 2u);  // each status 1 calls the list again

  // A re-index refuses searches until it is done.
  m_service->HoldIndexAtZero(true);
  m_service->IndexAgain();
  RunUntilIdle();
  EXPECT_TRUE(mgr->IsIndexNotReady());
  EXPECT_FALSE(mgr->Search(u"report", 0, &OnDone, this));
  m_service->HoldIndexAtZero(false);
  m_service->IndexAgain();
  RunUntilIdle();
  EXPECT_TRUE(mgr->Search(u"report", 0, &OnDone, this));
}

TEST_F(LocalSearchMgrTest, IndexReadyCallbacksArePairsKeptOnce) {
  StoreFlags(0, 1);
  LocalSearchMgr* mgr = Mgr();
  int a = 0, b = 0;
  mgr->AddIndexReadyCallback(&OnReady, &a);
  mgr->AddIndexReadyCallback(&OnReady, &a);  // the same pair: kept once
  mgr->AddIndexReadyCallback(&OnReady, &b);
  mgr->AddIndexReadyCallback(nullptr, nullptr);  // not kept
  mgr->AddIndexReadyCallback(nullptr, &b);  // kept, never called
  mgr->RemoveCallback(&OnReady, &b);
  mgr->RemoveCallback(&OnReady, &b);  // nothing left to remove
  ASSERT_TRUE(mgr->StartService());
  RunUntilIdle();
  EXPECT_EQ(g_ready, std::vector<void*>{&a});
  mgr->RemoveCallback(&OnReady, &a);
  m_service->IndexAgain();
  RunUntilIdle();
  EXPECT_EQ(g_ready, std::vector<void*>{&a});
}

TEST_F(LocalSearchMgrTest, WithoutAChannelNothingIsFollowed) {
  ODStopService();
  StoreFlags(0, 1);
  LocalSearchMgr* mgr = Mgr();
  ASSERT_TRUE(mgr->StartService());
  EXPECT_EQ(sim::orvixcore::Starts().size(), 1u);
  RunUntilIdle();
  EXPECT_TRUE(mgr->IsIndexNotReady());
  EXPECT_FALSE(mgr->Search(u"x", 0, &OnDone, nullptr));
}

TEST_F(LocalSearchMgrTest, RefusedSearchesChangeNothing) {
  StoreFlags(0, 0);
  LocalSearchMgr* mgr = Mgr();
  // Not allowed, and the index is not ready.
  EXPECT_FALSE(mgr->Search(u"report", 0, &OnDone, this));
  EXPECT_TRUE(mgr->SearchText().IsEmpty());
  EXPECT_EQ(Requests(u"StartSearchFrom"), 0u);
  mgr->SetAllow(true);  // starts the service too
  EXPECT_FALSE(mgr->IsIndexNotReady() && mgr->Search(u"report", 0, &OnDone, this));
  RunUntilIdle();
  ASSERT_TRUE(mgr->Search(u"report", 0, &OnDone, this));
  mgr->SetAllow(false);
  EXPECT_FALSE(mgr->Search(u"other", 0, &OnOtherDone, nullptr));
  EXPECT_EQ(mgr->SearchText(), CZRStringW(u"report"));
  RunUntilIdle();
  ASSERT_EQ(g_completions.size(), 1u);  // the refused one took nothing over
  EXPECT_EQ(g_completions[0].context, this);
  EXPECT_TRUE(m_service->Running());  // turning it off stops nothing
}

TEST_F(LocalSearchMgrTest, OnlyTheLatestSearchsReplyIsDelivered) {
  LocalSearchMgr* mgr = Ready();
  m_service->SetWithholdReplies(true);
  int first = 0, second = 0;
  ASSERT_TRUE(mgr->Search(u"report", 0, &OnDone, &first));
  ASSERT_TRUE(mgr->Search(u"reporter", 2, &OnDone, &second));
  EXPECT_EQ(m_channel->RpcReplyCallbackMap2()->Callbacks().size(), 1u);
  for (bool reversed : {false, true}) {
    SCOPED_TRACE(reversed);
    m_service->ReleaseReplies(reversed);
    RunUntilIdle();
  }
  // The replaced search's reply found no callback: one completion, with the
  // newer search's own count.
  ASSERT_EQ(g_completions.size(), 1u);
  EXPECT_EQ(g_completions[0].text, u"reporter");
  EXPECT_EQ(g_completions[0].count, 1);
  EXPECT_EQ(g_completions[0].context, &second);
  // The flag: 0 for the list of all results (kind 2), 1 otherwise.
  auto fields = [&](size_t n) {
    std::vector<host::RpcRecord> searches;
    for (const auto& record : m_channel->Records()) {
      if (record.name == u"StartSearchFrom") searches.push_back(record);
    }
    return *host::packet::Fields(searches.at(n).packet);
  };
  EXPECT_EQ(host::packet::AsU32(fields(0)[1]), 1u);
  EXPECT_EQ(host::packet::AsU32(fields(1)[1]), 0u);

  // Clearing with another function changes nothing; with its own, it ends.
  m_service->SetWithholdReplies(false);
  ASSERT_TRUE(mgr->Search(u"report", 0, &OnDone, &first));
  mgr->ClearSearchCallback(&OnOtherDone, nullptr);
  RunUntilIdle();
  EXPECT_EQ(g_completions.size(), 2u);
  ASSERT_TRUE(mgr->Search(u"report", 0, &OnDone, &first));
  mgr->ClearSearchCallback(&OnDone, nullptr);
  RunUntilIdle();
  EXPECT_EQ(g_completions.size(), 2u);
}

TEST_F(LocalSearchMgrTest, GetResultsByKind) {
  LocalSearchMgr* mgr = Ready();
  ASSERT_TRUE(mgr->Search(u"report", 2, &OnDone, nullptr));
  struct Row {
    int kind;
    std::vector<std::u16string> paths;
    std::vector<std::u16string> labels;
  };
  const Row rows[] = {
      {0,
       {u"C:\\Tools\\reporter.exe", u"C:\\Pictures\\report.png", u"C:\\Docs\\report.txt", u"C:\\Docs\\report2.docx",
        u"C:\\Music\\report.mp3"},
       {u"程序", u"图片", u"文档", u"文档", u"影音"}},
      {1, {u"C:\\Other\\report.zzz"}, {u"其他"}},
      {3, {u"C:\\Tools\\reporter.exe"}, {u"程序"}},
      {4, {}, {}},
      {99, {}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.kind);
    std::vector<LocalSearchResult> results;
    EXPECT_FALSE(mgr->GetResults(u"report", row.kind, results, 0));
    // The categories come in the table's order, each result with its own
    // category's label; within a category the service's order stands.
    std::vector<std::u16string> labels;
    std::vector<std::pair<std::u16string, std::u16string>> labelled, expected;
    for (const auto& result : results) {
      labels.push_back(result.category.GetString());
      labelled.push_back({result.category.GetString(), result.path.GetString()});
    }
    for (size_t i = 0; i < row.paths.size(); ++i) expected.push_back({row.labels[i], row.paths[i]});
    EXPECT_EQ(labels, row.labels);
    std::sort(labelled.begin(), labelled.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(labelled, expected);
  }
  // Kind 2 pages the last search's text, whatever the caller passes.
  std::vector<LocalSearchResult> all;
  mgr->GetResults(u"nothing matches this", 2, all, 0);
  EXPECT_EQ(all.size(), 6u);
  all.clear();
  mgr->GetResults(u"", 2, all, 5);
  EXPECT_EQ(all.size(), 1u);
  EXPECT_TRUE(all[0].category.IsEmpty());

  // A service that does not answer in time adds nothing, after 1000 ms each.
  m_service->SetAnswerDelay(1500);
  const uint64_t before = sim::clock::NowMs();
  std::vector<LocalSearchResult> late;
  mgr->GetResults(u"report", 0, late, 0);
  EXPECT_TRUE(late.empty());
  EXPECT_EQ(sim::clock::NowMs() - before, 4000u);
}

TEST_F(LocalSearchMgrTest, MalformedRecordListsAreReadWithinTheirField) {
  LocalSearchMgr* mgr = Ready();
  struct Row {
    host::LocalSearchService::Malformed kind;
    size_t records;
    size_t nameLength;
  };
  const Row rows[] = {
      {host::LocalSearchService::Malformed::CountBeyondField, 2, 10},
      {host::LocalSearchService::Malformed::NotWholeRecords, 2, 10},
      {host::LocalSearchService::Malformed::NameWithoutTerminator, 2, 260},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.kind));
    m_service->SetMalformed(row.kind);
    std::vector<LocalSearchRecord> records;
    ASSERT_EQ(mgr->GetSearchStrFrom(u"report", 1, records, nullptr), S_OK);
    ASSERT_EQ(records.size(), row.records);
    EXPECT_EQ(static_cast<size_t>(records[0].Name().GetLength()), row.nameLength);
    EXPECT_LE(records[0].Folder().GetLength(), 260);
  }
}

TEST_F(LocalSearchMgrTest, StartMenuProgramsByKeyword) {
  Put(u"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Notepad.lnk", "l");
  Put(u"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Tools\\NoteBook.lnk", "l");
  Put(u"C:\\Users\\user\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Notes.lnk", "l");
  Put(u"C:\\Users\\user\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\readme.txt", "t");
  LocalSearchMgr* mgr = Mgr();
  struct Row {
    DWORD maximum;
    bool stopped;
    size_t count;
  };
  const Row rows[] = {{0, true, 0}, {2, true, 2}, {3, false, 3}, {0xFFFFFFFF, false, 3}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.maximum);
    std::vector<LocalSearchResult> results;
    EXPECT_EQ(mgr->SearchStartMenuApps(u"NOTE", results, row.maximum), row.stopped);
    EXPECT_EQ(results.size(), row.count);
  }
  std::vector<LocalSearchResult> results;
  mgr->SearchStartMenuApps(u"book", results, 0xFFFFFFFF);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].name, CZRStringW(u"notebook"));
  EXPECT_EQ(results[0].path,
            CZRStringW(u"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Tools\\NoteBook.lnk"));
}

TEST_F(LocalSearchMgrTest, TheFlagsLiveInMiscConfig) {
  struct Row {
    const char* what;
    std::optional<DWORD> first;
    std::optional<DWORD> allow;
    bool firstUse;
    bool enabled;
  };
  const Row rows[] = {
      {"nothing stored", std::nullopt, std::nullopt, true, false},
      {"asked, allowed", 0, 1, false, true},
      {"asked, refused", 0, 0, false, false},
      {"first, allowed", 5, 7, true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ResetMgr();
    fs::remove(HostPath(u"C:\\Users\\user\\Documents\\Karvest Files\\Orvix\\All Users\\MiscConfig.db"));
    StoreFlags(row.first, row.allow);
    EXPECT_EQ(Mgr()->IsFirstUse(), row.firstUse);
    EXPECT_EQ(Mgr()->IsEnabled(), row.enabled);
  }
  Mgr()->ClearFirstUse();
  EXPECT_EQ(StoredFlag("Key_bFirst"), 0u);
  Mgr()->SetAllow(false);
  EXPECT_EQ(StoredFlag("Key_bAllow"), 0u);
  EXPECT_FALSE(Mgr()->IsServiceStarted());
  Mgr()->SetAllow(true);
  EXPECT_EQ(StoredFlag("Key_bAllow"), 1u);
  EXPECT_TRUE(Mgr()->IsServiceStarted());

  // A storage that cannot be opened: first use, not allowed.
  ResetMgr();
  fs::remove(HostPath(u"C:\\Users\\user\\Documents\\Karvest Files\\Orvix\\All Users\\MiscConfig.db"));
  fs::create_directories(HostPath(u"C:\\Users\\user\\Documents\\Karvest Files\\Orvix\\All Users\\MiscConfig.db"));
  EXPECT_TRUE(Mgr()->IsFirstUse());
  EXPECT_FALSE(Mgr()->IsEnabled());
}

TEST_F(LocalSearchMgrTest, WritesTakeTheStorageLockAndCloseTheStorage) {
  StoreFlags(1, 0);
  LocalSearchMgr* mgr = Mgr();
  // The frame keeps stores of its own open.
  const size_t open = sim::pairvault::OpenHandleCount();
  // Another holder of the lock: the write waits its time-out and is refused.
  sim::pairvault::SetLockTimeout(50);
  const std::string path = PathUtil::GetAllUsersDataDirA() + "MiscConfig.db";
  DWORD holder = OpenKeyValueStorage(path.c_str());
  ASSERT_TRUE(GetStorageLock(holder));
  sim::sharedkit::ClearLog();
  mgr->ClearFirstUse();
  EXPECT_FALSE(mgr->IsFirstUse());  // the flag in memory changed all the same
  bool refused = false;
  for (const auto& record : sim::sharedkit::LoggedRecords()) refused |= record.tag == u"LocalSearch";
  EXPECT_TRUE(refused);
  EXPECT_EQ(sim::pairvault::OpenHandleCount(), open + 1);  // only the holder's
  ReleaseStorageLock(holder);
  CloseKeyValueStorage(holder);
  EXPECT_EQ(StoredFlag("Key_bFirst"), 1u);
  mgr->ClearFirstUse();
  EXPECT_EQ(StoredFlag("Key_bFirst"), 0u);
  EXPECT_EQ(sim::pairvault::OpenHandleCount(), open);
}

TEST_F(LocalSearchMgrTest, SupportNeedsAFixedNtfsDriveAndOnVistaAnAdministrator) {
  struct Row {
    const char* what;
    unsigned cType;
    std::u16string cFileSystem;
    bool fixedFatD;
    DWORD major;
    bool administrator;
    bool supported;
  };
  const Row rows[] = {
      {"Windows 7, administrator", DRIVE_FIXED, u"NTFS", false, 6, true, true},
      {"Windows 7, user", DRIVE_FIXED, u"NTFS", false, 6, false, false},
      {"Vista, administrator", DRIVE_FIXED, u"NTFS", false, 6, true, true},
      {"XP, user", DRIVE_FIXED, u"NTFS", false, 5, false, true},
      {"only removable NTFS", DRIVE_REMOVABLE, u"NTFS", false, 5, true, false},
      {"only a fixed FAT drive", DRIVE_FIXED, u"FAT32", true, 5, true, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ResetMgr();
    sim::winapi::SetDriveType(u'C', row.cType);
    sim::winapi::SetVolumeInformation(u'C', row.cFileSystem, u"");
    if (row.fixedFatD) {
      fs::create_directories(Root() / "drives" / "d");
      sim::winapi::SetVolumeInformation(u'D', u"FAT32", u"");
    }
    sim::desktop::WindowsVersion version;
    version.major = row.major;
    version.minor = row.major == 6 ? 0 : 1;
    sim::desktop::SetWindowsVersion(version);
    sim::winapi::SetUserIsAdministrator(row.administrator);
    StoreFlags(std::nullopt, 1);
    EXPECT_EQ(Mgr()->IsSupported(), row.supported);
    EXPECT_EQ(Mgr()->IsEnabled(), row.supported);
    EXPECT_EQ(Mgr()->IsFirstUse(), row.supported);
  }
}

class TurnOnTest : public LocalSearchMgrTest {
 protected:
  // Clicks the named button of the popup while its modal run lasts.
  static void ClickDuringRun(const char16_t* button) {
    sim::uikit::SetModalHook([button](ILXElement* window) {
      ATL::CComPtr<ILXElement> child;
      ASSERT_EQ(window->GetChildElementByName(button, &child), S_OK);
      ATL::CComQIPtr<ILXFrame> frame(child);
      RECT rect{};
      ASSERT_EQ(frame->GetScreenRect(&rect), S_OK);
      sim::uikit::Click({(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
    });
  }
};

TEST_F(TurnOnTest, YesStartsTheServiceOnceAndBalloonsFollowTheIndex) {
  StoreFlags(1, 0);
  LocalSearchMgr* mgr = Mgr();
  ClickDuringRun(u"btnyes");
  ASSERT_TRUE(mgr->AskTurnOn(nullptr, 100, 50, true));
  EXPECT_EQ(sim::infohub::ButtonReports(), std::vector<std::string>{"0x8001de3"});
  EXPECT_TRUE(mgr->IsEnabled());
  EXPECT_EQ(StoredFlag("Key_bAllow"), 1u);
  EXPECT_EQ(sim::orvixcore::Starts().size(), 1u);
  EXPECT_EQ(Balloons(), std::vector<std::u16string>{u"正在建立索引……"});
  RunUntilIdle();
  EXPECT_EQ(Balloons(), (std::vector<std::u16string>{u"正在建立索引……", u"解析C盘文件……", u"索引已建立，可进行本地搜索。"}));
}

TEST_F(TurnOnTest, NoOrAPopupWithoutItsButtonsTurnsItOff) {
  struct Row {
    const char* what;
    const char16_t* click;
    bool dropNoButton;
  };
  const Row rows[] = {{"no", u"btnno", false}, {"closed otherwise", nullptr, false}, {"no btnno", nullptr, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ResetMgr();
    StoreFlags(1, 0);
    if (row.dropNoButton) {
      const fs::path layout = HostPath(u"C:\\Orvix\\1.0.0\\res\\xtml\\toolbar.xml");
      std::ifstream in(layout);
      std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      const size_t at = text.find("name=\"btnno\"");
      ASSERT_NE(at, std::string::npos);
      text.replace(at, 12, "name=\"btnxx\"");
      std::ofstream(layout, std::ios::trunc) << text;
      sim::uikit::Reset();
    }
    if (row.click) {
      ClickDuringRun(row.click);
    } else {
      sim::uikit::SetModalHook(nullptr);
    }
    ASSERT_TRUE(Mgr()->AskTurnOn(nullptr, 0, 0, false));
    EXPECT_FALSE(Mgr()->IsEnabled());
    EXPECT_EQ(StoredFlag("Key_bAllow"), 0u);
    EXPECT_FALSE(Mgr()->IsServiceStarted());
    EXPECT_TRUE(Balloons().empty());
  }
}

TEST_F(LocalSearchMgrTest, UninitLeavesNothingInTheChannel) {
  LocalSearchMgr* mgr = Ready();
  m_service->SetWithholdReplies(true);
  ASSERT_TRUE(mgr->Search(u"report", 0, &OnDone, nullptr));
  EXPECT_EQ(m_channel->RpcReplyCallbackMap2()->Callbacks().size(), 1u);
  ResetMgr();
  EXPECT_TRUE(m_channel->GetEventMap()->Entries().empty());
  EXPECT_TRUE(m_channel->RpcReplyCallbackMap2()->Callbacks().empty());
  m_service->ReleaseReplies(false);
  m_service->IndexAgain();
  RunUntilIdle();
  EXPECT_TRUE(g_completions.empty());
}

}  // namespace
