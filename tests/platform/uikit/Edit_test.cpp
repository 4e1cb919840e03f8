// The framework's edit: typing, Backspace and Delete, the selection, the
// styles, the length limit counted in an encoding's bytes, the order of its
// listeners around its own handling, and the focus.
#include "UikitTestSupport.h"

#include <cstring>
#include <iterator>

#include "uikit/LXEdit.h"
#include "winapi/input.h"
#include "winapi/richedit.h"

namespace uikit_test {
namespace {

// Gives each test a new edit inside the panel of a loaded test window, already holding the focus,
// so the tests can send keys without clicking first. Text set in one test does not reach another.
class EditTest : public UikitTest {
 protected:
  void SetUp() override {
    UikitTest::SetUp();
    window = Load(u"testwin.xml|mainwnd");
    ASSERT_TRUE(window);
    ASSERT_EQ(S_OK, Util::LX::CreateObject(uikit::clsid::Edit, __uuidof(ILXEdit),
                                           reinterpret_cast<void**>(&edit)));
    // The edit is made from its class id rather than by the layout, so its parent, name and
    // rectangle are set by hand. The rectangle makes it 100 wide and 22 high.
    ASSERT_EQ(S_OK, edit->Create(Child(window, u"panel"), 0));
    ASSERT_EQ(S_OK, edit->SetName(u"edit"));
    ASSERT_EQ(S_OK, edit->SetRect(RECT{20, 200, 120, 222}));
    ASSERT_EQ(S_OK, edit->SetFocus());
  }
  void TearDown() override {
    // TearDown also runs when an ASSERT stopped SetUp early, so the edit may be null here. It is
    // destroyed and released before the base class takes down what the window stands on.
    if (edit) (void)edit->Destroy();
    edit.Release();
    UikitTest::TearDown();
  }
  // A null BSTR counts as empty text, so callers can compare with u"" whichever form GetText
  // returns. The check inside is an EXPECT because an ASSERT cannot be used in a function that
  // returns a value.
  std::u16string Text() {
    CComBSTR text;
    EXPECT_EQ(S_OK, edit->GetText(&text));
    return text.m_str ? std::u16string(text.m_str) : std::u16string();
  }

