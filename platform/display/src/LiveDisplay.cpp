// The live display: an SDL window over the display server, its surface the
// stand-in's screen, its events the stand-in's input.
#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <dlfcn.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include "DisplayClipboard.h"
#include "ScreenDamage.h"
#include "display/display_sim.h"
#include "pixmill/pixmill.h"
#include "uikit/uikit_render_sim.h"
#include "uikit/uikit_sim.h"
#include "winapi/clock.h"
#include "winapi/codepage.h"
#include "winapi/desktop_sim.h"
#include "winapi/dispatch.h"
#include "winapi/hotkey.h"
#include "winapi/hotkey_sim.h"
#include "winapi/input.h"
#include "winapi/menu.h"
#include "winapi/menu_sim.h"
#include "winapi/module.h"
#include "winapi/rect.h"
#include "winapi/text.h"
#include "winapi/window.h"

namespace sim::display {

namespace {

constexpr const char16_t* kWindowClass = u"PandrelLiveDisplay";
constexpr UINT_PTR kFrameTimer = 1;
// A comparison with the composed screen catches what no change mark
// announced. It goes over the screen once a second, one band of rows at a
// time, so that no frame composes the whole screen for it.
constexpr uint64_t kFullCheckMs = 1000;
constexpr int kCheckBandRows = 64;

uint64_t NowUs() {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

void Log(const char* what, const char* detail) { std::fprintf(stderr, "live display: %s%s\n", what, detail); }

}  // namespace

struct LiveDisplay::Impl {
  Options options;
  RECT screen{0, 0, 0, 0};
  SDL_Window* window = nullptr;
  SDL_Surface* surface = nullptr;  // the window's own; SDL frees it with the window
  HWND messageWindow = nullptr;
  ScreenDamage damage;
  DisplayClipboard clipboard;
  Stats stats;
  std::function<void()> onClose;
  std::function<void(uint64_t)> onPresent;
  uint64_t lastBandCheckMs = 0;
  int nextCheckBand = 0;
  bool inPresent = false;
  int pumpDepth = 0;
  std::u16string cursorName;
  SDL_Cursor* cursor = nullptr;
  std::set<UINT> heldKeys;
  bool leftHeld = false;
  bool rightHeld = false;
  // The display server's time of the input event SDL reports next, turned
  // into a tick; the offset is the smallest seen, the least delayed event.
  std::optional<DWORD> inputTick;
  std::optional<DWORD> serverToTick;
  // While a Win32 menu is tracked the pointer and the keys are the menu's,
  // as in Windows' menu loop.
  bool tracking = false;
  bool trackingDone = false;

  // The watcher: waits until the display connection has something to read,
  // posts one pump to the UI thread and waits for it before it looks again.
  int displayFd = -1;
  int stopFd = -1;
  std::thread watcher;
  std::mutex mutex;
  std::condition_variable pumped;
  bool pumpQueued = false;
  bool stopping = false;
  // Handed to posted pumps; cleared before the display goes, so a pump
  // still queued on the UI thread finds nothing to run.
  std::shared_ptr<Impl*> self = std::make_shared<Impl*>(this);

  ~Impl();
  bool Start(std::string* error);
  void Watch();
  void Pump();
  void Handle(const SDL_Event& event);
  void Mouse(const SDL_Event& event);
  void Stamp(const SDL_SysWMmsg& message);
  void Key(const SDL_Event& event, bool down);
  void ReleaseHeld();
  void Present(bool all);
  void CopyArea(const RECT& rect, std::vector<SDL_Rect>& sent);
  void CheckBand(std::vector<SDL_Rect>& sent);
  void UpdateCursor();
  void TrackMenu();
  bool MenuInput(const SDL_Event& event);
  POINT Clamp(int x, int y) const;
  DWORD MouseKeys() const;
};

namespace {

LRESULT CALLBACK DisplayWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER && wParam == kFrameTimer) {
    if (auto* impl = reinterpret_cast<LiveDisplay::Impl*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA))) impl->Pump();
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// The cursor shapes the framework names, as the display's own.
SDL_SystemCursor SystemCursorOf(std::u16string_view name) {
  if (name == u"hand") return SDL_SYSTEM_CURSOR_HAND;
  if (name == u"ibeam") return SDL_SYSTEM_CURSOR_IBEAM;
  if (name == u"wait") return SDL_SYSTEM_CURSOR_WAIT;
  if (name == u"appstarting") return SDL_SYSTEM_CURSOR_WAITARROW;
  if (name == u"cross") return SDL_SYSTEM_CURSOR_CROSSHAIR;
  if (name == u"sizeall") return SDL_SYSTEM_CURSOR_SIZEALL;
  if (name == u"sizewe") return SDL_SYSTEM_CURSOR_SIZEWE;
  if (name == u"sizens") return SDL_SYSTEM_CURSOR_SIZENS;
  if (name == u"sizenwse") return SDL_SYSTEM_CURSOR_SIZENWSE;
  if (name == u"sizenesw") return SDL_SYSTEM_CURSOR_SIZENESW;
  if (name == u"no") return SDL_SYSTEM_CURSOR_NO;
  return SDL_SYSTEM_CURSOR_ARROW;
}

}  // namespace

