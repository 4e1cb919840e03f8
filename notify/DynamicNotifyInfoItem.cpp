/*
 * Shows a message group as a row: Create builds the shared layout, SetData fills the texts and
 * asks for the logo, and OnDestroy lets the elements go.
 */
#include "notify/DynamicNotifyInfoItem.h"

#include "notify/NotifyRecordText.h"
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
  const NotifyRecordText::RowText text = NotifyRecordText::Dynamic(*group->newest, group->appId);
  m_id = text.id;
  if (m_content) (void)m_content->SetText(text.content.c_str());
  if (m_title) (void)m_title->SetText(text.title.c_str());
  // With true, an empty first answer leaves the picture that the layout brought; only a later
  // refresh may clear it.
  RequestLogo(m_id, u"logo_48_url", LogoTarget::Head, true);
  return TRUE;
}
