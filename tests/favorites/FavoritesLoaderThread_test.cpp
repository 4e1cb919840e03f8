// The import on a thread of its own while the UI thread moves the icon queue
// and takes the downloads' completions: the load messages in order, the end
// message after a cancel and after an error, every icon reported. Run under
// ThreadSanitizer by the threads step of the test command.
#include <gmock/gmock.h>

#include <atomic>
#include <stdexcept>

#include "FavoritesTestSupport.h"
#include "OXHttp/OXHttp_sim.h"
#include "core/OXHttpBinding.h"
#include "favorites/FavoritesMgr.h"
#include "favorites/KtFetchIcon.h"
#include "support/LoopbackServer.h"
#include "winapi/thread.h"

namespace pandrel::test {
namespace {

namespace fs = std::filesystem;

constexpr LPARAM kContext = 5;
constexpr int kLinks = 24;

// Passes requests to the fetcher; the n-th one fails instead.
class FailingRequests : public IKtAsyncFuncInterface {
 public:
  explicit FailingRequests(IKtAsyncFuncInterface* next, int failAt) : m_next(next), m_failAt(failAt) {}
  void AddRequest(const std::u16string& url, const std::u16string& iconFile, int32_t id) override {
    if (++m_count == m_failAt) throw std::runtime_error("no memory for the request");
    m_next->AddRequest(url, iconFile, id);
  }

 private:
  IKtAsyncFuncInterface* m_next;
  int m_failAt;
  int m_count = 0;
};

// Passes requests to the fetcher; at the n-th one the loader waits until the
// UI thread has set the cancel event, so the cancel lands mid-walk.
class PausingRequests : public IKtAsyncFuncInterface {
 public:
  PausingRequests(IKtAsyncFuncInterface* next, int pauseAt, HANDLE cancel)
      : m_next(next), m_pauseAt(pauseAt), m_cancel(cancel) {}
  void AddRequest(const std::u16string& url, const std::u16string& iconFile, int32_t id) override {
    m_next->AddRequest(url, iconFile, id);
    if (++m_count == m_pauseAt) {
      reached = true;
      WaitForSingleObject(m_cancel, 30000);
    }
  }
  std::atomic<bool> reached{false};

 private:
  IKtAsyncFuncInterface* m_next;
  int m_pauseAt;
  HANDLE m_cancel;
  int m_count = 0;
};

struct LoaderArgs {
  FavoritesMgr* mgr;
  HANDLE cancel;
  HWND window;
};

DWORD WINAPI Loader(LPVOID parameter) {
  auto* args = static_cast<LoaderArgs*>(parameter);
  args->mgr->Import(args->cancel, args->window, kContext, FavoritesSource::Browser);
  return 0;
}

class FavoritesLoaderThreadTest : public FavoritesFixture {
 protected:
  void SetUp() override {
    FavoritesFixture::SetUp();
    OXHttp::Unload();
    m_server.SetHandler("/icons*", [png = PngBytes()](const RecordedRequest&) {
      return ScriptedReply::Bytes(png, "image/png");
    });
    for (int i = 0; i < kLinks; ++i) {
      const std::u16string n = Utf8ToWide(std::to_string(i));
      WriteShortcut(u"Folder" + Utf8ToWide(std::to_string(i % 3)) + u"\\link" + n + u".url",
                    u"[InternetShortcut]\r\nURL=http://site" + n + u".example/\r\nIconFile=" +
                        Utf8ToWide(m_server.Url("/icons/" + std::to_string(i) + ".png")) + u"\r\n");
    }
    m_window = std::make_unique<MessageRecorder>();
    m_cancel = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    m_fetcher = std::make_unique<KtFetchIcon>(&m_sink);
    m_sink.fetcher = m_fetcher.get();
  }
  void TearDown() override {
    m_fetcher.reset();
    m_window.reset();
    CloseHandle(m_cancel);
    sim::oxhttp::Reset();
    OXHttp::Unload();
    FavoritesFixture::TearDown();
  }

