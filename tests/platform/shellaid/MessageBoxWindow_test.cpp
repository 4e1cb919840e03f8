// The message boxes as a user meets them: a modal window over its owner,
// answered by pointer presses and keys given through the framework's input
// path at screen points.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "pixmill/pixmill.h"
#include "pixmill/pixmill_sim.h"
#include "shellaid/shellaid.h"
#include "shellaid/shellaid_sim.h"
#include "support/PlatformFixture.h"
#include "uikit/uikit_render_sim.h"
#include "uikit/uikit_sim.h"
#include "winapi/input.h"
#include "winapi/sysmetrics.h"
#include "winapi/window.h"

namespace {

using sim::shellaid::ShownMessageBox;

std::vector<UINT>* g_ownerInput = nullptr;

LRESULT CALLBACK OwnerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if ((message == WM_LBUTTONDOWN || message == WM_KEYDOWN) && g_ownerInput) g_ownerInput->push_back(message);
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

POINT CentreOf(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

class MessageBoxWindowTest : public pandrel::test::PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    g_ownerInput = &m_ownerInput;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = OwnerProc;
    wc.lpszClassName = u"BoxOwner";
    ASSERT_NE(RegisterClassExW(&wc), 0);
    m_owner = CreateWindowExW(0, u"BoxOwner", u"owner", WS_POPUP | WS_VISIBLE, 100, 100, 800, 600, nullptr, nullptr,
                              nullptr, nullptr);
    ASSERT_NE(m_owner, nullptr);
    (void)SetActiveWindow(m_owner);
    (void)SetFocus(m_owner);
  }
  void TearDown() override {
    sim::shellaid::SetMessageBoxHook(nullptr);
    g_ownerInput = nullptr;
    PlatformFixture::TearDown();
  }

  // Shows a box over the owner; `whileUp` acts on it as a user would.
  int Show(UINT type, const std::function<void(const ShownMessageBox&)>& whileUp, const char* text = "要继续吗？") {
    sim::shellaid::SetMessageBoxHook([&](const sim::shellaid::MessageBoxRecord&) {
      const auto boxes = sim::shellaid::ShownMessageBoxes();
      ASSERT_FALSE(boxes.empty());
      whileUp(boxes.back());
    });
    const int answer = shellaid::ShowMessageBox(m_owner, text, "提示", type);
    sim::shellaid::SetMessageBoxHook(nullptr);
    return answer;
  }

  static const sim::shellaid::ShownButton* Button(const ShownMessageBox& box, int id) {
    for (const auto& button : box.buttons) {
      if (button.id == id) return &button;
    }
    return nullptr;
  }

  static void Press(UINT vk) {
    (void)sim::uikit::KeyDown(vk);
    (void)sim::uikit::KeyUp(vk);
  }

  HWND m_owner = nullptr;
  std::vector<UINT> m_ownerInput;
};

struct TypeCase {
  UINT type;
  std::vector<int> ids;
  std::vector<std::u16string> labels;
  int defaultId;
  int escapeAnswer;  // 0: Escape leaves the box up
};

TEST_F(MessageBoxWindowTest, EachTypeShowsItsButtonsAndItsDefaultAndEscapeAnswers) {
  const std::vector<TypeCase> cases = {
      {MB_OK | MB_ICONINFORMATION, {IDOK}, {u"确定"}, IDOK, IDOK},
      {MB_OKCANCEL | MB_ICONWARNING, {IDOK, IDCANCEL}, {u"确定", u"取消"}, IDOK, IDCANCEL},
      {MB_OKCANCEL | MB_DEFBUTTON2, {IDOK, IDCANCEL}, {u"确定", u"取消"}, IDCANCEL, IDCANCEL},
      {MB_YESNO | MB_ICONQUESTION, {IDYES, IDNO}, {u"是", u"否"}, IDYES, IDNO},
      {MB_YESNOCANCEL | MB_DEFBUTTON3, {IDYES, IDNO, IDCANCEL}, {u"是", u"否", u"取消"}, IDCANCEL, IDCANCEL},
      {MB_RETRYCANCEL | MB_ICONERROR, {IDRETRY, IDCANCEL}, {u"重试", u"取消"}, IDRETRY, IDCANCEL},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, {IDABORT, IDRETRY, IDIGNORE}, {u"中止", u"重试", u"忽略"}, IDRETRY, 0},
      // A default beyond the buttons falls back on the first.
      {MB_YESNO | MB_DEFBUTTON4, {IDYES, IDNO}, {u"是", u"否"}, IDYES, IDNO},
  };
  for (const TypeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "type 0x" << std::hex << c.type);
    const int answer = Show(c.type, [&](const ShownMessageBox& box) {
      std::vector<int> ids;
      std::vector<std::u16string> labels;
      for (const auto& button : box.buttons) {
        ids.push_back(button.id);
        labels.push_back(button.label);
      }
      EXPECT_EQ(ids, c.ids);
      EXPECT_EQ(labels, c.labels);
      EXPECT_EQ(box.defaultButton, c.defaultId);
      EXPECT_EQ(box.focusedButton, c.defaultId);
      Press(VK_ESCAPE);
      if (c.escapeAnswer == 0) {
        // Still up: a click on its first button answers it.
        ASSERT_EQ(sim::shellaid::ShownMessageBoxes().size(), 1u);
        (void)sim::uikit::Click(CentreOf(box.buttons.front().rect));
      }
    });
    EXPECT_EQ(answer, c.escapeAnswer != 0 ? c.escapeAnswer : c.ids.front());
    EXPECT_TRUE(sim::shellaid::ShownMessageBoxes().empty());
  }
}

