// What the wallpaper tests share: pictures written into the platform root,
// the history folder of an account, and file looks.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "core/PathUtil.h"
#include "imgmill/ximage.h"
#include "support/PlatformFixture.h"
#include "wallpaper/WallpaperHistory.h"
#include "winapi/file.h"

namespace pandrel::test {

inline std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

// A picture at a Windows path; colour(x, y) with y = 0 the top row.
inline void WritePicture(const std::u16string& path, int width, int height,
                         const std::function<RGBQUAD(int, int)>& colour, DWORD format = CXIMAGE_FORMAT_PNG) {
  CxImage image;
  ASSERT_TRUE(image.Create(width, height, 24));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) image.SetPixelColor(x, height - 1 - y, colour(x, y));
  }
  ASSERT_TRUE(image.Save(path.c_str(), format)) << image.GetLastError();
}

inline RGBQUAD Rgb(BYTE r, BYTE g, BYTE b) { return RGBQUAD{b, g, r, 0}; }

inline void WriteSmallPicture(const std::u16string& path, DWORD format = CXIMAGE_FORMAT_PNG) {
  WritePicture(path, 40, 30, [](int x, int) { return Rgb(static_cast<BYTE>(x * 6), 90, 200); }, format);
}

// The account's history folder, as the addin binds it.
inline std::u16string HistoryFolderOf(uint32_t account) { return PathUtil::GetAccountDataDir(account) + u"HistoryPics"; }

inline std::vector<uint8_t> ReadHostFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool Exists(const std::u16string& windowsPath) {
  return GetFileAttributesW(windowsPath.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The history's folder numbers, scripted: each draw takes the next number,
// the last one repeating.
class ScriptedFolderNumbers {
 public:
  explicit ScriptedFolderNumbers(std::vector<uint32_t> numbers) {
    Numbers() = std::move(numbers);
    Next() = 0;
    WallpaperHistory::SetFolderNumberSource(&Draw);
  }
  ~ScriptedFolderNumbers() { WallpaperHistory::SetFolderNumberSource(nullptr); }
  ScriptedFolderNumbers(const ScriptedFolderNumbers&) = delete;
  ScriptedFolderNumbers& operator=(const ScriptedFolderNumbers&) = delete;
  static size_t Draws() { return Next(); }

 private:
  static std::vector<uint32_t>& Numbers() {
    static std::vector<uint32_t> numbers;
    return numbers;
  }
  static size_t& Next() {
    static size_t next = 0;
    return next;
  }
  static uint32_t Draw() {
    const std::vector<uint32_t>& numbers = Numbers();
    const size_t at = Next() < numbers.size() ? Next() : numbers.size() - 1;
    ++Next();
    return numbers.empty() ? 0 : numbers[at];
  }
};

}  // namespace pandrel::test
