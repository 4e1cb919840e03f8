// The change worker's passes and batches, the message window's hand-over,
// the watcher over real inotify, and the worker's thread stopped mid-batch.
#include <atomic>
#include <condition_variable>
#include <thread>

#include "MirrorTestSupport.h"
#include "mirrorscreen/MRChangeWatcher.h"
#include "mirrorscreen/MirrorMessages.h"
#include "mirrorscreen/MirrorMsgWindow.h"
#include "mirrorscreen/MirrorScreenLogic.h"
#include "OXSysInfo/getdesktopinfo.h"
#include "winapi/registry.h"

namespace pandrel::test {
namespace {

std::u16string OnDesktop(const std::u16string& name) { return std::u16string(kUserDesktop) + u"\\" + name; }

// Builds the record by hand, so a test can queue a change with no file behind it. Type 4 is what
// the watcher reports for a plain file; its rows below show 2 for a shortcut and 3 for a folder.
DesktopChangeInfo Add(const std::u16string& name, UINT32 type = 4) {
  DesktopChangeInfo change;
  change.kind = DesktopChangeKind::Add;
  change.type = type;
  change.name = name;
  change.path = OnDesktop(name);
  return change;
}

// Sets up an initialised model with views and a message window, but no worker. A test that passes
// false to the worker drives it by hand: RunPass takes queued records and posts a message, and
// RunUntilIdle lets the window handle that message.
class ChangeWorkerTest : public MirrorFixture {
 protected:
  void SetUp() override {
    MirrorFixture::SetUp();
    // Factory is virtual and is called from SetUp, not from a constructor, so a derived fixture's
    // override is the one used.
    MakeModel(Factory());
    model->Init();
    BuildViews();
    // Messages carry the generation in wParam and are dropped when it differs from the model's, so
    // tests that post by hand must send 7.
    model->m_nGeneration = 7;
    // Without this flag the passes hold their records back, as the row "first read pending" shows.
    model->m_bFirstReadApplied = true;
    ASSERT_NE(nullptr, MirrorMsgWindow::Create(model.get()));
  }
  virtual FencesDataFactory Factory() { return {}; }
  void Queue(const DesktopChangeInfo& change, size_t times = 1) {
    // The queue is shared with the watcher and, in some tests, with a worker on its own thread, so
    // it is touched under the model's lock.
    std::lock_guard<std::recursive_mutex> hold(model->m_lock);
    for (size_t i = 0; i < times; ++i) model->m_changeQueue.push_back(change);
  }
  size_t Queued() {
    std::lock_guard<std::recursive_mutex> hold(model->m_lock);
    return model->m_changeQueue.size();
  }
  // Counts log lines, so the number grows through a test; a test with several rounds must compare
  // with a count taken before the round.
  static size_t Batches() { return LogCount(u"MESSAGE_MR_ADD_DEL_APP -- Start"); }
};

TEST_F(ChangeWorkerTest, OneNewFileIsOneBatchAfterOneQuietPause) {
  CMirrorScreenLogic worker(model.get(), false);
  Queue(Add(u"new.txt"));
  // The first pass sees that the queue has grown and asks for a quiet pause instead of taking the
  // record. The second finds no growth and takes it.
  EXPECT_EQ(CMirrorScreenLogic::kQuietMs, worker.RunPass());
  EXPECT_EQ(1u, Queued());
  EXPECT_EQ(0u, worker.RunPass());
  EXPECT_EQ(0u, Queued());
  // The pass has only handed the batch over. The busy flag stays set until the window has handled
  // the message, which happens inside RunUntilIdle.
  EXPECT_TRUE(model->m_bBusy);
  RunUntilIdle();
  EXPECT_EQ(1u, Batches());
  EXPECT_FALSE(model->m_bBusy);
  EXPECT_EQ((std::vector<std::u16string>{u"new.txt"}), Names(DesktopIds()));
  EXPECT_NE(std::string::npos, ReadHost(CacheFile()).find("new.txt"));
  EXPECT_EQ(1u, worker.RunPass());  // nothing queued
}

TEST_F(ChangeWorkerTest, TwentyFilesInQuickSuccessionAreOneBatch) {
  CMirrorScreenLogic worker(model.get(), false);
  for (int i = 0; i < 20; ++i) {
    Queue(Add(u"f" + std::u16string(1, static_cast<char16_t>(u'a' + i))));
    // Passes run after 5, 10, 15 and 20 records. Each sees a longer queue than the last and puts
    // the batch off; the fifth pass finds 20 again and takes them all.
    if (i % 5 == 4) {
      EXPECT_EQ(CMirrorScreenLogic::kQuietMs, worker.RunPass());
    }
  }
  EXPECT_EQ(0u, worker.RunPass());
  RunUntilIdle();
  EXPECT_EQ(1u, Batches());
  EXPECT_EQ(20u, DesktopIds().size());
}

TEST_F(ChangeWorkerTest, RecordsWaitWhileBusyAndBeforeTheFirstReadIsApplied) {
  CMirrorScreenLogic worker(model.get(), false);
  struct Row {
    const char* what;
    bool busy;
    bool firstReadApplied;
  };
  for (const Row& row : {Row{"busy", true, true}, Row{"first read pending", false, false}}) {
    SCOPED_TRACE(row.what);
    model->m_bBusy = row.busy;
    model->m_bFirstReadApplied = row.firstReadApplied;
    // The two rows use different names, so the second record adds an item of its own and the final
    // count is 2.
    Queue(Add(std::u16string(u"w-") + (row.busy ? u"busy" : u"first")));
    (void)worker.RunPass();
    // The pass before this loop has already noted the new record, so its result is ignored. From
    // here the queue is steady, and what holds the record back is the row's flag alone.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(1u, worker.RunPass());
    EXPECT_EQ(1u, Queued());
    model->m_bBusy = false;
    model->m_bFirstReadApplied = true;
    // The record has already had its quiet time while it was held, so the next pass takes it at
    // once rather than asking for another pause.
    EXPECT_EQ(0u, worker.RunPass());
    EXPECT_EQ(0u, Queued());
    // Finishes the batch and clears the busy flag before the next row sets the flags again.
    RunUntilIdle();
  }
  EXPECT_EQ(2u, DesktopIds().size());
}

TEST_F(ChangeWorkerTest, ARecycleChangeEndsTheBatchAndTheRestWaits) {
  CMirrorScreenLogic worker(model.get(), false);
  DesktopChangeInfo recycle;
  recycle.kind = DesktopChangeKind::RecycleChange;
  Queue(Add(u"before"));
  Queue(recycle);
  Queue(Add(u"after"));
  (void)worker.RunPass();
  EXPECT_EQ(0u, worker.RunPass());
  // The pass takes "before" and the recycle record and stops there, so 1 of 3 records stays
  // queued. Both messages are then handled, while "after" is not yet on the desktop.
  EXPECT_EQ(1u, Queued());
  RunUntilIdle();
  EXPECT_EQ(1u, LogCount(u"MESSAGE_MR_UPDATE_RECYCLE_ICON -- Start"));
  EXPECT_EQ(1u, Batches());
  EXPECT_EQ((std::vector<std::u16string>{u"before"}), Names(DesktopIds()));
  // The record left behind was there when the last batch was cut, so it needs no new quiet pause.
  EXPECT_EQ(0u, worker.RunPass());
  RunUntilIdle();
  EXPECT_EQ((std::vector<std::u16string>{u"before", u"after"}), Names(DesktopIds()));
}

// A flood drops the oldest records; the re-read in their place is applied
// by the next batch like any other.
TEST_F(ChangeWorkerTest, AFloodIsReplacedByAReReadAppliedAsABatch) {
  struct Row {
    size_t queued;
    size_t left;
  };
  // One pass drops 1000 records: a queue of 1000 is left empty and a queue of 1500 keeps 500. The
  // next pass takes what is left together with the re-read.
  for (const Row& row : {Row{1000, 0}, Row{1500, 500}}) {
    SCOPED_TRACE(row.queued);
    // This file has no record in the queue, so it can reach the desktop only through the re-read.
    MakeFile(OnDesktop(u"on-disk.txt"));
    MakeFile(OnDesktop(u"flooded"));
    CMirrorScreenLogic worker(model.get(), false);
    // The second row runs on the same log as the first, so the check is for one more batch, not
    // for a total of one.
    const size_t batches = Batches();
    Queue(Add(u"flooded"), row.queued);
    EXPECT_EQ(1u, worker.RunPass());
    EXPECT_EQ(row.left, Queued());
    EXPECT_EQ(0u, worker.RunPass());
    EXPECT_EQ(0u, Queued());
    RunUntilIdle();
    EXPECT_EQ(batches + 1, Batches());
    const auto names = Names(DesktopIds());
    EXPECT_EQ(1, std::count(names.begin(), names.end(), u"on-disk.txt"));
    // In the second row the name comes both from the folder and from the 500 records left, and the
    // desktop already shows it from the first row. It must still appear once.
    EXPECT_EQ(1, std::count(names.begin(), names.end(), u"flooded"));
    // The re-read goes through the ordinary batch message, not through the message of the initial
    // read.
    EXPECT_EQ(0u, LogCount(u"MESSAGE_MR_INITIAL"));
  }
}

TEST_F(ChangeWorkerTest, MessagesOfAnotherScreenOrWithoutOneChangeNothing) {
  // A pending item and a set busy flag make any handling visible: a message that got through would
  // show the item or clear the flag.
  ASSERT_TRUE(model->Add2AddAppList(u"pending", OnDesktop(u"pending"), 4));
  model->m_bBusy = true;
  for (UINT message : {MESSAGE_MR_INITIAL, MESSAGE_MR_ADD_DEL_APP, MESSAGE_MR_UPDATE_RECYCLE_ICON, UINT{WM_USER + 4}}) {
    // None of these equals the model's generation of 7; 0 stands for a message that names no
    // screen.
    for (WPARAM generation : {WPARAM{0}, WPARAM{8}, WPARAM{0x7fff1234}}) {
      SCOPED_TRACE(message);
      ASSERT_TRUE(PostMessageW(model->m_hMsgWnd, message, generation, 0));
      RunUntilIdle();
      EXPECT_TRUE(model->m_bBusy);
      EXPECT_TRUE(DesktopIds().empty());
    }
  }
  // The same message with the right generation shows the item and clears the flag, which proves
  // that the generation alone held the others back.
  ASSERT_TRUE(PostMessageW(model->m_hMsgWnd, MESSAGE_MR_ADD_DEL_APP, 7, 0));
  RunUntilIdle();
  EXPECT_FALSE(model->m_bBusy);
  EXPECT_EQ((std::vector<std::u16string>{u"pending"}), Names(DesktopIds()));
}

// The special item's display name comes from the shell, the record's type is 1.
TEST_F(ChangeWorkerTest, TheRecycleBinHiddenAndShownBySpecialChanges) {
  CMirrorScreenLogic worker(model.get(), false);
  // State 0 shows the item and 1 hides it. The call only records the change; the lists follow when
  // HandleApps runs.
  worker.HandleSpecialChange(kRecycleBinPath, 0);
  model->HandleApps();
  ASSERT_EQ(1u, DesktopIds().size());
  const UINT32 bin = DesktopIds()[0];
  DesktopItemInfo info;
  ASSERT_TRUE(model->GetItemInfo(bin, &info));
  EXPECT_FALSE(info.name.empty());
  EXPECT_EQ(1u, info.type);
  // Hiding and showing again before HandleApps must cancel out, and a state that is neither 0 nor
  // 1 must not hide or double the item. The id has to be the one from before, not that of a new
  // item.
  worker.HandleSpecialChange(kRecycleBinPath, 1);
  worker.HandleSpecialChange(kRecycleBinPath, 0);
  worker.HandleSpecialChange(kRecycleBinPath, 5);
  model->HandleApps();
  EXPECT_EQ((ItemIdVector{bin}), DesktopIds());
}

// ---- the watcher over the real folders

class WatcherTest : public ChangeWorkerTest {
 protected:
  void SetUp() override {
    ChangeWorkerTest::SetUp();
    // The folders are made before watching starts, since inotify can only watch a path that
    // exists.
    MakeFolder(kUserDesktop);
    MakeFolder(kCommonDesktop);
    watcher = std::make_unique<CMRChangeWatcher>(model.get());
    ASSERT_TRUE(watcher->StartMoniter());
  }
  void TearDown() override {
    // The watcher holds a plain pointer to the model and fills its queue, so it goes before the
    // base fixture is torn down.
    watcher.reset();
    ChangeWorkerTest::TearDown();
  }
  // The queue once it holds a record matching pred.
  std::vector<DesktopChangeInfo> WaitFor(const std::function<bool(const DesktopChangeInfo&)>& pred) {
    std::vector<DesktopChangeInfo> seen;
    // A non-void function cannot use ASSERT, so a timeout is reported here and the last copy of
    // the queue is still returned.
    EXPECT_TRUE(RunUntil([&] {
      std::lock_guard<std::recursive_mutex> hold(model->m_lock);
      // The queue is copied under the lock and left as it is. Callers can search the copy without
      // the lock, and must clear the queue themselves when old records could match a later wait.
      seen.assign(model->m_changeQueue.begin(), model->m_changeQueue.end());
      return std::any_of(seen.begin(), seen.end(), pred);
    }));
    return seen;
  }
  std::unique_ptr<CMRChangeWatcher> watcher;
};

TEST_F(WatcherTest, FileOperationsBecomeTheirRecords) {
  namespace fs = std::filesystem;
  // The watcher is already running, so these two files queue Add records as well. The waits below
  // compare kind and path, so those records do not match a Rename or a Delete.
  MakeFile(OnDesktop(u"x.lnk"));
  MakeFile(OnDesktop(u"gone.txt"));
  struct Row {
    const char* what;
    std::function<void()> act;
    DesktopChangeKind kind;
    UINT32 type;
    std::u16string path;
    std::u16string newPath;
  };
  // The order of the rows matters: a.txt from the first row is later moved out and then moved back
  // in. A move across the folder's border counts as a Delete or an Add, and a rename within it
  // keeps the type of the old name, so x.lnk to x.txt is 2.
  const Row rows[] = {
      {"file created", [&] { MakeFile(OnDesktop(u"a.txt")); }, DesktopChangeKind::Add, 4, OnDesktop(u"a.txt"), u""},
      {"capital .LNK is no shortcut", [&] { MakeFile(OnDesktop(u"B.LNK")); }, DesktopChangeKind::Add, 4,
       OnDesktop(u"B.LNK"), u""},
      {"shortcut created", [&] { MakeFile(OnDesktop(u"c.url")); }, DesktopChangeKind::Add, 2, OnDesktop(u"c.url"), u""},
      {"folder created", [&] { MakeFolder(OnDesktop(u"dir")); }, DesktopChangeKind::Add, 3, OnDesktop(u"dir"), u""},
      {"x.lnk renamed to x.txt", [&] { fs::rename(HostPath(OnDesktop(u"x.lnk")), HostPath(OnDesktop(u"x.txt"))); },
       DesktopChangeKind::Rename, 2, OnDesktop(u"x.lnk"), OnDesktop(u"x.txt")},
      {"file deleted", [&] { fs::remove(HostPath(OnDesktop(u"gone.txt"))); }, DesktopChangeKind::Delete, 4,
       OnDesktop(u"gone.txt"), u""},
      {"moved out", [&] { fs::rename(HostPath(OnDesktop(u"a.txt")), HostPath(u"C:\\Users\\user\\a.txt")); },
       DesktopChangeKind::Delete, 4, OnDesktop(u"a.txt"), u""},
      {"moved in", [&] { fs::rename(HostPath(u"C:\\Users\\user\\a.txt"), HostPath(OnDesktop(u"in.txt"))); },
       DesktopChangeKind::Add, 4, OnDesktop(u"in.txt"), u""},
      {"common desktop", [&] { MakeFile(std::u16string(kCommonDesktop) + u"\\p.txt"); }, DesktopChangeKind::Add, 4,
       std::u16string(kCommonDesktop) + u"\\p.txt", u""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    row.act();
    const auto seen = WaitFor([&](const DesktopChangeInfo& c) { return c.kind == row.kind && c.path == row.path; });
    auto it = std::find_if(seen.begin(), seen.end(), [&](const DesktopChangeInfo& c) {
      return c.kind == row.kind && c.path == row.path;
    });
    ASSERT_NE(seen.end(), it);
    EXPECT_EQ(row.type, it->type);
    EXPECT_EQ(row.newPath, it->newPath);
    std::lock_guard<std::recursive_mutex> hold(model->m_lock);
    // Cleared so that a record from this row cannot satisfy a later row's wait.
    model->m_changeQueue.clear();
  }
}

TEST_F(WatcherTest, RecycleFolderAndHiddenIconsAndOverwritesAreReported) {
  MakeFile(u"C:\\$Recycle.Bin\\$R1.txt");
  (void)WaitFor([](const DesktopChangeInfo& c) { return c.kind == DesktopChangeKind::RecycleChange; });

  HKEY key = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, kHideDesktopIconsKey, 0, nullptr, 0, KEY_ALL_ACCESS,
                                           nullptr, &key, nullptr));
  // The value's name is the class id of the Recycle Bin, and 1 means hidden. The watcher passes
  // the number on as the record's state.
  const DWORD hide = 1;
  ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(key, u"{645FF040-5081-101B-9F08-00AA002F954E}", 0, REG_DWORD,
                                          reinterpret_cast<const BYTE*>(&hide), sizeof(hide)));
  (void)RegCloseKey(key);
  const auto seen = WaitFor([](const DesktopChangeInfo& c) { return c.kind == DesktopChangeKind::SpecialChange; });
  auto special = std::find_if(seen.begin(), seen.end(),
                              [](const DesktopChangeInfo& c) { return c.kind == DesktopChangeKind::SpecialChange; });
  EXPECT_EQ(kRecycleBinPath, special->path);
  EXPECT_EQ(1, special->state);

