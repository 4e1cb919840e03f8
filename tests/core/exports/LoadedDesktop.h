// The desktop as the host drives it: libpandrel.so loaded with dlopen, its
// exports found by name, the host's channel with its local search and its
// browser server behind it. Helpers that look at what the desktop shows
// through the framework's element trees and the screen's picture, since the
// test sees none of the library's own objects.
#pragma once

#include <dlfcn.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "BrowserServer.h"
#include "HostRpcChannel.h"
#include "LocalSearchService.h"
#include "atl/atlbase.h"
#include "itemgrid/IOrvixItem.h"
#include "pixmill/pixmill.h"
#include "pixmill/pixmill_sim.h"
#include "support/PlatformFixture.h"
#include "uikit/uikit.h"
#include "uikit/uikit_render_sim.h"
#include "uikit/uikit_sim.h"
#include "winapi/dispatch_sim.h"
#include "winapi/window.h"

namespace pandrel::test {

using DesktopChangeFn = void (*)(DWORD oldScreen, DWORD newScreen, DWORD flag, void* userData);

// Every export of the desktop API, and the registration entry the host's
// installer calls.
struct DesktopExports {
  bool (*initDesktopMgr)() = nullptr;
  BOOL (*exitDesktopMgr)() = nullptr;
  int (*openOrvixScreen)() = nullptr;
  int (*getDesktopPage)() = nullptr;
  int (*setDesktopPage)(int) = nullptr;
  void (*addNativeApp)(void*) = nullptr;
  bool (*setOrvixBkg)(void*) = nullptr;
  int (*setWallPaper)(int, BSTR*, int, int, bool) = nullptr;
  int (*revertWallPaper)() = nullptr;
  void (*startupService)(RpcChannel*) = nullptr;
  void (*stopService)() = nullptr;
  void (*callNavigateApi)(DWORD, DWORD, LPCWSTR, const char*) = nullptr;
  void (*onBrowserEvent)(DWORD, const char*) = nullptr;
  LPCWSTR (*getCommandLine)() = nullptr;
  void (*setCommandLine)(LPCWSTR) = nullptr;
  bool (*getWidgetRect)(int, int, int, RECT*) = nullptr;
  void (*setWidgetRect)(int, RECT) = nullptr;
  POINT (*adjustWidgetInScreen)(int, int, int, int) = nullptr;
  bool (*addDesktopChangeCallBack)(DesktopChangeFn, void*) = nullptr;
  bool (*delDesktopChangeCallBack)(DesktopChangeFn, void*) = nullptr;
  void (*showConfigCenter)(LPCWSTR) = nullptr;
  HRESULT (*registerServer)() = nullptr;