TEST_F(MessageBoxWindowTest, AClickOnAButtonAnswersItsId) {
  for (int id : {IDYES, IDNO, IDCANCEL}) {
    const int answer = Show(MB_YESNOCANCEL, [&](const ShownMessageBox& box) {
      const auto* button = Button(box, id);
      ASSERT_NE(button, nullptr);
      (void)sim::uikit::Click(CentreOf(button->rect));
    });
    EXPECT_EQ(answer, id);
  }
}

TEST_F(MessageBoxWindowTest, APressThatLeavesItsButtonAnswersNothing) {
  const int answer = Show(MB_OKCANCEL, [&](const ShownMessageBox& box) {
    (void)sim::uikit::LeftDown(CentreOf(Button(box, IDOK)->rect));
    (void)sim::uikit::LeftUp(CentreOf(Button(box, IDCANCEL)->rect));
    EXPECT_EQ(sim::shellaid::ShownMessageBoxes().size(), 1u);
    // A press on the text answers nothing either.
    (void)sim::uikit::Click(POINT{box.rect.left + 60, box.rect.top + 50});
    EXPECT_EQ(sim::shellaid::ShownMessageBoxes().size(), 1u);
    (void)sim::uikit::Click(CentreOf(Button(box, IDCANCEL)->rect));
  });
  EXPECT_EQ(answer, IDCANCEL);
}

TEST_F(MessageBoxWindowTest, EnterAnswersTheFocusedButtonWhichTabMoves) {
  EXPECT_EQ(Show(MB_OKCANCEL | MB_DEFBUTTON2, [](const ShownMessageBox&) { Press(VK_RETURN); }), IDCANCEL);
  EXPECT_EQ(Show(MB_YESNO,
                 [](const ShownMessageBox&) {
                   Press(VK_TAB);
                   EXPECT_EQ(sim::shellaid::ShownMessageBoxes().back().focusedButton, IDNO);
                   Press(VK_RETURN);
                 }),
            IDNO);
  // Shift+Tab goes back, round the end.
  EXPECT_EQ(Show(MB_YESNOCANCEL,
                 [](const ShownMessageBox&) {
                   (void)sim::uikit::KeyDown(VK_SHIFT);
                   Press(VK_TAB);
                   (void)sim::uikit::KeyUp(VK_SHIFT);
                   Press(VK_RETURN);
                 }),
            IDCANCEL);
}

TEST_F(MessageBoxWindowTest, TheCloseBoxAnswersAsEscape) {
  EXPECT_EQ(Show(MB_OKCANCEL, [](const ShownMessageBox& box) { (void)sim::uikit::Click(CentreOf(box.closeBox)); }),
            IDCANCEL);
  EXPECT_EQ(Show(MB_YESNO, [](const ShownMessageBox& box) { (void)sim::uikit::Click(CentreOf(box.closeBox)); }),
            IDNO);
  EXPECT_EQ(Show(MB_OK, [](const ShownMessageBox& box) { (void)sim::uikit::Click(CentreOf(box.closeBox)); }), IDOK);
}

