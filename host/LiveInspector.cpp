#include "LiveInspector.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <sstream>
#include <vector>

#include "ScreenQuery.h"
#include "iconplace/iconplace_sim.h"
#include "atl/atlbase.h"
#include "uikit/uikit.h"
#include "uikit/uikit_sim.h"
#include "winapi/codepage.h"
#include "winapi/module.h"
#include "winapi/shellexec_sim.h"
#include "winapi/tray_sim.h"
#include "winapi/text.h"
#include "winapi/window.h"

namespace host {

namespace {

constexpr const char16_t* kClass = u"PandrelLiveInspector";
constexpr UINT_PTR kPollTimer = 1;
constexpr UINT kPollMs = 20;

std::u16string Wide(const std::string& text) { return winapi::internal::FromUtf8(text); }
std::string Narrow(std::u16string_view text) { return winapi::internal::ToUtf8(text); }

// An element's name; "(unnamed)" for one without.
std::string NameOf(ILXElement* element) {
  ATL::CComBSTR name;
  (void)element->GetName(&name);
  return name.m_str && *name.m_str ? Narrow(name.m_str) : "(unnamed)";
}

std::string ClassNameOf(HWND hwnd) {
  if (hwnd == nullptr) return "none";
  char16_t name[128] = {};
  (void)GetClassNameW(hwnd, name, 128);
  return Narrow(name);
}

void DumpVisible(HWND first, std::FILE* file, int depth) {
  for (HWND hwnd = first; hwnd != nullptr; hwnd = GetWindow(hwnd, GW_HWNDNEXT)) {
    if (!IsWindowVisible(hwnd)) continue;
    RECT r{};
    (void)GetWindowRect(hwnd, &r);
    std::fprintf(file, "%*swindow %s at (%ld,%ld,%ld,%ld)\n", depth * 2, "", ClassNameOf(hwnd).c_str(),
                 static_cast<long>(r.left), static_cast<long>(r.top), static_cast<long>(r.right),
                 static_cast<long>(r.bottom));
    const std::string tree = sim::uikit::DumpWindow(hwnd);
    if (!tree.empty()) std::fputs(tree.c_str(), file);
    DumpVisible(GetWindow(hwnd, GW_CHILD), file, depth + 1);
  }
}

LRESULT CALLBACK InspectorProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER && wParam == kPollTimer) {
    if (auto* inspector = reinterpret_cast<LiveInspector*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA))) inspector->Poll();
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

LiveInspector::LiveInspector(const DesktopLibrary& library, const sim::display::LiveDisplay& display)
    : m_library(library), m_display(display) {
  const int flags = fcntl(STDIN_FILENO, F_GETFL);
  if (flags >= 0) (void)fcntl(STDIN_FILENO, F_SETFL, flags | O_NONBLOCK);
  WNDCLASSEXW wcx{};
  wcx.cbSize = sizeof(wcx);
  wcx.lpfnWndProc = InspectorProc;
  wcx.hInstance = GetModuleHandleW(nullptr);
  wcx.lpszClassName = kClass;
  (void)RegisterClassExW(&wcx);
  m_window = CreateWindowExW(0, kClass, u"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (m_window != nullptr) {
    (void)SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    (void)SetTimer(m_window, kPollTimer, kPollMs, nullptr);
  }
}

LiveInspector::~LiveInspector() {
  if (m_window != nullptr) {
    (void)KillTimer(m_window, kPollTimer);
    (void)SetWindowLongPtrW(m_window, GWLP_USERDATA, 0);
    DestroyWindow(m_window);
  }
}

void LiveInspector::Poll() {
  char buffer[1024];
  for (;;) {
    const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) break;
    m_pending.append(buffer, static_cast<size_t>(n));
  }
  size_t end;
  while ((end = m_pending.find('\n')) != std::string::npos) {
    const std::string line = m_pending.substr(0, end);
    m_pending.erase(0, end + 1);
    std::printf("%s\n", Answer(line).c_str());
    std::fflush(stdout);
  }
}

