/*
 * Gives the card's rows their common parts: the layout's elements, the click event and the
 * application's logo. RequestLogo notes the wanted app and key and posts a query, whose reply
 * passes through AppInfoReply and OnAppInfo to ShowAnswer, which sets the picture. An empty first
 * answer asks for an update, and an AppUpdate event for that app queries again as a refresh; a
 * refresh never asks for another update, so an app without a logo causes no loop. Replies and
 * events hold bare row pointers, so they are checked against the set of live rows.
 */
#include "notify/NotifyInfoItem.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>

#include "core/ConfigString.h"
#include "core/ExportedApi.h"
#include "core/LXElementCreate.h"
#include "core/Log.h"
#include "core/RpcPacketReader.h"
#include "core/RpcSend.h"
#include "notify/Download.h"
#include "notify/IZRNotifyInfoItem.h"
#include "notify/NotifyRecordText.h"
#include "search/Event2.h"
#include "sharedkit/ZRData.h"

namespace {

constexpr LPCWSTR kTag = u"CZRNotifyInfoItem";
constexpr LPCWSTR kAppUpdate = u"AppUpdate";

// Built on first use, so it exists before the first row whatever the order of static
// initialisation. It holds addresses for comparison and owns nothing.
std::set<const CZRNotifyInfoItem*>& LiveItems() {
  static std::set<const CZRNotifyInfoItem*> items;
  return items;
}

// The reply of one "QueryAppInfo": its last field, UTF-16, read within its
// length whether or not it is terminated.
class AppInfoReply final : public Callback {
 public:
  AppInfoReply(CZRNotifyInfoItem* item, DWORD appId, std::u16string key, bool refresh)
      : m_appId(appId), m_key(std::move(key)), m_refresh(refresh) {
    // DropReplies compares this field to find the callbacks of its own row.
    m_context = item;
  }
  void SetRequestId(DWORD id) { m_requestId = id; }

  void Invoke(IOrvixRpcPacket* reply) override {
    RpcPacketReader reader;
    reader.Attach(reply);
    const RpcPacketReader::Field last = reader.PopField();
    const std::u16string value = NotifyRecordText::ReplyField(last.data, last.length);
    auto* item = static_cast<CZRNotifyInfoItem*>(m_context);
    // The pointer is only compared until it is found in the set, so a row destroyed while the
    // query was out is not touched.
    if (item && LiveItems().count(item)) item->OnAppInfo(m_requestId, m_appId, m_key, value, m_refresh);
  }

 private:
  DWORD m_appId;
  std::u16string m_key;
  bool m_refresh;
  DWORD m_requestId = 0;
};

ServiceEventMap* EventMap() {
  RpcChannel* channel = GetRpcChannel();
  return channel ? channel->GetEventMap() : nullptr;
}

}  // namespace

CZRNotifyInfoItem::CZRNotifyInfoItem(DWORD kind) : m_kind(kind) {
  LiveItems().insert(this);
  // Without a channel the row still works but hears no updates; the flag records whether there is
  // a handler to remove later.
  if (ServiceEventMap* map = EventMap()) {
    ServiceEventMap::AddHandler(map, kAppUpdate, kHostTarget, new AppEvent2(&CZRNotifyInfoItem::OnAppUpdateEvent),
                                this);
    m_appUpdateRegistered = true;
  }
}

CZRNotifyInfoItem::~CZRNotifyInfoItem() {
  // Goes first, so that from here on a reply or event carrying this address is ignored.
  LiveItems().erase(this);
  (void)Download::Instance().RemoveObserver(this);
  // Only this row's handler: the other rows keep theirs.
  if (m_appUpdateRegistered) {
    if (ServiceEventMap* map = EventMap()) (void)ServiceEventMap::RemoveHandler(map, kAppUpdate, kHostTarget, this);
  }
  DropReplies();
  m_events.RemoveAll();
}

size_t CZRNotifyInfoItem::LiveCount() { return LiveItems().size(); }

