#include "notify/DynamicNotifyInfoItem.h"

#include "notifybridge/notifybridge.h"

OBJECT_ENTRY_AUTO(CLSID_CZRDynamicNotifyInfoItem, CZRDynamicNotifyInfoItem)

STDMETHODIMP CZRDynamicNotifyInfoItem::Create(ILXElement* parent, DWORD flags) {
  (void)Base::Create(parent, flags);
  return BuildLayout(ThisElement(), parent);
}

STDMETHODIMP CZRDynamicNotifyInfoItem::OnDestroy() {
  ReleaseElements();
  return Base::OnDestroy();
}

STDMETHODIMP_(BOOL) CZRDynamicNotifyInfoItem::SetData(const void* record) {
  const auto* group = static_cast<const DynamicMsgGroup*>(record);
  if (!group || !group->newest) return FALSE;
  m_id = group->appId;
  const DynamicMsg& message = *group->newest;
  if (m_content) (void)m_content->SetText(FieldText(message.content, sizeof(message.content)).c_str());
  if (m_title) (void)m_title->SetText(FieldText(message.title, sizeof(message.title)).c_str());
  RequestLogo(m_id, u"logo_48_url", LogoTarget::Head, true);
  return TRUE;
}
