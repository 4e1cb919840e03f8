// The message page: the application list it fills, the 10 ms load, the
// mode radios and the list's enabled state, the idle refusal, pending row
// switches, what an apply writes and reports, the roaming callback, and the
// faults of the system's page: a pending row redrawn from the stored value
// by a reload or a callback, a callback that outlives the page.
#include "ConfigTestSupport.h"

#include "config/ConfigMessagePage.h"
#include "prefsync/prefsync_sim.h"
#include "sharedkit/ZRData.h"

namespace pandrel::test {
namespace {

// The page's numbers as they stand in its description, not as the page
// keeps them: roaming booleans 9 (system messages) and 10 (shares), roaming
// number 11 (the dynamic-message mode), application setting 6 (a row's
// switch), the 10 ms load and the even rows' fill.
constexpr DWORD kSystemBoolean = 9;
constexpr DWORD kShareBoolean = 10;
constexpr DWORD kModeNumber = 11;
constexpr DWORD kAppSwitchSetting = 6;
constexpr UINT kLoadDelay = 10;
constexpr DWORD kEvenRowFill = 0xFFEBEBEB;

struct App {
  DWORD id;
  bool installed;
  const char* needPush;  // null: missing
  const char* name;
  const char* logo;
};

class ConfigMessagePageTest : public ConfigFixture {
 protected:
  void SetUp() override {
    ConfigFixture::SetUp();
    sim::prefsync::Reset();
    (void)SetConfigPageMaker(ConfigPageBase::kMessage, &ConfigMessagePage::Make);
  }

  static void GiveApps(const std::vector<App>& apps) {
    std::vector<DWORD> ids;
    for (const App& app : apps) {
      ids.push_back(app.id);
      sim::infohub::SetAppInstalled(app.id, app.installed);
      if (app.needPush) sim::infohub::SetAppInfo(app.id, "needPush", app.needPush);
      if (app.name) sim::infohub::SetAppInfo(app.id, "name", app.name);
      if (app.logo) sim::infohub::SetAppInfo(app.id, "logo_48_url", app.logo);
    }
    sim::prefsync::SetRoamedApps(ids);
  }
  static void GiveFullApps(const std::vector<DWORD>& ids) {
    std::vector<App> apps;
    for (DWORD id : ids) apps.push_back({id, true, "1", "应用", "C:\\logo.png"});
    GiveApps(apps);
  }

