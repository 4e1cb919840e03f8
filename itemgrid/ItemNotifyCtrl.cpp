/*
 * Shows a badge as two nested elements, a picture and a text inside it, both built when first
 * needed. SetNotify picks the picture from a table by kind, then for the count and grade kinds
 * reads a value from the data and passes it to SetText. The picture has to come first, because the
 * text element is created as its child. Clear and OnDestroy take both down again, and a later
 * SetNotify rebuilds them.
 */
#include "itemgrid/ItemNotifyCtrl.h"

#include <string>

#include "core/ConfigString.h"
#include "core/Log.h"
#include "sharedkit/ZRBSTR.h"
#include "winapi_gdi/gdi.h"

namespace {

// Framework switches of the badge and its elements; their meaning is the
// framework's.
constexpr DWORD kBadgeSwitch = 109;
constexpr DWORD kPictureSwitches[] = {67, 69};
constexpr DWORD kTextSwitch = 113;

constexpr UINT32 kClearKind = 0;
constexpr UINT32 kCountKind = 1;
constexpr UINT32 kGradeKind = 7;

// The picture is a path below the resource prefix; the inset is its distance from the top and
// right edges and is applied just once, when the element is made.
struct KindPicture {
  const char16_t* picture;
  LONG inset;
};

// Kinds 1 to 7.
const KindPicture kKinds[] = {
    {CItemNotifyCtrl::kCountPicture, 5},          {CItemNotifyCtrl::kRedPointPicture, 10},
    {CItemNotifyCtrl::kUpdatePicture, 5},         {CItemNotifyCtrl::kDownloadedPicture, 5},
    {CItemNotifyCtrl::kSmallRedPointPicture, 5}, {CItemNotifyCtrl::kAddPicture, 5},
    {CItemNotifyCtrl::kCountPicture, 5},
};

template <class I>
ATL::CComPtr<I> NewObject(REFCLSID clsid) {
  // A failed creation is returned as null, so callers test the pointer and not an HRESULT.
  ATL::CComPtr<I> object;
  if (FAILED(Util::LX::CreateObject(clsid, __uuidof(I), reinterpret_cast<void**>(&object)))) object.Release();
  return object;
}

template <class I>
void DestroyAndRelease(ATL::CComPtr<I>& element) {
  if (!element) return;
  ATL::CComPtr<I> going;
  // The member is null before Destroy runs, so code called back from it no longer sees the
  // element; the local pointer holds the last reference taken from the member until then.
  going.Attach(element.Detach());
  (void)going->Destroy();
}

}  // namespace

CItemNotifyCtrl::CItemNotifyCtrl() = default;

CItemNotifyCtrl::~CItemNotifyCtrl() = default;

STDMETHODIMP CItemNotifyCtrl::Create(ILXElement* parent, DWORD flags) {
  const HRESULT hr = Base::Create(parent, flags);
  if (FAILED(hr)) return hr;
  (void)SetOption(kBadgeSwitch, 1);
  // The badge lies over the cell and leaves the pointer to it.
  (void)SetMouseTransparent(TRUE);
  return S_OK;
}

STDMETHODIMP CItemNotifyCtrl::OnDestroy() {
  // Runs before the base's teardown, while the badge is still there as the parent.
  Clear();
  return Base::OnDestroy();
}

STDMETHODIMP CItemNotifyCtrl::SetNotify(UINT32 kind, IZRData* data) {
  if (kind == kClearKind) {
    Clear();
    return S_OK;
  }
  // With 0 handled above, this keeps kind - 1 within the seven table entries: kind 4 reads entry
  // 3, the downloaded picture with inset 5, and kind 8 is refused.
  if (kind > kGradeKind) return E_FAIL;
  const KindPicture& shown = kKinds[kind - 1];
  SetImage(CZRStringW(Util::GetResPrefix().GetString()) + shown.picture, shown.inset);
  // Without data just the picture changes; a count or grade already on it stays.
  if (data == nullptr) return S_OK;
  if (kind == kCountKind) {
    DWORD count = 0;
    // If the value can't be read, the text is left alone and the call still succeeds.
    if (SUCCEEDED(data->GetDword(u"dwNotifyNum", &count))) SetCount(count);
  } else if (kind == kGradeKind) {
    CZRBSTR grade;
    if (SUCCEEDED(data->GetString(u"strNotifyGrade", &grade))) SetText(grade.ToString());
  }
  return S_OK;
}

void CItemNotifyCtrl::Clear() {
  // The text goes first because it is a child of the picture.
  DestroyAndRelease(m_text);
  DestroyAndRelease(m_image);
}

void CItemNotifyCtrl::SetImage(LPCWSTR picture, LONG inset) {
  if (!m_image) {
    ATL::CComPtr<ILXImageElement> image = NewObject<ILXImageElement>(uikit::clsid::ImageElement);
    // m_image is set only after Create has succeeded, so a failure leaves it null and the next
    // SetNotify tries again.
    if (!image || FAILED(image->Create(ThisElement(), 0))) {
      LogWrite(u"file", __LINE__, u"func", 2, u"CItemNotifyCtrl", u"no badge picture element");
      return;
    }
    (void)image->SetAnchor(u"TOPRIGHT");
    (void)image->SetMargins(RECT{0, inset, inset, 0});
    // The picture takes its image's size.
    (void)image->SetLayoutRecord(LXLayoutRecord{LXLAYOUT_CONTENT, 0, LXLAYOUT_CONTENT, 0});
    for (DWORD option : kPictureSwitches) (void)image->SetOption(option, 1);
    (void)image->SetZOrder(1);
    (void)image->SetHidden(FALSE);
    m_image = image;
  }
  (void)m_image->SetImagePath(picture);
}

void CItemNotifyCtrl::SetCount(DWORD count) {
  // 0 gives "0", 99 gives "99" and 100 gives "99+".
  if (count <= 99) {
    std::u16string digits;
    for (char c : std::to_string(count)) digits += static_cast<char16_t>(c);
    SetText(CZRStringW(digits));
  } else {
    SetText(CZRStringW(u"99+"));
  }
}

void CItemNotifyCtrl::SetText(const CZRStringW& text) {
  // No picture means no parent for the text. An empty string is ignored and doesn't erase the text
  // shown before.
  if (!m_image || text.IsEmpty()) return;
  if (!m_text) {
    ATL::CComPtr<ILXTextElement> element = NewObject<ILXTextElement>(uikit::clsid::TextElement);
    if (!element || FAILED(element->Create(m_image, 0))) {
      LogWrite(u"file", __LINE__, u"func", 2, u"CItemNotifyCtrl", u"no badge text element");
      return;
    }
    (void)element->SetTextFormat(DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    (void)element->SetOption(kTextSwitch, 1);
    // The text fills the picture less its margins.
    (void)element->SetAnchor(u"FILL");
    (void)element->SetMargins(RECT{5, 0, 2, 4});
    (void)element->SetTextColor(0xFFFFFFFF);
    ATL::CComPtr<ILXFont> font = NewObject<ILXFont>(uikit::clsid::Font);
    // Without a font object the text element is still used, with whatever font it has.
    if (font) {
      (void)font->SetPointSize(9.0);
      (void)font->SetWeight(600);
      (void)font->SetFaceName(u"Tahoma");
      (void)font->SetItalic(FALSE);
      (void)font->SetUnderline(FALSE);
      (void)element->SetFont(font);
    }
    m_text = element;
  }
  (void)m_text->SetText(text);
}

OBJECT_ENTRY_AUTO(CLSID_ItemNotifyCtrl, CItemNotifyCtrl)
