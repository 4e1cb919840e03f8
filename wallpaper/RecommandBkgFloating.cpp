/*
 * Runs the floating wallpaper card: builds it from the layout, fills its slots with thumbnails and
 * applies the picture that is clicked. Build starts the catalogue download, whose results arrive
 * through SetThumb and ShowThumb in slot order; OnThumbClick passes the slot number back to
 * m_catalogue, so slots and handed-out entries must stay in step. ShowError receives the pictures,
 * failed or not, and ApplyWallpaper sets them on the desktop, while OnProgress stores a percentage
 * that a timer paints. OnHide saves and reports the choice, then releases the elements, so Build
 * has to run again before the next showing.
 */
#include "wallpaper/RecommandBkgFloating.h"

#include <vector>

#include "core/ClickReport.h"
#include "core/ConfigString.h"
#include "core/LXElementCreate.h"
#include "core/Log.h"
#include "core/OrvixCoreBinding.h"
#include "core/ShellAidBinding.h"
#include "core/TextConv.h"
#include "core/UrlEncode.h"
#include "frame/DesktopFacade.h"
#include "infohub/infohub.h"
#include "rootlib/RootLib.h"
#include "sharedkit/ZRFmtString.h"
#include "uikit/LXUtil.h"
#include "wallpaper/BkgHelpers.h"
#include "wallpaper/WallpaperFiles.h"
#include "winapi/rect.h"
#include "winapi/region.h"

using ATL::CComPtr;

