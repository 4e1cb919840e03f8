/*
 * Shows one recently used application as a logo with its name and turns a press and release inside
 * the cell into a click event. SetApp stores the id and looks up its name and logo; UpdateIcon
 * repeats that lookup for the same id, so data that arrives later can replace the placeholders.
 * The logo is a child element that Create finds in the layout, while the name is painted here on
 * LXM_PAINT. Mouse messages swap the background picture and keep the pressed state that decides
 * whether a release counts.
 */
#include "guidescreen/CRecentAppItem.h"

#include "core/AppInfo.h"
#include "core/ConfigString.h"
#include "core/DesktopWindows.h"
#include "core/LXElementCreate.h"
#include "uikit/LXUtil.h"
#include "winapi/rect.h"

OBJECT_ENTRY_AUTO(CLSID_RecentAppItem, CRecentAppItem)

namespace {

constexpr char16_t kSkinFolder[] = u"NewDesktopFrame\\Addins\\GuideScreen\\";
constexpr char16_t kDefaultIcon[] = u"Controls\\Item\\app_default_icon.png";
constexpr UINT kEndEllipsis = 0x8000;
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kBlack = 0x000000;

}  // namespace

// The name's size and box follow whether the face is SimSun.
CRecentAppItem::CRecentAppItem() { m_namePainter.SetFontSize(IsIconTitleFontSimSun() ? 19 : 13); }

CRecentAppItem::~CRecentAppItem() = default;

STDMETHODIMP CRecentAppItem::Create(ILXElement* parent, DWORD flags) {
  (void)Base::Create(parent, flags);
  const CZRStringW layout = Util::GetXtmlPrefix() + u"guidescreen.xml|RecentAppItem";
  if (FAILED(InitLXElementByXtml(layout, ThisElement(), parent, nullptr, 0))) return E_FAIL;
  if (!GetChildElementAs(ThisElement(), u"AppImageSta", &m_picture)) return E_FAIL;
  return S_OK;
}

// Listeners and the picture are let go before the base class tears the element down.
STDMETHODIMP CRecentAppItem::OnDestroy() {
  m_events.RemoveAll();
  m_picture.Release();
  return Base::OnDestroy();
}

STDMETHODIMP CRecentAppItem::SetApp(UINT32 appId) {
  if (appId == kNoApp) return E_FAIL;
  m_appId = appId;
  // Needed because LoadNameAndLogo keeps the old text when the lookup finds no name; without this
  // the cell would show the previous application's name.
  m_name.Empty();
  if (m_picture) m_picture->SetImagePath(u"");
  LoadNameAndLogo();
  (void)Redraw(0);
  return S_OK;
}

STDMETHODIMP CRecentAppItem::GetAppId(UINT32* appId) {
  if (!appId) return E_INVALIDARG;
  *appId = m_appId;
  return S_OK;
}

STDMETHODIMP CRecentAppItem::UpdateIcon() {
  LoadNameAndLogo();
  return S_OK;
}

void CRecentAppItem::LoadNameAndLogo() {
  const CZRStringW name = AppInfo::GetName(m_appId);
  if (!name.IsEmpty()) {
    m_name = name;
    (void)SetTooltip(name);
  }
  CZRStringW logo = AppInfo::GetLogo16Url(m_appId);
  // Until a logo is known the default icon stands in; a later UpdateIcon replaces it.
  if (logo.IsEmpty()) logo = Util::GetResPrefix() + kDefaultIcon;
  if (m_picture) m_picture->SetImagePath(logo);
}

void CRecentAppItem::ShowBackground(ATL::CComPtr<ILXImage>& image, LPCWSTR file) {
  // The caller's member keeps the picture, so the file is loaded once per cell and state.
  if (!image) {
    ATL::CComPtr<ILXImage> made;
    if (!Util::QueryPlatformService(uikit::clsid::Image, __uuidof(ILXImage), reinterpret_cast<void**>(&made)) ||
        !made) {
      return;
    }
    (void)made->LoadFromFile(Util::GetResPrefix() + kSkinFolder + file);
    image = made;
  }
  (void)SetBackground(image);
}

STDMETHODIMP CRecentAppItem::HandleMessage(ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD* result,
                                           LXWORD reserved) {
  if (!message) return E_POINTER;
  switch (message->Id()) {
    case LXM_MOUSEENTER:
      ShowBackground(m_hoverBackground, u"recent_btnhover.png.lxt");
      break;
    case LXM_MOUSELEAVE:
      (void)SetBackground(nullptr);
      break;
    case LXM_LBUTTONDOWN:
      // Leaving the cell does not clear this, so a press dragged out and back in still clicks on
      // release.
      m_pressed = true;
      ShowBackground(m_pressedBackground, u"recent_btndown.png.lxt");
      break;
    case LXM_LBUTTONUP: {
      m_releasePoint = message->Point();
      ShowBackground(m_hoverBackground, u"recent_btnhover.png.lxt");
      if (m_pressed) {
        m_pressed = false;
        RECT rect{};
        // The point is tested against the screen rectangle, whose right and bottom edges PtInRect
        // counts as outside.
        if (SUCCEEDED(GetScreenRect(&rect)) && PtInRect(&rect, m_releasePoint)) {
          (void)FireEvent(kRecentItemClick, nullptr);
        }
      }
      break;
    }
    case LXM_PAINT:
      return DrawName(message);
    default:
      break;
  }
  return Base::HandleMessage(sender, message, handled, result, reserved);
}

HRESULT CRecentAppItem::DrawName(LXMessage* message) {
  const auto canvas = reinterpret_cast<HCANVAS>(message->words[4]);
  const auto* where = reinterpret_cast<const RECT*>(message->words[5]);
  if (!canvas || !where) return E_POINTER;
  const RECT box = NameBox(*where);
  // The placeholder is stored in m_name, and the next lookup that finds a real name overwrites it.
  if (m_name.IsEmpty()) m_name = LoadConfigString(u"MYAPP_TOOLTIP_UNKNOWN");
  (void)m_namePainter.Draw(canvas, m_name, m_name.GetLength(), &box, kEndEllipsis, kWhite, kBlack, 2, 2);
  return S_OK;
}

RECT CRecentAppItem::NameBox(const RECT& cell) {
  const bool simSun = IsIconTitleFontSimSun();
  // A cell at left 100, top 50 gives a box from 129 to 197 across and 60 to 80 down, or 56 to 76
  // down with SimSun.
  return RECT{cell.left + 29, cell.top + (simSun ? 6 : 10), cell.left + 97, cell.top + (simSun ? 26 : 30)};
}