  // Opens the settings centre on the message page and lets it load.
  ConfigMessagePage* OpenMessagePage() {
    Open(u"config_page_msg");
    AdvanceAndRun(kLoadDelay);
    return Page();
  }
  ConfigMessagePage* Page() {
    if (m_addin == nullptr) return nullptr;
    auto it = m_addin->Pages().find(ConfigPageBase::kMessage);
    return it == m_addin->Pages().end() ? nullptr : static_cast<ConfigMessagePage*>(it->second.get());
  }
  std::vector<ATL::CComPtr<ILXElement>> Rows() {
    std::vector<ATL::CComPtr<ILXElement>> rows;
    ATL::CComQIPtr<ILXFrame> list(Element(u"AppListCtrl"));
    LONG count = 0;
    if (!list || FAILED(list->GetChildCount(&count))) return rows;
    for (LONG i = 0; i < count; ++i) {
      ATL::CComPtr<ILXElement> row;
      if (SUCCEEDED(list->GetChildAt(i, &row))) rows.push_back(row);
    }
    return rows;
  }
  static ATL::CComPtr<ILXElement> Child(ILXElement* row, const char16_t* name) {
    ATL::CComPtr<ILXElement> child;
    if (row != nullptr) (void)row->GetChildElementByName(name, &child);
    return child;
  }
  static DWORD RowId(ILXElement* row) {
    ATL::CComPtr<IZRData> data;
    LONG id = 0;
    ATL::CComPtr<ILXElement> frame = Child(row, u"AppItemFrame");
    if (!frame || FAILED(frame->GetData(&data)) || !data || FAILED(data->GetInt(u"APPId", &id))) return 0;
    return static_cast<DWORD>(id);
  }
  static std::vector<DWORD> RowIds(const std::vector<ATL::CComPtr<ILXElement>>& rows) {
    std::vector<DWORD> ids;
    for (const auto& row : rows) ids.push_back(RowId(row));
    return ids;
  }
  static DWORD RowColor(ILXElement* row) {
    ATL::CComPtr<IUnknown> fill;
    DWORD color = 0;
    ATL::CComQIPtr<ILXFrame>(row)->GetBackground(&fill);
    ATL::CComQIPtr<ILXColorFill> colour(fill);
    if (colour) (void)colour->GetColor(&color);
    return color;
  }
  static bool Enabled(ILXElement* element) {
    BOOL enabled = FALSE;
    ATL::CComQIPtr<ILXFrame> frame(element);
    return frame && SUCCEEDED(frame->GetEnabled(&enabled)) && enabled;
  }
  static bool Hidden(ILXElement* element) {
    BOOL hidden = FALSE;
    ATL::CComQIPtr<ILXFrame>(element)->GetHidden(&hidden);
    return hidden != FALSE;
  }
  // The row shows the switch on: its pictures and labels agree.
  static std::optional<bool> RowShowsOn(ILXElement* row) {
    const bool on = Hidden(Child(row, u"ImgOpen")) && !Hidden(Child(row, u"ImgClose")) &&
                    Enabled(Child(row, u"StaOpen")) && !Enabled(Child(row, u"StaClose"));
    const bool off = !Hidden(Child(row, u"ImgOpen")) && Hidden(Child(row, u"ImgClose")) &&
                     !Enabled(Child(row, u"StaOpen")) && Enabled(Child(row, u"StaClose"));
    if (on == off) return std::nullopt;
    return on;
  }
  bool ClickIn(ILXElement* row, const char16_t* name) {
    ATL::CComPtr<ILXElement> label = Child(row, name);
    if (!label) return false;
    AdvanceAndRun(600);
    return sim::uikit::Click(Center(label));
  }
  // Flips the row's switch with the label that is enabled.
  bool FlipRow(ILXElement* row) {
    return ClickIn(row, Enabled(Child(row, u"StaClose")) ? u"StaClose" : u"StaOpen");
  }
  static std::map<DWORD, bool> Stored(const std::vector<DWORD>& ids) {
    std::map<DWORD, bool> out;
    for (DWORD id : ids) out[id] = DLW_stGetAppRoamBoolean(id, kAppSwitchSetting) != FALSE;
    return out;
  }
};

TEST_F(ConfigMessagePageTest, TheListHoldsTheInstalledPushCapableAppsInRoamedOrder) {
  GiveApps({
      {11, false, "1", "not installed", "a.png"},
      {12, true, "0", "no push", "a.png"},
      {13, true, "", "empty push", "a.png"},
      {14, true, nullptr, "missing push", "a.png"},
      {15, true, "1", nullptr, "a.png"},
      {16, true, "1", "no logo", nullptr},
      {22, true, "1", "second", "b.png"},
      {21, true, "10", "first", "c.png"},
      {22, true, "1", "second", "b.png"},
      {23, true, "1", "third", "d.png"},
  });
  OpenMessagePage();
  const auto rows = Rows();
  EXPECT_EQ(RowIds(rows), (std::vector<DWORD>{22, 21, 22, 23}));
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(RowColor(rows[i]), i % 2 == 0 ? kEvenRowFill : 0u);
  }
  ATL::CComQIPtr<ILXControl> name(Child(rows[1], u"StaAppName"));
  ATL::CComBSTR text;
  name->GetText(&text);
  EXPECT_EQ(std::u16string(text.m_str), u"first");
  // A reload replaces the rows.
  LogIn(LOGIN_STATUS_LOGGEDIN);
  ASSERT_TRUE(Page()->LoadValues(true));
  AdvanceAndRun(kLoadDelay);
  EXPECT_EQ(RowIds(Rows()), (std::vector<DWORD>{22, 21, 22, 23}));
}

TEST_F(ConfigMessagePageTest, WithoutTheRoamedListThePageWorksWithAnEmptyList) {
  struct Case {
    const char* what;
    bool known;
    bool slot;
  };
  for (const Case& c : {Case{"list not known", false, true}, Case{"entry missing", true, false}}) {
    SCOPED_TRACE(c.what);
    GiveFullApps({31, 32});
    if (!c.known) sim::prefsync::SetRoamedApps(std::nullopt);
    sim::prefsync::SetEntryEnabled(31, c.slot);
    SingletonRegistry::Shutdown();
    OpenMessagePage();
    EXPECT_TRUE(Rows().empty());
    const int changes = Changes();
    ASSERT_TRUE(Click(u"ChkSystemMsg"));
    EXPECT_EQ(Changes(), changes + 1);
    EXPECT_TRUE(Page()->IsChanged());
    sim::shellaid::ScriptMessageBox(7);
    ATL::CComQIPtr<ILXWin>(Window())->Close();
    sim::prefsync::Reset();
  }
}

TEST_F(ConfigMessagePageTest, ValuesAppearTenMillisecondsAfterTheLoad) {
  sim::infohub::SetRoamBooleanDefault(kSystemBoolean, true);
  sim::infohub::SetRoamNumberDefault(kModeNumber, 2);
  GiveFullApps({41});
  Open(u"config_page_msg");
  AdvanceAndRun(kLoadDelay - 1);
  EXPECT_FALSE(Ticked(u"ChkSystemMsg"));
  EXPECT_TRUE(Rows().empty());
  AdvanceAndRun(1);
  EXPECT_TRUE(Ticked(u"ChkSystemMsg"));
  EXPECT_TRUE(Ticked(u"RdiDynMsgInceptPart"));
  EXPECT_EQ(Rows().size(), 1u);
}

TEST_F(ConfigMessagePageTest, APageDestroyedBeforeItsLoadDoesNothing) {
  GiveFullApps({41});
  auto page = std::make_unique<ConfigMessagePage>(nullptr);
  ATL::CComPtr<ILXFrame> parent;
  ASSERT_TRUE(SUCCEEDED(Util::LX::CreateObject(uikit::clsid::Frame, __uuidof(ILXFrame),
                                               reinterpret_cast<void**>(&parent))));
  ASSERT_TRUE(page->Create(parent));
  page.reset();
  EXPECT_EQ(ConfigMessagePage::Live(), nullptr);
  AdvanceAndRun(50);
  LONG count = 0;
  ATL::CComPtr<ILXElement> list;
  ASSERT_TRUE(SUCCEEDED(parent->GetChildElementByName(u"AppListCtrl", &list)));
  ATL::CComQIPtr<ILXFrame>(list)->GetChildCount(&count);
  EXPECT_EQ(count, 0);
  (void)parent->Destroy();
}

TEST_F(ConfigMessagePageTest, TheModeEnablesTheListAtOnce) {
  sim::infohub::SetRoamNumberDefault(kModeNumber, 1);
  GiveFullApps({41});
  OpenMessagePage();
  EXPECT_TRUE(Ticked(u"RdiDynMsgInceptAll"));
  EXPECT_FALSE(Enabled(Element(u"AppListCtrl")));
  EXPECT_FALSE(Enabled(Element(u"ScrollviewAppList")));
  const int changes = Changes();
  ASSERT_TRUE(Click(u"RdiDynMsgInceptPart"));
  EXPECT_EQ(Changes(), changes + 1);
  EXPECT_TRUE(Enabled(Element(u"AppListCtrl")));
  EXPECT_TRUE(Enabled(Element(u"ScrollviewAppList")));
  EXPECT_FALSE(Ticked(u"RdiDynMsgInceptAll"));
  EXPECT_EQ(Page()->GetDynMsgMode(), 2u);
  // The ticked radio clicked again is no change.
  ASSERT_TRUE(Click(u"RdiDynMsgInceptPart"));
  EXPECT_EQ(Changes(), changes + 1);
  ASSERT_TRUE(Click(u"RdiDynMsgShieldAll"));
  EXPECT_FALSE(Enabled(Element(u"AppListCtrl")));
  EXPECT_EQ(Page()->GetDynMsgMode(), 0u);
}

TEST_F(ConfigMessagePageTest, WhileIdleBoxesAndRadiosArePutBackAndRowsAccepted) {
  sim::infohub::SetRoamNumberDefault(kModeNumber, 2);
  GiveFullApps({41});
  OpenMessagePage();
  LogIn(LOGIN_STATUS_NOTLOGIN);
  for (const char16_t* name : {u"ChkSystemMsg", u"ChkShareMsg", u"RdiDynMsgShieldAll", u"RdiDynMsgInceptAll"}) {
    SCOPED_TRACE(std::string(name, name + 6));
    sim::shellaid::Reset();
    const bool before = Ticked(name);
    const int changes = Changes();
    ASSERT_TRUE(Click(name));
    EXPECT_EQ(Ticked(name), before);
    EXPECT_TRUE(Ticked(u"RdiDynMsgInceptPart"));
    EXPECT_TRUE(Enabled(Element(u"AppListCtrl")));
    EXPECT_EQ(Changes(), changes);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"登录后才能修改此项设置。"});
    EXPECT_FALSE(Page()->IsChanged());
  }
  const int changes = Changes();
  ASSERT_TRUE(FlipRow(Rows()[0]));
  EXPECT_EQ(Changes(), changes + 1);
  EXPECT_EQ(Page()->Pending().size(), 1u);
}