  // A save through a temporary file: the replaced file is deleted first.
  MakeFile(OnDesktop(u"doc.txt"));
  MakeFile(OnDesktop(u"doc.tmp"));
  // The rename lands on an existing file. The watcher has to put a Delete of doc.txt in front of
  // the Rename, or the batch would meet the new file while the old one still holds its path.
  std::filesystem::rename(HostPath(OnDesktop(u"doc.tmp")), HostPath(OnDesktop(u"doc.txt")));
  const auto saved = WaitFor([](const DesktopChangeInfo& c) { return c.kind == DesktopChangeKind::Rename; });
  auto del = std::find_if(saved.begin(), saved.end(), [](const DesktopChangeInfo& c) {
    return c.kind == DesktopChangeKind::Delete && c.path == OnDesktop(u"doc.txt");
  });
  auto rename = std::find_if(saved.begin(), saved.end(),
                             [](const DesktopChangeInfo& c) { return c.kind == DesktopChangeKind::Rename; });
  // This compares positions in the queue. If there is no Delete, del is the end of the list and
  // the check fails as well.
  EXPECT_LT(del, rename);
}

// The whole road on the worker's own thread: an editor's save keeps the
// item's id and fence.
TEST_F(WatcherTest, AnEditorsSaveKeepsTheIdAndTheFenceOnTheWorkersThread) {
  AddTo(nullptr, u"Recycle Bin", kRecycleBinPath, 1);
  const UINT32 doc = AddTo(FenceFrame(2)->m_logic.get(), u"doc.txt", OnDesktop(u"doc.txt"), 4);
  MakeFile(OnDesktop(u"doc.txt"));
  model->m_bHasLayout = true;
  // Held busy until the watcher has queued the whole save: one batch.
  model->m_bBusy = true;
  // Without the second argument the worker runs its passes on its own thread, so this test never
  // calls RunPass.
  CMirrorScreenLogic worker(model.get());
  MakeFile(OnDesktop(u"doc.txt.tmp"), "new text");
  std::filesystem::rename(HostPath(OnDesktop(u"doc.txt.tmp")), HostPath(OnDesktop(u"doc.txt")));
  // A marker: it is created last, so once its record is queued the records of the save are queued
  // too.
  MakeFile(OnDesktop(u"other.txt"));
  (void)WaitFor([](const DesktopChangeInfo& c) { return c.path == OnDesktop(u"other.txt"); });
  model->m_bBusy = false;
  // An empty queue alone is not enough, since it is empty as soon as the thread takes the records.
  // The item count and the busy flag show that the batch has also been applied.
  ASSERT_TRUE(RunUntil([&] { return Queued() == 0 && DesktopIds().size() == 2 && !model->m_bBusy; }));
  EXPECT_EQ((ItemIdVector{doc}), FenceFrame(2)->Ids());
  EXPECT_EQ((std::vector<std::u16string>{u"Recycle Bin", u"other.txt"}), Names(DesktopIds()));
}

