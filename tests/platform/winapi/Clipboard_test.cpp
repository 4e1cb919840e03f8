// The clipboard: opening, ownership of the blocks, formats by name, and files
// put on it and read back as the file manager does.

#include <gtest/gtest.h>

#include <cstring>

#include "FsTestRoot.h"
#include "winapi/clipboard.h"
#include "winapi/clipboard_sim.h"
#include "winapi/error.h"
#include "winapi/memory.h"
#include "winapi/ole.h"

namespace {

class ClipboardTest : public fstest::FsTestRoot {
 protected:
  void SetUp() override {
    FsTestRoot::SetUp();
    sim::winapi::ResetClipboard();
  }
  void TearDown() override {
    sim::winapi::ResetClipboard();
    FsTestRoot::TearDown();
  }
  static HGLOBAL Block(DWORD value) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof value);
    std::memcpy(GlobalLock(block), &value, sizeof value);
    GlobalUnlock(block);
    return block;
  }
};

TEST_F(ClipboardTest, BlocksBelongToTheClipboardOnceSet) {
  // Not open: the caller keeps its block.
  HGLOBAL kept = Block(1);
  EXPECT_EQ(nullptr, SetClipboardData(CF_HDROP, kept));
  EXPECT_EQ(4u, GlobalSize(kept));
  GlobalFree(kept);
  ASSERT_TRUE(OpenClipboard(nullptr));
  ASSERT_TRUE(EmptyClipboard());
  HGLOBAL first = Block(1);
  EXPECT_EQ(first, SetClipboardData(700, first));
  HGLOBAL second = Block(2);
  EXPECT_EQ(second, SetClipboardData(700, second));
  // The replaced block is freed.
  EXPECT_EQ(0u, GlobalSize(first));
  EXPECT_EQ(second, GetClipboardData(700));
  EXPECT_EQ(nullptr, GetClipboardData(701));
  ASSERT_TRUE(CloseClipboard());
  EXPECT_FALSE(CloseClipboard());
  EXPECT_EQ(static_cast<DWORD>(ERROR_CLIPBOARD_NOT_OPEN), GetLastError());
  EXPECT_TRUE(IsClipboardFormatAvailable(700));
  EXPECT_EQ(nullptr, GetClipboardData(700));
  EXPECT_EQ(std::vector<BYTE>({2, 0, 0, 0}), *sim::winapi::ClipboardBytes(700));
  // Held by another program, it cannot be opened.
  sim::winapi::HoldClipboardElsewhere(true);
  EXPECT_FALSE(OpenClipboard(nullptr));
  sim::winapi::HoldClipboardElsewhere(false);
  ASSERT_TRUE(OpenClipboard(nullptr));
  ASSERT_TRUE(EmptyClipboard());
  EXPECT_EQ(0u, GlobalSize(second));
  EXPECT_FALSE(IsClipboardFormatAvailable(700));
  ASSERT_TRUE(CloseClipboard());
}

TEST_F(ClipboardTest, FormatsAreRegisteredByNameInAnyCase) {
  const UINT effect = RegisterClipboardFormatA("Preferred DropEffect");
  EXPECT_GE(effect, 0xC000u);
  EXPECT_EQ(effect, RegisterClipboardFormatW(u"preferred dropeffect"));
  EXPECT_NE(effect, RegisterClipboardFormatW(u"Other"));
  EXPECT_EQ(0u, RegisterClipboardFormatW(u""));
}

TEST_F(ClipboardTest, FilesPutAsTheFileManagerDoesAreReadBack) {
  sim::winapi::PutFilesOnClipboard({u"C:\\a.txt", u"D:\\b"}, DROPEFFECT_MOVE);
  ASSERT_TRUE(OpenClipboard(nullptr));
  HDROP drop = static_cast<HDROP>(GetClipboardData(CF_HDROP));
  ASSERT_NE(nullptr, drop);
  EXPECT_EQ(2u, DragQueryFileW(drop, 0xFFFFFFFFu, nullptr, 0));
  WCHAR name[MAX_PATH] = {};
  EXPECT_EQ(4u, DragQueryFileW(drop, 1, name, MAX_PATH));
  EXPECT_EQ(std::u16string(u"D:\\b"), name);
  ASSERT_TRUE(CloseClipboard());
  const auto files = sim::winapi::ReadClipboardFiles();
  ASSERT_TRUE(files.has_value());
  EXPECT_EQ((std::vector<std::u16string>{u"C:\\a.txt", u"D:\\b"}), files->paths);
  EXPECT_EQ(DROPEFFECT_MOVE, files->effect.value_or(0));
}

// A block from another program without its closing zeros: the reader stops
// at the block's end (AddressSanitizer watches the bytes after it).
TEST_F(ClipboardTest, DragQueryFileStopsAtTheBlocksEnd) {
  const std::u16string names = u"C:\\one";
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof(DROPFILES) + names.size() * 2 + 1);
  auto* header = static_cast<DROPFILES*>(GlobalLock(block));
  std::memset(header, 0, GlobalSize(block));
  header->pFiles = sizeof(DROPFILES);
  header->fWide = TRUE;
  std::memcpy(header + 1, names.data(), names.size() * 2);
  reinterpret_cast<BYTE*>(header)[GlobalSize(block) - 1] = 'x';
  GlobalUnlock(block);
  EXPECT_EQ(0u, DragQueryFileW(static_cast<HDROP>(block), 0xFFFFFFFFu, nullptr, 0));
  WCHAR name[MAX_PATH] = {};
  EXPECT_EQ(0u, DragQueryFileW(static_cast<HDROP>(block), 0, name, MAX_PATH));
  GlobalFree(block);
}

}  // namespace
