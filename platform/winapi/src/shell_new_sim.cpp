// The shell's "New" document registrations as a Windows 7 desktop with
// Office has them.
#include <string>
#include <vector>

#include "winapi/error.h"
#include "winapi/file.h"
#include "winapi/registry.h"
#include "winapi/registry_sim.h"
#include "winapi/shell_sim.h"
#include "winapi/sysmetrics.h"
#include "winapi/thread.h"

namespace sim::winapi {
namespace {

std::vector<uint8_t> MultiString(const std::vector<std::u16string>& strings) {
  std::vector<uint8_t> bytes;
  auto put = [&bytes](char16_t c) {
    bytes.push_back(static_cast<uint8_t>(c & 0xFF));
    bytes.push_back(static_cast<uint8_t>(c >> 8));
  };
  for (const std::u16string& text : strings) {
    for (char16_t c : text) put(c);
    put(0);
  }
  put(0);
  return bytes;
}

bool WriteTemplate(const std::u16string& path, const std::string& bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  (void)CloseHandle(file);
  return ok && written == bytes.size();
}

}  // namespace

bool SeedShellNew() {
  namespace reg = registry;
  const std::u16string listKey =
      u"HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Discardable\\PostSetup\\ShellNew";
  bool ok = reg::SeedValue(listKey, u"Classes", REG_MULTI_SZ,
                           MultiString({u".contact", u".docx", u".jnt", u".lnk", u".pptx", u".rtf", u".txt",
                                        u".xlsx", u".zip", u".doc", u"Folder", u"Briefcase"}));
  struct Type {
    const char16_t* extension;
    const char16_t* progId;
    const char16_t* displayName;
    const char16_t* templateName;  // null: NullFile
    bool underProgId;
  };
  const Type types[] = {
      {u".docx", u"Word.Document.12", u"Microsoft Word 文档", u"winword12.docx", true},
      {u".doc", u"Word.Document.8", u"Microsoft Word 97 - 2003 文档", u"winword.doc", true},
      {u".xlsx", u"Excel.Sheet.12", u"Microsoft Excel 工作表", u"excel12.xlsx", true},
      {u".pptx", u"PowerPoint.Show.12", u"Microsoft PowerPoint 演示文稿", u"pwrpnt12.pptx", true},
      {u".txt", u"txtfile", u"文本文档", nullptr, false},
  };
  WCHAR windows[MAX_PATH] = {};
  const UINT length = GetWindowsDirectoryW(windows, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return false;
  const std::u16string templates = std::u16string(windows) + u"\\ShellNew";
  ok = (CreateDirectoryW(templates.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS) && ok;
  for (const Type& type : types) {
    const std::u16string extensionKey = std::u16string(u"HKCR\\") + type.extension;
    ok = reg::SeedString(extensionKey, u"", type.progId) && ok;
    ok = reg::SeedString(std::u16string(u"HKCR\\") + type.progId, u"", type.displayName) && ok;
    const std::u16string shellNew =
        extensionKey + (type.underProgId ? std::u16string(u"\\") + type.progId : std::u16string()) + u"\\ShellNew";
    if (type.templateName == nullptr) {
      ok = reg::SeedString(shellNew, u"NullFile", u"") && ok;
      continue;
    }
    ok = reg::SeedString(shellNew, u"FileName", type.templateName) && ok;
    const std::u16string path = templates + u"\\" + type.templateName;
    ok = WriteTemplate(path, "template") && ok;
  }
  return ok;
}

}  // namespace sim::winapi
