#include "frame/RankServer.h"

#include "frame/RankReply.h"

#include <json-c/json.h>

#include <cstring>
#include <string_view>
#include <vector>

#include "core/Log.h"
#include "core/TextConv.h"
#include "infohub/infohub.h"
#include "sharedkit/ZRStringBundle.h"
#include "winapi/clock.h"

namespace {

constexpr LPCWSTR kTag = u"RankServer";
// Replies are small; a longer body is logged cut.
constexpr size_t kMaxLoggedBody = 2048;

void RankLog(int line, LPCWSTR func, LPCWSTR text) { LogWriteText(u"RankServer.cpp", line, func, 3, kTag, text); }

void ReplaceAll(std::u16string& text, std::u16string_view from, std::u16string_view to) {
  size_t at = 0;
  while ((at = text.find(from, at)) != std::u16string::npos) {
    text.replace(at, from.size(), to);
    at += to.size();
  }
}

// The referer as a header line; a bare address gets the header name.
std::string RefererHeader(const std::u16string& text) {
  std::string line = WideToUtf8(text);
  // A line break would let the bundle text smuggle in further headers.
  if (line.find_first_of("\r\n") != std::string::npos) return {};
  if (line.rfind("http://", 0) == 0 || line.rfind("https://", 0) == 0) line = "Referer: " + line;
  return line;
}

}  // namespace

RankServer::RankServer() { OXHttp::oxHttpStartup(); }

RankServer::~RankServer() {
  // A completion after the client is gone would reach freed memory.
  if (m_request != 0) OXHttp::oxAsyncCancel(m_request);
}

bool RankServer::Request(RankCallback callback, void* user) {
  if (IsPending()) {
    if (GetTickCount64() - m_startTick < kStaleMs) return false;
    RankLog(__LINE__, u"RankServer::Request", u"the previous rank request had no answer; given up");
    if (m_request != 0) OXHttp::oxAsyncCancel(m_request);
    m_request = 0;
    m_pendingCallback = nullptr;
    m_pendingUser = nullptr;
  }
  if (!callback) return false;

  const std::u16string templateText = ZRStringBundle_LoadStringW(u"platform:OD_ORVIXGRADE");
  const std::u16string refererText = ZRStringBundle_LoadStringW(u"platform:ORVIXGRADE_URL_REFERER");
  if (templateText.empty()) {
    RankLog(__LINE__, u"RankServer::Request", u"OD_ORVIXGRADE is not set; no request");
    return false;
  }

  const std::string account = ULongToString(GetCurrentAccount());
  const std::string key = GetTicketHex();
  std::u16string url = templateText;
  ReplaceAll(url, u"$UIN$", std::u16string(account.begin(), account.end()));
  ReplaceAll(url, u"$KEY$", std::u16string(key.begin(), key.end()));

  const std::string urlUtf8 = WideToUtf8(url);
  const std::string header = RefererHeader(refererText);
  m_pendingCallback = callback;
  m_pendingUser = user;
  m_startTick = GetTickCount64();
  m_request = OXHttp::oxAsyncGet(urlUtf8.c_str(), header.empty() ? nullptr : header.c_str(), &RankServer::OnHttpDone,
                                 this, 0);
  if (m_request == 0) {
    // No completion will ever come for it: left pending, the client would
    // refuse every later request.
    m_pendingCallback = nullptr;
    m_pendingUser = nullptr;
    RankLog(__LINE__, u"RankServer::Request", u"the rank request did not start");
    return false;
  }
  return true;
}

void RankServer::OnHttpDone(OXHttp::HttpRequest request, void* user) {
  if (!user) {
    RankLog(__LINE__, u"RankServer::OnHttpDone", u"Json下载回调返回的this指针为空");
    OXHttp::oxFreeHttp(request);
    return;
  }
  static_cast<RankServer*>(user)->OnDownloaded(request);
}

void RankServer::OnDownloaded(OXHttp::HttpRequest request) {
  // Taken first: the callback may start the next request.
  RankCallback callback = m_pendingCallback;
  void* user = m_pendingUser;
  m_pendingCallback = nullptr;
  m_pendingUser = nullptr;
  m_request = 0;

  if (OXHttp::oxGetHttpCode(request) == 200) {
    const char* body = OXHttp::oxGetHttpBody(request);
    const size_t length = body ? OXHttp::oxGetHttpBodyLen(request) : 0;
    const std::string text = body ? std::string(body, length) : std::string();
    int level = -1;
    int record = -1;
    int left = -1;
    // A reply that cannot be read is a failure, not level 0: the card would
    // otherwise show a fresh account's rank for a broken service.
    if (!ParseJson(text.c_str(), level, record, left)) level = record = left = -1;
    const std::u16string logged = Utf8ToWide(text.substr(0, kMaxLoggedBody));
    OXHttp::oxFreeHttp(request);
    if (callback) callback(level, record, left, user);
    RankLog(__LINE__, u"RankServer::OnDownloaded", logged.c_str());
    return;
  }
  OXHttp::oxFreeHttp(request);
  if (callback) callback(-1, -1, -1, user);
  RankLog(__LINE__, u"RankServer::OnDownloaded", u"Json下载不等于200");
}

bool RankServer::ParseJson(const char* text, int& level, int& record, int& left) {
  const RankReply reply = ReadRankReply(text);
  if (!reply.ok) {
    RankLog(__LINE__, u"RankServer::ParseJson", Utf8ToWide(reply.refusal.c_str()).c_str());
    return false;
  }
  level = reply.level;
  record = reply.record;
  left = reply.left;
  return true;
}

std::string RankServer::GetTicketHex() {
  const int length = GetSTWebTicketEngine(nullptr, 0);
  if (length < 1) return {};
  std::vector<BYTE> buffer(static_cast<size_t>(length) + 2, 0);
  // The ticket may have changed between the two calls; a longer one is not
  // copied at all and counts as none.
  const int copied = GetSTWebTicketEngine(buffer.data(), length);
  if (copied != length) return {};
  return BytesToHex(static_cast<size_t>(length), buffer.data());
}

std::string RankServer::BytesToHex(size_t count, const uint8_t* bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  if (!bytes) return out;
  out.reserve(count * 2);
  for (size_t i = 0; i < count; ++i) {
    out += kDigits[bytes[i] >> 4];
    out += kDigits[bytes[i] & 15];
  }
  return out;
}