namespace {

constexpr LPCWSTR kLogFile = u"RecommandBkgFloating.cpp";
constexpr LPCWSTR kTag = u"wallpaper floating feed";
constexpr UINT kPointerEnter = 102;
constexpr UINT kPointerLeave = 103;
constexpr UINT kClick = 109;

#define CARD_LOG(func, ...) LogWrite(kLogFile, __LINE__, func, 3, kTag, __VA_ARGS__)

const BkgPopupRegistration s_card(
    ChooserCardFactory([](CBgkAddin&) -> IBkgChooserCard* { return new RecommandBkgFloating(); }));

template <class I>
bool FindChild(ILXElement* card, const std::u16string& name, CComPtr<I>& out) {
  // CComPtr's address operator expects an empty pointer, so a pointer kept from an earlier lookup
  // has to be released first.
  out.Release();
  return GetChildElementAs<I>(card, name.c_str(), &out);
}

void Hide(ILXFrame* element) {
  if (element) (void)element->SetHidden(TRUE);
}
void Unhide(ILXFrame* element) {
  if (element) (void)element->SetHidden(FALSE);
}

template <class I>
CComPtr<I> NewEffect(REFCLSID clsid) {
  CComPtr<I> effect;
  if (FAILED(Util::LX::CreateObject(clsid, __uuidof(I), reinterpret_cast<void**>(&effect)))) return nullptr;
  return effect;
}

std::u16string Decimal(uint32_t value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

std::string HexOf(const std::vector<BYTE>& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  for (BYTE b : bytes) {
    text += kDigits[b >> 4];
    text += kDigits[b & 15];
  }
  return text;
}

bool StartsWithHttps(const std::u16string& text) {
  static const std::u16string kScheme = u"https://";
  if (text.size() < kScheme.size()) return false;
  for (size_t i = 0; i < kScheme.size(); ++i) {
    char16_t c = text[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c != kScheme[i]) return false;
  }
  return true;
}

}  // namespace

RecommandBkgFloating::RecommandBkgFloating() = default;

RecommandBkgFloating::~RecommandBkgFloating() {
  EraseTimers();
  ReleaseCard();
}

void RecommandBkgFloating::EraseTimers() {
  EraseTimerCallback(&RecommandBkgFloating::OnTimer, kProgressTimer);
  EraseTimerCallback(&RecommandBkgFloating::OnTimer, kNextBatchTimer);
}

// Creates the layout only when no card exists, but restarts the catalogue on each successful call.
// The buttons, progress bar, hover frame and message elements are required; thumbnails and badges
// are looked up without a check, so later code tests them for null.
bool RecommandBkgFloating::Build() {
  if (!m_card) {
    CZRStringW path = Util::GetXtmlPrefix();
    path += u"toolbar.xml|BkgFlating";
    if (FAILED(CreateLXElementByXtmlAs(path, &m_card, nullptr, nullptr)) || !m_card) {
      CARD_LOG(u"RecommandBkgFloating::CreateCard", u"%s", u"the card's layout is missing");
      return false;
    }
    SIZE size{};
    (void)m_card->GetSize(&size);
    m_cardWidth = size.cx;
    m_cardHeight = size.cy;
    CComPtr<ILXElement> cardElement(m_card);
    if (!FindChild(cardElement, u"btnCustom", m_btnCustom) || !FindChild(cardElement, u"btnDefault", m_btnDefault) ||
        !FindChild(cardElement, u"btnMore", m_btnMore) || !FindChild(cardElement, u"choose", m_choose) ||
        !FindChild(cardElement, u"Bkg_progress", m_progress) ||
        !FindChild(cardElement, u"MessageBox", m_messageBox) || !FindChild(cardElement, u"Error", m_error)) {
      CARD_LOG(u"RecommandBkgFloating::CreateCard", u"%s", u"a part of the card's layout is missing");
      return false;
    }
    (void)m_progress->SetRange(0, 100);
    (void)m_events.AddEventListener(m_btnCustom, LXE_CLICK, &RecommandBkgFloating::OnCustomClick);
    (void)m_events.AddEventListener(m_btnDefault, LXE_CLICK, &RecommandBkgFloating::OnDefaultClick);
    (void)m_events.AddEventListener(m_btnMore, LXE_CLICK, &RecommandBkgFloating::OnMoreClick);
    (void)m_messages.Attach(cardElement);
    // Layout names count from 1, the arrays from 0: "Bkg1", "Bkg1_New" and "Bkg1_Animation" belong
    // to slot 0.
    for (int n = 1; n <= kSlots; ++n) {
      const std::u16string name = u"Bkg" + Decimal(static_cast<uint32_t>(n));
      (void)FindChild(cardElement, name, m_thumbs[n - 1]);
      (void)FindChild(cardElement, name + u"_New", m_newBadges[n - 1]);
      (void)FindChild(cardElement, name + u"_Animation", m_animationBadges[n - 1]);
      if (ILXFrame* thumb = m_thumbs[n - 1]) {
        (void)m_messages.AddMessageListener(thumb, kPointerEnter, &RecommandBkgFloating::OnThumbEnter);
        (void)m_messages.AddMessageListener(thumb, kPointerLeave, &RecommandBkgFloating::OnThumbLeave);
        (void)m_messages.AddMessageListener(thumb, kClick, &RecommandBkgFloating::OnThumbClick);
      }
    }
    if (m_thumbs[0]) {
      (void)m_thumbs[0]->GetRect(&m_thumbRect);
      // A quarter off each side leaves the centred half size from which thumbnails grow: 100 by 80
      // at the origin becomes 25, 20 to 75, 60. The first thumbnail's rectangle serves all slots,
      // since it is relative to the cell around it.
      const LONG dx = (m_thumbRect.right - m_thumbRect.left) / 4;
      const LONG dy = (m_thumbRect.bottom - m_thumbRect.top) / 4;
      m_shrunk = RECT{m_thumbRect.left + dx, m_thumbRect.top + dy, m_thumbRect.right - dx, m_thumbRect.bottom - dy};
    }
    m_catalogue.LoadHistory();
  }
  m_lastDelay = 0;
  (void)m_catalogue.DownloadFloatWindowData(&RecommandBkgFloating::SetThumb, this);
  return true;
}

// Detach hands the added reference to the caller, who has to release it. Before Build the result
// is true with a null element.
bool RecommandBkgFloating::GetContent(ILXElement** content) {
  if (content == nullptr) return false;
  *content = nullptr;
  if (m_card) {
    CComPtr<ILXElement> element(m_card);
    *content = element.Detach();
  }
  return true;
}

bool RecommandBkgFloating::GetCardRect(RECT anchor, RECT* cardRect) {
  if (cardRect == nullptr) return false;
  const LONG left = anchor.left - kCardOffsetX;
  *cardRect = RECT{left, anchor.bottom, left + m_cardWidth, anchor.bottom + m_cardHeight};
  return true;
}

// OnProgress only stores a number, and this interval is what paints it. The default button stays
// off until a different wallpaper has been applied.
void RecommandBkgFloating::OnShow() {
  (void)SetInterval(kProgressMs, &RecommandBkgFloating::OnTimer, this, kProgressTimer);
  if (m_btnDefault) (void)m_btnDefault->SetEnabled(FALSE);
  m_visible = true;
}

void RecommandBkgFloating::OnHide() {
  EraseTimers();
  m_visible = false;
  // Saved at closing and not at the click, so of several wallpapers tried in one showing just the
  // last goes into the history and the report.
  if (m_catalogue.SaveChoiceToHistory()) ReportWallpaper(m_catalogue.GetChosenId());
  m_catalogue.Cancel();
  m_nextSlot = 0;
  ReleaseCard();
}

// Order matters: the thumbnail and picture downloads stop and the listeners are detached before
// the elements go, so that no callback meets a destroyed element. OnHide and the destructor both
// come here; the second time the pointers are already empty.
void RecommandBkgFloating::ReleaseCard() {
  m_catalogue.Cancel();
  m_events.RemoveAll();
  m_messages.Detach();
  m_btnCustom.Release();
  m_btnDefault.Release();
  m_btnMore.Release();
  m_choose.Release();
  m_progress.Release();
  m_messageBox.Release();
  m_error.Release();
  for (int i = 0; i < kSlots; ++i) {
    for (auto* list : {&m_thumbs, &m_newBadges, &m_animationBadges}) {
      if ((*list)[i]) (void)(*list)[i]->Destroy();
      (*list)[i].Release();
    }
  }
  if (m_card) (void)m_card->Destroy();
  m_card.Release();
}

void RecommandBkgFloating::OnTimer(UINT id, void* context) {
  auto* self = static_cast<RecommandBkgFloating*>(context);
  if (self == nullptr) return;
  if (id == kProgressTimer) {
    if (self->m_progress) (void)self->m_progress->SetPos(self->m_percent);
  } else if (id == kNextBatchTimer) {
    self->m_catalogue.StartThumbs(&RecommandBkgFloating::SetThumb, self);
  }
}

void RecommandBkgFloating::SetThumb(int batch, uint32_t id, bool recommended, bool animated, bool noEntries,
                                    const char16_t* path, void* context) {
  auto* self = static_cast<RecommandBkgFloating*>(context);
  if (path == nullptr || self == nullptr || batch == 0) return;
  if (noEntries) {
    Unhide(self->m_error);
    return;
  }
  // Declared outside the branch because path points into it until ShowThumb returns.
  CZRStringW errorThumb;
  // An empty path marks a thumbnail that could not be fetched; it still takes a slot, with the
  // error picture and no badges, so that the slots keep matching the catalogue's shown entries.
  if (path[0] == 0) {
    errorThumb = Util::GetResPrefix();
    errorThumb += u"AppFramework\\configcenter\\error_thumb.png";
    path = errorThumb;
    recommended = false;
    animated = false;
  }
  self->ShowThumb(path, id, recommended, animated);
}

void RecommandBkgFloating::ShowThumb(const char16_t* path, uint32_t id, bool recommended, bool animated) {
  if (m_nextSlot < 0 || m_nextSlot >= kSlots) return;
  const int slot = m_nextSlot;
  ILXFrame* thumb = m_thumbs[slot];
  if (thumb == nullptr || m_newBadges[slot] == nullptr) return;
  Hide(m_error);
  (void)thumb->SetTooltip(m_catalogue.GetNameById(id).c_str());
  CComQIPtr<ILXImageElement> image(thumb);
  if (image) (void)image->SetImagePath(path);
  Unhide(thumb);
  if (recommended) Unhide(m_newBadges[slot]);
  if (animated) Unhide(m_animationBadges[slot]);
  (void)thumb->SetAlpha(0);
  // The delay grows with the slot, so slot 3 waits 3 * kDelayStep. Until its effects begin the
  // thumbnail is kept invisible by the alpha of 0; otherwise it would stand at full size first and
  // then jump back.
  m_lastDelay = kDelayStep * slot;
  PlayThumbEffects(thumb, m_shrunk, m_thumbRect, 0, 255, m_lastDelay);
  // Wraps to 0 after the last slot, the sign that all slots are filled and the button for another
  // batch may work again.
  m_nextSlot = (m_nextSlot + 1) % kSlots;
  if (m_nextSlot == 0 && m_btnCustom) (void)m_btnCustom->SetEnabled(TRUE);
}

// Size and opacity change together, as both effects get the same length and delay. ShowThumb plays
// it from small and invisible to full, OnCustomClick the other way round.
void RecommandBkgFloating::PlayThumbEffects(ILXFrame* thumb, RECT from, RECT to, LONG fromAlpha, LONG toAlpha,
                                            LONG delay) {
  ILXFrame* frame = thumb;
  if (frame == nullptr) return;
  if (CComPtr<ILXRectEffect> rect = NewEffect<ILXRectEffect>(uikit::clsid::RectEffect)) {
    (void)rect->SetRectRange(from, to);
    (void)rect->SetLength(kEffectLength);
    (void)rect->SetDelay(delay);
    (void)frame->PlayEffect(rect);
  }
  if (CComPtr<ILXAlphaEffect> alpha = NewEffect<ILXAlphaEffect>(uikit::clsid::AlphaEffect)) {
    (void)alpha->SetAlphaRange(fromAlpha, toAlpha);
    (void)alpha->SetLength(kEffectLength);
    (void)alpha->SetDelay(delay);
    (void)frame->PlayEffect(alpha);
  }
}

RECT RecommandBkgFloating::RectOnCard(ILXFrame* element) {
  RECT rect{};
  if (element == nullptr) return rect;
  (void)element->GetRect(&rect);
  // A thumbnail stands in its cell: the hover frame and the progress bar,
  // children of the card, go by the cells' places too.
  CComPtr<ILXFrame> parent;
  (void)element->GetParentFrame(&parent);
  // Adds up the offsets on the way to the card: a thumbnail at 5, 5 in a cell at 100, 60 ends at
  // 105, 65. The walk stops at the card, at a missing parent or after eight levels.
  for (int depth = 0; parent && !m_card.IsEqualObject(parent) && depth < 8; ++depth) {
    RECT place{};
    (void)parent->GetRect(&place);
    OffsetRect(&rect, place.left, place.top);
    CComPtr<ILXFrame> next;
    (void)parent->GetParentFrame(&next);
    parent = next;
  }
  return rect;
}

int RecommandBkgFloating::SlotOf(ILXElement* element) {
  if (element == nullptr) return -1;
  for (int i = 0; i < kSlots; ++i) {
    // Compared by COM identity, because the sender and the stored pointer are different interfaces
    // and their addresses may differ.
    if (m_thumbs[i] && m_thumbs[i].IsEqualObject(element)) return i;
  }
  return -1;
}

HRESULT RecommandBkgFloating::OnThumbEnter(ILXElement* sender, LXMessage*, BOOL*, LXWORD*, LXWORD) {
  ATL::CComQIPtr<ILXFrame> frame(sender);
  if (!m_choose || !frame) return S_OK;
  const RECT r = RectOnCard(frame);
  (void)m_choose->SetRect(RECT{r.left + 3, r.top + 10, r.right + 5, r.bottom + 11});
  Unhide(m_choose);
  return S_OK;
}

HRESULT RecommandBkgFloating::OnThumbLeave(ILXElement*, LXMessage*, BOOL*, LXWORD*, LXWORD) {
  Hide(m_choose);
  return S_OK;
}

HRESULT RecommandBkgFloating::OnThumbClick(ILXElement* sender, LXMessage*, BOOL*, LXWORD*, LXWORD) {
  (void)ReportClick("0x8001d7a");
  const int slot = SlotOf(sender);
  if (slot < 0 || !m_progress) return S_OK;
  // False also when the picture was on disk, in which case ShowError has already run and no
  // progress bar is needed.
  if (!m_catalogue.SelectWallpaper(slot, &RecommandBkgFloating::ShowError, &RecommandBkgFloating::OnProgress, this)) {
    return S_OK;
  }
  m_percent = 0;
  // The card may have closed inside the call (an error box).
  if (!m_progress || !m_thumbs[slot]) return S_OK;
  const RECT r = RectOnCard(m_thumbs[slot]);
  (void)m_progress->SetRect(RECT{r.left + 20, r.top + 41, r.left + 83, r.top + 51});
  (void)m_progress->SetPos(0);
  Unhide(m_progress);
  return S_OK;
}

void RecommandBkgFloating::OnProgress(int percent, void* context) {
  if (auto* self = static_cast<RecommandBkgFloating*>(context)) self->m_percent = percent;
}

// Receives the successes of a pick as well as its errors: a count above 0 goes on to
// ApplyWallpaper, and 0 means failure.
void RecommandBkgFloating::ShowError(int phase, int count, const std::u16string* paths, void* context) {
  auto* self = static_cast<RecommandBkgFloating*>(context);
  if (self == nullptr) return;
  if (count > 0) {
    (void)ReportClick("0x8001d7b");
    self->ApplyWallpaper(phase, count, paths);
    return;
  }
  Hide(self->m_progress);
  // The message box lets other messages through while it is open, so another pick can fail
  // meanwhile; the flag keeps a second box from opening on top.
  if (self->m_errorBoxOpen) return;
  self->m_errorBoxOpen = true;
  (void)Util::ShowODMessageBox(nullptr, LoadConfigString(u"WALLPAPER_ERROR_MSG"), LoadConfigString(u"OD_RESET"),
                               kErrorBoxStyle);
  self->m_errorBoxOpen = false;
}

// Phase 0 sets the first picture of a set at once and leaves the progress bar running; phase 1
// ends the progress and sets the full list.
void RecommandBkgFloating::ApplyWallpaper(int phase, int count, const std::u16string* paths) {
  if (count <= 0 || paths == nullptr) {
    Hide(m_progress);
    return;
  }
  if (phase == 1 && m_progress && m_btnDefault) {
    (void)m_progress->SetPos(100);
    HWND window = nullptr;
    // Paints the full bar right away, since hiding it next would otherwise drop the pending
    // repaint.
    if (SUCCEEDED(m_progress->GetWindowHandle(&window)) && window) (void)UpdateWindow(window);
    Hide(m_progress);
    (void)m_btnDefault->SetEnabled(m_catalogue.GetChosenId() != m_catalogue.GetHistoryCurrentId());
  }
  std::vector<LPCWSTR> list;
  for (int i = 0; i < count; ++i) {
    // All or nothing: one path that fails the check leaves the desktop as it is.
    if (!PathFoundOrDenied(paths[i])) return;
    list.push_back(paths[i].c_str());
  }
  (void)Desk_SetWallPaper(static_cast<UINT>(count), list.data(), kSlideInterval, 1, 0);
  (void)ReportClick("0x8001e56");
}

// Moves on to the next batch: Cancel keeps the catalogue's position, the old thumbnails fade out,
// and the timer calls StartThumbs, which lifts the cancelled state. The button is disabled
// meanwhile so that a second click cannot interrupt the change.
HRESULT RecommandBkgFloating::OnCustomClick(ILXElement*) {
  m_catalogue.Cancel();
  m_nextSlot = 0;
  m_lastDelay = 0;
  m_percent = 0;
  Hide(m_progress);
  if (m_btnCustom) (void)m_btnCustom->SetEnabled(FALSE);
  Hide(m_choose);
  for (int i = 0; i < kSlots; ++i) {
    if (!m_thumbs[i]) continue;
    // The delay is row plus column in a grid four wide, so the fade runs diagonally: slot 6 is in
    // row 1, column 2 and waits three steps.
    PlayThumbEffects(m_thumbs[i], m_thumbRect, m_shrunk, 255, 0, kDelayStep * (i / 4 + i % 4));
  }
  (void)SetTimeout(kNextBatchMs, &RecommandBkgFloating::OnTimer, this, kNextBatchTimer);
  (void)ReportClick("0x8001e29");
  return S_OK;
}

HRESULT RecommandBkgFloating::OnDefaultClick(ILXElement*) {
  (void)ReportClick("0x8001e2a");
  (void)ReportClick("0x8001e56");
  std::vector<std::u16string> pictures;
  uint32_t mode = 1;
  uint32_t interval = 0;
  // Also makes the recorded wallpaper the chosen one again, so closing the card neither saves nor
  // reports the abandoned pick.
  m_catalogue.RestoreHistorySetting(pictures, mode, interval);
  if (pictures.empty()) {
    CZRStringW path = MakeDeskResPath();
    path += u"desktopbkg\\default.jpg";
    LPCWSTR one = path;
    (void)Desk_SetWallPaper(1, &one, 0, 1, 0);
  } else {
    std::vector<LPCWSTR> list;
    for (const std::u16string& picture : pictures) list.push_back(picture.c_str());
    (void)Desk_SetWallPaper(static_cast<UINT>(list.size()), list.data(), static_cast<int>(interval), mode, 0);
  }
  if (m_btnDefault) (void)m_btnDefault->SetEnabled(FALSE);
  return S_OK;
}

HRESULT RecommandBkgFloating::OnMoreClick(ILXElement*) {
  (void)ReportClick("0x8001d7f");
  (void)Singlton<FloatingCardMgr>::Instance()->HideCard(this);
  (void)RunApp(kWallpaperAppId, u"");
  return S_OK;
}

std::u16string RecommandBkgFloating::PercentEncode(const std::u16string& text) {
  const std::string encoded = UrlEncodeUnreserved(WideToUtf8(text));
  return std::u16string(encoded.begin(), encoded.end());
}

// The finished address carries the account and the ticket, so a template that is not https gives
// an empty string, at which ReportWallpaper stops. The name is encoded because characters such as
// "&" could otherwise change the structure of the address.
std::u16string RecommandBkgFloating::ReportAddress(const std::u16string& templateText, uint32_t account,
                                                   const std::string& ticket, uint32_t id,
                                                   const std::u16string& name) {
  if (!StartsWithHttps(templateText)) {
    CARD_LOG(u"RecommandBkgFloating::ReportWallpaper", u"%s", u"the report address is no https address; not sent");
    return {};
  }
  CFmtString format;
  format.PropertyStr(u"UIN", Decimal(account).c_str());
  format.PropertyStr(u"KEY", PercentEncode(std::u16string(ticket.begin(), ticket.end())).c_str());
  format.PropertyStr(u"ID", Decimal(id).c_str());
  format.PropertyStr(u"NAME", PercentEncode(name).c_str());
  return std::u16string(static_cast<LPCWSTR>(format.DoFormat(templateText.c_str())));
}

void RecommandBkgFloating::ReportWallpaper(uint32_t id) {
  if (id == 0 || id == m_lastReportedId) return;
  // Remembered before sending, so closing the card again with the same wallpaper sends nothing,
  // even if the first report failed.
  m_lastReportedId = id;
  std::vector<BYTE> ticket;
  // The first call asks for the length, the second fills the buffer. If the two lengths differ the
  // ticket is dropped and the report goes out with an empty KEY.
  const int length = GetSTWebTicketEngine(nullptr, 0);
  if (length > 0) {
    ticket.resize(static_cast<size_t>(length));
    if (GetSTWebTicketEngine(ticket.data(), length) != length) ticket.clear();
  }
  const std::u16string address = ReportAddress(LoadConfigString(u"OD_REPORT_WALLPAPER_URL"), GetCurrentAccount(),
                                               HexOf(ticket), id, m_catalogue.GetNameById(id));
  if (address.empty()) return;
  const std::string urlUtf8 = WideToUtf8(address);
  const std::string headerUtf8 = WideToUtf8(LoadConfigString(u"OD_REPORT_WALLPAPER_HEADER"));
  CARD_LOG(u"RecommandBkgFloating::ReportWallpaper", u"strHeaderUtf8 %s", Utf8ToWide(headerUtf8.c_str()).c_str());
  // No context is passed: the reply is just logged, so it may come in after the card is gone.
  const OXHttp::HttpRequest request =
      OXHttp::oxAsyncGet(urlUtf8.c_str(), headerUtf8.empty() ? nullptr : headerUtf8.c_str(),
                         &RecommandBkgFloating::OnReportResult, nullptr, 0);
  CARD_LOG(u"RecommandBkgFloating::ReportWallpaper", u"oxAsyncGet = %d", static_cast<int>(request));
}

void RecommandBkgFloating::OnReportResult(OXHttp::HttpRequest request, void*) {
  const int code = static_cast<int>(OXHttp::oxGetHttpCode(request));
  const char* body = OXHttp::oxGetHttpBody(request);
  const std::u16string text = body ? Utf8ToWide(body) : std::u16string();
  CARD_LOG(u"RecommandBkgFloating::OnReportResult", u" nHttpCode = %d", code);
  CARD_LOG(u"RecommandBkgFloating::OnReportResult", u" HttpBody = %s", text.c_str());
  if (code != 200) {
    CARD_LOG(u"RecommandBkgFloating::OnReportResult", u" nHttpErrorCode = %d", code);
    CARD_LOG(u"RecommandBkgFloating::OnReportResult", u" HttpErrorBody = %s", text.c_str());
  }
  // Freed last, because the code and the body are read from the request above.
  OXHttp::oxFreeHttp(request);
}
