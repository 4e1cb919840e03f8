// The panel's loader thread against the UI thread: a browser import of a
// few hundred shortcuts while the mouse moves over the tree, the sync button
// is pressed and the panel closes. Run under ThreadSanitizer by the threads
// step of the test command; any report fails it.
#include "favorites/NGFavoritesFrame.h"

#include "FavoritesTestSupport.h"
#include "uikit/uikit_sim.h"

namespace pandrel::test {
namespace {

constexpr int kFolders = 10;
constexpr int kLinksPerFolder = 30;

class FavoritesPanelThreadsTest : public FavoritesFixture {
 protected:
  void SetUp() override {
    FavoritesFixture::SetUp();
    for (int f = 0; f < kFolders; ++f) {
      const std::u16string folder = u"F" + Utf8ToWide(std::to_string(f));
      for (int l = 0; l < kLinksPerFolder; ++l) {
        const std::u16string name = u"L" + Utf8ToWide(std::to_string(l));
        WriteLink(folder + u"\\" + name + u".url", u"http://" + name + u".example/");
      }
    }
    WriteFile(kFavoritesFile, R"([3,{"fd":"收藏夹","Expanded":1,"1":{"fd":"Old","Expanded":1,)"
                              R"("2":{"nm":"Kept","uri":"http:\/\/kept.example\/","icon":""}}},"utf-8"])");
    ATL::CComObject<NGFavoritesFrame>* panel = nullptr;
    ASSERT_TRUE(SUCCEEDED(ATL::CComObject<NGFavoritesFrame>::CreateInstance(&panel)));
    m_panel = panel;
    ASSERT_EQ(m_panel->Create(nullptr, 0), 1);
    ASSERT_TRUE(RunUntil([&] { return Panel().RebuildCount() >= 1; }, 30000));
  }
  void TearDown() override {
    if (m_panel) (void)m_panel->Destroy();
    m_panel.Release();
    FavoritesFixture::TearDown();
  }
  NGFavoritesFrame& Panel() { return *static_cast<NGFavoritesFrame*>(m_panel.p); }
  void PressSync() {
    CComQIPtr<ILXEventSupporter>(Panel().Part(u"synchronizeWithIE"))->FireEvent(LXE_CLICK, nullptr);
  }
  // Moves over the rows of the tree view, top to bottom and back.
  void Sweep(int step) {
    RECT view{};
    (void)Panel().Tree().TreeView()->GetScreenRect(&view);
    const LONG y = view.top + 5 + (step * 7) % std::max<LONG>(1, view.bottom - view.top - 10);
    sim::uikit::MouseMove(POINT{(view.left + view.right) / 2, y});
  }

  CComPtr<INGFavoritesFrame> m_panel;
};

TEST_F(FavoritesPanelThreadsTest, AnImportRacesTheMouseTheSyncButtonAndTheClose) {
  struct Row {
    const char* name;
    int pressesDuring;  // further sync presses while the import runs
  } rows[] = {{"imported to the end", 0}, {"cancelled", 1}, {"cancelled and started again", 2}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const int32_t before = Panel().RebuildCount();
    PressSync();
    int step = 0;
    int presses = 0;
    ASSERT_TRUE(RunUntil(
        [&] {
          Sweep(++step);
          if (presses < row.pressesDuring && step % 3 == 0) {
            PressSync();
            ++presses;
          }
          (void)Panel().Manager().GetState();
          return Panel().RebuildCount() > before && !Panel().LoaderRecorded();
        },
        60000));
    RunUntilIdle();
    EXPECT_NE(Panel().Manager().GetState(), FavoritesState::Loading);
    // Whatever the end, the tree answers the mouse again.
    for (int i = 0; i < 20; ++i) Sweep(i);
  }
  // A last import closed while it runs: the loader is joined, the data saved.
  PressSync();
  for (int i = 0; i < 5; ++i) Sweep(i);
  (void)m_panel->Close();
  EXPECT_FALSE(Panel().LoaderRecorded());
  EXPECT_NE(Panel().Manager().GetState(), FavoritesState::Loading);
}

}  // namespace
}  // namespace pandrel::test