HRESULT CZRNotifyInfoItem::BuildLayout(ILXElement* self, ILXElement* parent) {
  m_self = self;
  const CZRStringW layout = Util::GetXtmlPrefix() + u"helper.xml|notifyinfoitem";
  if (FAILED(InitLXElementByXtml(layout, self, parent, nullptr, 0))) {
    LogWrite(u"file", __LINE__, u"func", 2, kTag, u"the row's layout does not build");
    return E_FAIL;
  }
  (void)GetChildElementAs(self, u"ImageHead", &m_imageHead);
  (void)GetChildElementAs(self, u"ImageIcon", &m_imageIcon);
  (void)GetChildElementAs(self, u"Title", &m_title);
  (void)GetChildElementAs(self, u"Content", &m_content);
  (void)GetChildElementAs(self, u"itemcontent", &m_itemContent);
  if (m_content && m_itemContent) {
    (void)m_events.AddEventListener(m_itemContent, LXE_CLICK, &CZRNotifyInfoItem::OnItemContentClick);
  }
  // The lookups' results are ignored: a layout that lacks an element still builds, its pointer
  // stays null, and whoever uses it must test it.
  return S_OK;
}

void CZRNotifyInfoItem::ReleaseElements() {
  // The listeners go while the elements they are attached to are still held.
  m_events.RemoveAll();
  m_imageHead.Release();
  m_imageIcon.Release();
  m_title.Release();
  m_content.Release();
  m_itemContent.Release();
}

HRESULT CZRNotifyInfoItem::OnItemContentClick(ILXElement*) {
  // The row's kind doubles as the message type: the dynamic row, constructed with kind 1, sends
  // msgType 1.
  FireItemEvent(kNotifyItemEventActivated, u"msgType", m_kind);
  return S_OK;
}

void CZRNotifyInfoItem::FireItemEvent(DWORD eventId, LPCWSTR name, DWORD value) {
  if (!m_self) return;
  // Stays null when the element has no event interface; the row then tells nobody.
  ATL::CComQIPtr<ILXEventSupporter> supporter(m_self);
  if (!supporter) return;
  ATL::CComPtr<IZRData> data;
  if (!Util::Data::CreateZRData(&data) || !data) return;
  (void)data->SetInt(name, static_cast<LONG>(value));
  // The card may close the row from its handler: nothing of the row is used
  // after the call.
  (void)supporter->FireEvent(eventId, data);
}

std::u16string CZRNotifyInfoItem::FieldText(const char* field, size_t size) {
  return NotifyRecordText::FixedField(field, size);
}

void CZRNotifyInfoItem::SetPicture(ILXImageElement* element, LPCWSTR path) {
  if (element) (void)element->SetImagePath(path ? path : u"");
}

// The wanted app and key are stored before the query is posted, because a query that fails answers
// at once through ShowAnswer, which compares against them. Filling the row again overwrites them,
// so a late answer for the former app no longer matches.
void CZRNotifyInfoItem::RequestLogo(DWORD appId, LPCWSTR key, LogoTarget target, bool keepLayoutOnEmpty) {
  m_hasLogo = true;
  m_logoApp = appId;
  m_logoKey = key;
  m_logoTarget = target;
  m_keepLayoutOnEmpty = keepLayoutOnEmpty;
  PostQuery(appId, m_logoKey, false);
}

void CZRNotifyInfoItem::OnAppInfo(DWORD requestId, DWORD appId, const std::u16string& key,
                                  const std::u16string& value, bool refresh) {
  // An answered id needs no clean-up any more, so DropReplies should not look for it.
  m_replyIds.erase(std::remove(m_replyIds.begin(), m_replyIds.end(), requestId), m_replyIds.end());
  ShowAnswer(appId, key, value, refresh);
}

void CZRNotifyInfoItem::ShowAnswer(DWORD appId, const std::u16string& key, const std::u16string& value,
                                   bool refresh) {
  if (!m_hasLogo || appId != m_logoApp || key != m_logoKey) return;
  ILXImageElement* element = m_logoTarget == LogoTarget::Head ? m_imageHead.p : m_imageIcon.p;
  // An empty first answer clears the picture only if the layout's own is not to be kept. A refresh
  // sets whatever came, so an empty one removes even a kept picture.
  if (refresh || !value.empty() || !m_keepLayoutOnEmpty) SetPicture(element, value.c_str());
  if (!refresh && value.empty()) PostUpdate(appId);
}