TEST_F(MessageBoxWindowTest, TheOwnerIsDisabledWhileTheBoxIsUpAndGetsItsFocusBack) {
  EXPECT_TRUE(IsWindowEnabled(m_owner));
  const int answer = Show(MB_OKCANCEL, [&](const ShownMessageBox& box) {
    EXPECT_EQ(box.owner, m_owner);
    EXPECT_FALSE(IsWindowEnabled(m_owner));
    EXPECT_EQ(GetFocus(), box.window);
    // Presses and keys that would reach the owner go nowhere.
    (void)sim::uikit::Click(POINT{120, 120});
    EXPECT_TRUE(m_ownerInput.empty());
    EXPECT_EQ(sim::shellaid::ShownMessageBoxes().size(), 1u);
    Press(VK_RETURN);
  });
  EXPECT_EQ(answer, IDOK);
  EXPECT_TRUE(IsWindowEnabled(m_owner));
  EXPECT_EQ(GetFocus(), m_owner);
  EXPECT_EQ(FindWindowW(u"#32770", nullptr), nullptr);
  // Input reaches the owner again.
  Press(VK_RETURN);
  EXPECT_EQ(m_ownerInput, std::vector<UINT>{WM_KEYDOWN});
}

TEST_F(MessageBoxWindowTest, AnOwnerAlreadyDisabledStaysDisabled) {
  (void)EnableWindow(m_owner, FALSE);
  EXPECT_EQ(Show(MB_OK, [](const ShownMessageBox&) { Press(VK_RETURN); }), IDOK);
  EXPECT_FALSE(IsWindowEnabled(m_owner));
}

TEST_F(MessageBoxWindowTest, ANestedBoxOverTheFirstAnswersFirstAndLeavesTheOuterModal) {
  int inner = -1;
  bool outerHooked = false;
  sim::shellaid::SetMessageBoxHook([&](const sim::shellaid::MessageBoxRecord& record) {
    auto boxes = sim::shellaid::ShownMessageBoxes();
    if (record.text == "outer") {
      outerHooked = true;
      ASSERT_EQ(boxes.size(), 1u);
      const HWND outerWindow = boxes.back().window;
      // Something the outer box's run dispatches shows a second box over it.
      inner = shellaid::ShowMessageBox(outerWindow, "inner", "提示", MB_YESNO);
      EXPECT_TRUE(IsWindowEnabled(outerWindow));
      EXPECT_FALSE(IsWindowEnabled(m_owner));
      EXPECT_EQ(GetFocus(), outerWindow);
      boxes = sim::shellaid::ShownMessageBoxes();
      ASSERT_EQ(boxes.size(), 1u);
      (void)sim::uikit::Click(CentreOf(Button(boxes.back(), IDCANCEL)->rect));
      return;
    }
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes.back().owner, boxes.front().window);
    // The outer box is the inner one's owner and takes no input meanwhile;
    // the keys are the inner box's.
    EXPECT_FALSE(IsWindowEnabled(boxes.front().window));
    EXPECT_EQ(GetFocus(), boxes.back().window);
    Press(VK_ESCAPE);
  });
  const int outer = shellaid::ShowMessageBox(m_owner, "outer", "提示", MB_OKCANCEL);
  EXPECT_TRUE(outerHooked);
  EXPECT_EQ(inner, IDNO);
  EXPECT_EQ(outer, IDCANCEL);
  EXPECT_TRUE(IsWindowEnabled(m_owner));
  const auto records = sim::shellaid::MessageBoxes();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].answer, IDCANCEL);
  EXPECT_EQ(records[1].answer, IDNO);
}

TEST_F(MessageBoxWindowTest, TheBoxIsCentredOnItsOwnerOrTheWorkAreaAndDrawnOnTheScreen) {
  (void)Show(MB_OK | MB_ICONINFORMATION, [&](const ShownMessageBox& box) {
    const POINT centre = CentreOf(box.rect);
    EXPECT_NEAR(centre.x, 500, 1);
    EXPECT_NEAR(centre.y, 400, 1);
    WCHAR name[16] = {};
    ASSERT_GT(GetClassNameW(box.window, name, 16), 0);
    EXPECT_EQ(std::u16string(name), u"#32770");
    EXPECT_EQ(GetWindow(box.window, GW_OWNER), m_owner);
    // The screen shows its white panel, its caption bar and its blue default
    // button's frame, where the owner draws nothing.
    HCANVAS screen = sim::uikit::ComposeScreenArea(box.rect);
    ASSERT_NE(screen, nullptr);
    const uint32_t desktop = sim::uikit::DesktopColor() | 0xFF000000u;
    const uint32_t panel = sim::pixmill::CanvasPixel(screen, 10, 40 + 20);
    EXPECT_NE(panel, desktop);
    const RECT ok = box.buttons.front().rect;
    EXPECT_EQ(sim::pixmill::CanvasPixel(screen, ok.left - box.rect.left, (ok.top + ok.bottom) / 2 - box.rect.top),
              0xFF0078D7u);
    (void)DeleteCanvas(screen);
    Press(VK_RETURN);
  });
  RECT work{};
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
  sim::shellaid::SetMessageBoxHook([&](const sim::shellaid::MessageBoxRecord&) {
    const ShownMessageBox box = sim::shellaid::ShownMessageBoxes().back();
    EXPECT_EQ(box.owner, nullptr);
    const POINT centre = CentreOf(box.rect);
    EXPECT_NEAR(centre.x, (work.left + work.right) / 2, 1);
    EXPECT_NEAR(centre.y, (work.top + work.bottom) / 2, 1);
    Press(VK_RETURN);
  });
  EXPECT_EQ(shellaid::ShowMessageBox(nullptr, "没有主人", "提示", MB_OK), IDOK);
}

