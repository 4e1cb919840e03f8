#include "core/ShellAidBinding.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "sharedkit/sharedkit_sim.h"
#include "shellaid/shellaid_sim.h"
#include "support/PlatformFixture.h"

namespace fs = std::filesystem;

namespace {

int g_switchedTo = -1;

int FillRect(int screenId, RECT* rect) {
  *rect = RECT{screenId, 0, screenId + 10, 52};
  return 1;
}

int SwitchTo(int screenId) {
  g_switchedTo = screenId;
  return 7;
}

class ShellAidBindingTest : public pandrel::test::PlatformFixture {
 protected:
  // The shared handle lives as long as the process; each test starts with
  // none, as a freshly loaded library would.
  void SetUp() override {
    PlatformFixture::SetUp();
    ShellAidBinding::Unload();
    g_switchedTo = -1;
  }
  void TearDown() override {
    ShellAidBinding::Unload();
    PlatformFixture::TearDown();
  }

  // Puts the build's library back into the root's bin folder.
  void RestoreLibrary() {
    fs::create_symlink(pandrel::test::BuildBinDir() / "shellaid.dll",
                       HostPath(u"C:\\Orvix\\1.0.0\\bin\\shellaid.dll"));
  }

  static bool LogMentions(std::u16string_view text) {
    for (const auto& record : sim::sharedkit::LoggedRecords()) {
      if (record.text.find(text) != std::u16string::npos) return true;
    }
    return false;
  }
};

TEST_F(ShellAidBindingTest, AMessageBoxPassesItsArgumentsAndAnswersTheButton) {
  sim::shellaid::ScriptMessageBox(1);
  sim::shellaid::ScriptMessageBox(7);
  HWND owner = reinterpret_cast<HWND>(0x42);
  EXPECT_EQ(Util::ShowODMessageBox(owner, "重新启动?", "提示", 0x41), 1);
  EXPECT_EQ(Util::ShowODMessageBox(nullptr, u"是否删除", u"提示", 0x44), 7);
  EXPECT_EQ(Util::ShowODMessageBox(nullptr, "nothing scripted", "", 0x40), 0);

  auto boxes = sim::shellaid::MessageBoxes();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].owner, owner);
  EXPECT_EQ(boxes[0].text, "重新启动?");
  EXPECT_EQ(boxes[0].caption, "提示");
  EXPECT_EQ(boxes[0].type, 0x41u);
  // Wide texts reach the library as UTF-8.
  EXPECT_EQ(boxes[1].text, "是否删除");
  EXPECT_EQ(boxes[1].type, 0x44u);
}

TEST_F(ShellAidBindingTest, TheSizedBoxPassesItsSizeAndAnswersFromTheSameScript) {
  sim::shellaid::ScriptMessageBox(2);
  EXPECT_EQ(Util::ShowODMessageBox2(nullptr, u"确认移除吗？", u"提示", 0x41, 360, 160), 2);
  EXPECT_EQ(Util::ShowODMessageBox(nullptr, "plain", "", 0x40), 0);
  const auto boxes = sim::shellaid::MessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "确认移除吗？");
  EXPECT_EQ(boxes[0].type, 0x41u);
  EXPECT_EQ(boxes[0].width, 360);
  EXPECT_EQ(boxes[0].height, 160);
  EXPECT_EQ(boxes[1].width, 0);
}

TEST_F(ShellAidBindingTest, WithoutTheLibraryEveryBoxAnswersZeroAndEachCallTriesTheLoadAgain) {
  RemoveBinFile("shellaid.dll");
  sim::shellaid::ScriptMessageBox(1);
  for (int call = 0; call < 3; ++call) {
    SCOPED_TRACE(call);
    EXPECT_EQ(Util::ShowODMessageBox(nullptr, "text", "caption", 0x31), 0);
  }
  EXPECT_EQ(ShellAidBinding::Module(), nullptr);
  EXPECT_TRUE(sim::shellaid::MessageBoxes().empty());

  // The library comes back: the very next call loads it.
  RestoreLibrary();
  EXPECT_EQ(Util::ShowODMessageBox(nullptr, "text", "caption", 0x31), 1);
  EXPECT_EQ(sim::shellaid::MessageBoxes().size(), 1u);
}

TEST_F(ShellAidBindingTest, BothHandlersReachTheLibraryThroughOneModule) {
  SetHandlerGetAnimationTarget(FillRect);
  HMODULE module = ShellAidBinding::Module();
  ASSERT_NE(module, nullptr);
  SetHandlerSwitchDesktopPage(SwitchTo);
  EXPECT_EQ(ShellAidBinding::Module(), module);

  RECT rect{};
  EXPECT_EQ(sim::shellaid::GetAnimationTarget(2, &rect), 1);
  EXPECT_EQ(rect.left, 2);
  EXPECT_EQ(rect.right, 12);
  EXPECT_EQ(sim::shellaid::CallSwitchDesktopPage(3), 7);
  EXPECT_EQ(g_switchedTo, 3);
}

TEST_F(ShellAidBindingTest, AMissingLibraryInstallsNoHandlerUntilItIsThere) {
  RemoveBinFile("shellaid.dll");
  SetHandlerGetAnimationTarget(FillRect);
  SetHandlerSwitchDesktopPage(SwitchTo);
  EXPECT_FALSE(sim::shellaid::HasGetAnimationTargetHandler());
  EXPECT_FALSE(sim::shellaid::HasSwitchDesktopPageHandler());

  RestoreLibrary();
  SetHandlerSwitchDesktopPage(SwitchTo);
  EXPECT_TRUE(sim::shellaid::HasSwitchDesktopPageHandler());
}

TEST_F(ShellAidBindingTest, AnEmptyOrRelativeBinFolderBindsNothingAndSaysWhy) {
  for (const char* bin : {"", "bin", "Orvix\\1.0.0\\bin"}) {
    SCOPED_TRACE(bin);
    ShellAidBinding::Unload();
    sim::sharedkit::ClearLog();
    setenv("OrvixBinPath", bin, 1);
    sim::shellaid::ScriptMessageBox(1);
    EXPECT_EQ(Util::ShowODMessageBox(nullptr, "text", "caption", 0x40), 0);
    EXPECT_EQ(ShellAidBinding::Module(), nullptr);
    EXPECT_TRUE(LogMentions(u"shellaid.dll") || LogMentions(u"OrvixBinPath"));
  }
  EXPECT_TRUE(sim::shellaid::MessageBoxes().empty());
}

}  // namespace
