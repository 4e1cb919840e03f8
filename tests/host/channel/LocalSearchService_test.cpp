// The local search stand-in and the platform's starts around it.
#include "LocalSearchService.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "core/ExportedApi.h"
#include "core/OrvixCoreBinding.h"
#include "core/SingletonRegistry.h"
#include "hostrpc/ServiceEventMap.h"
#include "orvixcore/orvixcore_sim.h"
#include "search/Event2.h"
#include "support/PlatformFixture.h"
#include "winapi/file.h"
#include "winapi/file_sim.h"

namespace fs = std::filesystem;

namespace {

using host::packet::Build;
using host::packet::U32;
using host::packet::WideText;

// Drives a LocalSearchService and a PlatformStarts through a HostRpcChannel, as a client of the
// channel would. Tests create files on the simulated drives, post a packet under a method name,
// and run the loop before checking the outcome. Events come back through the two handlers that
// SetUp adds, which append to these vectors; search answers come back as replies matched by
// request id. The vectors sit at file level because the handlers are lambdas without captures, so
// SetUp has to clear them for each test.
std::vector<std::pair<int, int>> g_statuses;
std::vector<std::pair<DWORD, bool>> g_runs;

class LocalSearchServiceTest : public pandrel::test::PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    m_serviceOwner = std::make_unique<host::LocalSearchService>(m_channel);
    m_service = m_serviceOwner.get();
    m_starts = std::make_unique<host::PlatformStarts>(m_channel, *m_service);
    g_statuses.clear();
    g_runs.clear();
    ODStartupService(&m_channel);
    ServiceEventMap::AddHandler(m_channel.GetEventMap(), u"InitStausEvent", RpcChannel::kDefaultTarget,
                                new IntEvent2([](void*, int s, int d) { g_statuses.emplace_back(s, d); }), this);
    ServiceEventMap::AddHandler(m_channel.GetEventMap(), u"AppRun", RpcChannel::kDefaultTarget,
                                new AppEvent2([](void*, DWORD id, bool ok) { g_runs.emplace_back(id, ok); }), this);
  }
  void TearDown() override {
    // PlatformStarts was built with a reference to the service, so it goes first and the service
    // after it. The shared registry and the core binding are shut down only once both are gone.
    ODStopService();
    m_starts.reset();
    m_serviceOwner.reset();
    SingletonRegistry::Shutdown();
    OrvixCoreBinding::Unload();
    PlatformFixture::TearDown();
  }
  void Put(const std::u16string& path) {
    // An output stream does not create folders, so they are made first. The stream is a temporary
    // that closes at the end of its statement, so the file is complete on disk before a test
    // starts an index.
    const fs::path file = HostPath(path);
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "x";
  }
  void Post(const char16_t* method, std::vector<BYTE> packet, bool wantsReply = false) {
    IOrvixRpcRequest* request = m_channel.CreateRequest(RpcChannel::kDefaultTarget, method);
    request->SetWantReply(wantsReply ? 1 : 0);
    // The buffer has to be reserved at the packet's size before the copy. A failed assertion here
    // returns from this helper only, and the calling test goes on.
    ASSERT_TRUE(request->Reserve(static_cast<DWORD>(packet.size())));
    std::copy(packet.begin(), packet.end(), request->GetBuffer());
    // The id is kept because tests use it as the key under which they register a reply callback.
    m_lastId = request->Post();
    request->Release();
  }

  // Declared before the service and the starts that are built with it, so it is destroyed after
  // them.
  host::HostRpcChannel m_channel;
  // Made after the fixture's reset, which forgets the core's start hook.
  std::unique_ptr<host::LocalSearchService> m_serviceOwner;
  std::unique_ptr<host::PlatformStarts> m_starts;
  // Does not own the service; it is valid only until TearDown resets m_serviceOwner.
  host::LocalSearchService* m_service = nullptr;
  DWORD m_lastId = 0;
};

