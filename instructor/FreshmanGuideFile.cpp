/*
 * Keeps one number per account in an ini file through the Windows profile calls. Without a data
 * folder the path stays empty; reads then give 0 and writes fail.
 */
#include "instructor/FreshmanGuideFile.h"

#include "core/Log.h"
#include "core/PathUtil.h"
#include "winapi/error.h"
#include "winapi/file.h"
#include "winapi/ini.h"
#include "winapi/wcrt.h"

namespace {

constexpr LPCWSTR kSection = u"FreshmanGuide";
constexpr LPCWSTR kKey = u"FreshmanState";
constexpr LPCWSTR kTag = u"NewerTeach";

}  // namespace

FreshmanGuideFile::FreshmanGuideFile(DWORD account) {
  const std::u16string base = PathUtil::GetAccountDataDir(account);
  if (base.empty()) return;
  // The base must already end in a backslash, as none is added here.
  m_folder = base + u"Freshman\\";
  m_path = m_folder + u"FreshmanGuide.ini";
  const DWORD attributes = GetFileAttributesW(m_folder.c_str());
  // Access denied means that something already stands there, so no folder is made.
  if (attributes == INVALID_FILE_ATTRIBUTES && GetLastError() != ERROR_ACCESS_DENIED) {
    (void)CreateDirectoryW(m_folder.c_str(), nullptr);
  }
}

int FreshmanGuideFile::ReadState() const {
  if (m_path.empty()) return 0;
  // The call returns an unsigned number; the cast turns 0xFFFFFFFF back into a stored -1.
  return static_cast<int>(GetPrivateProfileIntW(kSection, kKey, 0, m_path.c_str()));
}

bool FreshmanGuideFile::WriteState(int state) const {
  if (m_path.empty()) return false;
  WCHAR text[16] = {};
  swprintf_s(text, 16, u"%d", state);
  if (!WritePrivateProfileStringW(kSection, kKey, text, m_path.c_str())) {
    LogWriteText(u"file", __LINE__, u"func", 3, kTag, u"FreshmanGuide.ini not written");
    return false;
  }
  return true;
}
