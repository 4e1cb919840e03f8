// The suggestion box: replies for its keyword fill and size it, others and
// late ones after Enter do not; the arrow keys walk the rows and the typed
// text; the mouse selects and picks.
#include "navigate/CSmartBox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/TextConv.h"
#include "sharedkit/ZRBSTR.h"
#include "support/LoopbackServer.h"
#include "support/PlatformFixture.h"
#include "uikit/uikit_sim.h"

namespace {

using pandrel::test::ScriptedReply;
using Words = std::vector<std::u16string>;

// Records what the box tells its observer. The flag stored with a selected word is false for a
// walk with the arrow keys and true for a click.
struct Seen : ISmartBoxObserver {
  struct Reply {
    int valid;
    std::u16string keyword, resultId, recommend;
    Words words;
  };
  void OnAdvisedWordsDownload(int valid, std::u16string keyword, const std::u16string& resultId,
                              std::u16string recommend, const Words& words) override {
    replies.push_back({valid, std::move(keyword), resultId, std::move(recommend), words});
  }
  void OnWordSelected(const std::u16string& word, bool search) override { selected.push_back({word, search}); }
  std::vector<Reply> replies;
  std::vector<std::pair<std::u16string, bool>> selected;
};

class CSmartBoxTest : public pandrel::test::PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    // The host is redirected before the box exists, so that its requests go to the local server.
    PointStringAt(u"platform:OD_NAVIGATE_SUGGEST_HOST", m_web, "");
    ASSERT_TRUE(CreateSmartBoxObject(&m_box));
    ASSERT_EQ(S_OK, m_box->Create(nullptr, 0));
    m_box->SetObserver(&m_seen);
    (void)m_box->SetPosition(100, 200);
  }
  void TearDown() override {
    // A test may already have destroyed and released the box, hence the check.
    if (m_box) (void)m_box->Destroy();
    m_box.Release();
    PlatformFixture::TearDown();
  }
  // Gives the tests the service, the list and the state behind the interface. The cast relies on
  // CreateSmartBoxObject making a CSmartBox.
  CSmartBox* Box() const { return static_cast<CSmartBox*>(m_box.p); }
  // The box shown with the rows of a reply for keyword.
  void Fill(const std::u16string& keyword, const Words& words) {
    // SetKeyword is needed because the box accepts replies for its own keyword only, but it also
    // starts a request. That request is cancelled with the observer taken off, and then the reply
    // is handed in directly, without any network.
    Box()->Service().SetObserver(nullptr);  // no request reaches the box
    (void)m_box->SetKeyword(keyword.c_str());
    Box()->Service().CancelAll();
    Box()->Service().SetObserver(Box());
    Box()->OnWordListDownload(1, keyword, u"r", u"", words);
  }
  LONG Selected() const {
    // -1 means that no row is selected, so the start value is -2: a call that writes nothing
    // cannot pass for an empty selection.
    LONG row = -2;
    (void)Box()->List()->GetSelectedItem(&row);
    return row;
  }
  // A screen point 40 pixels in from the list's left edge and half a row below the row's top. With
  // rows 20 high, row 1 is hit 30 below the top of the list.
  POINT RowCentre(LONG row) const {
    RECT list{};
    (void)Box()->List()->GetScreenRect(&list);
    LONG height = 0;
    (void)Box()->List()->GetRowHeight(&height);
    return POINT{list.left + 40, list.top + row * height + height / 2};
  }

  pandrel::test::LoopbackServer m_web;
  Seen m_seen;
  ATL::CComPtr<ISmartBox> m_box;
};

TEST_F(CSmartBoxTest, ItStartsHiddenWithItsListBuilt) {
  ASSERT_NE(Box()->List(), nullptr);
  EXPECT_FALSE(Box()->Shown());
  CZRBSTR name;
  ASSERT_EQ(S_OK, Box()->List()->GetName(&name));
  EXPECT_EQ(std::u16string(name), u"wordlistview");
  BOOL header = FALSE;
  (void)Box()->List()->GetHeaderHidden(&header);
  EXPECT_TRUE(header);
}