// SDL loads the X extension libraries itself and unloads them at its end,
// while the X connection's caches still hold blocks they made: kept loaded
// for the process's life, those blocks stay attributed to a library.
static void KeepXLibrariesLoaded() {
  for (const char* name : {"libXext.so.6", "libXcursor.so.1", "libXi.so.6", "libXfixes.so.3", "libXrandr.so.2",
                           "libXss.so.1", "libxkbcommon.so.0"}) {
    (void)dlopen(name, RTLD_LAZY | RTLD_NODELETE);
  }
}

bool LiveDisplay::Impl::Start(std::string* error) {
  KeepXLibrariesLoaded();
  // The host keeps its own signal handlers (a stop signal ends its loop).
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The click that brings the window forward is a click on the desktop too.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // An input method draws its own composition window.
  SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  // The window's surface is the display server's own image (shared memory
  // where the server offers it), not a texture of a GL renderer: a changed
  // rectangle goes out in a tenth of a millisecond instead of six, and no
  // GL driver is loaded.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // The display server's window, not the console's frame buffer that SDL
  // would otherwise fall back to; SDL_VIDEODRIVER still chooses another.
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    *error = SDL_GetError();
    return false;
  }
  // The display server's own events come too, for the times of the input.
  (void)SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  sim::desktop::SetScreenSize(options.width, options.height);
  screen = RECT{0, 0, options.width, options.height};
  window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                            options.height, SDL_WINDOW_SHOWN);
  if (window == nullptr) {
    *error = SDL_GetError();
    return false;
  }
  surface = SDL_GetWindowSurface(window);
  if (surface == nullptr || surface->format->BytesPerPixel != 4) {
    *error = surface == nullptr ? SDL_GetError() : "the window's surface is not 32 bits a pixel";
    return false;
  }
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  Display* x11 = nullptr;
  if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
    x11 = info.info.x11.display;
    displayFd = ConnectionNumber(x11);
  }

  WNDCLASSEXW wcx{};
  wcx.cbSize = sizeof(wcx);
  wcx.lpfnWndProc = DisplayWindowProc;
  wcx.hInstance = GetModuleHandleW(nullptr);
  wcx.lpszClassName = kWindowClass;
  (void)RegisterClassExW(&wcx);
  messageWindow = CreateWindowExW(0, kWindowClass, u"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
  if (messageWindow == nullptr) {
    *error = "no message window for the frame timer";
    return false;
  }
  (void)SetWindowLongPtrW(messageWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  (void)::winapi::internal::SetPreciseTimer(messageWindow, kFrameTimer, options.frameMs);

  SDL_StartTextInput();
  clipboard.Start(x11);
  sim::menus::WhileTracking([this](HMENU, HWND) { TrackMenu(); });
  if (displayFd >= 0) {
    stopFd = eventfd(0, EFD_CLOEXEC);
    if (stopFd >= 0) watcher = std::thread([this] { Watch(); });
  }
  Present(true);
  return true;
}

LiveDisplay::Impl::~Impl() {
  *self = nullptr;
  if (window != nullptr) sim::menus::WhileTracking(nullptr);
  if (watcher.joinable()) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      stopping = true;
    }
    pumped.notify_all();
    const uint64_t one = 1;
    (void)!write(stopFd, &one, sizeof one);
    watcher.join();
  }
  if (stopFd >= 0) close(stopFd);
  if (messageWindow != nullptr) {
    (void)KillTimer(messageWindow, kFrameTimer);
    (void)SetWindowLongPtrW(messageWindow, GWLP_USERDATA, 0);
    DestroyWindow(messageWindow);
  }
  ReleaseHeld();
  clipboard.Stop();
  if (cursor != nullptr) SDL_FreeCursor(cursor);
  if (window != nullptr) {
    SDL_StopTextInput();
    SDL_DestroyWindow(window);
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void LiveDisplay::Impl::Watch() {
  std::weak_ptr<Impl*> weak = self;
  for (;;) {
    pollfd fds[2] = {{displayFd, POLLIN, 0}, {stopFd, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) continue;
    if (fds[1].revents != 0) return;
    std::unique_lock<std::mutex> lock(mutex);
    if (stopping) return;
    pumpQueued = true;
    const bool posted = ::winapi::internal::PostUiTask([weak] {
      if (auto held = weak.lock()) {
        if (Impl* impl = *held) impl->Pump();
      }
    });
    if (!posted) return;
    // Until the UI thread has read what is there, the connection stays
    // readable: wait for the pump rather than post again.
    pumped.wait(lock, [&] { return !pumpQueued || stopping; });
    if (stopping) return;
  }
}

void LiveDisplay::Impl::Pump() {
  // The watcher may look again now: an event handled below can run a
  // nested loop (a menu, a modal window) that must go on getting input.
  {
    std::lock_guard<std::mutex> lock(mutex);
    pumpQueued = false;
  }
  pumped.notify_all();
  ++pumpDepth;
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) Handle(event);
  --pumpDepth;
  Present(false);
}

POINT LiveDisplay::Impl::Clamp(int x, int y) const {
  return POINT{std::clamp<LONG>(x, 0, screen.right - 1), std::clamp<LONG>(y, 0, screen.bottom - 1)};
}

DWORD LiveDisplay::Impl::MouseKeys() const {
  const SDL_Keymod mod = SDL_GetModState();
  DWORD keys = 0;
  if ((mod & KMOD_SHIFT) != 0) keys |= MK_SHIFT;
  if ((mod & KMOD_CTRL) != 0) keys |= MK_CONTROL;
  return keys;
}

void LiveDisplay::Impl::Handle(const SDL_Event& event) {
  if (event.type == SDL_SYSWMEVENT) {
    if (event.syswm.msg != nullptr) {
      if (event.syswm.msg->subsystem == SDL_SYSWM_X11) clipboard.OnServerEvent(event.syswm.msg->msg.x11.event);
      Stamp(*event.syswm.msg);
    }
    return;
  }
  if (tracking && MenuInput(event)) {
    inputTick.reset();
    return;
  }
  switch (event.type) {
    case SDL_QUIT:
      if (onClose) onClose();
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
        if (onClose) onClose();
      } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED) {
        (void)SDL_UpdateWindowSurface(window);
      } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        // Keys let go while another window had the keyboard never come up here.
        ReleaseHeld();
      }
      break;
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
      ++stats.inputEvents;
      Mouse(event);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      ++stats.inputEvents;
      Key(event, event.type == SDL_KEYDOWN);
      break;
    case SDL_TEXTINPUT: {
      ++stats.inputEvents;
      const std::u16string wide = ::winapi::internal::FromUtf8(event.text.text);
      if (!wide.empty()) (void)sim::uikit::TypeText(wide);
      break;
    }
    case SDL_CLIPBOARDUPDATE:
      clipboard.OnDisplayChanged();
      break;
    default:
      break;
  }
}