// The outcome of each batch of file operations, from the real folder
// through the watcher and one batch to the lists.
TEST_F(WatcherTest, EachBatchOfFileOperationsHasItsOutcome) {
  namespace fs = std::filesystem;
  enum class Op { Create, Remove, Rename };
  struct Step {
    Op op;
    std::u16string name;
    std::u16string to;
  };
  struct Row {
    const char* what;
    // When set, X is on disk and in fence 2 before the steps run; otherwise neither is so.
    bool xShown;
    std::vector<Step> steps;
    std::vector<std::u16string> bigGrid;
    std::vector<std::u16string> fence2;
    // Set only in rows where X was shown at the start, because the check needs the id it was given
    // then.
    bool keepsXsId;
  };
  // A new item lands in the big grid, while one that was already shown keeps its place. So "delete
  // X, add X" in one batch leaves X in fence 2, and "add X, rename X to Y" ends as a new Y in the
  // big grid.
  const Row rows[] = {
      {"add X", false, {{Op::Create, u"X"}}, {u"X"}, {}, false},
      {"add X, delete X", false, {{Op::Create, u"X"}, {Op::Remove, u"X"}}, {}, {}, false},
      {"delete X", true, {{Op::Remove, u"X"}}, {}, {}, false},
      {"delete X, add X", true, {{Op::Remove, u"X"}, {Op::Create, u"X"}}, {}, {u"X"}, true},
      {"add X, rename X to Y", false, {{Op::Create, u"X"}, {Op::Rename, u"X", u"Y"}}, {u"Y"}, {}, false},
      {"rename X to Y", true, {{Op::Rename, u"X", u"Y"}}, {}, {u"Y"}, true},
      {"delete X, add T, rename T to X", true, {{Op::Remove, u"X"}, {Op::Create, u"T"}, {Op::Rename, u"T", u"X"}}, {},
       {u"X"}, true},
      {"rename X to Y, delete Y", true, {{Op::Rename, u"X", u"Y"}, {Op::Remove, u"Y"}}, {}, {}, false},
  };
  model->m_bHasLayout = true;
  CMirrorScreenLogic worker(model.get(), false);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    for (const auto& entry : fs::directory_iterator(HostPath(kUserDesktop))) fs::remove_all(entry.path());
    (void)RunUntil([] { return false; }, 30);  // the removals' records arrive
    {
      std::lock_guard<std::recursive_mutex> hold(model->m_lock);
      // The clean-up's own Delete records must not become part of this row's batch.
      model->m_changeQueue.clear();
    }
    model->GetDesktopLogic()->Clear(true);
    FenceFrame(2)->m_logic->Clear(true);
    for (UINT32 id : model->GetAllItemIds()) model->RemoveItem(id);
    // The desktop shows it: the re-reads after writes find it known.
    AddTo(nullptr, u"Recycle Bin", kRecycleBinPath, 1);
    UINT32 x = 0;
    if (row.xShown) {
      MakeFile(OnDesktop(u"X"));
      x = AddTo(FenceFrame(2)->m_logic.get(), u"X", OnDesktop(u"X"), 4);
      (void)WaitFor([](const DesktopChangeInfo& c) { return c.path == OnDesktop(u"X"); });
      std::lock_guard<std::recursive_mutex> hold(model->m_lock);
      model->m_changeQueue.clear();
    }
    for (const Step& step : row.steps) {
      switch (step.op) {
        case Op::Create:
          MakeFile(OnDesktop(step.name));
          break;
        case Op::Remove:
          fs::remove(HostPath(OnDesktop(step.name)));
          break;
        case Op::Rename:
          fs::rename(HostPath(OnDesktop(step.name)), HostPath(OnDesktop(step.to)));
          break;
      }
    }
    // The record of the last step tells when the whole row has been queued. For "delete X, add T,
    // rename T to X" that is a Rename whose new path is X; for an Add or a Delete the plain path
    // is compared.
    const Step& last = row.steps.back();
    const std::u16string lastPath = OnDesktop(last.op == Op::Rename ? last.to : last.name);
    const DesktopChangeKind lastKind = last.op == Op::Create   ? DesktopChangeKind::Add
                                       : last.op == Op::Remove ? DesktopChangeKind::Delete
                                                               : DesktopChangeKind::Rename;
    (void)WaitFor([&](const DesktopChangeInfo& c) {
      return c.kind == lastKind && (lastKind == DesktopChangeKind::Rename ? c.newPath : c.path) == lastPath;
    });
    // Records that trail the last one (a close after writing) may take a
    // second batch, which re-reads the folder and changes nothing.
    for (int pass = 0; pass < 1000 && (Queued() != 0 || model->m_bBusy); ++pass) {
      (void)worker.RunPass();
      // The messages must run between passes: a pass takes nothing while the model is busy, and
      // the flag is cleared by the message.
      RunUntilIdle();
    }
    ASSERT_EQ(0u, Queued());
    std::vector<std::u16string> bigGrid{u"Recycle Bin"};
    bigGrid.insert(bigGrid.end(), row.bigGrid.begin(), row.bigGrid.end());
    EXPECT_EQ(bigGrid, Names(DesktopIds()));
    EXPECT_EQ(row.fence2, Names(FenceFrame(2)->Ids()));
    if (row.keepsXsId) {
      // The names alone could match a new item placed in the same fence; the id shows that it is
      // still the old one.
      EXPECT_EQ((ItemIdVector{x}), FenceFrame(2)->Ids());
    }
  }
}