TEST_F(ConfigMessagePageTest, ARowSwitchedTwiceLeavesNothingPending) {
  sim::infohub::SetRoamNumberDefault(kModeNumber, 2);
  GiveFullApps({41, 42});
  OpenMessagePage();
  ATL::CComPtr<ILXElement> row = Rows()[1];
  EXPECT_EQ(RowShowsOn(row), false);
  ASSERT_TRUE(ClickIn(row, u"StaClose"));
  EXPECT_EQ(RowShowsOn(row), true);
  EXPECT_EQ(Page()->Pending(), (std::map<DWORD, bool>{{42, true}}));
  EXPECT_TRUE(Page()->IsChanged());
  ASSERT_TRUE(ClickIn(row, u"StaOpen"));
  EXPECT_EQ(RowShowsOn(row), false);
  EXPECT_TRUE(Page()->Pending().empty());
  EXPECT_FALSE(Page()->IsChanged());
  // The boxes and the mode against the stored values.
  ASSERT_TRUE(Click(u"ChkShareMsg"));
  EXPECT_TRUE(Page()->IsChanged());
  ASSERT_TRUE(Click(u"ChkShareMsg"));
  EXPECT_FALSE(Page()->IsChanged());
  ASSERT_TRUE(Click(u"RdiDynMsgInceptAll"));
  EXPECT_TRUE(Page()->IsChanged());
  ASSERT_TRUE(Click(u"RdiDynMsgInceptPart"));
  EXPECT_FALSE(Page()->IsChanged());
}