TEST_F(CSmartBoxTest, AReplyOfTheServiceFillsAndSizesTheBox) {
  m_web.Enqueue("/index.php", ScriptedReply::Json(R"({"kw":"abc","resid":"r9","detail":["abc1","abc2","abc3"]})"));
  // 0 says that a request went out; an empty keyword gives 1 instead.
  EXPECT_EQ(m_box->SetKeyword(u"abc"), 0);
  ASSERT_TRUE(RunUntil([&] { return !m_seen.replies.empty(); }, 10000));
  // The wait ends as soon as the observer has been told. The remaining messages run before the
  // sizes are read.
  RunUntilIdle();
  EXPECT_TRUE(Box()->Shown());
  LONG rows = 0, height = 0;
  (void)Box()->List()->GetItemCount(&rows);
  (void)Box()->List()->GetRowHeight(&height);
  EXPECT_EQ(rows, 3);
  SIZE box{}, list{};
  (void)m_box->GetSize(&box);
  (void)Box()->List()->GetSize(&list);
  EXPECT_EQ(box.cx, 431);
  // Three rows plus 8 pixels: with rows 20 high that is 68. The list is as tall as the box but 7
  // narrower.
  EXPECT_EQ(box.cy, 3 * height + 8);
  EXPECT_EQ(list.cx, 424);
  EXPECT_EQ(list.cy, 3 * height + 8);
  ASSERT_EQ(m_seen.replies.size(), 1u);
  EXPECT_EQ(m_seen.replies[0].valid, 1);
  EXPECT_EQ(m_seen.replies[0].resultId, u"r9");
  EXPECT_EQ(m_seen.replies[0].words, (Words{u"abc1", u"abc2", u"abc3"}));
}

