#include "winapi/memory.h"

#include <gtest/gtest.h>

#include <cstring>

#include "winapi/error.h"

namespace {

TEST(GlobalMemory, FixedBlocks) {
  auto* zeroed = static_cast<unsigned char*>(LocalAlloc(LPTR, 64));
  ASSERT_NE(nullptr, zeroed);
  for (int i = 0; i < 64; ++i) ASSERT_EQ(0, zeroed[i]);
  EXPECT_EQ(64u, LocalSize(zeroed));
  // A fixed block's handle is its address, and Local and Global are one heap.
  EXPECT_EQ(static_cast<void*>(zeroed), GlobalLock(zeroed));
  EXPECT_EQ(static_cast<HGLOBAL>(zeroed), GlobalHandle(zeroed));
  EXPECT_EQ(nullptr, GlobalFree(zeroed));
  EXPECT_EQ(nullptr, LocalFree(nullptr));
}

TEST(GlobalMemory, MoveableBlocksLockAndUnlock) {
  HGLOBAL handle = GlobalAlloc(GHND, 16);
  ASSERT_NE(nullptr, handle);
  auto* data = static_cast<char*>(GlobalLock(handle));
  ASSERT_NE(nullptr, data);
  EXPECT_NE(static_cast<void*>(data), handle);
  EXPECT_EQ(handle, GlobalHandle(data));
  strcpy(data, "clip");
  EXPECT_EQ(data, GlobalLock(handle));
  EXPECT_TRUE(GlobalUnlock(handle));  // still locked once
  SetLastError(5);
  EXPECT_FALSE(GlobalUnlock(handle));
  EXPECT_EQ(static_cast<DWORD>(ERROR_SUCCESS), GetLastError());
  EXPECT_FALSE(GlobalUnlock(handle));
  EXPECT_EQ(static_cast<DWORD>(ERROR_NOT_LOCKED), GetLastError());
  EXPECT_EQ(16u, GlobalSize(handle));

  HGLOBAL grown = GlobalReAlloc(handle, 4096, GMEM_MOVEABLE | GMEM_ZEROINIT);
  EXPECT_EQ(handle, grown) << "a moveable block keeps its handle";
  auto* moved = static_cast<char*>(GlobalLock(grown));
  EXPECT_STREQ("clip", moved);
  EXPECT_EQ(0, moved[4095]);
  GlobalUnlock(grown);
  EXPECT_EQ(nullptr, GlobalFree(grown));
}

TEST(GlobalMemory, UnknownHandlesAreRefused) {
  HGLOBAL handle = GlobalAlloc(GMEM_FIXED, 8);
  ASSERT_EQ(nullptr, GlobalFree(handle));
  SetLastError(0);
  EXPECT_EQ(handle, GlobalFree(handle)) << "a second free is refused";
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_HANDLE), GetLastError());
  int onStack = 0;
  EXPECT_EQ(static_cast<HLOCAL>(&onStack), LocalFree(&onStack));
  EXPECT_EQ(nullptr, GlobalLock(&onStack));
  EXPECT_EQ(0u, GlobalSize(&onStack));
}

TEST(GlobalMemory, FixedBlockMovesOnlyWhenAllowed) {
  HGLOBAL fixed = GlobalAlloc(GMEM_FIXED, 8);
  memcpy(fixed, "abcdefg", 8);
  EXPECT_EQ(fixed, GlobalReAlloc(fixed, 4, 0)) << "shrinking stays in place";
  EXPECT_EQ(4u, GlobalSize(fixed));
  SetLastError(0);
  EXPECT_EQ(nullptr, GlobalReAlloc(fixed, 1 << 20, 0));
  EXPECT_EQ(static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY), GetLastError());
  HGLOBAL moved = GlobalReAlloc(fixed, 1 << 20, GMEM_MOVEABLE);
  ASSERT_NE(nullptr, moved);
  EXPECT_EQ(0, memcmp(moved, "abcd", 4));
  EXPECT_EQ(nullptr, GlobalFree(moved));
}

}  // namespace