// ---- stopping

class BlockingReadTest : public ChangeWorkerTest {
 protected:
  FencesDataFactory Factory() override {
    FencesDataFactory factory;
    factory.readDesktop = [this]() -> std::optional<std::vector<DesktopReadRecord>> {
      std::unique_lock<std::mutex> hold(m_mutex);
      m_reading = true;
      m_cv.notify_all();
      // Waiting gives up the mutex, so the test can set m_release. The condition also covers a
      // release that comes before the wait begins.
      m_cv.wait(hold, [this] { return m_release; });
      m_readEnded = true;
      return std::vector<DesktopReadRecord>{};
    };
    return factory;
  }
  std::mutex m_mutex;
  std::condition_variable m_cv;
  bool m_reading = false;
  bool m_release = false;
  // Atomic because the test reads it without taking the mutex.
  std::atomic<bool> m_readEnded{false};
};

TEST_F(BlockingReadTest, DeletingTheWorkerDuringABatchReturnsAfterTheThreadEnded) {
  auto worker = std::make_unique<CMirrorScreenLogic>(model.get());
  DesktopChangeInfo update;
  // This kind of change makes the batch read the folder, which leads the thread into the blocking
  // read.
  update.kind = DesktopChangeKind::FolderUpdate;
  Queue(update);
  {
    std::unique_lock<std::mutex> hold(m_mutex);
    // The deletion must not start until the thread is inside the read; otherwise the worker could
    // end without having begun a batch.
    ASSERT_TRUE(m_cv.wait_for(hold, std::chrono::seconds(10), [this] { return m_reading; }));
  }
  std::atomic<bool> deleted{false};
  // The destructor waits for the thread, and the thread waits for the release. Deleting on this
  // thread would leave nobody to give that release.
  std::thread deleter([&] {
    worker.reset();
    deleted = true;
  });
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    m_release = true;
  }
  m_cv.notify_all();
  deleter.join();
  EXPECT_TRUE(deleted);
  // The join proves that the destructor has returned. The read having ended by then shows that it
  // waited for the thread instead of leaving it running.
  EXPECT_TRUE(m_readEnded);
  EXPECT_EQ(1u, LogCount(u"CMirrorScreenLogic::~CMirrorScreenLogic"));
}

}  // namespace
}  // namespace pandrel::test
