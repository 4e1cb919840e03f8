#include "PlatformFolders.h"


#include "Log.h"
#include "winapi/env.h"
#include "winapi/shell.h"
#include "winapi/text.h"

namespace pairvault {

namespace {

// "/" becomes "\" and runs of separators fold into one.
std::u16string Normalised(std::u16string_view path) {
  std::u16string result;
  for (char16_t c : path) {
    if (c == u'/') c = u'\\';
    if (c == u'\\' && !result.empty() && result.back() == u'\\') continue;
    result.push_back(c);
  }
  return result;
}

bool IsAbsolute(std::u16string_view path) {
  return path.size() >= 3 && path[1] == u':' && path[2] == u'\\' &&
         ((path[0] >= u'A' && path[0] <= u'Z') || (path[0] >= u'a' && path[0] <= u'z'));
}

}  // namespace

std::optional<std::u16string> InstallDataFolder() {
  WCHAR bin[MAX_PATH] = {};
  DWORD length = GetEnvironmentVariableW(u"OrvixBinPath", bin, MAX_PATH);
  std::u16string path = length < MAX_PATH ? Normalised(std::u16string_view(bin, length)) : std::u16string();
  if (!IsAbsolute(path)) {
    LogLine("pairvault: no install data folder: \"OrvixBinPath\" is \"" +
            winapi::internal::ToUtf8(std::u16string_view(bin, length < MAX_PATH ? length : 0)) +
            "\", not an absolute path");
    return std::nullopt;
  }
  while (path.size() > 3 && path.back() == u'\\') path.pop_back();
  size_t cut = path.find_last_of(u'\\');
  // A bin folder at the root of a drive is its own parent.
  std::u16string parent = cut < 3 ? path.substr(0, 3) : path.substr(0, cut + 1);
  return parent + u"Data\\";
}

std::optional<std::u16string> DocumentsFolder() {
  WCHAR path[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_PERSONAL | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, path)) ||
      path[0] == 0) {
    return std::nullopt;
  }
  std::u16string documents(path);
  while (!documents.empty() && documents.back() == u'\\') documents.pop_back();
  return documents;
}

std::optional<std::u16string> UserDataFolder() {
  auto documents = DocumentsFolder();
  if (!documents) {
    LogLine("pairvault: no user data folder: the Documents folder is unknown");
    return std::nullopt;
  }
  return Normalised(*documents + u"\\Karvest Files\\Orvix\\");
}

}  // namespace pairvault
