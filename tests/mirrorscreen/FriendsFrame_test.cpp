// The contacts fence's frame in a real window over the contacts data: its
// buttons and tips by the messenger's state, the drag tip's place, the
// hidden and folded states that outlive a restart, the buttons' actions,
// the contacts drag that only reorders, the drops that become contacts and
// the press that ends the contacts' selection.
#include "mirrorscreen/FriendsFrame.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "MirrorTestSupport.h"
#include "core/PathUtil.h"
#include "core/ShellAidBinding.h"
#include "core/SingletonRegistry.h"
#include "core/TextConv.h"
#include "itemgrid/SelectSet.h"
#include "mirrorscreen/FriendsData.h"
#include "mirrorscreen/FriendsItemListCtrl.h"
#include "mirrorscreen/FriendsItemMgr.h"
#include "mirrorscreen/MRDataObject.h"
#include "mirrorscreen/MRItemListCtrl.h"
#include "mirrorscreen/MRItemListCtrlLogic.h"
#include "mirrorscreen/MRItemMgr.h"
#include "presence/presence_sim.h"
#include "shellaid/shellaid_sim.h"
#include "winapi/desktop_sim.h"
#include "winapi/input.h"
#include "winapi/ini.h"
#include "winapi/ole_sim.h"
#include "winapi/registry.h"
#include "winapi/shellexec_sim.h"

namespace pandrel::test {
namespace {

namespace fs = std::filesystem;

constexpr DWORD kAccount = 777;

bool Shown(ILXFrame* element) {
  BOOL hidden = TRUE;
  return element != nullptr && SUCCEEDED(element->GetHidden(&hidden)) && !hidden;
}

RECT RectOf(ILXFrame* element) {
  RECT rect{};
  if (element != nullptr) (void)element->GetRect(&rect);
  return rect;
}

bool Same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

class FriendsFrameTest : public MirrorFixture {
 protected:
  void SetUp() override {
    MirrorFixture::SetUp();
    SingletonRegistry::Shutdown();
    ShellAidBinding::Unload();
    sim::desktop::SetScreenSize(1280, 800);
    ASSERT_EQ(S_OK, window->SetRect(RECT{0, 0, 1280, 800}));
    ASSERT_EQ(S_OK, window->Show(SW_SHOWNA));
    sim::presence::SetAccount(kAccount);
    sim::presence::SetLoginStatus(2);
    MakeModel();
  }
  void TearDown() override {
    m_data.reset();
    SingletonRegistry::Shutdown();
    if (m_grid) (void)m_grid->Destroy();
    m_grid.Release();
    ShellAidBinding::Unload();
    SingletonRegistry::Shutdown();
    MirrorFixture::TearDown();
  }
  void Install() {
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Karvest\\PELO2009", 0, nullptr, 0,
                                             KEY_ALL_ACCESS, nullptr, &key, nullptr));
    for (LPCWSTR value : {u"install", u"Install"}) {
      const std::u16string folder = u"C:\\PELO";
      ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(key, value, 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                                              static_cast<DWORD>((folder.size() + 1) * 2)));
    }
    RegCloseKey(key);
    fs::create_directories(HostPath(u"C:\\PELO\\Bin"));
    std::ofstream(HostPath(u"C:\\PELO\\Bin\\PELOScLauncher.exe")) << "launcher";
  }
  static std::u16string Folder() { return FriendsData::ContactFolder(); }
  void Contacts(int count) {
    fs::create_directories(HostPath(Folder()));
    for (int i = 0; i < count; ++i) {
      std::ofstream(HostPath(Folder() + u"c" + Utf8ToWide(std::to_string(10 + i)) + u".lnk")) << "[Shortcut]\n";
    }
  }
  // A new contacts data and its frame, as the mirror screen starts them.
  FriendsFrame* Start() {
    m_data.reset();
    m_data = std::make_unique<FriendsData>([this] { return ++m_nextId; });
    m_data->Init(window, model.get());
    return m_data->ContactsFrame();
  }
  std::u16string IniValue(LPCWSTR key) {
    char16_t text[32] = {};
    GetPrivateProfileStringW(u"MirrorScreen", key, u"", text, 32, FriendsData::StateFilePath().c_str());
    return text;
  }
  LXWORD Click(ILXControl* button) {
    RECT r{};
    EXPECT_TRUE(button != nullptr && SUCCEEDED(button->GetScreenRect(&r)));
    return sim::uikit::Click(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}) ? 1 : 0;
  }

  // The big grid of the mirror screen, over the test's model.
  MRItemListCtrl* Grid() {
    if (!m_grid) {
      m_grid = CreateMRItemListCtrl(model.get());
      EXPECT_EQ(S_OK, m_grid->Create(window, 0));
      EXPECT_EQ(S_OK, m_grid->SetRect(RECT{0, 0, 600, 600}));
    }
    return static_cast<MRItemListCtrl*>(m_grid.p);
  }

  std::unique_ptr<FriendsData> m_data;
  UINT32 m_nextId = 200001600;
  ATL::CComPtr<IItemListCtrl> m_grid;
};

