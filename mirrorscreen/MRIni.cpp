/*
 * Reads and writes integer switches in one ini section, working out the file path anew on each
 * call. GetInt checks for the file before reading, while SetInt creates the data folder before
 * writing.
 */
#include "mirrorscreen/MRIni.h"

#include <string>

#include "core/PathUtil.h"
#include "winapi/error.h"
#include "winapi/file.h"
#include "winapi/ini.h"
#include "winapi/shell.h"

namespace {

constexpr LPCWSTR kSection = u"MirrorScreen";

}  // namespace

namespace MRIni {

std::u16string Path() { return PathUtil::GetAllUsersDataDir() + u"MR.ini"; }

bool Exists() {
  if (GetFileAttributesW(Path().c_str()) != INVALID_FILE_ATTRIBUTES) return true;
  // GetLastError must directly follow the failed call, before anything else can overwrite the
  // code.
  return GetLastError() == ERROR_ACCESS_DENIED;
}

int GetInt(LPCWSTR key, int fallback) {
  if (key == nullptr || !Exists()) return fallback;
  return static_cast<int>(GetPrivateProfileIntW(kSection, key, fallback, Path().c_str()));
}

bool SetInt(LPCWSTR key, int value) {
  if (key == nullptr) return false;
  // A first start has no data folder yet.
  (void)SHCreateDirectoryExW(nullptr, PathUtil::GetAllUsersDataDir().c_str(), nullptr);
  const std::string text = std::to_string(value);
  // The text holds only ASCII digits and perhaps a minus sign, so widening it character by
  // character is exact.
  const std::u16string wide(text.begin(), text.end());
  return WritePrivateProfileStringW(kSection, key, wide.c_str(), Path().c_str()) != FALSE;
}

void SetTipsState() { (void)SetInt(kTipsState, 1); }

}  // namespace MRIni