void LiveDisplay::Impl::Stamp(const SDL_SysWMmsg& message) {
  inputTick.reset();
  if (message.subsystem != SDL_SYSWM_X11) return;
  const XEvent& x = message.msg.x11.event;
  Time time = 0;
  if (x.type == ButtonPress || x.type == ButtonRelease) {
    time = x.xbutton.time;
  } else if (x.type == MotionNotify) {
    time = x.xmotion.time;
  } else {
    return;
  }
  // Both are counts of milliseconds that wrap at 32 bits.
  const auto server = static_cast<DWORD>(time);
  const DWORD offset = GetTickCount() - server;
  if (!serverToTick || static_cast<int32_t>(offset - *serverToTick) < 0) serverToTick = offset;
  inputTick = server + *serverToTick;
}

void LiveDisplay::Impl::Mouse(const SDL_Event& event) {
  // A button is judged (a double click) at the time it was pressed, not at
  // the time a busy thread reads it, as Windows stamps its input messages.
  std::optional<sim::uikit::ScopedInputTime> stamped;
  if (inputTick) {
    stamped.emplace(*inputTick);
    ++stats.stampedInputs;
  }
  inputTick.reset();
  const DWORD keys = MouseKeys();
  if (event.type == SDL_MOUSEMOTION) {
    (void)sim::uikit::MouseMove(Clamp(event.motion.x, event.motion.y), keys);
    return;
  }
  if (event.type == SDL_MOUSEWHEEL) {
    int y = event.wheel.y;
    if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
    if (y != 0) (void)sim::uikit::Wheel(sim::uikit::CursorPos(), y * WHEEL_DELTA, keys);
    return;
  }
  const POINT at = Clamp(event.button.x, event.button.y);
  const bool down = event.type == SDL_MOUSEBUTTONDOWN;
  // A point outside every framework window (the taskbar) reaches the
  // window under it through the framework's own input path.
  if (event.button.button == SDL_BUTTON_LEFT) {
    leftHeld = down;
    (void)(down ? sim::uikit::LeftDown(at, keys) : sim::uikit::LeftUp(at, keys));
  } else if (event.button.button == SDL_BUTTON_RIGHT) {
    rightHeld = down;
    (void)(down ? sim::uikit::RightDown(at, keys) : sim::uikit::RightUp(at, keys));
  }
  // The framework reads no other button.
}