TEST_F(ConfigMessagePageTest, AnUnchangedPageWritesAndReportsNothing) {
  OpenMessagePage();
  NewReports();
  sim::infohub::SetRoamBooleanDefault(kSystemBoolean, false);
  ASSERT_TRUE(Page()->Apply());
  EXPECT_TRUE(NewReports().empty());
  // Nothing written: a new default still shows through.
  sim::infohub::SetRoamBooleanDefault(kSystemBoolean, true);
  EXPECT_TRUE(DLW_stGetRoamBoolean(kSystemBoolean));
}

TEST_F(ConfigMessagePageTest, ApplyAfterARowSwitchWritesTheControlsAndTheModeReport) {
  struct Case {
    DWORD mode;
    std::vector<std::string> reports;
  };
  for (const Case& c : {Case{0, {"0x8001ce0"}}, Case{1, {}}, Case{2, {"0x8001ce1"}}}) {
    SCOPED_TRACE(c.mode);
    DLW_stSetRoamNumber(kModeNumber, static_cast<LONG>(c.mode));
    DLW_stSetRoamBoolean(kSystemBoolean, TRUE);
    DLW_stSetRoamBoolean(kShareBoolean, FALSE);
    for (DWORD id : {51u, 52u, 53u}) DLW_stSetAppRoamBoolean(id, kAppSwitchSetting, FALSE);
    GiveFullApps({53, 51, 52});
    OpenMessagePage();
    // Rows switched through the page's handler: the list is disabled in
    // modes 0 and 1.
    for (size_t i : {0u, 1u}) (void)Page()->OnEvent(LXE_CLICK, Child(Rows()[i], u"StaClose"), nullptr);
    // Changed behind the page: Apply writes what the controls show.
    DLW_stSetRoamBoolean(kShareBoolean, TRUE);
    DLW_stSetRoamNumber(kModeNumber, 7);
    NewReports();
    ASSERT_TRUE(Page()->Apply());
    EXPECT_EQ(NewReports(), c.reports);
    EXPECT_TRUE(Page()->Pending().empty());
    EXPECT_EQ(Stored({51, 52, 53}), (std::map<DWORD, bool>{{51, true}, {52, false}, {53, true}}));
    EXPECT_TRUE(DLW_stGetRoamBoolean(kSystemBoolean));
    EXPECT_FALSE(DLW_stGetRoamBoolean(kShareBoolean));
    EXPECT_EQ(DLW_stGetRoamNumber(kModeNumber), c.mode);
    ATL::CComQIPtr<ILXWin>(Window())->Close();
    RunUntilIdle();
  }
}