TEST_F(MessageBoxWindowTest, ALongTextWrapsAndMakesTheBoxTaller) {
  RECT shortBox{};
  RECT longBox{};
  (void)Show(
      MB_OK, [&](const ShownMessageBox& box) {
        shortBox = box.rect;
        Press(VK_RETURN);
      },
      "短");
  (void)Show(
      MB_OK, [&](const ShownMessageBox& box) {
        longBox = box.rect;
        Press(VK_RETURN);
      },
      "一段很长的说明文字，它在一行里放不下，所以会折成好几行显示在消息框里，而消息框也跟着变高，按钮留在底部。");
  // One more line of text, and no wider than the wrapping width allows.
  EXPECT_GE(longBox.bottom - longBox.top, shortBox.bottom - shortBox.top + 15);
  EXPECT_LE(longBox.right - longBox.left, 460);
}

TEST_F(MessageBoxWindowTest, TheSizedBoxTakesItsSize) {
  sim::shellaid::SetMessageBoxHook([&](const sim::shellaid::MessageBoxRecord&) {
    const RECT r = sim::shellaid::ShownMessageBoxes().back().rect;
    EXPECT_EQ(r.right - r.left, 360);
    EXPECT_EQ(r.bottom - r.top, 160);
    Press(VK_RETURN);
  });
  EXPECT_EQ(shellaid::ShowMessageBox2(m_owner, "移除吗？", "提示", MB_OKCANCEL | MB_ICONINFORMATION, 360, 160), IDOK);
}

TEST_F(MessageBoxWindowTest, AScriptedAnswerWithoutAHookAnswersAtOnceWithoutAWindow) {
  sim::shellaid::ScriptMessageBox(IDNO);
  EXPECT_EQ(shellaid::ShowMessageBox(m_owner, "a", "b", MB_YESNO), IDNO);
  EXPECT_TRUE(IsWindowEnabled(m_owner));
  EXPECT_EQ(GetFocus(), m_owner);
  // With nothing scripted and nobody answering, the virtual clock's run
  // ends with 0 and takes its window away.
  EXPECT_EQ(shellaid::ShowMessageBox(m_owner, "a", "b", MB_YESNO), 0);
  EXPECT_EQ(FindWindowW(u"#32770", nullptr), nullptr);
  EXPECT_TRUE(IsWindowEnabled(m_owner));
}

TEST_F(MessageBoxWindowTest, AnOwnerDestroyedWhileTheBoxIsUpTakesTheBoxWithIt) {
  HWND window = nullptr;
  const int answer = Show(MB_OKCANCEL, [&](const ShownMessageBox& box) {
    window = box.window;
    ASSERT_TRUE(DestroyWindow(m_owner));
  });
  m_owner = nullptr;
  EXPECT_EQ(answer, 0);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_TRUE(sim::shellaid::ShownMessageBoxes().empty());
  EXPECT_EQ(FindWindowW(u"#32770", nullptr), nullptr);
}

TEST_F(MessageBoxWindowTest, TheNetworkErrorBoxHasItsOwnTextAndAnswersByInput) {
  sim::shellaid::SetMessageBoxHook([&](const sim::shellaid::MessageBoxRecord&) {
    const ShownMessageBox box = sim::shellaid::ShownMessageBoxes().back();
    EXPECT_EQ(box.caption, u"提示");
    EXPECT_FALSE(box.text.empty());
    (void)sim::uikit::Click(CentreOf(Button(box, IDOK)->rect));
  });
  EXPECT_EQ(shellaid::ShowNetErrorMessageBox(nullptr, u"提示", 0), IDOK);
  EXPECT_EQ(sim::shellaid::NetErrorMessageBoxes().back().answer, IDOK);
}

}  // namespace