// Which buttons show in each state of the messenger, and where the tips go:
// above their button, 32 pixels higher still when the title bar is hidden.
TEST_F(FriendsFrameTest, TheButtonsAndTipsOfEachState) {
  struct Case {
    const char* label;
    bool installed;
    DWORD status;
    bool download, hidden, login, pelo, dragTip;
  };
  const Case cases[] = {
      {"not installed", false, 2, true, true, false, false, false},
      {"signed out", true, 1, false, false, true, false, false},
      {"signed in", true, 2, false, false, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    if (c.installed) Install();
    sim::presence::SetLoginStatus(c.status);
    FriendsFrame* frame = Start();
    ASSERT_NE(nullptr, frame);
    EXPECT_EQ(FriendsData::kFenceId, frame->GetFenceId());
    EXPECT_EQ(c.download, Shown(frame->DownloadButton()));
    EXPECT_EQ(c.hidden, Shown(frame->HiddenButton()));
    EXPECT_EQ(c.login, Shown(frame->LoginButton()));
    EXPECT_EQ(c.pelo, Shown(frame->PeloButton()));
    EXPECT_EQ(c.dragTip, Shown(frame->DragTip()));
    ILXControl* tipped = c.download ? frame->DownloadButton() : c.login ? frame->LoginButton() : nullptr;
    const RECT tip = c.download ? frame->DownloadTipRect() : frame->LoginTipRect();
    if (tipped == nullptr) {
      const RECT login = frame->LoginTipRect();
      const RECT download = frame->DownloadTipRect();
      EXPECT_TRUE(IsRectEmpty(&login) && IsRectEmpty(&download));
      continue;
    }
    const RECT button = RectOf(tipped);
    SIZE size{};
    ASSERT_EQ(S_OK, frame->GetSize(&size));
    EXPECT_TRUE(Same(RECT{0, button.top + 7, size.cx, button.top + 27}, tip));
    ASSERT_EQ(S_OK, frame->SetTitleHidden(TRUE));
    const RECT hidden = c.download ? frame->DownloadTipRect() : frame->LoginTipRect();
    EXPECT_EQ(tip.top - 32, hidden.top);
    EXPECT_EQ(tip.bottom - 32, hidden.bottom);
  }
}

TEST_F(FriendsFrameTest, SigningInSwapsTheLoginButtonForTheMessengersAndTheDragTip) {
  Install();
  sim::presence::SetLoginStatus(1);
  FriendsFrame* frame = Start();
  ASSERT_NE(nullptr, frame);
  ASSERT_TRUE(Shown(frame->LoginButton()));
  sim::presence::SetLoginStatus(2);
  m_data->LoginStatusChanged(0, 2, 0);
  EXPECT_FALSE(Shown(frame->LoginButton()));
  EXPECT_TRUE(Shown(frame->PeloButton()));
  EXPECT_TRUE(Shown(frame->DragTip()));
  EXPECT_TRUE(Same(RECT{15, 8, 81, 79}, RectOf(frame->DragTip())));
}

// The drag tip takes the cell after the last contact: in its row while the
// visible grid has room, else at the start of the next row; it goes for good
// once switched off.
TEST_F(FriendsFrameTest, TheDragTipFollowsTheLastContactUntilSwitchedOff) {
  Install();
  Contacts(2);
  FriendsFrame* frame = Start();
  ASSERT_NE(nullptr, frame);
  IItemListCtrl* list = frame->GetItemList();
  ASSERT_EQ(2, list->GetLayoutItemCount());
  RECT last{};
  list->GetItemRect(1, &last);
  ASSERT_LT(2, list->GetColumnCount() * list->GetRowCount());
  EXPECT_TRUE(Same(RECT{last.right + 15, last.top + 8, last.right + 81, last.top + 79}, RectOf(frame->DragTip())));
  // A full visible grid: the tip opens the next row.
  const int cells = list->GetColumnCount() * list->GetRowCount();
  Contacts(cells);
  frame = Start();
  list = frame->GetItemList();
  ASSERT_GE(list->GetLayoutItemCount(), cells);
  if (m_data->Ids().size() <= FriendsData::kMaxPending) {
    list->GetItemRect(list->GetLayoutItemCount() - 1, &last);
    EXPECT_TRUE(Same(RECT{15, last.bottom + 24, 81, last.bottom + 95}, RectOf(frame->DragTip())));
  } else {
    EXPECT_FALSE(Shown(frame->DragTip())) << "more than eight contacts switch the tip off";
  }
  frame->HideDragTip();
  EXPECT_FALSE(Shown(frame->DragTip()));
  EXPECT_EQ(u"0", IniValue(u"ShowTips"));
  frame = Start();
  EXPECT_FALSE(Shown(frame->DragTip())) << "still off after a restart";
}

TEST_F(FriendsFrameTest, HiddenAndFoldedSurviveARestart) {
  Install();
  Contacts(1);
  FriendsFrame* frame = Start();
  ASSERT_NE(nullptr, frame);
  const RECT stored = m_data->Rect();
  // The frame opens where the data keep it, not where its layout would put it.
  EXPECT_TRUE(Same(stored, RectOf(frame)));
  EXPECT_EQ(1280 - 350, stored.left);
  // Folding by a double click on the title keeps the stored height.
  LXMessage twice{};
  twice.words[0] = LXM_DBLCLICK;
  BOOL handled = FALSE;
  LXWORD result = 0;
  (void)frame->HandleMessage(frame->TitleControl(), &twice, &handled, &result, 0);
  SIZE size{};
  ASSERT_EQ(S_OK, frame->GetSize(&size));
  EXPECT_EQ(42, size.cy);
  EXPECT_EQ(stored.bottom - stored.top, m_data->Rect().bottom - m_data->Rect().top);
  EXPECT_EQ(u"1", IniValue(u"FoldFlag"));
  frame = Start();
  ASSERT_EQ(S_OK, frame->GetSize(&size));
  EXPECT_EQ(42, size.cy) << "folded after a restart";
  (void)frame->HandleMessage(frame->TitleControl(), &twice, &handled, &result, 0);
  ASSERT_EQ(S_OK, frame->GetSize(&size));
  EXPECT_EQ(stored.bottom - stored.top, size.cy);
  // The hide button hides the fence; it stays hidden after a restart.
  m_data->SetShowWindow(true);
  sim::presence::SetLoginStatus(2);
  frame = Start();
  m_data->SetShowWindow(false);
  EXPECT_FALSE(Shown(frame));
  EXPECT_EQ(u"0", IniValue(u"ShowWindow"));
  frame = Start();
  EXPECT_FALSE(Shown(frame));
  EXPECT_FALSE(m_data->IsShowWindow());
}

TEST_F(FriendsFrameTest, TheButtonsAct) {
  sim::shellexec::Reset();
  // Not installed: the hide button hides the fence, the download button
  // opens the product page.
  FriendsFrame* frame = Start();
  ASSERT_NE(nullptr, frame);
  Click(frame->DownloadButton());
  ASSERT_EQ(1u, sim::shellexec::Calls().size());
  EXPECT_EQ(u"https://pelo.karvest.com/productForPC.shtml", sim::shellexec::Calls()[0].file);
  Click(frame->HiddenButton());
  EXPECT_FALSE(Shown(frame));
  // Signed out: the login button starts a login.
  Install();
  sim::presence::SetLoginStatus(1);
  frame = Start();
  const size_t logins = sim::shellaid::LoginCount();
  Click(frame->LoginButton());
  EXPECT_EQ(logins + 1, sim::shellaid::LoginCount());
  // Signed in: the messenger button starts the messenger.
  sim::presence::SetLoginStatus(2);
  m_data->LoginStatusChanged(0, 2, 0);
  Click(frame->PeloButton());
  ASSERT_EQ(2u, sim::shellexec::Calls().size());
  EXPECT_EQ(u"C:\\PELO\\Bin\\PELO.exe", sim::shellexec::Calls()[1].file);
}

TEST_F(FriendsFrameTest, TheProductPageNeedsAWebAddress) {
  sim::shellexec::Reset();
  for (const char16_t* site : {u"", u"file:///C:/x", u"cmd.exe /c x"}) {
    sim::sharedkit::SetString(u"platform:PELO_PRODUCT_SITE", site);
    FriendsFrame* frame = Start();
    ASSERT_NE(nullptr, frame);
    Click(frame->DownloadButton());
  }
  sim::sharedkit::ClearStringOverrides();
  EXPECT_TRUE(sim::shellexec::Calls().empty());
}

// A drag of contacts raises the contacts-drag flag, which every mirror grid
// answers with no effect, offers no file outside, and its drop reorders the
// contacts in the list only.
TEST_F(FriendsFrameTest, AContactsDragOnlyReordersTheContacts) {
  Install();
  Contacts(3);
  FriendsFrame* frame = Start();
  ASSERT_NE(nullptr, frame);
  auto* list = static_cast<FriendsItemListCtrl*>(frame->GetItemList());
  const ItemIdVector before = m_data->Ids();
  ATL::CComPtr<IOrvixItem> first;
  m_data->ItemMgr()->GetItem(before[0], &first, false);
  ASSERT_TRUE(first);
  list->GetSelectSet()->Clear();
  list->GetSelectSet()->Select(first);
  LXMessage begin{};
  begin.words[0] = LXM_DRAGBEGIN;
  BOOL handled = FALSE;
  ASSERT_EQ(S_OK, list->OnBeginDrag(list->ThisElement(), &begin, 0, 0, &handled));
  EXPECT_TRUE(model->m_bContactsDrag);
  // The big grid refuses it.
  DWORD effect = 7;
  LXMessage over{};
  over.words[0] = LXM_DRAGOVER;
  over.words[LXDRAG_WORD_RESULT] = reinterpret_cast<LXWORD>(&effect);
  MRItemListCtrl* grid = Grid();
  (void)grid->OnDragOver(grid->ThisElement(), &over, 0, 0, &handled);
  EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_NONE), effect);
  (void)list->OnDragOver(list->ThisElement(), &over, 0, 0, &handled);
  EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_MOVE), effect);
  // Nothing is offered outside the screen.
  LXMessage out{};
  out.words[0] = LXM_DRAGOUT;
  EXPECT_EQ(S_OK, list->PrepareDragData(&out));
  EXPECT_EQ(0u, out.words[4]);
  // Dropped on the last contact: the first moves there, in the list only.
  RECT lastRect{};
  list->GetItemRect(2, &lastRect);
  RECT screen{};
  ASSERT_EQ(S_OK, list->GetScreenRect(&screen));
  LXMessage drop{};
  drop.words[0] = LXM_DROP;
  drop.words[LXDRAG_WORD_RESULT] = reinterpret_cast<LXWORD>(&effect);
  drop.words[LXDRAG_WORD_ORIGIN] = LXDRAG_ORIGIN_FRAMEWORK;
  drop.words[6] = static_cast<LXWORD>(screen.left + (lastRect.left + lastRect.right) / 2);
  drop.words[7] = static_cast<LXWORD>(screen.top + (lastRect.top + lastRect.bottom) / 2);
  ASSERT_EQ(S_OK, list->OnDrop(list->ThisElement(), &drop, 0, 0, &handled));
  ItemIdVector shown;
  frame->GetItemListLogic()->GetItemIds(&shown);
  EXPECT_NE(before, shown);
  EXPECT_EQ(before[0], shown[1]);
  EXPECT_EQ(before, m_data->Ids()) << "the new order is not stored";
  (void)list->OnEndDrag(list->ThisElement(), &begin, 0, 0, &handled);
  EXPECT_FALSE(model->m_bContactsDrag);
}