TEST_F(ConfigMessagePageTest, TheSwitchBoxesReportWhenTurnedOn) {
  OpenMessagePage();
  ASSERT_TRUE(Click(u"ChkSystemMsg"));
  ASSERT_TRUE(Click(u"ChkShareMsg"));
  NewReports();
  ASSERT_TRUE(Page()->Apply());
  EXPECT_EQ(NewReports(), (std::vector<std::string>{"0x8001cd0", "0x8001cd1", "0x8001ce0"}));
  EXPECT_TRUE(DLW_stGetRoamBoolean(kSystemBoolean));
  EXPECT_TRUE(DLW_stGetRoamBoolean(kShareBoolean));
}

TEST_F(ConfigMessagePageTest, TheRoamingCallbackRedrawsTheFirstRowOfTheId) {
  GiveFullApps({61, 62, 61});
  OpenMessagePage();
  struct Case {
    DWORD id;
    DWORD index;
    std::vector<std::optional<bool>> shown;
  };
  const Case cases[] = {
      {61, 5, {false, false, false}},
      {99, 6, {false, false, false}},
      {61, 6, {true, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.id << "/" << c.index);
    DLW_stSetAppRoamBoolean(c.id, c.index, TRUE);
    RunUntilIdle();
    std::vector<std::optional<bool>> shown;
    for (const auto& row : Rows()) shown.push_back(RowShowsOn(row));
    EXPECT_EQ(shown, c.shown);
  }
}

TEST_F(ConfigMessagePageTest, APendingRowKeepsShowingItsSwitchOverReloadsAndCallbacks) {
  struct Case {
    const char* what;
    std::function<void(ConfigMessagePageTest&)> between;
  };
  const Case cases[] = {
      {"login reload",
       [](ConfigMessagePageTest& t) {
         t.LogIn(LOGIN_STATUS_OFFLINE);
         t.LogIn(LOGIN_STATUS_LOGGEDIN);
         RunUntilIdle();
         AdvanceAndRun(1000);
       }},
      {"roaming callback",
       [](ConfigMessagePageTest&) {
         (void)sim::infohub::NotifyAppRoamSettingChanged(71, kAppSwitchSetting);
         RunUntilIdle();
       }},
  };
  sim::infohub::SetRoamNumberDefault(kModeNumber, 2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GiveFullApps({71});
    OpenMessagePage();
    ASSERT_TRUE(ClickIn(Rows()[0], u"StaClose"));
    c.between(*this);
    ASSERT_EQ(Rows().size(), 1u);
    EXPECT_EQ(RowShowsOn(Rows()[0]), true);
    // The next click cancels the change.
    ASSERT_TRUE(FlipRow(Rows()[0]));
    EXPECT_TRUE(Page()->Pending().empty());
    ASSERT_TRUE(FlipRow(Rows()[0]));
    ASSERT_TRUE(Page()->Apply());
    EXPECT_EQ(Stored({71}), (std::map<DWORD, bool>{{71, true}}));
    ATL::CComQIPtr<ILXWin>(Window())->Close();
    DLW_stSetAppRoamBoolean(71, kAppSwitchSetting, FALSE);
    RunUntilIdle();
  }
}

TEST_F(ConfigMessagePageTest, ACallbackPostedAsTheWindowClosesFindsNoPage) {
  GiveFullApps({81});
  OpenMessagePage();
  ASSERT_NE(ConfigMessagePage::Live(), nullptr);
  (void)sim::infohub::NotifyAppRoamSettingChanged(81, kAppSwitchSetting);
  ATL::CComQIPtr<ILXWin>(Window())->Close();
  ASSERT_EQ(Window(), nullptr);
  EXPECT_EQ(ConfigMessagePage::Live(), nullptr);
  RunUntilIdle();
  EXPECT_EQ(sim::infohub::AppRoamSettingCallbackCount(), 0u);
}

TEST_F(ConfigMessagePageTest, TheSettingsCentreSwitchesBetweenItsPages) {
  GiveFullApps({91});
  Open();
  ASSERT_TRUE(Click(u"TabBtnMessage"));
  AdvanceAndRun(kLoadDelay);
  ASSERT_NE(Page(), nullptr);
  EXPECT_TRUE(Visible(Element(u"PageMessage")));
  EXPECT_FALSE(Visible(Element(u"PageGeneral")));
  ASSERT_TRUE(Click(u"TabBtnGeneral"));
  EXPECT_FALSE(Visible(Element(u"PageMessage")));
  EXPECT_TRUE(Visible(Element(u"PageGeneral")));
}

}  // namespace
}  // namespace pandrel::test