void LiveDisplay::Impl::Key(const SDL_Event& event, bool down) {
  const UINT vk = VirtualKeyOfScancode(event.key.keysym.scancode);
  if (vk == 0) return;
  if (down) {
    // A registered hotkey belongs to its owner, not to the focused element.
    if (vk != VK_SHIFT && vk != VK_CONTROL && vk != VK_MENU && vk != VK_LWIN && vk != VK_RWIN &&
        event.key.repeat == 0) {
      const SDL_Keymod mod = SDL_GetModState();
      UINT modifiers = 0;
      if ((mod & KMOD_ALT) != 0) modifiers |= MOD_ALT;
      if ((mod & KMOD_CTRL) != 0) modifiers |= MOD_CONTROL;
      if ((mod & KMOD_SHIFT) != 0) modifiers |= MOD_SHIFT;
      if ((mod & KMOD_GUI) != 0) modifiers |= MOD_WIN;
      if (sim::winapi::PressHotkey(modifiers, vk)) return;
    }
    heldKeys.insert(vk);
    (void)sim::uikit::KeyDown(vk);
    // The characters Windows makes of these keys (TranslateMessage); typed
    // text comes as text input.
    const SDL_Keymod mod = SDL_GetModState();
    if ((mod & (KMOD_CTRL | KMOD_ALT)) == 0) {
      if (vk == VK_BACK || vk == VK_RETURN || vk == VK_ESCAPE || vk == VK_TAB) {
        (void)sim::uikit::Char(static_cast<WCHAR>(vk == VK_BACK ? 0x08 : vk == VK_TAB ? 0x09 : vk == VK_RETURN ? 0x0D : 0x1B));
      }
    }
    return;
  }
  if (heldKeys.erase(vk) != 0) (void)sim::uikit::KeyUp(vk);
}

void LiveDisplay::Impl::ReleaseHeld() {
  const POINT at = sim::uikit::CursorPos();
  if (leftHeld) (void)sim::uikit::LeftUp(at);
  if (rightHeld) (void)sim::uikit::RightUp(at);
  leftHeld = rightHeld = false;
  std::set<UINT> keys;
  keys.swap(heldKeys);
  for (UINT vk : keys) (void)sim::uikit::KeyUp(vk);
}