// A file another program drops on the big grid becomes a contact while the
// contacts are loaded and the messenger signed in; else it goes to the
// desktop folder.
TEST_F(FriendsFrameTest, AFileDroppedOnTheBigGridBecomesAContactWhenSignedIn) {
  Install();
  Contacts(1);
  FriendsFrame* frame = Start();
  ASSERT_NE(nullptr, frame);
  FriendsData* previous = FriendsData::InstanceIfCreated();
  ASSERT_EQ(nullptr, previous) << "the test's data is not the process's";
  fs::create_directories(HostPath(u"D:\\in"));
  std::ofstream(HostPath(u"D:\\in\\pal.lnk")) << "[Shortcut]\n";
  auto drop = [&] { return DropFromOutside(Grid(), {u"D:\\in\\pal.lnk"}, LXDROP_DATAOBJECT); };
  // The grid asks the process's contacts; they are loaded and signed in.
  FriendsData* process = FriendsData::GetInstance();
  (void)process->Init(nullptr, model.get());
  EXPECT_EQ(S_OK, drop());
  EXPECT_TRUE(fs::exists(HostPath(Folder() + u"pal.lnk")));
  EXPECT_FALSE(fs::exists(HostPath(std::u16string(kUserDesktop) + u"\\pal.lnk")));
  fs::remove(HostPath(Folder() + u"pal.lnk"));
  sim::presence::SetLoginStatus(1);
  EXPECT_EQ(S_OK, drop());
  EXPECT_FALSE(fs::exists(HostPath(Folder() + u"pal.lnk")));
  EXPECT_TRUE(fs::exists(HostPath(std::u16string(kUserDesktop) + u"\\pal.lnk"))) << "signed out: the desktop";
}

