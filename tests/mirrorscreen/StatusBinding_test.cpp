// The binding to the messenger's status service through the real
// presence.dll of the bin folder: both queries, a missing library or export
// (quiet, tried again), entries switched off or never filled, the status
// change callback, and the per-account data folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/GlobalTables.h"
#include "core/PathUtil.h"
#include "core/SingletonRegistry.h"
#include "core/TextConv.h"
#include "mirrorscreen/OrvixStatusWrapper.h"
#include "presence/presence_sim.h"
#include "sharedkit/sharedkit_sim.h"
#include "support/PlatformFixture.h"
#include "winapi/module.h"
#include "winapi/module_sim.h"

namespace pandrel::test {
namespace {

namespace fs = std::filesystem;

// The arguments of one status callback, kept as they came, so that the context pointer can be
// compared too.
struct Heard {
  DWORD first, status, third;
  void* context;
};
std::vector<Heard> g_heard;

void OnStatus(DWORD first, DWORD status, DWORD third, void* context) {
  g_heard.push_back({first, status, third, context});
}

class StatusBindingTest : public PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    // Drops a binding left from before, along with its filled table, so that each test starts with
    // an unfilled one.
    SingletonRegistry::Shutdown();
    g_heard.clear();
    sim::sharedkit::ClearLog();
    // The missing-library test expects an empty log. Setting the level here keeps that from
    // resting on a level some earlier test left.
    sim::sharedkit::SetLogLevel(9);
  }
  void TearDown() override {
    // The binding goes before the platform it was made on.
    SingletonRegistry::Shutdown();
    PlatformFixture::TearDown();
  }
  // Asked for anew on each use, because a pointer kept across SingletonRegistry::Shutdown() would
  // dangle.
  static orvix_status_wrapper* Binding() { return Singlton<orvix_status_wrapper>::Instance(); }
  // Puts a built library into the bin folder under the given name. The old file has to go first,
  // since a link cannot be created over an existing name; a missing one is no error here.
  void LinkBin(const char* buildFile, const char* binName) {
    const fs::path link = HostPath(u"C:\\Orvix\\1.0.0\\bin") / binName;
    std::error_code ec;
    fs::remove(link, ec);
    fs::create_symlink(BuildBinDir() / buildFile, link);
  }
};

TEST_F(StatusBindingTest, BothQueriesAnswerFromTheService) {
  sim::presence::SetAccount(12345);
  sim::presence::SetLoginStatus(2);
  EXPECT_EQ(12345u, Binding()->QueryStatusA());
  EXPECT_EQ(2u, Binding()->QueryStatusB());
  ServiceTableEntry* table = Binding()->GetStatusInterface();
  ASSERT_NE(nullptr, table);
  // The table is filled on first use and kept, so the same pointer comes back and the library's
  // export has run just once.
  EXPECT_EQ(table, Binding()->GetStatusInterface()) << "filled once";
  EXPECT_EQ(1u, sim::presence::FillCount());
  // Only the table is kept, not the answers: the next query must see the new status.
  sim::presence::SetLoginStatus(0);
  EXPECT_EQ(0u, Binding()->QueryStatusB());
}

TEST_F(StatusBindingTest, WithoutTheLibraryBothAnswerZeroQuietlyAndTheNextCallTriesAgain) {
  sim::presence::SetAccount(777);
  sim::presence::SetLoginStatus(2);
  // Has to happen before the first query, because a table once filled is kept.
  RemoveBinFile("presence.dll");
  EXPECT_EQ(0u, Binding()->QueryStatusA());
  EXPECT_EQ(0u, Binding()->QueryStatusB());
  EXPECT_EQ(nullptr, Binding()->GetStatusInterface());
  EXPECT_TRUE(sim::sharedkit::LoggedRecords().empty());
  // The same binding now succeeds, so the earlier failure was not remembered.
  LinkBin("presence.dll", "presence.dll");
  EXPECT_EQ(777u, Binding()->QueryStatusA());
  EXPECT_EQ(2u, Binding()->QueryStatusB());
}

TEST_F(StatusBindingTest, ALibraryWithoutTheExportIsFreedAndTriedAgain) {
  sim::presence::SetLoginStatus(2);
  const std::u16string& path = GlobalTables::PresenceLibraryPath();
  // A library of this process stays loaded once it gave a table; one that
  // never did is freed again.
  const bool loadedBefore = GetModuleHandleW(path.c_str()) != nullptr;
  sim::module::HideExport(u"presence.dll", "GetOrvixStatus");
  // The second round shows that a failed try leaves neither a remembered result nor an extra load.
  // GetModuleHandleW does not add a reference, so looking does not disturb the count.
  for (int call = 0; call < 2; ++call) {
    SCOPED_TRACE(call);
    EXPECT_EQ(0u, Binding()->QueryStatusB());
    EXPECT_EQ(nullptr, Binding()->GetStatusInterface());
    EXPECT_EQ(loadedBefore, GetModuleHandleW(path.c_str()) != nullptr);
  }
  EXPECT_EQ(0u, sim::presence::FillCount());
  sim::module::HideExport(u"presence.dll", "GetOrvixStatus", false);
  EXPECT_EQ(2u, Binding()->QueryStatusB());
  EXPECT_EQ(1u, sim::presence::FillCount());
}