TEST_F(CSmartBoxTest, RepliesShowOnlyForTheBoxsKeywordWhileArmed) {
  // One reply against a box that is already showing: whether the box is shown afterwards and
  // whether the observer hears of it.
  struct Row {
    const char* what;
    std::u16string replyKeyword;
    bool enterFirst;
    int valid;
    std::u16string recommend;
    Words words;
    bool shown;
    bool told;
  };
  const Row rows[] = {
      {"its words", u"abc", false, 1, u"", {u"abc1", u"abc2"}, true, true},
      {"a stale kw: rejected, no words", u"abc", false, 0, u"", {}, false, true},
      {"a recommendation without words", u"abc", false, 1, u"abcd", {}, false, true},
      {"after the box was emptied: dropped, the box as it was", u"", false, 1, u"", {u"x"}, true, false},
      {"late after Enter", u"abc", true, 1, u"", {u"abc1"}, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // The box starts out shown with an old row. A hidden box therefore means the step hid it, and
    // a shown one after the emptied keyword means the reply changed nothing.
    Fill(u"abc", {u"old"});
    // Fill itself reports a reply, which must not be counted.
    m_seen.replies.clear();
    // An empty replyKeyword means that the box's keyword is emptied first; the reply below is for
    // "abc" in every row.
    if (row.replyKeyword.empty()) (void)m_box->SetKeyword(u"");
    // Enter disarms the box, so a reply still under way must not bring it back.
    if (row.enterFirst) EXPECT_TRUE(m_box->OnKeyDown(13, u""));
    Box()->OnWordListDownload(row.valid, u"abc", u"r", row.recommend, row.words);
    EXPECT_EQ(Box()->Shown(), row.shown);
    ASSERT_EQ(m_seen.replies.size(), row.told ? 1u : 0u);
    if (row.told) {
      EXPECT_EQ(m_seen.replies[0].valid, row.valid);
      EXPECT_EQ(m_seen.replies[0].recommend, row.recommend);
    }
  }
}

TEST_F(CSmartBoxTest, AnEmptyKeywordAsksNothingAndKeepsTheRows) {
  Fill(u"abc", {u"abc1", u"abc2"});
  EXPECT_EQ(m_box->SetKeyword(u""), 1);
  EXPECT_EQ(Box()->Keyword(), u"");
  EXPECT_EQ(Box()->Service().InFlight(), 0u);
  LONG rows = 0;
  (void)Box()->List()->GetItemCount(&rows);
  // Clearing the text does not clear the list: the two earlier rows stay.
  EXPECT_EQ(rows, 2);
}

TEST_F(CSmartBoxTest, UpAndDownWalkTheRowsAndTheTypedText) {
  Fill(u"ab", {u"ab1", u"ab2", u"ab3"});
  struct Step {
    UINT key;
    LONG selected;
    std::u16string word;
  };
  // Key 40 is Down and 38 is Up. The typed text, at -1, closes the ring of rows: Down from row 2
  // returns to "ab", and Up from there goes to row 2 again.
  for (const Step& step : {Step{40, 0, u"ab1"}, Step{40, 1, u"ab2"}, Step{40, 2, u"ab3"}, Step{40, -1, u"ab"},
                           Step{40, 0, u"ab1"}, Step{38, -1, u"ab"}, Step{38, 2, u"ab3"}, Step{38, 1, u"ab2"}}) {
    SCOPED_TRACE(testing::Message() << step.key << " to " << step.selected);
    m_seen.selected.clear();
    EXPECT_TRUE(m_box->OnKeyDown(step.key, u"ab"));
    EXPECT_EQ(Selected(), step.selected);
    ASSERT_EQ(m_seen.selected.size(), 1u);
    EXPECT_EQ(m_seen.selected[0].first, step.word);
    // Walking only previews a word; it must not ask for a search.
    EXPECT_FALSE(m_seen.selected[0].second);
  }
  // Enter clears the selection, hides and disarms; keys then find it hidden.
  EXPECT_TRUE(m_box->OnKeyDown(13, u""));
  EXPECT_EQ(Selected(), -1);
  EXPECT_FALSE(Box()->Shown());
  EXPECT_FALSE(Box()->Armed());
  EXPECT_FALSE(m_box->OnKeyDown(40, u"ab"));
}

TEST_F(CSmartBoxTest, HoverSelectsARowAndAClickPicksItsWord) {
  Fill(u"ab", {u"ab1", u"ab2", u"ab3"});
  ASSERT_TRUE(sim::uikit::MouseMove(RowCentre(1)));
  RunUntilIdle();
  EXPECT_EQ(Selected(), 1);
  ASSERT_TRUE(sim::uikit::Click(RowCentre(2)));
  RunUntilIdle();
  // One report in all, the click's: hovering moved the selection without telling the observer.
  ASSERT_EQ(m_seen.selected.size(), 1u);
  EXPECT_EQ(m_seen.selected[0].first, u"ab3");
  EXPECT_TRUE(m_seen.selected[0].second);
  EXPECT_EQ(Selected(), -1);
  EXPECT_FALSE(Box()->Shown());
}

TEST_F(CSmartBoxTest, DownloadsInFlightGoWithTheBox) {
  // The server has an answer ready, so silence at the end can only mean that the download was
  // dropped with the box.
  m_web.SetDefault("/index.php", ScriptedReply::Json(R"({"kw":"q","detail":["q1"]})"));
  (void)m_box->SetKeyword(u"q");
  EXPECT_EQ(Box()->Service().InFlight(), 1u);
  (void)m_box->Destroy();
  m_box.Release();
  // Gives a late reply time to arrive; m_seen outlives the box and would record it.
  AdvanceAndRun(100);
  RunUntilIdle();
  EXPECT_TRUE(m_seen.replies.empty());
}

}  // namespace
