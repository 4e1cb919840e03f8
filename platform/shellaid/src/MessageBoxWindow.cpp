#include "MessageBoxWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "shellaid/shellaid.h"
#include "winapi/input.h"
#include "winapi/sysmetrics.h"
#include "winapi/window.h"
#include "winapi_gdi/gdi.h"

namespace shellaid {

namespace {

constexpr char16_t kClassName[] = u"#32770";

// The platform's look: a white panel under a pale caption bar, the buttons
// on a grey band along the bottom, the default button framed in blue.
constexpr COLORREF kPanel = RGB(0xFF, 0xFF, 0xFF);
constexpr COLORREF kBorder = RGB(0x7A, 0x92, 0xAD);
constexpr COLORREF kCaptionBar = RGB(0xE4, 0xEE, 0xF8);
constexpr COLORREF kCaptionText = RGB(0x1F, 0x2D, 0x3D);
constexpr COLORREF kText = RGB(0x20, 0x20, 0x20);
constexpr COLORREF kBand = RGB(0xF0, 0xF0, 0xF0);
constexpr COLORREF kButtonFace = RGB(0xE1, 0xE1, 0xE1);
constexpr COLORREF kButtonEdge = RGB(0xAD, 0xAD, 0xAD);
constexpr COLORREF kDefaultEdge = RGB(0x00, 0x78, 0xD7);
constexpr COLORREF kPressedFace = RGB(0xCC, 0xE4, 0xF7);

constexpr int kCaptionHeight = 30;
constexpr int kCloseSide = 30;
constexpr int kPadding = 18;
constexpr int kIconSide = 32;
constexpr int kIconGap = 14;
constexpr int kTextWidth = 340;
constexpr int kButtonWidth = 76;
constexpr int kButtonHeight = 26;
constexpr int kButtonGap = 10;
constexpr int kBandPadding = 11;
constexpr int kMinimumWidth = 260;
constexpr int kFontHeight = -12;
constexpr UINT kTextFormat = DT_LEFT | DT_WORDBREAK | DT_NOPREFIX;

const char16_t* LabelOf(int id) {
  switch (id) {
    case IDOK: return u"确定";
    case IDCANCEL: return u"取消";
    case IDABORT: return u"中止";
    case IDRETRY: return u"重试";
    case IDIGNORE: return u"忽略";
    case IDYES: return u"是";
    case IDNO: return u"否";
    case IDTRYAGAIN: return u"重试";
    case IDCONTINUE: return u"继续";
    default: return u"";
  }
}

HFONT MakeFont(int weight) {
  LOGFONTW font{};
  font.lfHeight = kFontHeight;
  font.lfWeight = weight;
  font.lfCharSet = GB2312_CHARSET;
  const std::u16string_view face = u"Microsoft YaHei";
  std::copy(face.begin(), face.end(), font.lfFaceName);
  return CreateFontIndirectW(&font);
}

// The text's size wrapped at `width` pixels.
SIZE MeasureText(const std::u16string& text, int width) {
  SIZE size{0, 0};
  if (text.empty()) return size;
  HDC dc = CreateCompatibleDC(nullptr);
  if (dc == nullptr) return size;
  HFONT font = MakeFont(FW_NORMAL);
  HGDIOBJ old = font != nullptr ? SelectObject(dc, font) : nullptr;
  RECT rect{0, 0, width, 0};
  (void)DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rect, kTextFormat | DT_CALCRECT);
  size = SIZE{std::min<LONG>(rect.right - rect.left, width), rect.bottom - rect.top};
  if (old != nullptr) SelectObject(dc, old);
  if (font != nullptr) DeleteObject(font);
  DeleteDC(dc);
  return size;
}

BoxLayout LayOut(const std::u16string& text, const std::u16string& caption, UINT type, int width, int height) {
  BoxLayout layout;
  layout.buttons = ButtonsOfType(type);
  const bool icon = (type & MB_ICONMASK) != 0;
  const int iconPart = icon ? kIconSide + kIconGap : 0;
  const int buttonsWidth = static_cast<int>(layout.buttons.size()) * (kButtonWidth + kButtonGap) - kButtonGap;
  const int captionWidth = MeasureText(caption, 1000).cx + kPadding + kCloseSide;
  int boxWidth = 0;
  SIZE textSize{};
  if (width > 0) {
    boxWidth = std::max(width, buttonsWidth + 2 * kPadding);
    textSize = MeasureText(text, std::max(40, boxWidth - 2 * kPadding - iconPart));
  } else {
    textSize = MeasureText(text, kTextWidth);
    boxWidth = std::max({kMinimumWidth, static_cast<int>(textSize.cx) + iconPart + 2 * kPadding,
                         buttonsWidth + 2 * kPadding, captionWidth});
  }
  const int contentHeight = std::max<int>(icon ? kIconSide : 0, textSize.cy);
  const int bandHeight = kButtonHeight + 2 * kBandPadding;
  const int boxHeight = std::max(height, kCaptionHeight + 2 * kPadding + contentHeight + bandHeight);
  layout.size = SIZE{boxWidth, boxHeight};
  layout.captionBar = RECT{0, 0, boxWidth, kCaptionHeight};
  layout.closeBox = RECT{boxWidth - kCloseSide, 0, boxWidth, kCaptionHeight};
  layout.buttonBand = RECT{0, boxHeight - bandHeight, boxWidth, boxHeight};
  // The content stands in the middle of the room between caption and band.
  const int roomTop = kCaptionHeight;
  const int roomBottom = layout.buttonBand.top;
  const int contentTop = roomTop + (roomBottom - roomTop - contentHeight) / 2;
  if (icon) {
    const int iconTop = contentTop + (contentHeight - kIconSide) / 2;
    layout.icon = RECT{kPadding, iconTop, kPadding + kIconSide, iconTop + kIconSide};
  }
  const int textLeft = kPadding + iconPart;
  const int textTop = contentTop + (contentHeight - textSize.cy) / 2;
  layout.text = RECT{textLeft, textTop, boxWidth - kPadding, textTop + textSize.cy};
  // The buttons at the band's right end, in order.
  int left = boxWidth - kPadding - buttonsWidth;
  const int top = layout.buttonBand.top + kBandPadding;
  for (BoxButton& button : layout.buttons) {
    button.rect = RECT{left, top, left + kButtonWidth, top + kButtonHeight};
    left += kButtonWidth + kButtonGap;
  }
  return layout;
}

void Fill(HDC hdc, const RECT& rect, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  (void)FillRect(hdc, &rect, brush);
  (void)DeleteObject(brush);
}

void Frame(HDC hdc, const RECT& rect, COLORREF colour, int thickness) {
  HBRUSH brush = CreateSolidBrush(colour);
  RECT r = rect;
  for (int i = 0; i < thickness; ++i) {
    (void)FrameRect(hdc, &r, brush);
    InflateRect(&r, -1, -1);
  }
  (void)DeleteObject(brush);
}

void DrawLabel(HDC hdc, const std::u16string& text, RECT rect, COLORREF colour, UINT format, int weight) {
  HFONT font = MakeFont(weight);
  HGDIOBJ old = font != nullptr ? SelectObject(hdc, font) : nullptr;
  (void)SetTextColor(hdc, colour);
  (void)SetBkMode(hdc, TRANSPARENT);
  (void)DrawTextW(hdc, text.c_str(), static_cast<int>(text.size()), &rect, format | DT_NOPREFIX);
  if (old != nullptr) SelectObject(hdc, old);
  if (font != nullptr) DeleteObject(font);
}

// The icon of MB_ICON*: a round plate in the kind's colour with its sign.
void DrawIcon(HDC hdc, const RECT& where, UINT type) {
  COLORREF plate = RGB(0x1E, 0x78, 0xD2);
  const char16_t* sign = u"i";
  switch (type & MB_ICONMASK) {
    case MB_ICONHAND: plate = RGB(0xD9, 0x3A, 0x2E); sign = u"\u00D7"; break;
    case MB_ICONQUESTION: plate = RGB(0x1E, 0x78, 0xD2); sign = u"?"; break;
    case MB_ICONEXCLAMATION: plate = RGB(0xF2, 0xA9, 0x00); sign = u"!"; break;
    default: break;
  }
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = kIconSide;
  info.bmiHeader.biHeight = -kIconSide;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(hdc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap == nullptr || bits == nullptr) return;
  auto* pixels = static_cast<BYTE*>(bits);
  const double centre = kIconSide / 2.0;
  const double radius = kIconSide / 2.0 - 0.5;
  for (int y = 0; y < kIconSide; ++y) {
    for (int x = 0; x < kIconSide; ++x) {
      // Coverage of the pixel by the disc, for a smooth edge.
      const double distance = std::hypot(x + 0.5 - centre, y + 0.5 - centre);
      const double cover = std::clamp(radius - distance + 0.5, 0.0, 1.0);
      BYTE* p = pixels + (y * kIconSide + x) * 4;
      p[0] = static_cast<BYTE>(GetBValue(plate) * cover);
      p[1] = static_cast<BYTE>(GetGValue(plate) * cover);
      p[2] = static_cast<BYTE>(GetRValue(plate) * cover);
      p[3] = static_cast<BYTE>(255 * cover);
    }
  }
  HDC source = CreateCompatibleDC(hdc);
  HGDIOBJ old = SelectObject(source, bitmap);
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  (void)AlphaBlend(hdc, where.left, where.top, kIconSide, kIconSide, source, 0, 0, kIconSide, kIconSide, blend);
  SelectObject(source, old);
  DeleteDC(source);
  DeleteObject(bitmap);
  LOGFONTW font{};
  font.lfHeight = -22;
  font.lfWeight = FW_BOLD;
  const std::u16string_view face = u"Microsoft YaHei";
  std::copy(face.begin(), face.end(), font.lfFaceName);
  HFONT hfont = CreateFontIndirectW(&font);
  HGDIOBJ oldFont = hfont != nullptr ? SelectObject(hdc, hfont) : nullptr;
  (void)SetTextColor(hdc, RGB(0xFF, 0xFF, 0xFF));
  (void)SetBkMode(hdc, TRANSPARENT);
  RECT rect = where;
  const std::u16string_view text = sign;
  (void)DrawTextW(hdc, text.data(), static_cast<int>(text.size()), &rect,
                  DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  if (oldFont != nullptr) SelectObject(hdc, oldFont);
  if (hfont != nullptr) DeleteObject(hfont);
}

bool Inside(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

}  // namespace

std::vector<BoxButton> ButtonsOfType(UINT type) {
  std::vector<int> ids;
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: ids = {IDOK, IDCANCEL}; break;
    case MB_ABORTRETRYIGNORE: ids = {IDABORT, IDRETRY, IDIGNORE}; break;
    case MB_YESNOCANCEL: ids = {IDYES, IDNO, IDCANCEL}; break;
    case MB_YESNO: ids = {IDYES, IDNO}; break;
    case MB_RETRYCANCEL: ids = {IDRETRY, IDCANCEL}; break;
    case MB_CANCELTRYCONTINUE: ids = {IDCANCEL, IDTRYAGAIN, IDCONTINUE}; break;
    default: ids = {IDOK}; break;
  }
  std::vector<BoxButton> buttons;
  for (int id : ids) buttons.push_back(BoxButton{id, LabelOf(id), RECT{}});
  return buttons;
}

size_t DefaultButtonIndex(UINT type, size_t count) {
  const size_t index = (type & MB_DEFMASK) >> 8;
  return index < count ? index : 0;
}

int EscapeAnswer(const std::vector<BoxButton>& buttons) {
  auto has = [&](int id) {
    return std::any_of(buttons.begin(), buttons.end(), [id](const BoxButton& b) { return b.id == id; });
  };
  if (has(IDCANCEL)) return IDCANCEL;
  if (has(IDNO)) return IDNO;
  if (buttons.size() == 1 && buttons.front().id == IDOK) return IDOK;
  return 0;
}

MessageBoxWindow::MessageBoxWindow(HWND owner, std::u16string text, std::u16string caption, UINT type, int width,
                                   int height)
    : m_owner(owner), m_text(std::move(text)), m_caption(std::move(caption)), m_type(type) {
  m_layout = LayOut(m_text, m_caption, m_type, width, height);
  m_default = static_cast<int>(DefaultButtonIndex(m_type, m_layout.buttons.size()));
  m_focus = m_default;
}

MessageBoxWindow::~MessageBoxWindow() {
  if (m_hwnd != nullptr) (void)DestroyWindow(m_hwnd);
}

bool MessageBoxWindow::Show() {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = &MessageBoxWindow::Proc;
  wc.lpszClassName = kClassName;
  // Registered once per platform; a second registration is refused, harmlessly.
  (void)RegisterClassExW(&wc);
  // Centred on the owner when it is on the screen, else on the work area;
  // kept inside the work area.
  RECT work{};
  if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) {
    work = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  }
  RECT around = work;
  RECT ownerRect{};
  if (m_owner != nullptr && IsWindowVisible(m_owner) && GetWindowRect(m_owner, &ownerRect) &&
      !IsRectEmpty(&ownerRect)) {
    around = ownerRect;
  }
  const LONG width = m_layout.size.cx;
  const LONG height = m_layout.size.cy;
  LONG left = (around.left + around.right - width) / 2;
  LONG top = (around.top + around.bottom - height) / 2;
  left = std::max(work.left, std::min(left, work.right - width));
  top = std::max(work.top, std::min(top, work.bottom - height));
  // The owner's top-most standing passes to the box, as to every owned window.
  const bool topmost = (m_type & (MB_TOPMOST | MB_SYSTEMMODAL)) != 0 ||
                       (m_owner != nullptr && (GetWindowLongW(m_owner, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0);
  std::u16string title = m_caption;
  m_hwnd = CreateWindowExW(WS_EX_DLGMODALFRAME | (topmost ? WS_EX_TOPMOST : 0), kClassName, title.c_str(), WS_POPUP,
                           left, top, width, height, m_owner, nullptr, nullptr, this);
  if (m_hwnd == nullptr) return false;
  SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  (void)SetWindowPos(m_hwnd, topmost ? HWND_TOPMOST : HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  (void)ShowWindow(m_hwnd, SW_SHOW);
  (void)SetActiveWindow(m_hwnd);
  (void)SetFocus(m_hwnd);
  return true;
}

void MessageBoxWindow::End(int answer) {
  if (answer == 0 || m_answer != 0) return;
  m_answer = answer;
  if (m_hwnd != nullptr) (void)ShowWindow(m_hwnd, SW_HIDE);
}

LRESULT CALLBACK MessageBoxWindow::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* box = reinterpret_cast<MessageBoxWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (box == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
  return box->OnMessage(message, wParam, lParam);
}

int MessageBoxWindow::ButtonAt(POINT client) const {
  for (size_t i = 0; i < m_layout.buttons.size(); ++i) {
    if (Inside(m_layout.buttons[i].rect, client)) return static_cast<int>(i);
  }
  return -1;
}

void MessageBoxWindow::MoveFocus(int step) {
  const int count = static_cast<int>(m_layout.buttons.size());
  if (count == 0) return;
  m_focus = ((m_focus + step) % count + count) % count;
}

LRESULT MessageBoxWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  const POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  switch (message) {
    case WM_PRINTCLIENT: {
      HDC hdc = reinterpret_cast<HDC>(wParam);
      if (hdc == nullptr) return 0;
      Paint(hdc);
      return 1;
    }
    case WM_LBUTTONDOWN:
      m_pressed = ButtonAt(at);
      m_pressedClose = m_pressed < 0 && Inside(m_layout.closeBox, at);
      if (m_pressed >= 0) m_focus = m_pressed;
      return 0;
    case WM_LBUTTONUP: {
      // A click: the button comes up over the button it went down on.
      const int pressed = m_pressed;
      const bool close = m_pressedClose;
      m_pressed = -1;
      m_pressedClose = false;
      if (pressed >= 0 && ButtonAt(at) == pressed) End(m_layout.buttons[static_cast<size_t>(pressed)].id);
      if (close && Inside(m_layout.closeBox, at)) End(EscapeAnswer(m_layout.buttons));
      return 0;
    }
    case WM_KEYDOWN:
      switch (wParam) {
        case VK_RETURN:
        case VK_SPACE:
          if (!m_layout.buttons.empty()) End(m_layout.buttons[static_cast<size_t>(m_focus)].id);
          return 0;
        case VK_ESCAPE:
          End(EscapeAnswer(m_layout.buttons));
          return 0;
        case VK_TAB:
          MoveFocus((GetKeyState(VK_SHIFT) & 0x8000) != 0 ? -1 : 1);
          return 0;
        case VK_LEFT:
        case VK_UP:
          MoveFocus(-1);
          return 0;
        case VK_RIGHT:
        case VK_DOWN:
          MoveFocus(1);
          return 0;
        default:
          return 0;
      }
    case WM_CLOSE:
      End(EscapeAnswer(m_layout.buttons));
      return 0;
    case WM_NCDESTROY:
      // Gone with its owner: the run ends and no later call touches the
      // handle, which may by then be another window's.
      SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, 0);
      m_hwnd = nullptr;
      return 0;
    default:
      return DefWindowProcW(m_hwnd, message, wParam, lParam);
  }
}

void MessageBoxWindow::Paint(HDC hdc) const {
  const int saved = SaveDC(hdc);
  if (saved == 0) return;
  const RECT whole{0, 0, m_layout.size.cx, m_layout.size.cy};
  Fill(hdc, whole, kPanel);
  Fill(hdc, m_layout.captionBar, kCaptionBar);
  Fill(hdc, m_layout.buttonBand, kBand);
  RECT captionText = m_layout.captionBar;
  captionText.left += 12;
  captionText.right = m_layout.closeBox.left;
  DrawLabel(hdc, m_caption, captionText, kCaptionText, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS,
            FW_BOLD);
  const bool canClose = EscapeAnswer(m_layout.buttons) != 0;
  DrawLabel(hdc, u"\u00D7", m_layout.closeBox, canClose ? kCaptionText : kButtonEdge,
            DT_CENTER | DT_VCENTER | DT_SINGLELINE, FW_NORMAL);
  if (!IsRectEmpty(&m_layout.icon)) DrawIcon(hdc, m_layout.icon, m_type);
  DrawLabel(hdc, m_text, m_layout.text, kText, kTextFormat, FW_NORMAL);
  for (size_t i = 0; i < m_layout.buttons.size(); ++i) {
    const BoxButton& button = m_layout.buttons[i];
    const bool pressed = static_cast<int>(i) == m_pressed;
    Fill(hdc, button.rect, pressed ? kPressedFace : kButtonFace);
    // The focused button (at first the default one) wears the blue frame.
    const bool focused = static_cast<int>(i) == m_focus;
    Frame(hdc, button.rect, focused ? kDefaultEdge : kButtonEdge, focused ? 2 : 1);
    DrawLabel(hdc, button.label, button.rect, kText, DT_CENTER | DT_VCENTER | DT_SINGLELINE, FW_NORMAL);
  }
  Frame(hdc, whole, kBorder, 1);
  (void)RestoreDC(hdc, saved);
}

}  // namespace shellaid
