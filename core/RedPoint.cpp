#include "core/RedPoint.h"

#include <string>

#include "core/ConfigString.h"
#include "core/Log.h"

namespace {

constexpr const char16_t* kLogFile = u"RedPoint.cpp";

// Framework switches of the badge elements, all set to 1; their meaning is
// the framework's.
constexpr DWORD kBadgeSwitches[] = {67, 69, 146, 130};
constexpr DWORD kTextSwitch = 109;
constexpr DWORD kCountTextFormat = 37;  // DT_CENTER | DT_VCENTER | DT_SINGLELINE
constexpr DWORD kCountTextColor = 0xFFFFFFFF;

CZRStringW Picture(const char16_t* relative) { return Util::GetResPrefix() + relative; }

// The picture of a dot made for the type; null for a type without a dot.
const char16_t* CreatedDotPicture(int type) {
  switch (type) {
    case RedPoint::kRedDot: return RedPoint::kRedDotPicture;
    case RedPoint::kUpdateArrow: return RedPoint::kUpdateArrowPicture;
    case RedPoint::kDownloadArrow: return RedPoint::kDownloadArrowPicture;
    case RedPoint::kSmallRedDot: return RedPoint::kSmallRedDotPicture;
    default: return nullptr;
  }
}

// The picture of an existing dot that changes to the type.
const char16_t* ChangedDotPicture(int type) {
  return type == RedPoint::kSmallRedDot ? RedPoint::kSmallRedDotChangedPicture : CreatedDotPicture(type);
}

// An anchored element is placed by its parent's layout, which a new
// rectangle alone does not run.
void SetBadgeRect(ILXImageElement* badge, int left, int top, int right, int bottom) {
  (void)badge->SetRectValues(left, top, right, bottom);
  ATL::CComPtr<ILXFrame> parent;
  if (SUCCEEDED(badge->GetParentFrame(&parent)) && parent) (void)parent->UpdateLayout();
}

bool IsDotType(int type) { return type >= RedPoint::kRedDot && type <= RedPoint::kSmallRedDot; }

template <class I>
ATL::CComPtr<I> MakeObject(REFCLSID clsid, const char16_t* what) {
  ATL::CComPtr<I> object;
  const HRESULT hr = Util::LX::CreateObject(clsid, __uuidof(I), reinterpret_cast<void**>(&object));
  if (FAILED(hr) || !object) {
    LogWrite(kLogFile, __LINE__, u"RedPoint", 2, u"RedPoint", u"no %s (0x%08lx)", what,
             static_cast<unsigned long>(hr));
    object.Release();
  }
  return object;
}

// An image element under the host, at its top-right corner, hidden.
ATL::CComPtr<ILXImageElement> MakeBadgeImage(ILXElement* host, const char16_t* picture) {
  ATL::CComPtr<ILXImageElement> image = MakeObject<ILXImageElement>(uikit::clsid::ImageElement, u"badge image");
  if (!image) return image;
  if (FAILED(image->Create(host, 0))) {
    LogWrite(kLogFile, __LINE__, u"RedPoint", 2, u"RedPoint", u"the badge cannot be put under its host");
    return ATL::CComPtr<ILXImageElement>();
  }
  (void)image->SetAnchor(u"TOPRIGHT");
  for (DWORD option : kBadgeSwitches) (void)image->SetOption(option, 1);
  (void)image->SetHidden(TRUE);
  if (picture != nullptr) (void)image->SetImagePath(Picture(picture));
  return image;
}

}  // namespace

RedPoint::RedPoint() = default;

RedPoint::~RedPoint() {
  RemoveCountBadge();
  RemoveDot();
}

CZRStringW RedPoint::CountLabel(int count) {
  if (static_cast<unsigned>(count) >= 100u) return CZRStringW(u"99+");
  std::u16string digits;
  for (char c : std::to_string(count)) digits += static_cast<char16_t>(c);
  return CZRStringW(std::move(digits));
}

void RedPoint::SetHost(ILXElement* host) {
  if (host == m_host.p) return;
  m_host = host;
}