  CComPtr<ILXElement> window;
  CComPtr<ILXEdit> edit;
};

TEST_F(EditTest, TypingBackspaceDeleteAndTheSelection) {
  struct Step {
    const char* name;
    std::function<void(ILXEdit*)> act;
    std::u16string text;
  };
  // The steps share one edit and are not reset, so each text follows from the one before. From
  // "hell", Home and Delete leave "ell" with the caret at 0; Right moves it to 1, and X goes in
  // there, giving "eXll". A new step in the middle changes what all later ones must expect.
  const std::vector<Step> steps{
      {"type", [](ILXEdit*) { sim::uikit::TypeText(u"hello"); }, u"hello"},
      {"backspace", [](ILXEdit*) { sim::uikit::KeyDown(VK_BACK); }, u"hell"},
      {"home, delete", [](ILXEdit*) { sim::uikit::KeyDown(VK_HOME); sim::uikit::KeyDown(VK_DELETE); }, u"ell"},
      {"right, type", [](ILXEdit*) { sim::uikit::KeyDown(VK_RIGHT); sim::uikit::Char(u'X'); }, u"eXll"},
      {"select all, type", [](ILXEdit* e) { e->SelectAll(); sim::uikit::Char(u'n'); }, u"n"},
      {"control characters", [](ILXEdit*) { sim::uikit::Char(u'\r'); sim::uikit::Char(0x1B); }, u"n"},
      {"select all, delete", [](ILXEdit* e) { e->SelectAll(); sim::uikit::KeyDown(VK_DELETE); }, u""},
      {"backspace on nothing", [](ILXEdit*) { sim::uikit::KeyDown(VK_BACK); }, u""},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.act(edit);
    EXPECT_EQ(step.text, Text());
  }
}

TEST_F(EditTest, SetTextPutsTheCaretAtTheEndAndSelectAllSelectsEverything) {
  ASSERT_EQ(S_OK, edit->SetText(u"abc"));
  LONG start = -1, end = -1;
  ASSERT_EQ(S_OK, edit->GetSel(&start, &end));
  // Equal start and end mean a bare caret with nothing selected, here behind the third character.
  EXPECT_EQ(3, start);
  EXPECT_EQ(3, end);
  ASSERT_EQ(S_OK, edit->SelectAll());
  ASSERT_EQ(S_OK, edit->GetSel(&start, &end));
  EXPECT_EQ(0, start);
  EXPECT_EQ(3, end);
}

// 16 bytes of GBK: 16 ASCII letters or 8 Chinese characters; a character GBK
// cannot hold is refused, never counted as nothing.
TEST_F(EditTest, TheLengthLimitCountsTheBytesOfTheEncoding) {
  ASSERT_EQ(S_OK, edit->SetLimitEncoding(u"GBK"));
  ASSERT_EQ(S_OK, edit->SetLimitText(16));
  struct Row {
    const char* name;
    std::u16string typed;
    std::u16string kept;
  };
  // Each row but the last types past the limit. Nine Chinese characters need 18 bytes, so the
  // ninth is dropped; "ab" and seven of them take 2 + 14 = 16, which leaves no room for "cd". In
  // the last row the two refused characters do not stop the "b" typed after them.
  const Row rows[] = {
      {"sixteen letters fit", u"abcdefghijklmnopq", u"abcdefghijklmnop"},
      {"eight Chinese characters fit", u"\u4E2D\u6587\u540D\u5B57\u4E2D\u6587\u540D\u5B57\u4E5D",
       u"\u4E2D\u6587\u540D\u5B57\u4E2D\u6587\u540D\u5B57"},
      {"mixed", u"ab\u4E2D\u6587\u540D\u5B57\u4E2D\u6587\u540Dcd", u"ab\u4E2D\u6587\u540D\u5B57\u4E2D\u6587\u540D"},
      {"characters GBK cannot hold", u"a\u0E01\u0E02b", u"ab"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The limit applies to the whole text, so what the last row left would use up the room of this
    // one.
    ASSERT_EQ(S_OK, edit->SetText(u""));
    sim::uikit::TypeText(row.typed);
    EXPECT_EQ(row.kept, Text());
  }
  ASSERT_EQ(S_OK, edit->SetText(u""));
  // S_FALSE is a success code, so a caller testing only with SUCCEEDED would not notice the
  // refusal.
  EXPECT_EQ(S_FALSE, edit->ReplaceSel(u"\u0E01"));
  EXPECT_EQ(S_OK, edit->ReplaceSel(u"\u4E2D"));
  EXPECT_EQ(E_INVALIDARG, edit->SetLimitEncoding(u"NO-SUCH-ENCODING"));
}

TEST_F(EditTest, StylesCentreTheText) {
  ASSERT_EQ(S_OK, edit->SetEditStyle(ES_CENTER | ES_AUTOHSCROLL));
  DWORD style = 0, format = 0;
  ASSERT_EQ(S_OK, edit->GetEditStyle(&style));
  // ES_CENTER is 0x1 and ES_AUTOHSCROLL is 0x80; both must come back.
  EXPECT_EQ(static_cast<DWORD>(0x81), style);
  ASSERT_EQ(S_OK, edit->GetTextFormat(&format));
  EXPECT_TRUE(format & 0x1) << "DT_CENTER";
}

// Plain-text mode is the only one; the character format's face and size
// become the font the text is painted with, and are read back.
TEST_F(EditTest, RichEditMessagesSetPlainTextAndTheFacesAndSize) {
  struct Mode {
    WPARAM mode;
    LRESULT result;
  };
  for (const Mode& row : {Mode{TM_PLAINTEXT, 0}, Mode{TM_PLAINTEXT | TM_MULTILEVELUNDO | TM_MULTICODEPAGE, 0},
                          Mode{TM_RICHTEXT, E_INVALIDARG}, Mode{0x100, E_INVALIDARG}}) {
    SCOPED_TRACE(row.mode);
    // Starts at -1 so that a result left unwritten cannot pass for the 0 of an accepted mode. A
    // refused mode is told through this result, while the call itself still returns S_OK.
    LRESULT result = -1;
    ASSERT_EQ(S_OK, edit->SendEditMessage(EM_SETTEXTMODE, row.mode, 0, &result));
    EXPECT_EQ(result, row.result);
  }

  CHARFORMATW format;
  // The pattern ensures that the fields checked below match only if the message wrote them, cbSize
  // included.
  std::memset(&format, 0xCC, sizeof(format));
  LRESULT result = 0;
  ASSERT_EQ(S_OK, edit->SendEditMessage(EM_GETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format), &result));
  // The fields take 24 + 2 + 64 = 90 bytes, padded to 92 for alignment.
  EXPECT_EQ(format.cbSize, 92u);
  EXPECT_EQ(static_cast<DWORD>(result), static_cast<DWORD>(CFM_FACE | CFM_SIZE));
  EXPECT_EQ(std::u16string(format.szFaceName), u"Tahoma");
  // Heights are in twips, twenty to a point, so 180 is 9 points.
  EXPECT_EQ(format.yHeight, 180);

  // A face filling the whole record without a terminator is cut, not read past.
  format.dwMask = CFM_FACE | CFM_SIZE;
  format.yHeight = 320;
  std::fill(std::begin(format.szFaceName), std::end(format.szFaceName), u'F');
  // cbSize still holds the 92 from the answer above; a record with another size is ignored, as
  // shown further down.
  ASSERT_EQ(S_OK, edit->SendEditMessage(EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&format), &result));
  EXPECT_EQ(result, 1);
  CComPtr<ILXFont> font;
  ASSERT_EQ(S_OK, edit->GetFont(&font));
  ASSERT_TRUE(font);
  CComBSTR face;
  DOUBLE points = 0;
  ASSERT_EQ(S_OK, font->GetFaceName(&face));
  ASSERT_EQ(S_OK, font->GetPointSize(&points));
  // The field has 32 units and one goes to the terminator, so 31 letters remain. The 320 twips
  // become 16 points.
  EXPECT_EQ(std::u16string(face.m_str), std::u16string(31, u'F'));
  EXPECT_EQ(points, 16.0);

