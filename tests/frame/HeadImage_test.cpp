// Head pictures: the default picture files and their fallbacks, and where
// an account's head picture comes from.
#include "frame/HeadImage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "atl/atlbase.h"
#include "core/SingletonRegistry.h"
#include "datahub/datahub_sim.h"
#include "frame/BufferHolder.h"
#include "infohub/infohub_sim.h"
#include "support/PlatformFixture.h"

namespace fs = std::filesystem;

namespace {

constexpr char16_t kHeadDir[] = u"C:\\Orvix\\1.0.0\\Data\\Head\\";

class HeadImageTest : public pandrel::test::PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    SingletonRegistry::Shutdown();
    fs::create_directories(HostPath(kHeadDir));
    for (const char* name : {"1.png", "1_16.bmp", "1_100.gif", "3.png", "5_16.bmp"}) {
      std::ofstream(HostPath(kHeadDir) / name) << "picture";
    }
  }
  void TearDown() override {
    SingletonRegistry::Shutdown();
    PlatformFixture::TearDown();
  }
  static std::u16string Head(const char16_t* name) { return std::u16string(kHeadDir) + name; }
};

TEST_F(HeadImageTest, DefaultPicturesAndTheirFallbacks) {
  EXPECT_EQ(GetHeadImageDir(), kHeadDir);
  struct Row {
    int face;
    int sizeClass;
    std::u16string path;
  };
  const Row rows[] = {
      {0, 2, Head(u"1.png")},     {2, 2, Head(u"3.png")},      {4, 2, Head(u"1.png")},
      {4, 1, Head(u"5_16.bmp")},  {3, 1, Head(u"1_16.bmp")},   {7, 3, Head(u"1_100.gif")},
      {4, 7, u""},                {0, 0, u""},                 {-1, 2, Head(u"1.png")},
      {2147483647, 2, Head(u"1.png")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.face << "/" << row.sizeClass);
    EXPECT_EQ(FindHeadImageFile(row.face, row.sizeClass), row.path);
  }
  // The fallback is not checked for existence.
  fs::remove(HostPath(kHeadDir) / "1.png");
  EXPECT_EQ(FindHeadImageFile(4, 2), Head(u"1.png"));
}

TEST_F(HeadImageTest, WithoutABinFolderThereIsNoHeadFolder) {
  unsetenv("OrvixBinPath");
  EXPECT_EQ(GetHeadImageDir(), u"");
  EXPECT_EQ(FindHeadImageFile(0, 2), u"");
}

TEST_F(HeadImageTest, TheSourceOfAnAccountsHeadPicture) {
  sim::infohub::SetUserInfo({10001, "custom", 2, ""});
  sim::infohub::SetAccountData(10001, 12, {0x89, 'P', 'N', 'G'});
  sim::infohub::SetUserInfo({10002, "empty custom block", 2, ""});
  sim::infohub::SetAccountData(10002, 12, {});
  sim::infohub::SetUserInfo({10003, "no custom head", 4, ""});

  struct Row {
    uint32_t account;
    HeadImageSource::Kind kind;
    std::u16string path;
    size_t bytes;
    bool found;
  };
  const Row rows[] = {
      {10001, HeadImageSource::Kind::Buffer, u"", 4, true},
      {10002, HeadImageSource::Kind::File, Head(u"3.png"), 0, true},
      {10003, HeadImageSource::Kind::File, Head(u"1.png"), 0, true},
      // No record: the first default picture, and false.
      {10004, HeadImageSource::Kind::File, Head(u"1.png"), 0, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.account);
    HeadImageSource source = ResolveHeadImageSource(row.account);
    EXPECT_EQ(source.kind, row.kind);
    EXPECT_EQ(source.path, row.path);
    EXPECT_EQ(source.bytes.size(), row.bytes);
    EXPECT_EQ(source.found, row.found);
  }
}

TEST_F(HeadImageTest, WithoutTheDataCentreEveryAccountGetsTheFirstPicture) {
  RemoveBinFile("datahub.dll");
  sim::infohub::SetUserInfo({10001, "custom", 2, ""});
  HeadImageSource source = ResolveHeadImageSource(10001);
  EXPECT_FALSE(source.found);
  EXPECT_EQ(source.path, Head(u"1.png"));
}

TEST_F(HeadImageTest, CreateHeadImageHandsOutAnImageAndTheSourcesResult) {
  sim::infohub::SetUserInfo({10003, "no custom head", 2, ""});
  ILXImage* untouched = reinterpret_cast<ILXImage*>(0x1);
  EXPECT_FALSE(CreateHeadImage(0, &untouched));
  EXPECT_EQ(untouched, reinterpret_cast<ILXImage*>(0x1));
  EXPECT_FALSE(CreateHeadImage(10003, nullptr));

  CComPtr<ILXImage> image;
  ASSERT_TRUE(CreateHeadImage(10003, &image));
  ASSERT_NE(image, nullptr);
  CComBSTR path;
  ASSERT_EQ(image->GetPath(&path), S_OK);
  EXPECT_EQ(std::u16string(path ? static_cast<LPCWSTR>(path) : u""), Head(u"3.png"));

  CComPtr<ILXImage> fallback;
  EXPECT_FALSE(CreateHeadImage(10009, &fallback));
  ASSERT_NE(fallback, nullptr);
  CComBSTR fallbackPath;
  ASSERT_EQ(fallback->GetPath(&fallbackPath), S_OK);
  EXPECT_EQ(std::u16string(fallbackPath ? static_cast<LPCWSTR>(fallbackPath) : u""), Head(u"1.png"));
}

TEST_F(HeadImageTest, BufferHolderKeepsOneBuffer) {
  BufferHolder holder;
  IZRBuffer* buffer = holder.Get();
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(holder.Get(), buffer);
  const BYTE bytes[] = {1, 2, 3};
  EXPECT_EQ(holder.Write(bytes, 3), S_OK);
  EXPECT_EQ(buffer->GetSize(), 3u);
  EXPECT_EQ(holder.Write(nullptr, 2), E_POINTER);
  IZRBuffer** slot = holder.ReleaseAndGetAddress();
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(*slot, nullptr);
  ASSERT_TRUE(Util::Data::CreateZRBuffer(slot));
  EXPECT_NE(holder.Get(), nullptr);
  holder.Release();
  holder.EnsureCreated();
  EXPECT_NE(holder.Get(), nullptr);
}

}  // namespace
