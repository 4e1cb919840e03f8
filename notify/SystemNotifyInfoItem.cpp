#include "notify/SystemNotifyInfoItem.h"

#include "core/ConfigString.h"
#include "core/LXElementCreate.h"
#include "notify/NotifyRecordText.h"
#include "notifybridge/notifybridge.h"

OBJECT_ENTRY_AUTO(CLSID_CZRSystemNotifyInfoItem, CZRSystemNotifyInfoItem)

STDMETHODIMP CZRSystemNotifyInfoItem::Create(ILXElement* parent, DWORD flags) {
  (void)Base::Create(parent, flags);
  return BuildLayout(ThisElement(), parent);
}

STDMETHODIMP CZRSystemNotifyInfoItem::OnDestroy() {
  ReleaseElements();
  return Base::OnDestroy();
}

STDMETHODIMP_(BOOL) CZRSystemNotifyInfoItem::SetData(const void* record) {
  const auto* message = static_cast<const SystemMsgRecord*>(record);
  if (!message) return FALSE;
  const NotifyRecordText::RowText text = NotifyRecordText::System(*message);
  m_id = text.id;
  if (m_content) (void)m_content->SetText(text.content.c_str());
  if (m_title) (void)m_title->SetText(text.title.c_str());
  RequestLogo(m_id, u"logo_16_url", LogoTarget::Icon, true);
  SetPicture(m_imageHead, Util::GetResPrefix() + u"NewDesktopFrame\\Addins\\TrayMenu\\icon_system.png");
  return TRUE;
}
