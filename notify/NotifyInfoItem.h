// CZRNotifyInfoItem: what the message card's three rows share. Each row is a
// control built from "helper.xml|notifyinfoitem" with two pictures
// ("ImageHead", "ImageIcon"), two texts ("Title", "Content") and a clickable
// body ("itemcontent"), whose click fires element event 1 with the row's
// "msgType".
//
// A row may show an application's logo from the host: it asks "QueryAppInfo"
// without waiting (the reply comes to a callback in the channel's reply map,
// which the row takes back when it goes), shows a non-empty answer, and for an
// empty one posts "UpdateAppInfo"; the service event "AppUpdate" for its
// application asks again and shows the answer, empty or not. The row's texts
// are shown at once, whatever the host does. Each row registers its own
// "AppUpdate" handler under its own context and removes only that one.
//
// UI thread only.
#pragma once

#include <string>
#include <vector>

#include "atl/atlbase.h"
#include "core/LXEventListenerHelper.h"
#include "notify/DownloadObserver.h"
#include "uikit/uikit.h"
#include "winapi/types.h"

class Callback;

// The rows' two requests to the host. Neither waits on the UI thread: the
// answer of "QueryAppInfo" comes to reply (owned from the call on, kept in
// the channel's reply map under the request id); "UpdateAppInfo" asks the
// host to refresh its record, which it answers later with "AppUpdate". A
// target of -1 is the channel's default. E_FAIL, nothing sent (and reply
// deleted), without a channel or a request.
namespace NotifyInfoItem {
HRESULT QueryAppInfo(DWORD appId, LPCWSTR key, Callback* reply, DWORD target, DWORD* requestId);
HRESULT UpdateAppInfo(DWORD appId, DWORD target);
}  // namespace NotifyInfoItem

class CZRNotifyInfoItem : public DownloadObserver {
 public:
  // The element that shows the application logo.
  enum class LogoTarget { Head, Icon };

  static constexpr DWORD kHostTarget = 0xFFFFFFFEu;
  // What the rows pass for the host's requests: the channel's default.
  static constexpr DWORD kAnyTarget = 0xFFFFFFFFu;

  ~CZRNotifyInfoItem() override;

  // The row's kind value ("msgType").
  [[nodiscard]] DWORD Kind() const { return m_kind; }
  // What the row shows: the message's app id, or the friend's account.
  [[nodiscard]] DWORD Id() const { return m_id; }

  // The reply of a "QueryAppInfo" that this row asked (called by the reply
  // callback, which exists only while the row does).
  void OnAppInfo(DWORD requestId, DWORD appId, const std::u16string& key, const std::u16string& value, bool refresh);
  // "AppUpdate" of the service-event map.
  static void OnAppUpdateEvent(void* context, DWORD appId, bool flag);

  // For tests: live rows and their pending host replies.
  static size_t LiveCount();
  [[nodiscard]] size_t PendingReplies() const { return m_replyIds.size(); }

 protected:
  explicit CZRNotifyInfoItem(DWORD kind);

  // Builds the layout into the control and finds the children; E_FAIL when
  // the layout does not build.
  HRESULT BuildLayout(ILXElement* self, ILXElement* parent);
  // Drops the listeners and the elements (not the picture object).
  virtual void ReleaseElements();
  HRESULT OnItemContentClick(ILXElement* sender);
  void FireItemEvent(DWORD eventId, LPCWSTR name, DWORD value);

  // Shows the logo of appId in the target from the host's answer to key.
  // keepLayoutOnEmpty: an empty first answer leaves the layout's picture (else
  // the empty picture is set); either way it posts "UpdateAppInfo".
  void RequestLogo(DWORD appId, LPCWSTR key, LogoTarget target, bool keepLayoutOnEmpty);
  void SetPicture(ILXImageElement* element, LPCWSTR path);

  // UTF-8 of a fixed field, never read past it.
  static std::u16string FieldText(const char* field, size_t size);

  ATL::CComPtr<ILXImageElement> m_imageHead;
  ATL::CComPtr<ILXImageElement> m_imageIcon;
  ATL::CComPtr<ILXTextElement> m_title;
  ATL::CComPtr<ILXTextElement> m_content;
  ATL::CComPtr<ILXControl> m_itemContent;
  ATL::CComPtr<ILXImage> m_headPicture;
  ILXElement* m_self = nullptr;  // the control itself, not held
  DWORD m_kind;
  DWORD m_id = 0;
  CLXEventListenerHelper<CZRNotifyInfoItem> m_events{this};

 private:
  void PostQuery(DWORD appId, const std::u16string& key, bool refresh);
  // The host's answer for the logo (empty also when there was no asking).
  void ShowAnswer(DWORD appId, const std::u16string& key, const std::u16string& value, bool refresh);
  void PostUpdate(DWORD appId);
  void DropReplies();

  bool m_hasLogo = false;
  DWORD m_logoApp = 0;
  std::u16string m_logoKey;
  LogoTarget m_logoTarget = LogoTarget::Head;
  bool m_keepLayoutOnEmpty = true;
  bool m_appUpdateRegistered = false;
  std::vector<DWORD> m_replyIds;
};