std::string LiveInspector::Answer(const std::string& line) const {
  std::istringstream in(line);
  std::string command;
  in >> command;
  std::string argument;
  std::getline(in >> std::ws, argument);
  std::ostringstream out;
  if (command == "rect") {
    RECT r{};
    if (FindOnScreen(Wide(argument), &r)) {
      out << "rect " << r.left << ' ' << r.top << ' ' << r.right << ' ' << r.bottom;
    } else {
      out << "rect none";
    }
  } else if (command == "page") {
    auto getPage = m_library.FindAs<DesktopLibrary::GetDesktopPageFn>("ODGetDesktopPage");
    out << "page " << (getPage ? getPage() : -1);
  } else if (command == "menu") {
    if (!sim::uikit::IsMenuOpen()) {
      out << "menu closed";
    } else {
      const auto items = sim::uikit::OpenMenuItems();
      out << "menu open " << items.size() << ' ';
      for (size_t i = 0; i < items.size(); ++i) out << (i ? "," : "") << Narrow(items[i].name);
    }
  } else if (command == "shell") {
    const auto calls = sim::shellexec::Calls();
    out << "shell " << calls.size();
    if (!calls.empty()) {
      const auto& last = calls.back();
      out << ' ' << Narrow(last.file.empty() ? last.idListPath : last.file);
    }
  } else if (command == "folder") {
    const DWORD id = static_cast<DWORD>(std::strtoul(argument.c_str(), nullptr, 10));
    out << "folder " << id << ' ';
    bool found = false;
    for (const auto& folder : sim::iconplace::GetLayout().folders) {
      if (folder.id != id) continue;
      found = true;
      for (size_t i = 0; i < folder.appIds.size(); ++i) out << (i ? "," : "") << folder.appIds[i];
    }
    if (!found) out << "none";
  } else if (command == "window") {
    RECT r{};
    out << "window " << (FindOnScreen(Wide(argument), &r) ? "visible" : "none");
  } else if (command == "stats") {
    const auto& s = m_display.GetStats();
    out << "stats " << s.frames << ' ' << s.composedPixels << ' ' << s.inputEvents << ' ' << s.fullChecks << ' '
        << s.repairedRects << ' ' << s.stampedInputs;
  } else if (command == "children") {
    // The screen rectangles of the shown descendants at a depth (1: the
    // children) of the first element of that name on the screen, in their
    // order: the cells of a list below its scroll view.
    std::istringstream words(argument);
    std::string name;
    int depth = 1;
    words >> name >> depth;
    out << "children";
    std::vector<ATL::CComPtr<ILXFrame>> level;
    if (ATL::CComPtr<ILXFrame> root = FindElementOnScreen(Wide(name))) level.push_back(root);
    for (int d = 0; d < depth && !level.empty(); ++d) {
      std::vector<ATL::CComPtr<ILXFrame>> next;
      for (const auto& parent : level) {
        LONG count = 0;
        if (FAILED(parent->GetChildCount(&count))) continue;
        for (LONG i = 0; i < count; ++i) {
          ATL::CComPtr<ILXElement> child;
          if (FAILED(parent->GetChildAt(i, &child)) || !child) continue;
          ATL::CComQIPtr<ILXFrame> frame(child);
          BOOL visible = FALSE;
          if (frame && SUCCEEDED(frame->IsVisible(&visible)) && visible) next.emplace_back(frame.p);
        }
      }
      level = std::move(next);
    }
    for (const auto& frame : level) {
      RECT r{};
      if (SUCCEEDED(frame->GetScreenRect(&r))) out << ' ' << r.left << ',' << r.top << ',' << r.right << ',' << r.bottom;
    }
  } else if (command == "tray") {
    // Where the first notification icon shows in the taskbar.
    out << "tray";
    const auto icons = sim::tray::Icons();
    std::optional<RECT> rect;
    if (!icons.empty()) rect = sim::tray::IconRect(icons.front().owner, icons.front().id);
    if (rect) {
      out << ' ' << rect->left << ' ' << rect->top << ' ' << rect->right << ' ' << rect->bottom;
    } else {
      out << " none";
    }
  } else if (command == "dump") {
    // Every visible framework window's tree, top of the z-order first.
    std::FILE* file = std::fopen(argument.c_str(), "w");
    if (file == nullptr) {
      out << "dump failed";
    } else {
      DumpVisible(GetTopWindow(nullptr), file, 0);
      std::fclose(file);
      out << "dump " << argument;
    }
  } else if (command == "under") {
    // The window under a screen point and the element the pointer rests on.
    int x = 0, y = 0;
    (void)std::sscanf(argument.c_str(), "%d %d", &x, &y);
    const POINT at{x, y};
    out << "under " << ClassNameOf(WindowFromPoint(at));
    if (ATL::CComPtr<ILXElement> hovered = sim::uikit::HoveredElement()) out << " hovered " << NameOf(hovered);
  } else if (command == "focus") {
    // The window with the keyboard focus, and the foreground window.
    ATL::CComPtr<ILXElement> keys = sim::uikit::KeysElement();
    out << "focus " << ClassNameOf(GetFocus()) << ' ' << (keys ? NameOf(keys) : std::string("none")) << " foreground "
        << ClassNameOf(GetForegroundWindow());
  } else if (command == "cursor") {
    const POINT at = sim::uikit::CursorPos();
    out << "cursor " << Narrow(sim::uikit::CurrentCursor()) << ' ' << at.x << ' ' << at.y;
  } else {
    out << "error " << command;
  }
  return out.str();
}

}  // namespace host
