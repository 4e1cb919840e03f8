#include "ScreenDamage.h"

#include <algorithm>

#include "display/display_sim.h"
#include "uikit/uikit_render_sim.h"
#include "winapi/menu_sim.h"
#include "winapi/rect.h"
#include "winapi/region.h"
#include "winapi/window.h"

namespace sim::display {

namespace {

bool SameRect(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != FALSE; }

}  // namespace

// Top-level windows and, below each, its child windows: the framework's
// windows of the screens live under the desktop's plain host windows.
void ScreenDamage::Snap(HWND first, std::vector<WindowShot>& out) {
  for (HWND hwnd = first; hwnd != nullptr; hwnd = GetWindow(hwnd, GW_HWNDNEXT)) {
    if (!IsWindowVisible(hwnd)) continue;
    WindowShot shot;
    shot.hwnd = hwnd;
    (void)GetWindowRect(hwnd, &shot.rect);
    RECT box{};
    if (GetWindowRgnBox(hwnd, &box) != ERROR) {
      shot.hasRegion = true;
      shot.region = box;
    }
    out.push_back(shot);
    Snap(GetWindow(hwnd, GW_CHILD), out);
  }
}

std::vector<RECT> ScreenDamage::Take(const RECT& screen) {
  std::vector<RECT> damage;
  std::vector<WindowShot> windows;
  Snap(GetTopWindow(nullptr), windows);
  std::vector<MenuShot> menus;
  for (const sim::menus::ShownMenu& shown : sim::menus::ShownMenus()) {
    menus.push_back(MenuShot{shown.rect, shown.openPosition});
  }
  const DWORD desktopColor = sim::uikit::DesktopColor();

  if (m_first || desktopColor != m_desktopColor) {
    damage.push_back(screen);
  } else {
    // A window whose rectangle or region changed, or that came, repaints
    // where it was and where it is.
    auto findIn = [](const std::vector<WindowShot>& list, HWND hwnd) {
      return std::find_if(list.begin(), list.end(), [&](const WindowShot& w) { return w.hwnd == hwnd; });
    };
    std::vector<HWND> oldOrder, newOrder;  // the windows in both, as each list stacks them
    for (const WindowShot& now : windows) {
      auto before = findIn(m_windows, now.hwnd);
      if (before == m_windows.end()) {
        damage.push_back(now.rect);
        continue;
      }
      newOrder.push_back(now.hwnd);
      if (!SameRect(before->rect, now.rect) || before->hasRegion != now.hasRegion ||
          !SameRect(before->region, now.region)) {
        damage.push_back(before->rect);
        damage.push_back(now.rect);
      }
    }
    for (const WindowShot& old : m_windows) {
      if (findIn(windows, old.hwnd) != windows.end()) oldOrder.push_back(old.hwnd);
    }
    // Restacked: a window of both whose place among the others changed.
    for (size_t i = 0; i < newOrder.size(); ++i) {
      if (oldOrder[i] != newOrder[i]) damage.push_back(findIn(windows, newOrder[i])->rect);
    }
    for (const WindowShot& old : m_windows) {
      const bool still = std::any_of(windows.begin(), windows.end(),
                                     [&](const WindowShot& w) { return w.hwnd == old.hwnd; });
      if (!still) damage.push_back(old.rect);
    }
    const size_t menuCount = std::max(menus.size(), m_menus.size());
    for (size_t i = 0; i < menuCount; ++i) {
      const bool had = i < m_menus.size();
      const bool has = i < menus.size();
      if (had && has && SameRect(m_menus[i].rect, menus[i].rect) &&
          m_menus[i].openPosition == menus[i].openPosition) {
        continue;
      }
      if (had) damage.push_back(m_menus[i].rect);
      if (has) damage.push_back(menus[i].rect);
    }
  }
  for (const RECT& rect : sim::uikit::DirtyScreenRects()) damage.push_back(rect);

  m_first = false;
  m_desktopColor = desktopColor;
  m_windows = std::move(windows);
  m_menus = std::move(menus);
  return damage;
}

std::vector<RECT> MergeDamage(std::vector<RECT> rects, const RECT& screen) {
  // Nearby rectangles are cheaper sent as one than as several.
  constexpr LONG kSlack = 16;
  std::vector<RECT> cut;
  for (const RECT& r : rects) {
    RECT on{};
    if (IntersectRect(&on, &r, &screen)) cut.push_back(on);
  }
  bool merged = true;
  while (merged) {
    merged = false;
    for (size_t i = 0; i < cut.size() && !merged; ++i) {
      RECT grown = cut[i];
      InflateRect(&grown, kSlack, kSlack);
      for (size_t j = i + 1; j < cut.size(); ++j) {
        RECT overlap{};
        if (!IntersectRect(&overlap, &grown, &cut[j])) continue;
        UnionRect(&cut[i], &cut[i], &cut[j]);
        cut.erase(cut.begin() + static_cast<std::ptrdiff_t>(j));
        merged = true;
        break;
      }
    }
  }
  uint64_t area = 0;
  for (const RECT& r : cut) area += static_cast<uint64_t>(r.right - r.left) * static_cast<uint64_t>(r.bottom - r.top);
  const uint64_t whole =
      static_cast<uint64_t>(screen.right - screen.left) * static_cast<uint64_t>(screen.bottom - screen.top);
  if (cut.size() > 1 && area * 4 > whole * 3) return {screen};
  return cut;
}

}  // namespace sim::display