void LiveDisplay::Impl::CopyArea(const RECT& rect, std::vector<SDL_Rect>& sent) {
  HCANVAS canvas = sim::uikit::ComposeScreenArea(rect);
  if (canvas == nullptr) return;
  HTEXTURE texture = CanvasToTexture(canvas);
  TEXTUREBITS bits{};
  if (texture != nullptr && LockTextureBits(texture, &bits)) {
    const int width = std::min<int>(bits.width, surface->w - rect.left);
    const int height = std::min<int>(bits.height, surface->h - rect.top);
    if (width > 0 && height > 0) {
      auto* dest = static_cast<uint8_t*>(surface->pixels) + rect.top * surface->pitch + rect.left * 4;
      // The screen is opaque and stored as blue, green, red, alpha: the
      // layout of SDL's ARGB8888 and RGB888 alike.
      (void)SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_ARGB8888, bits.bits, bits.pitch,
                              surface->format->format, dest, surface->pitch);
      sent.push_back(SDL_Rect{rect.left, rect.top, width, height});
      stats.composedPixels += static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    }
    (void)UnlockTextureBits(texture);
  }
  if (texture != nullptr) (void)DeleteTexture(texture);
}

void LiveDisplay::Impl::CheckBand(std::vector<SDL_Rect>& sent) {
  const int height = std::min<int>(screen.bottom, surface->h);
  const int width = std::min<int>(screen.right, surface->w);
  if (height <= 0 || width <= 0) return;
  const int top = nextCheckBand * kCheckBandRows;
  const int rows = std::min(kCheckBandRows, height - top);
  nextCheckBand = top + rows >= height ? 0 : nextCheckBand + 1;
  if (nextCheckBand == 0) ++stats.fullChecks;
  const RECT band{0, top, width, top + rows};
  HCANVAS canvas = sim::uikit::ComposeScreenArea(band);
  if (canvas == nullptr) return;
  HTEXTURE texture = CanvasToTexture(canvas);
  TEXTUREBITS bits{};
  const bool locked = texture != nullptr && LockTextureBits(texture, &bits);
  if (locked && bits.width >= width && bits.height >= rows) {
    std::vector<uint8_t> row(static_cast<size_t>(width) * 4);
    bool same = true;
    for (int y = 0; y < rows && same; ++y) {
      // The surface's pixels in the screen's own layout, to compare.
      auto* shown = static_cast<uint8_t*>(surface->pixels) + (top + y) * surface->pitch;
      (void)SDL_ConvertPixels(width, 1, surface->format->format, shown, surface->pitch, SDL_PIXELFORMAT_ARGB8888,
                              row.data(), width * 4);
      const uint8_t* composed = bits.bits + static_cast<ptrdiff_t>(y) * bits.pitch;
      for (int x = 0; x < width && same; ++x) {
        // Alpha is not shown: compare the colour bytes alone.
        same = std::memcmp(row.data() + x * 4, composed + x * 4, 3) == 0;
      }
    }
    if (!same) {
      ++stats.repairedRects;
      auto* dest = static_cast<uint8_t*>(surface->pixels) + top * surface->pitch;
      (void)SDL_ConvertPixels(width, rows, SDL_PIXELFORMAT_ARGB8888, bits.bits, bits.pitch, surface->format->format,
                              dest, surface->pitch);
      sent.push_back(SDL_Rect{0, top, width, rows});
    }
  }
  if (locked) (void)UnlockTextureBits(texture);
  if (texture != nullptr) (void)DeleteTexture(texture);
}

void LiveDisplay::Impl::Present(bool all) {
  // Composing runs no message loop, but a hook called from it might.
  if (inPresent || window == nullptr) return;
  inPresent = true;
  std::vector<SDL_Rect> sent;
  std::vector<RECT> changed = damage.Take(screen);
  if (all) changed.assign(1, screen);
  for (const RECT& rect : MergeDamage(std::move(changed), screen)) CopyArea(rect, sent);
  const uint64_t nowMs = GetTickCount64();
  const int bands = std::max<LONG>(1, (screen.bottom + kCheckBandRows - 1) / kCheckBandRows);
  if (nowMs - lastBandCheckMs >= kFullCheckMs / static_cast<uint64_t>(bands)) {
    lastBandCheckMs = nowMs;
    CheckBand(sent);
  }
  if (!sent.empty()) {
    (void)SDL_UpdateWindowSurfaceRects(window, sent.data(), static_cast<int>(sent.size()));
    ++stats.frames;
    if (onPresent) onPresent(NowUs());
  }
  UpdateCursor();
  clipboard.Poll();
  inPresent = false;
}

void LiveDisplay::Impl::UpdateCursor() {
  std::u16string name = sim::uikit::CurrentCursor();
  if (name == cursorName) return;
  cursorName = name;
  SDL_Cursor* next = SDL_CreateSystemCursor(SystemCursorOf(name));
  if (next == nullptr) return;
  SDL_SetCursor(next);
  if (cursor != nullptr) SDL_FreeCursor(cursor);
  cursor = next;
}