  // Starts the loader, then pumps the UI thread, moving the icon queue and
  // asking for the state meanwhile, until the end message; `during` runs at
  // every turn. The loader is joined before this returns.
  void LoadOnThread(FavoritesMgr& mgr, const std::function<void()>& during = {}) {
    LoaderArgs args{&mgr, m_cancel, m_window->Window()};
    HANDLE thread = CreateThread(nullptr, 0, &Loader, &args, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    std::atomic<int> turns{0};
    const bool ended = RunUntil(
        [&] {
          ++turns;
          m_fetcher->ProcessQueue();
          (void)mgr.GetState();
          if (during) during();
          return m_window->Has(kFavoritesLoadEndMsg);
        },
        30000);
    EXPECT_EQ(WaitForSingleObject(thread, 30000), WAIT_OBJECT_0);
    CloseHandle(thread);
    ASSERT_TRUE(ended);
    RunUntilIdle();
  }

  LoopbackServer m_server;
  PanelSink m_sink;
  std::unique_ptr<KtFetchIcon> m_fetcher;
  std::unique_ptr<MessageRecorder> m_window;
  HANDLE m_cancel = nullptr;
};

TEST_F(FavoritesLoaderThreadTest, TheLoaderQueuesIconsWhileTheUiThreadFetchesThem) {
  FavoritesMgr mgr(m_fetcher.get());
  LoadOnThread(mgr);
  EXPECT_EQ(mgr.GetState(), FavoritesState::FromBrowser);
  const int total = kLinks + 3 + 1;
  EXPECT_EQ(mgr.Counter(), total);

  // 1025, 1026 with the total, 1027 for every node in order, 1028 last.
  std::vector<std::string> expected = {"1025:2", "1026:" + std::to_string(total)};
  for (int done = 2; done <= total; ++done) expected.push_back("1027:" + std::to_string(done));
  expected.push_back("1028:0");
  EXPECT_EQ(m_window->Names(), expected);
  for (const auto& message : m_window->messages) EXPECT_EQ(message.lParam, kContext);

  ASSERT_TRUE(RunUntil(
      [&] {
        m_fetcher->ProcessQueue();
        return m_sink.ids.size() == static_cast<size_t>(kLinks);
      },
      30000));
  std::vector<int32_t> ids = m_sink.ids;
  std::sort(ids.begin(), ids.end());
  std::vector<int32_t> links;
  for (const auto& [id, link] : mgr.Current().Links()) links.push_back(id);
  EXPECT_EQ(ids, links);
  for (int32_t id : links) {
    const FavoritesNode* node = mgr.Current().FindNode(id);
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(Exists(FavoritesPaths::IconFileOf(mgr.Paths().IconFolder(), node->icon)));
  }
  EXPECT_EQ(m_server.RequestCount(), static_cast<size_t>(kLinks));
}

TEST_F(FavoritesLoaderThreadTest, ACancelledLoadStillEnds) {
  PausingRequests pausing(m_fetcher.get(), 6, m_cancel);
  FavoritesMgr mgr(&pausing);
  LoadOnThread(mgr, [&] {
    if (pausing.reached) SetEvent(m_cancel);
  });
  EXPECT_EQ(mgr.GetState(), FavoritesState::Empty);
  EXPECT_EQ(mgr.Counter(), 0);
  EXPECT_EQ(mgr.Current().Root(), nullptr);
  const std::vector<std::string> names = m_window->Names();
  EXPECT_EQ(names.front(), "1025:2");
  EXPECT_EQ(names.back(), "1028:0");
  EXPECT_EQ(std::count(names.begin(), names.end(), "1028:0"), 1);
  EXPECT_LT(names.size(), static_cast<size_t>(kLinks + 7));
}

TEST_F(FavoritesLoaderThreadTest, AFailedLoadStillEnds) {
  FailingRequests failing(m_fetcher.get(), 5);
  FavoritesMgr mgr(&failing);
  LoadOnThread(mgr);
  EXPECT_EQ(mgr.GetState(), FavoritesState::Empty);
  EXPECT_EQ(mgr.Current().Root(), nullptr);
  EXPECT_EQ(m_window->Names().back(), "1028:0");
  EXPECT_TRUE(LogHas(u"no memory for the request"));
  // The four requests queued before the failure are still fetched.
  ASSERT_TRUE(RunUntil(
      [&] {
        m_fetcher->ProcessQueue();
        return m_sink.ids.size() == 4;
      },
      30000));
}

}  // namespace
}  // namespace pandrel::test
