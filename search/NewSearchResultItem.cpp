/*
 * Drives one result row whose children come from a layout and are looked up once in Create. The
 * setters write straight into those children and fail with E_FAIL while the child they need is
 * absent, so Create must come before them. The icon can come from an image path, from a file's
 * shell icon or from a drawn texture. Only the shell icon of SetFilePath leaves a handle that the
 * row must destroy itself, and the order of those steps matters.
 */
#include "search/NewSearchResultItem.h"

#include "core/ConfigString.h"
#include "core/LXElementCreate.h"
#include "core/LXValues.h"
#include "core/Log.h"
#include "itemgrid/ShellIconImage.h"
#include "search/ShellIcons.h"
#include "winapi/shellnotify.h"

OBJECT_ENTRY_AUTO(CLSID_NewSearchResultItem, NewSearchResultItem)

NewSearchResultItem::NewSearchResultItem() = default;

// Covers a row that still shows a file's icon when it dies, since OnDestroy releases the children
// but not this handle.
NewSearchResultItem::~NewSearchResultItem() { DropShellIcon(); }

// Resetting the handle to null makes a repeated call do nothing. Call it only once the image
// element no longer shows a fill made from this icon.
void NewSearchResultItem::DropShellIcon() {
  if (m_shellIcon != nullptr) {
    (void)DestroyIcon(m_shellIcon);
    m_shellIcon = nullptr;
  }
}

STDMETHODIMP NewSearchResultItem::Create(ILXElement* parent, DWORD flags) {
  HRESULT hr = Base::Create(parent, flags);
  if (SUCCEEDED(hr)) hr = InitLXElementByXtml(Util::GetXtmlPrefix() + kLayout, ThisElement(), parent, nullptr, 0);
  if (FAILED(hr)) return E_FAIL;
  ATL::CComPtr<ILXImageElement> icon;
  ATL::CComPtr<ILXTextElement> text, className;
  ATL::CComPtr<ILXFrame> clientFrame;
  const bool haveIcon = GetChildElementAs(ThisElement(), u"icon", &icon);
  const bool haveText = GetChildElementAs(ThisElement(), u"text", &text);
  const bool haveClass = GetChildElementAs(ThisElement(), u"classname", &className);
  const bool haveFrame = Util::GetChildFrame(ThisElement(), u"clientframe", &clientFrame);
  // The children that were found are kept even when another is missing and Create fails, so the
  // other methods test the member they use and do not rely on Create having succeeded.
  m_icon = icon;
  m_text = text;
  m_className = className;
  m_clientFrame = clientFrame;
  if (!haveIcon || !haveText || !haveClass || !haveFrame) {
    LogWrite(u"file", __LINE__, u"func", 2, u"NewSearchResultItem", u"the row layout lacks a child");
    return E_FAIL;
  }
  (void)m_text->SetTextColor(ColorRefToArgb(0x333333));
  (void)m_className->SetTextColor(ColorRefToArgb(0x333333));
  return S_OK;
}

STDMETHODIMP NewSearchResultItem::OnDestroy() {
  m_icon.Release();
  m_text.Release();
  m_className.Release();
  m_clientFrame.Release();
  m_values.ClearCallback();
  return Base::OnDestroy();
}

STDMETHODIMP NewSearchResultItem::HandleMessage(ILXElement* sender, LXMessage* message, BOOL* handled,
                                                LXWORD* result, LXWORD reserved) {
  // Entering and leaving are raised along the whole path: only the row's own count.
  m_values.Report(message, sender == ThisElement(), LXM_MOUSEENTER, this);
  // The message goes on to the base whether or not it was reported, so reporting does not consume
  // it.
  return Base::HandleMessage(sender, message, handled, result, reserved);
}

STDMETHODIMP NewSearchResultItem::SetIcon(BSTR path) {
  if (!m_icon) return E_FAIL;
  (void)m_icon->SetImagePath(path != nullptr ? path : u"");
  (void)m_icon->SetBackground(nullptr);
  // The background is cleared before the icon is destroyed, because the fill does not own the icon
  // and would otherwise refer to a dead handle. m_filePath stays as it was, so GetFilePath still
  // returns the last path set.
  DropShellIcon();
  return S_OK;
}

STDMETHODIMP NewSearchResultItem::SetText(BSTR text) {
  if (!m_text) return E_FAIL;
  LPCWSTR value = text != nullptr ? text : u"";
  (void)m_text->SetText(value);
  (void)m_text->SetTooltip(value);
  return S_OK;
}

STDMETHODIMP NewSearchResultItem::GetText(BSTR* text) {
  if (!m_text) return E_FAIL;
  return m_text->GetText(text);
}

// The colour changes only when both captions exist, so they cannot end up in different colours;
// the style is applied to the row either way.
void NewSearchResultItem::ShowLook(DWORD color, LPCWSTR style) {
  if (m_text && m_className) {
    (void)m_text->SetTextColor(color);
    (void)m_className->SetTextColor(color);
  }
  (void)Util::LX::ApplyStyle(ThisElement(), style);
}

STDMETHODIMP NewSearchResultItem::Select() {
  ShowLook(kSelectedColor, u"SearchItemSelect");
  return S_OK;
}

STDMETHODIMP NewSearchResultItem::Unselect() {
  ShowLook(kTextColor, u"SearchItemUnSelect");
  return S_OK;
}

STDMETHODIMP NewSearchResultItem::GetFilePath(BSTR* path) {
  if (path == nullptr) return E_FAIL;
  *path = m_filePath.Copy();
  return S_OK;
}

STDMETHODIMP NewSearchResultItem::SetFilePath(BSTR path) {
  if (!m_icon) return E_FAIL;
  (void)m_icon->SetImagePath(u"");
  // Stored before the fill is made, so GetFilePath returns the new path even if no fill can be
  // created.
  m_filePath = path;
  if (m_filePath.IsEmpty()) {
    (void)m_icon->SetBackground(nullptr);
    DropShellIcon();
    return S_OK;
  }
  ATL::CComPtr<ILXImageFill> fill;
  if (!CreateLXImageFill(&fill)) return S_OK;
  HICON icon = GetShellIcon(m_filePath, true);
  (void)fill->SetIcon(icon);
  (void)m_icon->SetBackground(fill);
  // By now the element shows the new fill, so the previous icon has no user left. Only then does
  // m_shellIcon take the new handle; assigning it earlier would leak the old icon and destroy the
  // one on display.
  DropShellIcon();
  m_shellIcon = icon;
  return S_OK;
}

STDMETHODIMP NewSearchResultItem::SetClassName(BSTR text) {
  if (!m_className) return E_FAIL;
  return m_className->SetText(text != nullptr ? text : u"");
}

HRESULT NewSearchResultItem::GetClassName(BSTR* text) {
  if (!m_className) return E_FAIL;
  return m_className->GetText(text);
}

// The icon is drawn into an image here, so no handle is left to own. m_shellIcon and m_filePath
// keep their values, and an icon held from SetFilePath is released at the next drop.
STDMETHODIMP NewSearchResultItem::SetShellIcon(BSTR path) {
  if (!m_icon) return E_FAIL;
  ATL::CComPtr<ILXImage> texture;
  if (!DrawShellIconToTexture(&texture, path, 0, 0) || !texture) return E_FAIL;
  return m_icon->SetBackground(texture);
}