TEST_F(FriendsFrameTest, APressOnTheBigGridsBackgroundEndsTheContactsSelection) {
  Install();
  Contacts(2);
  FriendsData* process = FriendsData::GetInstance();
  (void)process->Init(window, model.get());
  FriendsFrame* frame = process->ContactsFrame();
  ASSERT_NE(nullptr, frame);
  ATL::CComPtr<IOrvixItem> cell;
  process->ItemMgr()->GetItem(process->Ids()[0], &cell, false);
  ASSERT_TRUE(cell);
  frame->GetItemList()->GetSelectSet()->Select(cell);
  ASSERT_EQ(1, frame->GetItemList()->GetSelectSet()->GetCount());
  MRItemListCtrl* grid = Grid();
  LXMessage press{};
  press.words[0] = LXM_LBUTTONDOWN;
  BOOL handled = FALSE;
  (void)grid->OnLButtonDown(grid->ThisElement(), &press, 0, 0, &handled);
  (void)::ReleaseCapture();
  EXPECT_EQ(0, frame->GetItemList()->GetSelectSet()->GetCount());
  process->ReleaseFrame();
}

// A fence dragged on the screen counts the contacts fence among its
// neighbours while the messenger is installed.
TEST_F(FriendsFrameTest, FencesSnapToTheContactsFence) {
  Install();
  ATL::CComPtr<IFencesFrame> fence = CreateFencesFrame(window, model.get());
  ASSERT_TRUE(fence);
  auto* frame = static_cast<FencesFrame*>(fence.p);
  frame->SetFenceId(1);
  ASSERT_EQ(S_OK, fence->SetRect(RECT{100, 100, 400, 500}));
  auto targets = [&] {
    RECT title{};
    EXPECT_EQ(S_OK, frame->TitleControl()->GetScreenRect(&title));
    const POINT grab{title.left + 50, title.top + 10};
    (void)sim::uikit::MouseMove(grab);
    (void)sim::uikit::LeftDown(grab);
    const size_t count = frame->SnapTargets().size();
    (void)sim::uikit::LeftUp(grab);
    return count;
  };
  const size_t without = targets();
  FriendsData* process = FriendsData::GetInstance();
  (void)process->Init(window, model.get());
  ASSERT_NE(nullptr, process->ContactsFrame());
  EXPECT_EQ(without + 4, targets()) << "four pairs for the contacts fence";
  (void)fence->Destroy();
  process->ReleaseFrame();
  EXPECT_EQ(nullptr, process->Frame());
}

}  // namespace
}  // namespace pandrel::test
