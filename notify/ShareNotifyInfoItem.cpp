/*
 * Shows one friend's share as a row: head picture, name, text and an icon that is either a shared
 * picture or an application's logo. Create builds the layout and hooks the head; SetData then
 * fills the row and may start a request whose result comes later, through OnDownloaded for a
 * picture or the base class for a logo. Clicking the head reports the account, and hovering over
 * it changes the row's body.
 */
#include "notify/ShareNotifyInfoItem.h"

#include "core/ConfigString.h"
#include "core/LXElementCreate.h"
#include "frame/HeadImage.h"
#include "frame/OrvixDatacenterWrapper.h"
#include "frame/UserInfoRecord.h"
#include "notify/Download.h"
#include "notify/NotifyRecordText.h"
#include "notifybridge/notifybridge.h"

OBJECT_ENTRY_AUTO(CLSID_CZRShareNotifyInfoItem, CZRShareNotifyInfoItem)

namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == 0x3000 || c == 0xA0; }

// Cuts blanks at the ends only. A text of nothing but blanks becomes empty, which is what sends
// SetName on to the nickname.
std::u16string Trimmed(const std::u16string& text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

}  // namespace

// Request was given this row as observer, so it must be withdrawn before the object goes.
CZRShareNotifyInfoItem::~CZRShareNotifyInfoItem() {
  (void)Download::Instance().RemoveObserver(this);
  m_messages.Detach();
  m_headEvents.RemoveAll();
}

// Only a layout that does not build fails the call; a missing head element or hover picture just
// leaves out its effect.
STDMETHODIMP CZRShareNotifyInfoItem::Create(ILXElement* parent, DWORD flags) {
  (void)Base::Create(parent, flags);
  if (FAILED(BuildLayout(ThisElement(), parent))) return E_FAIL;
  if (m_imageHead) {
    (void)m_headEvents.AddEventListener(m_imageHead, LXE_CLICK, &CZRShareNotifyInfoItem::OnHeadClick);
    (void)m_messages.AddMessageListener(m_imageHead, LXM_SETCURSOR, &CZRShareNotifyInfoItem::OnHeadSetCursor);
    (void)m_messages.AddMessageListener(m_imageHead, LXM_MOUSEENTER, &CZRShareNotifyInfoItem::OnHeadEnter);
    (void)m_messages.AddMessageListener(m_imageHead, LXM_MOUSELEAVE, &CZRShareNotifyInfoItem::OnHeadLeave);
  }
  if (Util::CreateLXImageObject(&m_hoverPicture) && m_hoverPicture) {
    (void)m_hoverPicture->SetDrawOption(1);
    (void)m_hoverPicture->LoadFromFile(Util::GetResPrefix() + u"appframework\\loginpanel\\pvanormal.lxt");
  }
  return S_OK;
}

STDMETHODIMP CZRShareNotifyInfoItem::OnDestroy() {
  m_hoverPicture.Release();
  ReleaseElements();
  return Base::OnDestroy();
}

// The listeners on the head go first, while the base class still holds the element they are
// attached to.
void CZRShareNotifyInfoItem::ReleaseElements() {
  m_messages.Detach();
  m_headEvents.RemoveAll();
  CZRNotifyInfoItem::ReleaseElements();
}

// An account the data centre does not know leaves the title untouched; a known one with both names
// blank clears it.
void CZRShareNotifyInfoItem::SetName(DWORD account) {
  UserInfoRecord record;
  if (!DataCenter_GetUserInfo(account, &record)) return;
  std::u16string name = Trimmed(FieldText(record.secondName, sizeof(record.secondName)));
  if (name.empty()) name = Trimmed(FieldText(record.nickname, sizeof(record.nickname)));
  if (m_title) (void)m_title->SetText(name.c_str());
}

STDMETHODIMP_(BOOL) CZRShareNotifyInfoItem::SetData(const void* record) {
  const auto* group = static_cast<const ShareMsgGroup*>(record);
  // Checked before anything changes, so a refused record leaves the row as it was.
  if (!group || !group->newest) return FALSE;
  const ShareMsg& share = *group->newest;
  const NotifyRecordText::RowText text = NotifyRecordText::Share(share);
  m_headPicture.Release();
  if (CreateHeadImage(share.account, &m_headPicture) && m_headPicture) {
    (void)m_headPicture->SetDisplayOptions(1, 3);
    if (m_imageHead) {
      (void)m_imageHead->SetImage(m_headPicture);
      (void)m_imageHead->SetDrawMode(0);
    }
  }
  SetName(share.account);
  if (m_content) (void)m_content->SetText(text.content.c_str());
  m_id = text.id;
  switch (group->kind) {
    // m_pictureUrl is set before the request because OnDownloaded accepts only a result for that
    // address.
    case 2:
      // The pushed address is never a picture path: the layout's picture
      // stays until the cache hands over the file.
      m_pictureUrl = text.pictureUrl;
      (void)Download::Instance().Request(m_pictureUrl.c_str(), this);
      break;
    case 1:
      // With false, an empty first answer clears the icon instead of leaving the layout's picture.
      RequestLogo(group->appId, u"logo_16_url", LogoTarget::Icon, false);
      break;
    default:
      SetPicture(m_imageIcon, u"");
      break;
  }
  return TRUE;
}

// Compares the address text, not the pointer, so a result for an address the row no longer wants
// is turned down and the icon stays.
bool CZRShareNotifyInfoItem::OnDownloaded(LPCWSTR url, LPCWSTR path, bool ok) {
  if (!ok || !url || !path || m_pictureUrl.empty() || m_pictureUrl != url) return false;
  SetPicture(m_imageIcon, path);
  return true;
}

HRESULT CZRShareNotifyInfoItem::OnHeadClick(ILXElement*) {
  // m_id holds the share's account from SetData; NotifyInfoListPad::OnItemHeadClick reads it back
  // under the same name, "uin".
  FireItemEvent(kNotifyItemEventHeadClick, u"uin", m_id);
  return S_OK;
}

HRESULT CZRShareNotifyInfoItem::OnHeadSetCursor(LXMessage*, BOOL*, LXWORD*, LXWORD) {
  if (m_imageHead) (void)m_imageHead->SetCursor(u"hand");
  return S_OK;
}

// The picture goes on the whole body, not the head, and only when the body is an ILXButton;
// OnHeadLeave undoes it with null.
HRESULT CZRShareNotifyInfoItem::OnHeadEnter(LXMessage*, BOOL*, LXWORD*, LXWORD) {
  ATL::CComQIPtr<ILXButton> body(m_itemContent);
  if (body) (void)body->SetNormalImage(m_hoverPicture);
  return S_OK;
}

HRESULT CZRShareNotifyInfoItem::OnHeadLeave(LXMessage*, BOOL*, LXWORD*, LXWORD) {
  ATL::CComQIPtr<ILXButton> body(m_itemContent);
  if (body) (void)body->SetNormalImage(nullptr);
  return S_OK;
}