// The set is asked before the pointer is used, and updates of apps other than the logo's are
// ignored.
void CZRNotifyInfoItem::OnAppUpdateEvent(void* context, DWORD appId, bool) {
  auto* item = static_cast<CZRNotifyInfoItem*>(context);
  if (!item || !LiveItems().count(item)) return;
  if (!item->m_hasLogo || appId != item->m_logoApp) return;
  item->PostQuery(appId, item->m_logoKey, true);
}

void CZRNotifyInfoItem::PostQuery(DWORD appId, const std::u16string& key, bool refresh) {
  // QueryAppInfo takes the callback over whether it succeeds or fails, so it is not deleted here
  // and must not be used after a failure.
  auto* callback = new AppInfoReply(this, appId, key, refresh);
  DWORD id = 0;
  if (FAILED(NotifyInfoItem::QueryAppInfo(appId, key.c_str(), callback, kAnyTarget, &id))) {
    // No channel or no request: an empty answer, whose picture shows at once.
    ShowAnswer(appId, key, std::u16string(), refresh);
    return;
  }
  // After success the reply map holds the callback, so the pointer still stands. The id lets
  // OnAppInfo strike the right entry from m_replyIds.
  callback->SetRequestId(id);
  m_replyIds.push_back(id);
}

void CZRNotifyInfoItem::PostUpdate(DWORD appId) { (void)NotifyInfoItem::UpdateAppInfo(appId, kAnyTarget); }

namespace NotifyInfoItem {

HRESULT QueryAppInfo(DWORD appId, LPCWSTR key, Callback* reply, DWORD target, DWORD* requestId) {
  // Owns the callback from the start, so every early return frees it; only the release into the
  // slot below ends that.
  std::unique_ptr<Callback> owned(reply);
  RpcChannel* channel = GetRpcChannel();
  RpcReplyCallbacks* replies = channel ? channel->RpcReplyCallbackMap2() : nullptr;
  // Without a reply map no request is made, since there would be nowhere to keep the callback.
  RpcPtr<IOrvixRpcRequest> request = replies ? CreateRpcRequest(target, u"QueryAppInfo") : nullptr;
  if (!request || !owned) return E_FAIL;
  request->SetWantReply(1);
  // A query whose fields could not be written is not sent.
  if (!WriteRpcFields(request.get(), {RpcField::U32(appId), RpcField::WideText(key ? key : u"")})) return E_FAIL;
  const DWORD id = request->Post();
  if (id == IOrvixRpcRequest::kPostFailed) return E_FAIL;
  // A callback still stored under a reused id is freed before the new one takes its place.
  Callback*& slot = replies->Callbacks()[id];
  delete slot;
  slot = owned.release();
  if (requestId) *requestId = id;
  return S_OK;
}

// No reply is asked for; a row learns of the outcome through the AppUpdate event.
HRESULT UpdateAppInfo(DWORD appId, DWORD target) {
  RpcPtr<IOrvixRpcRequest> request = CreateRpcRequest(target, u"UpdateAppInfo");
  if (!request || !WriteRpcFields(request.get(), {RpcField::U32(appId)})) return E_FAIL;
  return request->Post() == IOrvixRpcRequest::kPostFailed ? E_FAIL : S_OK;
}

}  // namespace NotifyInfoItem

void CZRNotifyInfoItem::DropReplies() {
  RpcChannel* channel = GetRpcChannel();
  RpcReplyCallbacks* replies = channel ? channel->RpcReplyCallbackMap2() : nullptr;
  if (replies) {
    for (DWORD id : m_replyIds) {
      auto it = replies->Callbacks().find(id);
      // The id alone is not enough: the slot may since hold another row's callback under the same
      // id, and deleting that would lose the other row's answer.
      if (it != replies->Callbacks().end() && it->second && it->second->m_context == this) {
        delete it->second;
        replies->Callbacks().erase(it);
      }
    }
  }
  m_replyIds.clear();
}