// An entry switched off, or one the library never writes, reads as missing:
// the table is zero-filled before the export sees it.
TEST_F(StatusBindingTest, EntriesOffOrNeverFilledAnswerZero) {
  // One state of the library's table, with the answers expected from the two queries.
  struct Row {
    const char* name;
    int off;       // the slot switched off, -1 none
    int fillOnly;  // the one slot filled, -1 all
    UINT32 account, status;
  };
  // In the last row the service does have status 2, but only the account slot is written, so the
  // status query finds no entry and answers 0.
  const Row rows[] = {
      {"account entry off", orvix_status_wrapper::kAccount, -1, 0, 2},
      {"status entry off", orvix_status_wrapper::kLoginStatus, -1, 4321, 0},
      {"a library filling entry 9 alone", -1, orvix_status_wrapper::kAccount, 4321, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The binding must go together with the service's settings; otherwise the table filled for the
    // previous row would still answer.
    SingletonRegistry::Shutdown();
    sim::presence::Reset();
    sim::presence::SetAccount(4321);
    sim::presence::SetLoginStatus(2);
    // The switches are set before the first query of the row, since that is when the table is
    // filled.
    if (row.off >= 0) sim::presence::SetEntryEnabled(row.off, false);
    sim::presence::SetFillOnly(row.fillOnly);
    EXPECT_EQ(row.account, Binding()->QueryStatusA());
    EXPECT_EQ(row.status, Binding()->QueryStatusB());
    // Every other slot must be null, not leftover memory, because the queries take a null slot as
    // a missing entry.
    if (row.fillOnly >= 0) {
      for (int slot = 0; slot < static_cast<int>(orvix_status_wrapper::kSlotCount); ++slot) {
        if (slot != row.fillOnly) {
          EXPECT_EQ(nullptr, Binding()->GetStatusInterface()[slot]) << slot;
        }
      }
    }
  }
}

TEST_F(StatusBindingTest, AStatusChangeReachesEveryRegisteredCallbackOnTheUiThread) {
  auto add = Binding()->Entry<orvix_status_wrapper::AddStatusCallbackFn>(orvix_status_wrapper::kAddStatusCallback);
  auto remove =
      Binding()->Entry<orvix_status_wrapper::RemoveStatusCallbackFn>(orvix_status_wrapper::kRemoveStatusCallback);
  // Stops here if either slot is empty, as both are called directly below.
  ASSERT_TRUE(add && remove);
  int context = 0;
  add(&OnStatus, &context);
  EXPECT_EQ(1u, sim::presence::CallbackCount());
  EXPECT_EQ(1u, sim::presence::Registrations());
  sim::presence::ChangeStatus(1, 2, 3);
  EXPECT_TRUE(g_heard.empty()) << "delivered by the UI thread's dispatcher";
  // ChangeStatus only queues the call; running the message loop delivers it.
  RunUntilIdle();
  ASSERT_EQ(1u, g_heard.size());
  EXPECT_EQ(1u, g_heard[0].first);
  EXPECT_EQ(2u, g_heard[0].status);
  EXPECT_EQ(3u, g_heard[0].third);
  EXPECT_EQ(&context, g_heard[0].context);
  // The middle argument is the status, and the query gives the same value afterwards.
  EXPECT_EQ(2u, Binding()->QueryStatusB());
  remove(&OnStatus);
  EXPECT_EQ(1u, sim::presence::Removals());
  // Another change after the removal must leave the count at one.
  sim::presence::ChangeStatus(0, 0, 0);
  RunUntilIdle();
  EXPECT_EQ(1u, g_heard.size());
}

TEST_F(StatusBindingTest, TheAccountDataFolderIsMadeOrEmpty) {
  const std::string folder = PathUtil::GetAccountDataDirA(12345);
  // The folder is the user data folder plus the account number and a closing backslash, so a file
  // name can be appended directly.
  EXPECT_EQ(PathUtil::GetUserDataDirA() + "12345\\", folder);
  EXPECT_TRUE(fs::is_directory(HostPath(Utf8ToWide(folder))));
  EXPECT_EQ(std::string::npos, folder.find('/'));
  // A file where the account's folder should be.
  const fs::path blocker = HostPath(PathUtil::GetUserDataDir() + u"777");
  { std::ofstream(blocker) << "x"; }
  // The folder cannot be made over a file of that name, and the caller learns it from the empty
  // string.
  EXPECT_EQ("", PathUtil::GetAccountDataDirA(777));
}

}  // namespace
}  // namespace pandrel::test
