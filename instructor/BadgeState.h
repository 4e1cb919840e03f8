// The badge web client: asks whether the signed-in account holds the
// new-user badge, reports the guide finished, and builds the badge page's
// address. Every address and the referer are string-bundle templates filled
// with "$UIN$" (account number), "$KEY$" (the web ticket, two lower-case hex
// digits per byte) and, for the finish request, "$HASH$" (the lower-case MD5
// of the filled OX_CHECK_BADGE_STATE_SEND_FININSH_STATE_MD5_INFO text).
//
// The addresses carry the web ticket: only https addresses are used (the HTTP
// library checks certificates), and no address is ever logged.
//
// Completions arrive on the UI thread; the owner clears the callback and
// calls CancelAll before it goes. UI thread only.
#pragma once

#include <string>

#include "core/OXHttpBinding.h"
#include "guidescreen/GuideRequestSet.h"
#include "instructor/ICheckBadgeStateCallback.h"
#include "winapi/types.h"

class BadgeState {
 public:
  static constexpr LPCWSTR kStateUrlKey = u"OX_CHECK_BADGE_STATE_GET_BADGE_STATE_URL";
  static constexpr LPCWSTR kRefererKey = u"OX_CHECK_BADGE_STATE_BADGE_REFERER_URL";
  static constexpr LPCWSTR kFinishUrlKey = u"OX_CHECK_BADGE_STATE_SEND_FINISH_STATE_URL";
  static constexpr LPCWSTR kFinishHashKey = u"OX_CHECK_BADGE_STATE_SEND_FININSH_STATE_MD5_INFO";
  static constexpr LPCWSTR kBadgeUrlKey = u"OX_CHECK_BADGE_STATE_GET_BADGE_URL";

  BadgeState() = default;
  ~BadgeState() { CancelAll(); }
  BadgeState(const BadgeState&) = delete;
  BadgeState& operator=(const BadgeState&) = delete;

  void SetCallback(ICheckBadgeStateCallback* callback) { m_callback = callback; }
  void RequestBadgeState();
  void SendFinishState();
  // False, and `url` untouched, without account or ticket, or when the
  // template is not an https address.
  [[nodiscard]] bool GetBadgeUrl(std::u16string& url) const;
  void CancelAll() { m_pending.CancelAll(); }
  size_t PendingCount() const { return m_pending.Count(); }

  // Lower-case hex MD5 of the bytes.
  static std::string Md5Text(const std::string& bytes);

 private:
  struct Account {
    DWORD number = 0;
    std::string key;
  };
  // False when not signed in or without a ticket.
  static bool CurrentAccount(Account& account);
  void Start(const std::u16string& url, OXHttp::HttpCompletion done);
  static void OnStateDone(OXHttp::HttpRequest request, void* context);
  static void OnFinishDone(OXHttp::HttpRequest request, void* context);

  ICheckBadgeStateCallback* m_callback = nullptr;
  GuideRequestSet m_pending;
};