// The menu loop: the UI thread's messages run (the display's pumps among
// them) until a click on an entry, a press outside the menus or Escape.
void LiveDisplay::Impl::TrackMenu() {
  if (tracking) return;  // one menu loop at a time; a nested menu answers nothing
  tracking = true;
  trackingDone = false;
  Present(false);
  MSG msg;
  while (!trackingDone) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got <= 0) {
      PostQuitMessage(static_cast<int>(msg.wParam));  // for the loop outside
      break;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  tracking = false;
}

bool LiveDisplay::Impl::MenuInput(const SDL_Event& event) {
  const std::vector<sim::menus::ShownMenu> shown = sim::menus::ShownMenus();
  if (shown.empty()) return false;
  auto finish = [&](UINT id) {
    sim::menus::AnswerTrackedMenu(id);
    trackingDone = true;
  };
  // The entry under a point, innermost menu first.
  auto entryAt = [&](POINT at, HMENU* menu, int* position) {
    for (auto m = shown.rbegin(); m != shown.rend(); ++m) {
      if (PtInRect(&m->rect, at) == FALSE) continue;
      *menu = m->menu;
      *position = -1;
      for (size_t i = 0; i < m->entryRects.size(); ++i) {
        if (PtInRect(&m->entryRects[i], at) != FALSE) *position = static_cast<int>(i);
      }
      return &*m;
    }
    return static_cast<const sim::menus::ShownMenu*>(nullptr);
  };
  switch (event.type) {
    case SDL_MOUSEMOTION: {
      HMENU menu = nullptr;
      int position = -1;
      const POINT at = Clamp(event.motion.x, event.motion.y);
      if (const sim::menus::ShownMenu* m = entryAt(at, &menu, &position); m != nullptr && position >= 0 &&
          m->entries[static_cast<size_t>(position)].submenu) {
        (void)sim::menus::OpenSubmenu(menu, position);
      }
      return true;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      HMENU menu = nullptr;
      int position = -1;
      const POINT at = Clamp(event.button.x, event.button.y);
      const sim::menus::ShownMenu* m = entryAt(at, &menu, &position);
      if (m == nullptr) {
        if (event.type == SDL_MOUSEBUTTONDOWN) finish(0);  // a press outside closes the menu
        return true;
      }
      if (event.type == SDL_MOUSEBUTTONUP && position >= 0) {
        const sim::menus::MenuEntry& entry = m->entries[static_cast<size_t>(position)];
        const bool usable = (entry.flags & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR)) == 0;
        if (entry.submenu) {
          (void)sim::menus::OpenSubmenu(menu, position);
        } else if (usable && entry.id != 0) {
          finish(entry.id);
        }
      }
      return true;
    }
    case SDL_KEYDOWN:
      if (event.key.keysym.scancode == SDL_SCANCODE_ESCAPE) finish(0);
      return true;
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
    case SDL_MOUSEWHEEL:
      return true;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) finish(0);
      return false;
    default:
      return false;
  }
}

std::unique_ptr<LiveDisplay> LiveDisplay::Open(const Options& options, std::string* error) {
  std::string ignored;
  if (error == nullptr) error = &ignored;
  auto impl = std::make_unique<Impl>();
  impl->options = options;
  if (options.width < 640 || options.height < 480 || options.width > 7680 || options.height > 4320) {
    *error = "the screen must be between 640 x 480 and 7680 x 4320";
    return nullptr;
  }
  if (!impl->Start(error)) {
    Log("cannot open: ", error->c_str());
    return nullptr;
  }
  return std::unique_ptr<LiveDisplay>(new LiveDisplay(std::move(impl)));
}

LiveDisplay::LiveDisplay(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
LiveDisplay::~LiveDisplay() = default;

void LiveDisplay::SetCloseHandler(std::function<void()> handler) { m_impl->onClose = std::move(handler); }
void LiveDisplay::Pump() { m_impl->Pump(); }
void LiveDisplay::PresentAll() { m_impl->Present(true); }
const Stats& LiveDisplay::GetStats() const { return m_impl->stats; }
void LiveDisplay::SetPresentHook(std::function<void(uint64_t)> hook) { m_impl->onPresent = std::move(hook); }

}  // namespace sim::display
