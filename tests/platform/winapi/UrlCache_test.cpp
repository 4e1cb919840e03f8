// The URL cache: a miss, the size a caller must offer, the entry written into
// the caller's buffer, and entries that end with the root.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FsTestRoot.h"
#include "winapi/error.h"
#include "winapi/urlcache_sim.h"
#include "winapi/wininet.h"

namespace {

using UrlCacheTest = fstest::FsTestRoot;

constexpr const char16_t* kUrl = u"http://www.example.com/favicon.ico";
constexpr const char16_t* kLocal = u"C:\\Cache\\IE\\X1\\favicon[1].ico";

TEST_F(UrlCacheTest, AMissIsFileNotFound) {
  DWORD size = 4096;
  std::vector<unsigned char> buffer(size);
  auto* info = reinterpret_cast<INTERNET_CACHE_ENTRY_INFOW*>(buffer.data());
  EXPECT_FALSE(GetUrlCacheEntryInfoW(kUrl, info, &size));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(size, 4096u);
  EXPECT_FALSE(GetUrlCacheEntryInfoW(kUrl, info, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(UrlCacheTest, TheEntryNeedsItsSizeAndLandsInTheCallersBuffer) {
  WriteHost(Host(kLocal), "ICONBYTES");
  sim::winapi::AddUrlCacheEntry(kUrl, kLocal);

  DWORD size = 0;
  EXPECT_FALSE(GetUrlCacheEntryInfoW(kUrl, nullptr, &size));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  const DWORD needed = size;
  ASSERT_GT(needed, sizeof(INTERNET_CACHE_ENTRY_INFOW));

  std::vector<unsigned char> buffer(needed + 16, 0xCC);
  auto* info = reinterpret_cast<INTERNET_CACHE_ENTRY_INFOW*>(buffer.data());
  size = needed - 1;
  EXPECT_FALSE(GetUrlCacheEntryInfoW(kUrl, info, &size));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(size, needed);
  EXPECT_EQ(buffer[0], 0xCC);  // nothing written

  size = needed;
  ASSERT_TRUE(GetUrlCacheEntryInfoW(kUrl, info, &size));
  EXPECT_EQ(size, needed);
  EXPECT_EQ(info->dwStructSize, sizeof(INTERNET_CACHE_ENTRY_INFOW));
  EXPECT_EQ(std::u16string(info->lpszSourceUrlName), kUrl);
  EXPECT_EQ(std::u16string(info->lpszLocalFileName), kLocal);
  EXPECT_EQ(std::u16string(info->lpszFileExtension), u"ico");
  EXPECT_EQ(info->CacheEntryType, NORMAL_CACHE_ENTRY);
  EXPECT_EQ(info->dwSizeLow, 9u);
  // The texts live inside the caller's buffer, after the record.
  const auto* begin = reinterpret_cast<const unsigned char*>(info->lpszLocalFileName);
  EXPECT_GE(begin, buffer.data() + sizeof(INTERNET_CACHE_ENTRY_INFOW));
  EXPECT_LT(begin, buffer.data() + needed);
  EXPECT_EQ(buffer[needed], 0xCC);

  // Addresses are compared as given.
  size = needed;
  EXPECT_FALSE(GetUrlCacheEntryInfoW(u"http://www.example.com/FAVICON.ico", info, &size));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(UrlCacheTest, AnEntryWhoseFileIsGoneIsStillReported) {
  sim::winapi::AddUrlCacheEntry(kUrl, kLocal);
  std::vector<unsigned char> buffer(4096);
  auto* info = reinterpret_cast<INTERNET_CACHE_ENTRY_INFOW*>(buffer.data());
  DWORD size = 4096;
  ASSERT_TRUE(GetUrlCacheEntryInfoW(kUrl, info, &size));
  EXPECT_EQ(info->dwSizeLow, 0u);

  sim::winapi::SetRoot(m_root);
  size = 4096;
  EXPECT_FALSE(GetUrlCacheEntryInfoW(kUrl, info, &size));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  sim::winapi::AddUrlCacheEntry(kUrl, kLocal);
  sim::winapi::ClearUrlCache();
  EXPECT_FALSE(GetUrlCacheEntryInfoW(kUrl, info, &size));
}

}  // namespace
