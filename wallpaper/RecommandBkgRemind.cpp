/*
 * Asks the image host for a small JSON reply, works out from it what the addin should show, and
 * calls back with a red dot or a tip. DownJson starts the chain by binding to the current account
 * and downloading into a temporary file. OnJson then parses that file into members and sets the
 * state; for state 2, DownThumb and OnThumb fetch the thumbnail before the tip is handed over.
 * Both completions get the object as context and free their request last. The two callbacks stay
 * set until SaveTimeStamp or ForgetCallbacks drops them, and the retries depend on them.
 */
#include "wallpaper/RecommandBkgRemind.h"

#include <vector>

#include "core/DownloadedPicture.h"
#include "core/Log.h"
#include "core/OrvixEngineWrapper.h"
#include "core/PathUtil.h"
#include "core/ReplaceFile.h"
#include "core/TextConv.h"
#include "sharedkit/ZRStringBundle.h"
#include "wallpaper/DownloadCheck.h"
#include "wallpaper/RemindReply.h"
#include "winapi/error.h"
#include "winapi/file.h"
#include "winapi/ini.h"
#include "winapi/shell.h"
#include "winapi/sysmetrics.h"
#include "winapi/wcrt.h"

namespace {

constexpr LPCWSTR kLogFile = u"RecommandBkgRemind.cpp";
constexpr LPCWSTR kSection = u"RecommandBkgRemind";
constexpr LPCWSTR kKey = u"TimeStamp";
constexpr LPCWSTR kHostKey = u"platform:OD_BKGREMIND_HOST";
// The reply is a handful of fields; anything far larger is not one.
constexpr size_t kMaxReplyBytes = 64 * 1024;

#define REMIND_LOG(tag, ...) LogWrite(kLogFile, __LINE__, u"RecommandBkgRemind", 3, tag, __VA_ARGS__)

DWORD EngineAccount() {
  auto current = Singlton<orvix_engine_wrapper>::Instance()->Entry<orvix_engine_wrapper::CurrentAccountFn>(
      orvix_engine_wrapper::kCurrentAccount);
  return current ? current() : 0;
}

std::u16string ImageHost() { return ZRStringBundle_LoadStringW(kHostKey); }

// Also true for a directory, which BindToCurrentAccount needs when it decides whether the folder
// has to be created.
bool FileExists(const std::u16string& path) {
  return !path.empty() && GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The reminder a completion belongs to; without one the request is freed.
RecommandBkgRemind* ReminderOf(OXHttp::HttpRequest request, void* context) {
  if (context) return static_cast<RecommandBkgRemind*>(context);
  REMIND_LOG(u"UpdateBackground", u"%s", u"Json下载回调返回的this指针为空");
  OXHttp::oxFreeHttp(request);
  return nullptr;
}

}  // namespace

// A failed bind is ignored here because DownJson binds again before it downloads. Until a first
// reply has been judged, GetState answers 1.
RecommandBkgRemind::RecommandBkgRemind() {
  OXHttp::oxHttpStartup();
  (void)BindToCurrentAccount();
  m_state = 1;
}

RecommandBkgRemind::~RecommandBkgRemind() {
  // Cancelled downloads call nothing back.
  if (m_jsonRequest != 0) OXHttp::CancelAsyncDownload(m_jsonRequest);
  if (m_thumbRequest != 0) OXHttp::CancelAsyncDownload(m_thumbRequest);
  DeleteJsonFile();
}

// On failure both paths are left empty, and the other methods test for that: ReadTimeStamp then
// gives 0, SaveTimeStamp writes nothing and DownThumb returns at once.
bool RecommandBkgRemind::BindToCurrentAccount() {
  const std::u16string account = PathUtil::GetAccountDataDir(EngineAccount());
  if (account.empty()) {
    REMIND_LOG(u"RecommandBkgRemind", u"%s", u"没有账号数据目录");
    m_folder.clear();
    m_settingsPath.clear();
    return false;
  }
  m_folder = account + u"BkgTips\\";
  if (!FileExists(m_folder)) (void)SHCreateDirectoryExW(nullptr, m_folder.c_str(), nullptr);
  m_settingsPath = m_folder + u"RecommandBkgRemind.ini";
  m_thumbPath = m_folder + u"thumb.jpg";
  m_timeStamp = ReadTimeStamp();
  return true;
}

uint32_t RecommandBkgRemind::ReadTimeStamp() const {
  if (m_settingsPath.empty()) return 0;
  return GetPrivateProfileIntW(kSection, kKey, 0, m_settingsPath.c_str());
}

void RecommandBkgRemind::DeleteJsonFile() {
  if (FileExists(m_jsonPath)) (void)DeleteFileW(m_jsonPath.c_str());
}

bool RecommandBkgRemind::DownJson(RedDotCallback redDot, TipCallback tip) {
  m_redDot = redDot;
  m_tip = tip;
  if (!BindToCurrentAccount()) return false;
  const std::u16string host = ImageHost();
  if (host.empty()) {
    REMIND_LOG(u"DownJson", u"%s", u"没有配置图片服务器地址");
    return false;
  }
  char16_t name[MAX_PATH + 1] = {};
  if (GetTempFileNameW(m_folder.c_str(), u"ht_", 0, name) == 0) {
    REMIND_LOG(u"DownJson", u"获取临时文件名失败,errCode=%d", static_cast<int>(GetLastError()));
    name[0] = 0;
  }
  // The name was made as an empty file; the download creates it anew.
  if (name[0] == 0 || !DeleteFileW(name)) return false;
  // The earlier download is stopped and its file deleted while m_jsonPath still names it; after
  // the next assignment that name is lost.
  if (m_jsonRequest != 0) OXHttp::CancelAsyncDownload(m_jsonRequest);
  DeleteJsonFile();
  m_jsonPath = name;
  const std::string url = WideToUtf8(host) + kRemotePath;
  const std::string path = WideToUtf8(m_jsonPath);
  m_jsonRequest = OXHttp::oxAsyncDownload(url.c_str(), nullptr, path.c_str(), &RecommandBkgRemind::DownJsonCallback,
                                          this, nullptr);
  return m_jsonRequest != 0;
}

void RecommandBkgRemind::DownJsonCallback(OXHttp::HttpRequest request, void* context) {
  if (RecommandBkgRemind* self = ReminderOf(request, context)) self->OnJson(request);
}

void RecommandBkgRemind::OnJson(OXHttp::HttpRequest request) {
  // Cleared first because a retry below goes through DownJson, which would otherwise cancel the
  // request that is just completing and still has to be freed here.
  if (request == m_jsonRequest) m_jsonRequest = 0;
  if (OXHttp::oxGetHttpCode(request) != 200) {
    OXHttp::oxFreeHttp(request);
    return;
  }
  if (!IsDownloadComplete(request, m_jsonPath)) {
    // The first and second download of the wrong size (counts 1 and 2) start another one; the
    // third sets the count back to 0 and gives up.
    ++m_jsonRetries;
    if (m_jsonRetries < kMaxAttempts) {
      DeleteJsonFile();
      if (m_redDot && m_tip) (void)DownJson(m_redDot, m_tip);
    } else {
      m_jsonRetries = 0;
    }
    OXHttp::oxFreeHttp(request);
    return;
  }
  ParseJson(m_jsonPath);
  // Set before a callback runs, so one that asks GetState gets the new answer. The red dot goes
  // out at once, a tip waits for its thumbnail, and states 0 and 3 call nothing.
  m_state = GetRemindInfo();
  if (m_state == 2) {
    DownThumb();
  } else if (m_state == 1 && m_redDot) {
    m_redDot();
  }
  DeleteJsonFile();
  OXHttp::oxFreeHttp(request);
}

void RecommandBkgRemind::ParseJson(const std::u16string& path) {
  if (path.empty()) {
    REMIND_LOG(u"UpdateBackground", u"%s", u"Json文件指针为空");
    return;
  }
  std::vector<BYTE> bytes;
  bool truncated = false;
  RemindReply reply;
  // A reply over the limit is dropped whole instead of being parsed cut short. After any failure
  // here the members keep what the last good reply left in them.
  if (!ReadFilePrefix(path, kMaxReplyBytes, bytes, &truncated) || truncated ||
      !RemindReply::Parse(std::string(bytes.begin(), bytes.end()), ImageHost(), GetSystemMetrics(SM_CXSCREEN),
                          GetSystemMetrics(SM_CYSCREEN), reply)) {
    REMIND_LOG(u"RecommandBkgRemind", u"%s", u"Json的Root对象为空");
    return;
  }
  // What the newest reply says decides: a red dot seen earlier in the run
  // must not hide a later tip. A key the reply lacks keeps its last answer.
  if (reply.hasNewGiven) m_hasNew = reply.hasNew;
  if (reply.kindGiven) {
    m_plainRedDot = reply.plainRedDot;
    m_recommendation = reply.recommendation;
  }
  m_thumbUrl = reply.thumbUrl;
  m_pictureUrl = reply.pictureUrl;
  m_firstLine = reply.firstLine;
  m_secondLine = reply.secondLine;
  if (reply.timeStamp) {
    // The comparison is with the saved stamp, not the one kept from an earlier reply, so a
    // recommendation stays new until SaveTimeStamp has run. With 100 saved and 150 received,
    // m_newer is true and 150 is kept for saving; once saved, another 150 is not greater and the
    // state becomes 0.
    m_timeStamp = ReadTimeStamp();
    m_newer = *reply.timeStamp > m_timeStamp;
    if (m_newer) m_timeStamp = *reply.timeStamp;
  }
}

int RecommandBkgRemind::GetRemindInfo() {
  // State 3 is reached when the flag was neither 0 nor 1, or when no reply has carried it yet.
  if (!(m_hasNew && m_newer)) return 0;
  if (m_plainRedDot) return 1;
  if (m_recommendation) return 2;
  return 3;
}

std::u16string RecommandBkgRemind::SizeFileName(int width, int height) {
  return RemindReply::SizeFileName(width, height);
}

void RecommandBkgRemind::DownThumb() {
  if (m_folder.empty()) return;
  m_thumbPath = m_folder + u"thumb.jpg";
  if (m_thumbUrl.empty()) return;
  // Every thumbnail is written to the same thumb.jpg, so an older download has to stop before the
  // next one starts on that file.
  if (m_thumbRequest != 0) OXHttp::CancelAsyncDownload(m_thumbRequest);
  const std::string url = WideToUtf8(m_thumbUrl);
  const std::string path = WideToUtf8(m_thumbPath);
  m_thumbRequest = OXHttp::oxAsyncDownloadEx(url.c_str(), nullptr, path.c_str(),
                                             &RecommandBkgRemind::DownThumbCallback, this, nullptr, kThumbLimits);
}

void RecommandBkgRemind::DownThumbCallback(OXHttp::HttpRequest request, void* context) {
  if (RecommandBkgRemind* self = ReminderOf(request, context)) self->OnThumb(request);
}

void RecommandBkgRemind::OnThumb(OXHttp::HttpRequest request) {
  if (request == m_thumbRequest) m_thumbRequest = 0;
  if (OXHttp::oxGetHttpCode(request) == 200) {
    // Only a size mismatch is tried again. A file of the right size that KeepDownloadedPicture
    // turns down ends the attempt without a tip.
    if (!IsDownloadComplete(request, m_thumbPath)) {
      ++m_thumbRetries;
      if (m_thumbRetries < kMaxAttempts) {
        if (FileExists(m_thumbPath)) (void)DeleteFileW(m_thumbPath.c_str());
        // Like the reply's retries, these end once the callbacks are gone.
        if (m_tip) DownThumb();
      } else {
        m_thumbRetries = 0;
      }
    } else if (!KeepDownloadedPicture(m_thumbPath, u"RecommandBkgRemind")) {
      // No tip for an error page served as the thumbnail.
    } else if (m_tip) {
      m_tip(m_thumbPath, m_pictureUrl, m_firstLine, m_secondLine);
    }
  }
  OXHttp::oxFreeHttp(request);
}

// Saving the stamp marks the recommendation as seen for this account. Dropping the callbacks also
// silences a download still under way, since OnJson and OnThumb test the pointers before calling.
void RecommandBkgRemind::SaveTimeStamp() {
  if (!m_settingsPath.empty()) {
    char16_t text[16] = {};
    swprintf_s(text, 16, u"%d", static_cast<int>(m_timeStamp));
    if (!WritePrivateProfileStringW(kSection, kKey, text, m_settingsPath.c_str())) {
      REMIND_LOG(u"RecommandBkgRemind", u"写配置文件失败,errCode=%d", static_cast<int>(GetLastError()));
    }
  }
  ForgetCallbacks();
}

void RecommandBkgRemind::ForgetCallbacks() {
  m_redDot = nullptr;
  m_tip = nullptr;
}