  // Only the size: the face stays; a record of another size changes nothing.
  format.dwMask = CFM_SIZE;
  format.yHeight = 240;
  ASSERT_EQ(S_OK, edit->SendEditMessage(EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&format), &result));
  format.cbSize = 60;
  format.yHeight = 400;
  ASSERT_EQ(S_OK, edit->SendEditMessage(EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&format), &result));
  EXPECT_EQ(result, 0);
  CHARFORMATW back{};
  ASSERT_EQ(S_OK, edit->SendEditMessage(EM_GETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&back), &result));
  // The height is still the 240 of the accepted record, not the 400 of the one refused for its
  // size.
  EXPECT_EQ(back.yHeight, 240);
  EXPECT_EQ(std::u16string(back.szFaceName), std::u16string(31, u'F'));

  // Here the call itself fails, unlike a refused mode, which is reported in the result.
  EXPECT_EQ(E_NOTIMPL, edit->SendEditMessage(WM_USER + 1, 0, 0, &result));
  EXPECT_EQ(E_POINTER, edit->SendEditMessage(EM_GETTEXTMODE, 0, 0, nullptr));
}

// A listener on the edit hears 201 and 203 before and after the edit's own
// handling; a first hook that takes the character keeps it from the edit.
TEST_F(EditTest, ListenersHearKeysAroundTheEditsOwnHandling) {
  CComPtr<MessageRecorder> recorder = Make<MessageRecorder>();
  std::vector<std::string> log;
  std::vector<std::u16string> textsBefore;
  recorder->log = &log;
  ASSERT_EQ(S_OK, As<ILXMessageSupporter>(edit)->AttachMessageListener(recorder));
  sim::uikit::Char(u'a');
  EXPECT_EQ((std::vector<std::string>{"before 201", "after 201"}), log);
  EXPECT_EQ(u"a", Text());
  // From here the recorder takes LXM_CHAR in its first hook, so the "b" never gets into the text.
  recorder->handleBefore = LXM_CHAR;
  sim::uikit::Char(u'b');
  EXPECT_EQ(u"a", Text());
  log.clear();
  // A key down is another message than the one the recorder takes, so Backspace still reaches the
  // edit and removes the "a".
  sim::uikit::KeyDown(VK_BACK);
  EXPECT_EQ((std::vector<std::string>{"before 203", "after 203"}), log);
  EXPECT_EQ(u"", Text());
}

