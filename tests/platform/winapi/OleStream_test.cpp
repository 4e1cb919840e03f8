// Streams over global blocks, the storage that is not here, and how a medium
// is copied and released.

#include <gtest/gtest.h>

#include <cstring>

#include "FsTestRoot.h"
#include "winapi/memory.h"
#include "winapi/ole.h"
#include "winapi/stream.h"

namespace {

class OleStreamTest : public fstest::FsTestRoot {};

LARGE_INTEGER At(LONGLONG value) {
  LARGE_INTEGER at{};
  at.QuadPart = value;
  return at;
}

TEST_F(OleStreamTest, AStreamReadsWritesSeeksCopiesAndTellsItsSize) {
  IStream* stream = nullptr;
  ASSERT_EQ(S_OK, CreateStreamOnHGlobal(nullptr, TRUE, &stream));
  ULONG done = 0;
  ASSERT_EQ(S_OK, stream->Write("hello world", 11, &done));
  EXPECT_EQ(11u, done);
  ULARGE_INTEGER position{};
  ASSERT_EQ(S_OK, stream->Seek(At(-5), STREAM_SEEK_END, &position));
  EXPECT_EQ(6u, position.QuadPart);
  char text[16] = {};
  ASSERT_EQ(S_OK, stream->Read(text, sizeof text, &done));
  EXPECT_EQ(5u, done);
  EXPECT_STREQ("world", text);
  EXPECT_NE(S_OK, stream->Seek(At(-1), STREAM_SEEK_SET, nullptr));
  STATSTG stat{};
  ASSERT_EQ(S_OK, stream->Stat(&stat, STATFLAG_NONAME));
  EXPECT_EQ(static_cast<DWORD>(STGTY_STREAM), stat.type);
  EXPECT_EQ(11u, stat.cbSize.QuadPart);

  IStream* copy = nullptr;
  ASSERT_EQ(S_OK, CreateStreamOnHGlobal(nullptr, TRUE, &copy));
  ASSERT_EQ(S_OK, stream->Seek(At(0), STREAM_SEEK_SET, nullptr));
  ULARGE_INTEGER all{};
  all.QuadPart = 0x7FFFFFFF00000000ull;
  ULARGE_INTEGER read{}, written{};
  ASSERT_EQ(S_OK, stream->CopyTo(copy, all, &read, &written));
  EXPECT_EQ(11u, read.QuadPart);
  EXPECT_EQ(11u, written.QuadPart);
  HGLOBAL block = nullptr;
  ASSERT_EQ(S_OK, GetHGlobalFromStream(copy, &block));
  ASSERT_EQ(11u, GlobalSize(block));
  EXPECT_EQ(0, std::memcmp(GlobalLock(block), "hello world", 11));
  GlobalUnlock(block);
  ISequentialStream* sequential = nullptr;
  ASSERT_EQ(S_OK, copy->QueryInterface(__uuidof(ISequentialStream), reinterpret_cast<void**>(&sequential)));
  sequential->Release();
  copy->Release();
  stream->Release();
}

TEST_F(OleStreamTest, AStreamOverAGivenBlockLeavesItToItsOwner) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 3);
  std::memcpy(GlobalLock(block), "abc", 3);
  GlobalUnlock(block);
  IStream* stream = nullptr;
  ASSERT_EQ(S_OK, CreateStreamOnHGlobal(block, FALSE, &stream));
  char text[4] = {};
  ULONG done = 0;
  ASSERT_EQ(S_OK, stream->Read(text, 3, &done));
  EXPECT_STREQ("abc", text);
  HGLOBAL same = nullptr;
  ASSERT_EQ(S_OK, GetHGlobalFromStream(stream, &same));
  stream->Release();
  EXPECT_EQ(3u, GlobalSize(same));
  GlobalFree(same);
  EXPECT_EQ(E_INVALIDARG, CreateStreamOnHGlobal(nullptr, TRUE, nullptr));
}

TEST_F(OleStreamTest, ThereIsNoCompoundFileStorage) {
  IStorage* storage = reinterpret_cast<IStorage*>(1);
  EXPECT_EQ(STG_E_INSUFFICIENTMEMORY,
            StgCreateDocfile(nullptr, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_DELETEONRELEASE, 0,
                             &storage));
  EXPECT_EQ(nullptr, storage);
}

TEST_F(OleStreamTest, MediaAreDuplicatedAndReleasedByTheirType) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 4);
  HANDLE copy = OleDuplicateData(block, CF_HDROP, 0);
  ASSERT_NE(nullptr, copy);
  EXPECT_EQ(4u, GlobalSize(copy));
  EXPECT_EQ(nullptr, OleDuplicateData(block, CF_BITMAP, 0));
  EXPECT_EQ(nullptr, OleDuplicateData(block, CF_ENHMETAFILE, 0));
  STGMEDIUM medium{};
  medium.tymed = TYMED_HGLOBAL;
  medium.hGlobal = copy;
  ReleaseStgMedium(&medium);
  EXPECT_EQ(0u, GlobalSize(copy));
  EXPECT_EQ(static_cast<DWORD>(TYMED_NULL), medium.tymed);
  GlobalFree(block);

  IStream* stream = nullptr;
  ASSERT_EQ(S_OK, CreateStreamOnHGlobal(nullptr, TRUE, &stream));
  stream->AddRef();
  medium.tymed = TYMED_ISTREAM;
  medium.pstm = stream;
  medium.pUnkForRelease = nullptr;
  ReleaseStgMedium(&medium);
  EXPECT_EQ(0u, stream->Release());
}

}  // namespace
