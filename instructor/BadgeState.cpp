/*
 * Builds web addresses from configured templates and the current account, sends asynchronous GETs
 * and passes the outcome to the callback. Requests and the badge page address alike begin with
 * CurrentAccount, which ends the work quietly when there is no account or ticket; Fill and
 * DoFormat then make the address. Start checks it, sends it and keeps the request in m_pending.
 * The static completion handlers find their object again through GuideRequestSet::Owner and finish
 * the request before calling out.
 */
#include "instructor/BadgeState.h"

#include "core/ConfigString.h"
#include "core/Log.h"
#include "core/Md5.h"
#include "core/TextConv.h"
#include "frame/RankServer.h"
#include "guidescreen/GuideReplies.h"
#include "guidescreen/GuideWebQuery.h"
#include "infohub/infohub.h"
#include "instructor/BadgeReply.h"
#include "sharedkit/ZRFmtString.h"

namespace {

constexpr LPCWSTR kTag = u"NewerTeach|BadgeState";

bool IsHttps(const std::u16string& url) {
  // The prefix alone is exactly 8 characters, so a longer text is required. The prefix is matched
  // by case, and a space or line break anywhere refuses the address.
  return url.rfind(u"https://", 0) == 0 && url.size() > 8 && url.find_first_of(u"\r\n ") == std::u16string::npos;
}

void Fill(CFmtString& fmt, DWORD account, const std::string& key) {
  fmt.PropertyDWord(u"UIN", account, u"%lu");
  fmt.PropertyStr(u"KEY", Utf8ToWide(key).c_str());
}

}  // namespace

std::string BadgeState::Md5Text(const std::string& bytes) {
  uint8_t digest[kMd5DigestSize];
  Md5Digest(digest, bytes.data(), bytes.size());
  return RankServer::BytesToHex(kMd5DigestSize, digest);
}

bool BadgeState::CurrentAccount(Account& account) {
  account.number = GetCurrentAccount();
  if (account.number == 0) return false;
  account.key = GuideWeb::TicketHex(&GetSTWebTicketEngine);
  return !account.key.empty();
}

void BadgeState::RequestBadgeState() {
  Account account;
  if (!CurrentAccount(account)) return;
  CFmtString fmt;
  Fill(fmt, account.number, account.key);
  Start(fmt.DoFormat(LoadConfigString(kStateUrlKey)).GetString(), &BadgeState::OnStateDone);
}

void BadgeState::SendFinishState() {
  Account account;
  if (!CurrentAccount(account)) return;
  CFmtString fmt;
  fmt.PropertyDWord(u"UIN", account.number, u"%lu");
  // This text is formatted with the account number alone and must be hashed before HASH can be
  // set; the same formatter then serves the address.
  const std::string hashed = WideToUtf8(fmt.DoFormat(LoadConfigString(kFinishHashKey)).GetString());
  Fill(fmt, account.number, account.key);
  fmt.PropertyStr(u"HASH", Utf8ToWide(Md5Text(hashed)).c_str());
  Start(fmt.DoFormat(LoadConfigString(kFinishUrlKey)).GetString(), &BadgeState::OnFinishDone);
}

bool BadgeState::GetBadgeUrl(std::u16string& url) const {
  Account account;
  if (!CurrentAccount(account)) return false;
  CFmtString fmt;
  Fill(fmt, account.number, account.key);
  std::u16string text = fmt.DoFormat(LoadConfigString(kBadgeUrlKey)).GetString();
  if (!IsHttps(text)) {
    GuideWeb::Log(__LINE__, kTag, u"badge page address is not https");
    return false;
  }
  url = std::move(text);
  return true;
}

void BadgeState::Start(const std::u16string& url, OXHttp::HttpCompletion done) {
  if (!IsHttps(url)) {
    // The address carries the web ticket: never in the clear.
    GuideWeb::Log(__LINE__, kTag, u"badge address is not https; no request");
    return;
  }
  const std::u16string referer = LoadConfigString(kRefererKey);
  std::string header;
  // A line break would begin another header line, so such a referer is dropped and the request
  // goes out without one.
  if (!referer.empty() && referer.find_first_of(u"\r\n") == std::u16string::npos) {
    header = "Referer: " + WideToUtf8(referer);
  }
  const OXHttp::HttpRequest request =
      OXHttp::oxAsyncGet(WideToUtf8(url).c_str(), header.c_str(), done, this, 0);
  if (!m_pending.Keep(request)) GuideWeb::Log(__LINE__, kTag, u"badge request did not start");
}

// An unreadable reply is logged and still reaches the callback, as -1, so whoever waits for an
// answer gets one.
void BadgeState::OnStateDone(OXHttp::HttpRequest request, void* context) {
  auto* self = GuideRequestSet::Owner<BadgeState>(request, context, kTag);
  if (!self) return;
  std::string body;
  (void)self->m_pending.Finish(request, body);
  const int32_t state = Badge::ParseStateReply(body);
  if (state == -1) GuideWeb::Log(__LINE__, kTag, u"badge state reply unreadable");
  if (self->m_callback) self->m_callback->OnBadgeState(state);
}

// The callback is told 0 whatever the body holds; the body is fetched only as part of finishing
// the request.
void BadgeState::OnFinishDone(OXHttp::HttpRequest request, void* context) {
  auto* self = GuideRequestSet::Owner<BadgeState>(request, context, kTag);
  if (!self) return;
  std::string body;
  (void)self->m_pending.Finish(request, body);
  if (self->m_callback) self->m_callback->OnFinishState(0);
}