TEST_F(LocalSearchServiceTest, ThePlatformStartsTheServiceOnlyFromTheBinFolder) {
  struct Row {
    const char* what;
    DWORD appId;
    const char16_t* path;
    int result;
    bool runs;
    bool ok;
  };
  // The first three rows each change one condition: the folder, the id or the start result. The
  // reported flag follows the result alone, so 1 gives true even where the search service stays
  // off. The last row mixes upper and lower case, so the path has to match regardless of case. It
  // comes last because nothing in the loop stops the service again.
  const Row rows[] = {
      {"another folder", 200000110, u"C:\\Other\\findsvc.dll", 1, false, true},
      {"another service", 200000109, u"C:\\Orvix\\1.0.0\\bin\\findsvc.dll", 1, false, true},
      {"a failed start", 200000110, u"C:\\Orvix\\1.0.0\\bin\\findsvc.dll", -1, false, false},
      {"the service", 200000110, u"c:\\orvix\\1.0.0\\BIN\\FindSvc.dll", 1, true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    g_runs.clear();
    sim::orvixcore::SetRunServiceResult(row.result);
    (void)RunService(row.appId, row.path, 0, 0, 0);
    EXPECT_EQ(m_service->Running(), row.runs);
    EXPECT_TRUE(g_runs.empty());  // on a later turn
    RunUntilIdle();
    EXPECT_EQ(g_runs, (std::vector<std::pair<DWORD, bool>>{{row.appId, row.ok}}));
  }
  // Applications report "AppRun" too.
  g_runs.clear();
  // A result of 0 is reported as a failed run here.
  sim::orvixcore::SetRunAppResult(0);
  (void)RunApp(200000006, u"");
  RunUntilIdle();
  EXPECT_EQ(g_runs, (std::vector<std::pair<DWORD, bool>>{{200000006, false}}));
}

TEST_F(LocalSearchServiceTest, InitEngineIndexesEachFixedNtfsDrive) {
  Post(u"InitEngine", Build({}));
  RunUntilIdle();
  EXPECT_TRUE(g_statuses.empty());  // not running: no answer
  m_service->Start();
  // These folders stand for the drives D, E and F. E is then made removable and F is given FAT32,
  // so each fails a different condition and only C and D are left to index.
  for (char d : {'d', 'e', 'f'}) fs::create_directories(Root() / "drives" / std::string(1, d));
  sim::winapi::SetDriveType(u'E', DRIVE_REMOVABLE);
  sim::winapi::SetVolumeInformation(u'F', u"FAT32", u"");
  Put(u"D:\\Films\\a.MKV");
  Put(u"D:\\Setup.exe");
  Put(u"E:\\skipped.txt");
  Post(u"InitEngine", Build({}));
  // The request is handled on a later turn, so nothing has been reported straight after the post.
  EXPECT_TRUE(g_statuses.empty());
  RunUntilIdle();
  // Each pair is a status and a drive letter. A drive reports 0 and then 1 before the next drive
  // begins.
  EXPECT_EQ(g_statuses, (std::vector<std::pair<int, int>>{{0, 'C'}, {1, 'C'}, {0, 'D'}, {1, 'D'}}));
  // Both flags start false, so an entry missing from the index fails the test as well as a wrong
  // one.
  bool film = false, setup = false;
  for (const auto& entry : m_service->Index()) {
    EXPECT_EQ(entry.path.find(u"E:"), std::u16string::npos);
    // The extension is in upper case and still gives category 0. A folder has no trailing
    // backslash, except for a drive's root, which stays "D:\".
    if (entry.name == u"a.MKV") film = entry.category == 0 && entry.folder == u"D:\\Films";
    if (entry.name == u"Setup.exe") setup = entry.category == 3 && entry.folder == u"D:\\";
  }
  EXPECT_TRUE(film);
  EXPECT_TRUE(setup);

  // Held at 0, then run again.
  g_statuses.clear();
  m_service->HoldIndexAtZero(true);
  m_service->IndexAgain();
  RunUntilIdle();
  EXPECT_EQ(g_statuses, (std::vector<std::pair<int, int>>{{0, 'C'}, {0, 'D'}}));
}

TEST_F(LocalSearchServiceTest, RecordsCarryNameAndFolderOrTheProgramsPath) {
  m_service->Start();
  Put(u"C:\\Tools\\Tool.EXE");
  Put(u"C:\\Docs\\tool notes.txt");
  m_service->IndexAgain();
  IOrvixRpcRequest* request = m_channel.CreateRequest(RpcChannel::kDefaultTarget, u"GetSearchStrFrom");
  // Both files contain the text in some mix of cases, but only the program belongs to category 3.
  const auto packet = Build({WideText(u"TOOL"), U32(3)});
  ASSERT_TRUE(request->Reserve(static_cast<DWORD>(packet.size())));
  std::copy(packet.begin(), packet.end(), request->GetBuffer());
  IOrvixRpcReply* reply = request->SendAndWait(1000);
  request->Release();
  ASSERT_NE(reply, nullptr);
  // The bytes are copied out before the reply is released, because the buffer belongs to it.
  const auto fields = host::packet::Fields(std::vector<BYTE>(reply->GetBuffer(), reply->GetBuffer() + reply->GetSize()));
  reply->Release();
  ASSERT_TRUE(fields);
  ASSERT_EQ(fields->size(), 2u);
  EXPECT_EQ((*fields)[1], host::packet::Byte(1));
  const auto& list = (*fields)[0];
  // A 4-byte length and one record of 1060 bytes; a second match would make it 4 + 2120.
  ASSERT_EQ(list.size(), 4u + 1060);
  EXPECT_EQ(host::packet::AsU32(std::vector<BYTE>(list.begin(), list.begin() + 4)), 1060u);
  std::u16string name(reinterpret_cast<const char16_t*>(list.data() + 4));
  // The name takes 520 bytes, which is 260 UTF-16 units, so the next text starts at byte 4 + 520 =
  // 524.
  std::u16string folder(reinterpret_cast<const char16_t*>(list.data() + 4 + 520));
  EXPECT_EQ(name, u"Tool.EXE");
  EXPECT_EQ(folder, u"C:\\Tools\\Tool.EXE");
}

TEST_F(LocalSearchServiceTest, SearchRepliesComeLaterDelayedOrHeldBack) {
  m_service->Start();
  Put(u"C:\\zq1.txt");
  Put(u"C:\\zq2.txt");
  m_service->IndexAgain();
  // Static because a member function of a local struct cannot use the test's automatic variables.
  // It outlives the test, so it is cleared before use.
  static std::vector<uint32_t> counts;
  counts.clear();
  struct Count final : Callback {
    void Invoke(IOrvixRpcPacket* reply) override {
      auto fields = host::packet::Fields(std::vector<BYTE>(reply->GetBuffer(), reply->GetBuffer() + reply->GetSize()));
      // 99 marks a reply that does not have exactly two fields, so it cannot pass for a real
      // count.
      counts.push_back(fields && fields->size() == 2 ? host::packet::AsU32((*fields)[1]) : 99);
    }
  };
  Post(u"StartSearchFrom", Build({WideText(u"zq"), U32(1)}));  // no reply mark: no reply
  m_service->SetReplyDelay(200);
  Post(u"StartSearchFrom", Build({WideText(u"zq1"), U32(1)}), true);
  // Registering after the post is early enough, since the reply comes only when the loop runs.
  m_channel.RpcReplyCallbackMap2()->Callbacks()[m_lastId] = new Count();
  // With a delay of 200 ms nothing may arrive at 199, and the reply is due one millisecond later.
  AdvanceAndRun(199);
  EXPECT_TRUE(counts.empty());
  AdvanceAndRun(1);
  EXPECT_EQ(counts, std::vector<uint32_t>{1});
  m_service->SetReplyDelay(0);
  m_service->SetWithholdReplies(true);
  Post(u"StartSearchFrom", Build({WideText(u"zq"), U32(1)}), true);
  m_channel.RpcReplyCallbackMap2()->Callbacks()[m_lastId] = new Count();
  Post(u"StartSearchFrom", Build({WideText(u"zq2"), U32(0)}), true);
  m_channel.RpcReplyCallbackMap2()->Callbacks()[m_lastId] = new Count();
  RunUntilIdle();
  EXPECT_EQ(m_service->HeldReplies(), 2u);
  // Passing true hands out the held replies last first: "zq2" with 1 match comes before "zq" with
  // 2. The leading 1 in the expected counts is the delayed reply from before.
  m_service->ReleaseReplies(true);
  RunUntilIdle();
  EXPECT_EQ(counts, (std::vector<uint32_t>{1, 1, 2}));
  // The search without a reply mark is recorded too, although it was never answered.
  EXPECT_EQ(m_service->Searches(), (std::vector<std::u16string>{u"zq", u"zq1", u"zq", u"zq2"}));
}

}  // namespace