void RedPoint::SetType(int type) {
  if (type == kCountBadge) {
    RemoveDot();
    if (m_countBadge) (void)m_countBadge->SetHidden(TRUE);
  } else if (IsDotType(type)) {
    RemoveCountBadge();
    if (m_dot) {
      if (type != m_type) (void)m_dot->SetImagePath(Picture(ChangedDotPicture(type)));
      (void)m_dot->SetHidden(TRUE);
    }
  }
  m_type = type;
}

void RedPoint::SetCount(int count, int left, int top, int right, int bottom) {
  m_count = count;
  if (m_type == kCountBadge) {
    if (!m_countBadge) {
      if (count == 0 || !CreateCountBadge()) return;
    }
    SetBadgeRect(m_countBadge, left, top, right, bottom);
    (void)m_countBadge->SetHidden(count == 0 ? TRUE : FALSE);
    if (m_countText) (void)m_countText->SetText(CountLabel(count));
  } else if (IsDotType(m_type)) {
    if (!m_dot) {
      if (count == 0 || !CreateDot()) return;
    }
    SetBadgeRect(m_dot, left, top, right, bottom);
    (void)m_dot->SetHidden(count == 0 ? TRUE : FALSE);
  }
}

void RedPoint::SetHidden(BOOL hide) {
  const BOOL hidden = (hide != 0 || m_count == 0) ? TRUE : FALSE;
  if (m_countBadge) (void)m_countBadge->SetHidden(hidden);
  if (m_dot) (void)m_dot->SetHidden(hidden);
}

bool RedPoint::CreateCountBadge() {
  if (!m_host) {
    LogWrite(kLogFile, __LINE__, u"RedPoint::CreateCountBadge", 2, u"RedPoint", u"no host for the badge");
    return false;
  }
  ATL::CComPtr<ILXImageElement> badge = MakeBadgeImage(m_host, kCountBadgePicture);
  if (!badge) return false;
  m_countBadge = badge;

  ATL::CComPtr<ILXFont> font = MakeObject<ILXFont>(uikit::clsid::Font, u"badge font");
  if (font) {
    (void)font->SetPointSize(9.0);
    (void)font->SetWeight(600);
    (void)font->SetItalic(FALSE);
    (void)font->SetUnderline(FALSE);
    (void)font->SetFaceName(u"Tahoma");
  }
  ATL::CComPtr<ILXTextElement> text = MakeObject<ILXTextElement>(uikit::clsid::TextElement, u"badge text");
  if (!text || FAILED(text->Create(m_countBadge, 0))) {
    // The badge still shows its picture, without a number.
    LogWrite(kLogFile, __LINE__, u"RedPoint::CreateCountBadge", 2, u"RedPoint", u"no text on the badge");
    return true;
  }
  (void)text->SetTextFormat(kCountTextFormat);
  (void)text->SetOption(kTextSwitch, 1);
  // The four values are the text's insets from the badge's edges (left,
  // top, right, bottom): the text fills the badge less them.
  (void)text->SetAnchor(u"FILL");
  (void)text->SetMargins(RECT{5, 0, 2, 4});
  (void)text->SetTextColor(kCountTextColor);
  if (font) (void)text->SetFont(font);
  m_countText = text;
  return true;
}

bool RedPoint::CreateDot() {
  if (!m_host) {
    LogWrite(kLogFile, __LINE__, u"RedPoint::CreateDot", 2, u"RedPoint", u"no host for the dot");
    return false;
  }
  ATL::CComPtr<ILXImageElement> dot = MakeBadgeImage(m_host, CreatedDotPicture(m_type));
  if (!dot) return false;
  m_dot = dot;
  return true;
}

void RedPoint::RemoveCountBadge() {
  if (m_countBadge) (void)m_countBadge->Destroy();  // takes the text with it
  m_countText.Release();
  m_countBadge.Release();
}

void RedPoint::RemoveDot() {
  if (m_dot) (void)m_dot->Destroy();
  m_dot.Release();
}