  // False when an entry is missing.
  bool Find(void* library) {
    bool all = true;
    auto find = [&](auto& entry, const char* name) {
      entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(dlsym(library, name));
      if (entry == nullptr) {
        ADD_FAILURE() << "no export " << name;
        all = false;
      }
    };
    find(initDesktopMgr, "ODInitDesktopMgr");
    find(exitDesktopMgr, "ODExitDesktopMgr");
    find(openOrvixScreen, "ODOpenOrvixScreen");
    find(getDesktopPage, "ODGetDesktopPage");
    find(setDesktopPage, "ODSetDesktopPage");
    find(addNativeApp, "ODAddNativeApp");
    find(setOrvixBkg, "ODSetOrvixBkg");
    find(setWallPaper, "SetWallPaper");
    find(revertWallPaper, "RevertWallPaper");
    find(startupService, "ODStartupService");
    find(stopService, "ODStopService");
    find(callNavigateApi, "ODCallNavigateAPI");
    find(onBrowserEvent, "ODOnBrowserEvent");
    find(getCommandLine, "ODGetCommandLine");
    find(setCommandLine, "ODSetCommandLine");
    find(getWidgetRect, "ODGetWidgetRect");
    find(setWidgetRect, "ODSetWidgetRect");
    find(adjustWidgetInScreen, "ODAdjustWidgetInScreen");
    find(addDesktopChangeCallBack, "ODAddDesktopChangeCallBack");
    find(delDesktopChangeCallBack, "ODDelDesktopChangeCallBack");
    find(showConfigCenter, "ODShowConfigCenter");
    find(registerServer, "DllRegisterServer");
    return all;
  }
};

// The pictures the wallpaper tests set: one colour each.
inline bool WriteSolidPng(const std::filesystem::path& hostPath, DWORD argb) {
  std::error_code ec;
  std::filesystem::create_directories(hostPath.parent_path(), ec);
  HCANVAS canvas = CreateCanvas(64, 36, nullptr);
  if (!canvas) return false;
  const bool written = ClearCanvas(canvas, argb) && sim::pixmill::WriteCanvasPng(canvas, hostPath);
  DeleteCanvas(canvas);
  return written;
}

// The share of a grid of points over the composed screen that shows this
// colour (the alpha byte ignored).
inline double ScreenShareOf(DWORD argb) {
  HCANVAS screen = sim::uikit::ComposeScreen();
  if (!screen) return 0;
  SIZE size{};
  (void)GetCanvasSize(screen, &size);
  const int width = static_cast<int>(size.cx);
  const int height = static_cast<int>(size.cy);
  int hits = 0;
  int points = 0;
  for (int y = height / 40; height >= 20 && y < height; y += height / 20) {
    for (int x = width / 80; width >= 40 && x < width; x += width / 40) {
      ++points;
      if ((sim::pixmill::CanvasPixel(screen, x, y) & 0xFFFFFF) == (argb & 0xFFFFFF)) ++hits;
    }
  }
  DeleteCanvas(screen);
  return points == 0 ? 0 : static_cast<double>(hits) / points;
}

// Every window of the process: top-level ones with their children, and the
// message-only ones.
inline std::vector<HWND> AllWindows() {
  std::vector<HWND> windows;
  EnumWindows(
      [](HWND hwnd, LPARAM out) -> BOOL {
        auto* list = reinterpret_cast<std::vector<HWND>*>(out);
        list->push_back(hwnd);
        EnumChildWindows(
            hwnd,
            [](HWND child, LPARAM inner) -> BOOL {
              reinterpret_cast<std::vector<HWND>*>(inner)->push_back(child);
              return TRUE;
            },
            out);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&windows));
  for (HWND hwnd = FindWindowExW(HWND_MESSAGE, nullptr, nullptr, nullptr); hwnd != nullptr;
       hwnd = FindWindowExW(HWND_MESSAGE, hwnd, nullptr, nullptr)) {
    windows.push_back(hwnd);
  }
  return windows;
}

// The first element of that name in a visible framework window, and the
// window.
inline ATL::CComPtr<ILXElement> FindShown(std::u16string_view name, HWND* window = nullptr) {
  for (HWND hwnd : AllWindows()) {
    if (!IsWindowVisible(hwnd)) continue;
    ATL::CComPtr<ILXElement> root = sim::uikit::WindowElement(hwnd);
    if (!root) continue;
    BSTR rootName = nullptr;
    const bool isRoot = SUCCEEDED(root->GetName(&rootName)) && rootName && std::u16string_view(rootName) == name;
    SysFreeString(rootName);
    if (isRoot) {
      if (window) *window = hwnd;
      return root;
    }
    if (ATL::CComPtr<ILXElement> found = sim::uikit::FindElement(root, name)) {
      if (window) *window = hwnd;
      return found;
    }
  }
  return {};
}

inline bool CentreOf(ILXElement* element, POINT* point) {
  ATL::CComQIPtr<ILXFrame> frame(element);
  RECT rect{};
  if (!frame || FAILED(frame->GetScreenRect(&rect)) || rect.right <= rect.left) return false;
  *point = POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
  return true;
}

// The captions of the icon cells under an element.
inline void CollectCaptions(ILXElement* element, std::vector<std::u16string>& out) {
  if (element == nullptr) return;
  ATL::CComQIPtr<IOrvixItem> cell(element);
  if (cell) {
    BSTR caption = nullptr;
    if (SUCCEEDED(cell->get_Caption(&caption)) && caption) out.emplace_back(caption);
    SysFreeString(caption);
  }
  ATL::CComQIPtr<ILXFrame> frame(element);
  LONG count = 0;
  if (!frame || FAILED(frame->GetChildCount(&count))) return;
  for (LONG i = 0; i < count; ++i) {
    ATL::CComPtr<ILXElement> child;
    if (SUCCEEDED(frame->GetChildAt(i, &child)) && child) CollectCaptions(child, out);
  }
}

// The captions of every icon cell the framework's windows hold.
inline std::vector<std::u16string> CellCaptions() {
  std::vector<std::u16string> captions;
  std::set<ILXElement*> seen;
  for (HWND hwnd : AllWindows()) {
    ATL::CComPtr<ILXElement> root = sim::uikit::WindowElement(hwnd);
    if (!root || !seen.insert(root.p).second) continue;
    CollectCaptions(root, captions);
  }
  return captions;
}

inline bool HasCellStartingWith(std::u16string_view prefix) {
  for (const std::u16string& caption : CellCaptions()) {
    if (caption.compare(0, prefix.size(), prefix) == 0) return true;
  }
  return false;
}

// Runs the UI thread, the virtual clock in small steps and the work that
// worker threads post, until pred holds or realTimeoutMs of real time pass.
inline bool RunDesktopUntil(const std::function<bool()>& pred, uint32_t realTimeoutMs = 20000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(realTimeoutMs);
  while (!pred()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    sim::winapi::AdvanceAndRun(50);
    if (sim::winapi::RunUntil(pred, 20)) return true;
  }
  return true;
}

// What the host's desktop-change callback heard: old screen, new screen, flag.
struct DesktopChanges {
  struct Change {
    DWORD from;
    DWORD to;
    DWORD flag;
    bool operator==(const Change& other) const {
      return from == other.from && to == other.to && flag == other.flag;
    }
  };
  std::vector<Change> changes;
  static void Callback(DWORD from, DWORD to, DWORD flag, void* self) {
    static_cast<DesktopChanges*>(self)->changes.push_back({from, to, flag});
  }
};

// The host's side around the loaded library: its channel with the local
// search and the browser server, handed over as the host does.
class LoadedDesktopFixture : public PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    m_channel = std::make_unique<host::HostRpcChannel>();
    m_localSearch = std::make_unique<host::LocalSearchService>(*m_channel);
    m_browser = std::make_unique<host::BrowserServer>(*m_channel);
    m_starts = std::make_unique<host::PlatformStarts>(*m_channel, *m_localSearch, m_browser.get());
  }
  void TearDown() override {
    if (m_library) Unload();
    m_starts.reset();
    m_browser.reset();
    m_localSearch.reset();
    m_channel.reset();
    PlatformFixture::TearDown();
  }

  // Loads the library, registers its classes and hands the channel over.
  bool Load() {
    const std::string path = (BuildBinDir() / "libpandrel.so").string();
    m_library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_library) {
      ADD_FAILURE() << dlerror();
      return false;
    }
    if (!m_api.Find(m_library)) return false;
    EXPECT_EQ(m_api.registerServer(), S_OK);
    m_browser->SetLibraryEntries(m_api.callNavigateApi, m_api.onBrowserEvent);
    m_api.startupService(m_channel.get());
    return true;
  }

  // Takes the desktop down as the host does before it unloads the library.
  void ShutDown() {
    if (!m_desktopUp) return;
    EXPECT_EQ(m_api.exitDesktopMgr(), TRUE);
    m_desktopUp = false;
    m_api.stopService();
    m_browser->SetLibraryEntries(nullptr, nullptr);
    RunUntilIdle();
    // The host lets COM free the servers it loaded for the platform's
    // activations (the icon cells are made by class id) before it unloads.
    CoFreeUnusedLibraries();
  }

  // dlclose; true when the library is gone from the process.
  bool Unload() {
    ShutDown();
    const bool closed = dlclose(m_library) == 0;
    m_library = nullptr;
    m_api = DesktopExports();
    const std::string path = (BuildBinDir() / "libpandrel.so").string();
    void* still = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (still) dlclose(still);
    return closed && still == nullptr;
  }

  bool BringUp() {
    if (!m_api.initDesktopMgr) return false;
    m_desktopUp = m_api.initDesktopMgr();
    // The addins' second step and the metrics' first reading.
    AdvanceAndRun(2000);
    return m_desktopUp;
  }

  // The host calls the library while it handles a message of its own: the
  // screen manager tells such a request from a click queued during its last
  // animation by the message time.
  static void HostMessageTurn() {
    (void)PostThreadMessageW(GetCurrentThreadId(), WM_NULL, 0, 0);
    RunUntilIdle();
  }

  // A switch and its animation.
  int SwitchTo(int screenId) {
    HostMessageTurn();
    const int result = m_api.setDesktopPage(screenId);
    AdvanceAndRun(2000);
    return result;
  }

  int SetWallPaper(const std::vector<std::u16string>& paths, int interval, bool noHistory) {
    std::vector<BSTR> bstrs;
    for (const auto& p : paths) bstrs.push_back(SysAllocString(p.c_str()));
    const int result = m_api.setWallPaper(static_cast<int>(bstrs.size()), bstrs.data(), interval, 1, noHistory);
    for (BSTR b : bstrs) SysFreeString(b);
    return result;
  }

  void* m_library = nullptr;
  DesktopExports m_api;
  bool m_desktopUp = false;
  std::unique_ptr<host::HostRpcChannel> m_channel;
  std::unique_ptr<host::LocalSearchService> m_localSearch;
  std::unique_ptr<host::BrowserServer> m_browser;
  std::unique_ptr<host::PlatformStarts> m_starts;
};

}  // namespace pandrel::test