TEST_F(EditTest, APressFocusesItAndFocusLossIsMessage1003WithZero) {
  CComPtr<MessageRecorder> recorder = Make<MessageRecorder>();
  ASSERT_EQ(S_OK, As<ILXMessageSupporter>(edit)->AttachMessageListener(recorder));
  // SetUp already gave the edit the focus; it is dropped first so that only the click can bring it
  // back.
  ASSERT_EQ(S_OK, edit->KillFocus());
  BOOL focused = TRUE;
  ASSERT_EQ(S_OK, edit->HasFocus(&focused));
  EXPECT_FALSE(focused);
  ASSERT_TRUE(sim::uikit::Click(Center(edit)));
  ASSERT_EQ(S_OK, edit->HasFocus(&focused));
  EXPECT_TRUE(focused);
  ASSERT_EQ(S_OK, As<ILXControl>(Child(window, u"okbutton"))->SetFocus());
  bool lost = false;
  for (const auto& m : recorder->messages) lost = lost || (m.id == LXM_FOCUSCHANGE && m.before);
  EXPECT_TRUE(lost);
}

TEST_F(EditTest, ALayoutNamesTheEditByItsTag) {
  CComPtr<ILXElement> box;
  ASSERT_EQ(S_OK, Util::LX::RawCreateLXElementByXtml(u"platformxtml:edit.xml|box", &box, nullptr, nullptr, 0));
  // The query leaves the pointer null if the element is no edit, so the check below tests its type
  // as well as its presence.
  CComQIPtr<ILXEdit> named(Child(box, u"appname"));
  EXPECT_TRUE(named);
}

}  // namespace
}  // namespace uikit_test

namespace uikit_test {
namespace {

// Event 672 tells the focus and every change of the text; the hint shows
// only while the edit is empty and is never its text.
TEST_F(EditTest, NotificationsAndTheHint) {
  CComPtr<EventRecorder> notes = Make<EventRecorder>();
  CComQIPtr<ILXEventSupporter> events(edit);
  ASSERT_EQ(S_OK, events->AddEventListener(LXE_EDITNOTIFY, notes));
  // Returns the codes heard since the last call, in order, and empties the recorder so that each
  // step is compared with its own events only. An event without readable data counts as 0 and so
  // still shows up as a mismatch.
  const auto codes = [&notes] {
    std::vector<DWORD> out;
    for (const EventRecord& e : notes->events) {
      CComQIPtr<IZRData> data(e.argument);
      DWORD code = 0;
      if (data) (void)data->GetDword(u"dwNotify", &code);
      out.push_back(code);
    }
    notes->events.clear();
    return out;
  };
  struct Step {
    const char* what;
    std::function<void()> act;
    std::vector<DWORD> codes;
  };
  // The order matters: "the same text" needs the SetText before it, and the focus must be lost
  // before it can be gained. Typing "ab" tells one change per character. Clear leaves the edit
  // empty for the hint check after the loop.
  const Step steps[] = {
      {"typing", [] { sim::uikit::TypeText(u"ab"); }, {LXEN_CHANGE, LXEN_CHANGE}},
      {"a caret key", [] { sim::uikit::KeyDown(VK_LEFT); sim::uikit::KeyUp(VK_LEFT); }, {}},
      {"Backspace", [] { sim::uikit::KeyDown(VK_BACK); sim::uikit::KeyUp(VK_BACK); }, {LXEN_CHANGE}},
      {"SetText", [this] { (void)edit->SetText(u"xyz"); }, {LXEN_CHANGE}},
      {"the same text", [this] { (void)edit->SetText(u"xyz"); }, {}},
      {"Clear", [this] { (void)edit->Clear(); }, {LXEN_CHANGE}},
      {"focus lost", [this] { (void)edit->KillFocus(); }, {LXEN_KILLFOCUS}},
      {"focus gained", [this] { (void)edit->SetFocus(); }, {LXEN_SETFOCUS}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    EXPECT_EQ(codes(), step.codes);
  }
  ASSERT_EQ(S_OK, edit->SetHintText(u"搜索"));
  CComBSTR hint;
  ASSERT_EQ(S_OK, edit->GetHintText(&hint));
  EXPECT_EQ(std::u16string(hint.m_str), u"搜索");
  EXPECT_EQ(Text(), u"");
  // The class id the system's windows ask for makes the same edit.
  CComPtr<ILXEdit> other;
  // The class id is passed as the interface id too, so the object must answer to it, and the
  // pointer it returns is used as an ILXEdit.
  ASSERT_EQ(S_OK, Util::LX::CreateObject(uikit::clsid::EditControl, uikit::clsid::EditControl,
                                         reinterpret_cast<void**>(&other)));
  EXPECT_TRUE(other);
}

}  // namespace
}  // namespace uikit_test
