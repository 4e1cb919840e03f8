#include "frame/UpAppTip.h"

#include <json-c/json.h>

#include <string_view>
#include <vector>

#include "core/Log.h"
#include "core/OrvixEngineWrapper.h"
#include "core/PathUtil.h"
#include "core/TextConv.h"
#include "sharedkit/ZRFmtString.h"
#include "sharedkit/ZRStringBundle.h"
#include "winapi/error.h"
#include "winapi/file.h"
#include "winapi/ini.h"
#include "winapi/thread.h"

namespace {

constexpr LPCWSTR kTag = u"UpAppTip";
constexpr LPCWSTR kSection = u"UpApp";
constexpr LPCWSTR kKey = u"updatetime";
// The reply is a few numbers; anything far larger is not one.
constexpr DWORD kMaxReplyBytes = 64 * 1024;

#define TIP_LOG(func, ...) LogWrite(u"upapptip", __LINE__, func, 3, kTag, __VA_ARGS__)

std::u16string Widen(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// The service engine's current account; 0 without the engine or the entry.
DWORD EngineAccount() {
  auto current = Singlton<orvix_engine_wrapper>::Instance()->Entry<orvix_engine_wrapper::CurrentAccountFn>(
      orvix_engine_wrapper::kCurrentAccount);
  return current ? current() : 0;
}

bool FileExists(const std::u16string& path) {
  return !path.empty() && GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The whole file, or nothing when it cannot be read or is too large.
bool ReadWholeFile(const std::u16string& path, std::string& out) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD high = 0;
  const DWORD size = GetFileSize(file, &high);
  bool ok = size != INVALID_FILE_SIZE && high == 0 && size <= kMaxReplyBytes;
  if (ok) {
    out.assign(size, '\0');
    DWORD read = 0;
    ok = size == 0 || (ReadFile(file, out.data(), size, &read, nullptr) && read == size);
  }
  CloseHandle(file);
  return ok;
}

uint32_t ReadStoredTime(const std::u16string& settingsPath) {
  if (settingsPath.empty()) return 0;
  char16_t buffer[64] = {};
  GetPrivateProfileStringW(kSection, kKey, u"", buffer, 64, settingsPath.c_str());
  return ParseUInt32Strict(WideToUtf8(buffer).c_str());
}

}  // namespace

UpAppTip::UpAppTip() { OXHttp::oxHttpStartup(); }

UpAppTip::~UpAppTip() {
  // Cancelled, the download calls nothing back; its file goes with it.
  if (m_request != 0) OXHttp::CancelAsyncDownload(m_request);
  m_request = 0;
  if (FileExists(m_filePath)) DeleteFileW(m_filePath.c_str());
}

bool UpAppTip::DownLoadUpApp(UpAppCallback completion, void* user) {
  // Only one request is tracked: the one still running would otherwise end
  // on the new request's file and leave its own behind.
  if (m_request != 0) {
    OXHttp::CancelAsyncDownload(m_request);
    m_request = 0;
  }
  if (FileExists(m_filePath)) DeleteFileW(m_filePath.c_str());
  m_filePath.clear();

  m_completion = completion;
  m_user = user;

  const std::u16string folder = PathUtil::GetAccountDataDir(EngineAccount());
  if (folder.empty()) {
    TIP_LOG(u"UpAppTip::DownLoadUpApp", u"%s", u"没有账号数据目录");
    m_completion = nullptr;
    m_user = nullptr;
    return false;
  }
  m_settingsPath = folder + u"upapp.ini";
  m_updateTime = ReadStoredTime(m_settingsPath);

  CFmtString fmt;
  fmt.PropertyDWord(u"updatetime", m_updateTime, u"%lu");
  const std::u16string url = fmt.DoFormat(ZRStringBundle_LoadStringW(u"platform:OD_UPAPP_URL")).Str();
  TIP_LOG(u"UpAppTip::DownLoadUpApp", u"%s", url.c_str());

  char16_t name[MAX_PATH + 1] = {};
  if (GetTempFileNameW(folder.c_str(), u"up_", 0, name) == 0) {
    LogWrite(u"upapptip", __LINE__, u"UpAppTip::DownLoadUpApp", 3, u"DownLoad", u"获取临时文件名失败,errCode=%d",
             static_cast<int>(GetLastError()));
    name[0] = 0;
  }
  // The name was made as an empty file; the download creates it anew.
  if (name[0] == 0 || !DeleteFileW(name)) {
    m_completion = nullptr;
    m_user = nullptr;
    return false;
  }
  m_filePath = name;

  OXHttp::CancelAsyncDownload(0);
  const std::string urlUtf8 = WideToUtf8(url);
  const std::string pathUtf8 = WideToUtf8(m_filePath);
  m_request = OXHttp::oxAsyncDownload(urlUtf8.c_str(), nullptr, pathUtf8.c_str(), &UpAppTip::DownLoadUpAppCallback,
                                      this, nullptr);
  if (m_request == 0) {
    TIP_LOG(u"UpAppTip::DownLoadUpApp", u"%s", u"下载没有开始");
    EndRequest();
    return false;
  }
  return true;
}

void UpAppTip::DownLoadUpAppCallback(OXHttp::HttpRequest request, void* user) {
  if (!user) {
    TIP_LOG(u"UpAppTip::DownLoadUpAppCallback", u"%s", u"Json下载回调返回的this指针为空");
    OXHttp::oxFreeHttp(request);
    return;
  }
  static_cast<UpAppTip*>(user)->OnCallback_DownLoadUpApp(request);
}

void UpAppTip::OnCallback_DownLoadUpApp(OXHttp::HttpRequest request) {
  m_request = 0;
  if (OXHttp::oxGetHttpCode(request) != 200) {
    TIP_LOG(u"UpAppTip::OnCallback_DownLoadUpApp", u"%s", u"下载出错，返回值不为200");
    OnFailed(request);
    return;
  }
  if (!ParseJson(m_filePath)) {
    TIP_LOG(u"UpAppTip::OnCallback_DownLoadUpApp", u"%s", u"解析Json文件失败");
    OnFailed(request);
    return;
  }
  TIP_LOG(u"UpAppTip::OnCallback_DownLoadUpApp", u"%s", u"下载成功");
  OnSucceeded(request);
}

void UpAppTip::OnFailed(OXHttp::HttpRequest request) {
  OXHttp::oxFreeHttp(request);
  EndRequest();
}

void UpAppTip::OnSucceeded(OXHttp::HttpRequest request) {
  UpAppCallback completion = m_completion;
  void* user = m_user;
  OXHttp::oxFreeHttp(request);
  EndRequest();
  // Last: the completion may start the next request.
  if (completion) completion(m_count, m_updateTime, user);
}

void UpAppTip::EndRequest() {
  if (FileExists(m_filePath)) DeleteFileW(m_filePath.c_str());
  m_filePath.clear();
  m_completion = nullptr;
  m_user = nullptr;
}

bool UpAppTip::ParseJson(const std::u16string& filePath) {
  constexpr LPCWSTR kFunc = u"UpAppTip::ParseJson";
  TIP_LOG(kFunc, u"%s", u"开始解析Json文件");
  if (filePath.empty()) {
    TIP_LOG(kFunc, u"%s", u"解析Json文件的时候,Json文件指针为空");
    return false;
  }
  std::string text;
  json_object* root = ReadWholeFile(filePath, text) ? json_tokener_parse(text.c_str()) : nullptr;
  if (!root || !json_object_is_type(root, json_type_object)) {
    TIP_LOG(kFunc, u"%s", u"Json的Root对象为空");
    if (root) json_object_put(root);
    return false;
  }
  auto fail = [&](std::initializer_list<LPCWSTR> lines) {
    for (LPCWSTR line : lines) TIP_LOG(kFunc, u"%s", line);
    json_object_put(root);
    return false;
  };

  json_object* value = nullptr;
  if (!json_object_object_get_ex(root, "ec", &value)) return fail({u"Json文件中找不到ec字段", u"Json文件内容不对"});
  // Only the number 0 is success: a text "0" or null is not an answer.
  if (!json_object_is_type(value, json_type_int) || json_object_get_int64(value) != 0) {
    return fail({u"Json文件内容不对"});
  }

  if (!json_object_object_get_ex(root, "up_num", &value)) return fail({u"Json文件中找不到up_num字段"});
  const int64_t count = json_object_get_int64(value);
  if (count < 0 || count > UINT32_MAX) return fail({u"Json文件内容不对"});
  m_count = static_cast<uint32_t>(count);
  TIP_LOG(kFunc, u"新应用个数:%ld", static_cast<int32_t>(count));

  if (!json_object_object_get_ex(root, "updatetime", &value)) {
    return fail({u"Json文件中找不到updatetime字段", u"时间戳小于之前的时间戳，属于非法情况"});
  }
  // A negative time stamp would pass as a huge unsigned one and lock every
  // later answer out.
  const int64_t stamp = json_object_get_int64(value);
  if (stamp < 0 || stamp > UINT32_MAX) return fail({u"时间戳小于之前的时间戳，属于非法情况"});
  const auto t = static_cast<uint32_t>(stamp);
  TIP_LOG(kFunc, u"时间戳:%ld", static_cast<int32_t>(stamp));
  if (m_updateTime > t) return fail({u"时间戳小于之前的时间戳，属于非法情况"});
  m_updateTime = t;
  json_object_put(root);
  return true;
}

void UpAppTip::SaveUpdateTime(uint32_t updateTime) {
  if (m_settingsPath.empty()) {
    TIP_LOG(u"UpAppTip::SaveUpdateTime", u"%s", u"还没有配置文件路径");
    return;
  }
  const std::u16string text = Widen(ULongToString(updateTime));
  if (!WritePrivateProfileStringW(kSection, kKey, text.c_str(), m_settingsPath.c_str())) {
    TIP_LOG(u"UpAppTip::SaveUpdateTime", u"写配置文件失败,errCode=%d", static_cast<int>(GetLastError()));
  }
}

uint32_t UpAppTip::LoadUpdateTime() const { return ReadStoredTime(m_settingsPath); }
