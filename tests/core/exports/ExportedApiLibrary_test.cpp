// The exported desktop API as the host sees it: libpandrel.so loaded with
// dlopen, every export found by its undecorated name and called through it.
// The five COM entry points are found here too; their behaviour is tested
// with the COM module.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "hostrpc/RpcChannel.h"
#include "iconplace/iconplace_sim.h"
#include "shellaid/shellaid_sim.h"
#include "support/PlatformFixture.h"
#include "winapi/desktop_sim.h"
#include "winapi/window.h"

namespace pandrel::test {
namespace {

constexpr const char* kExports[] = {
    "ODInitDesktopMgr",   "ODExitDesktopMgr",  "ODOpenOrvixScreen",          "ODGetDesktopPage",
    "ODSetDesktopPage",   "ODAddNativeApp",    "SetWallPaper",               "RevertWallPaper",
    "ODStartupService",   "ODStopService",     "ODCallNavigateAPI",          "ODOnBrowserEvent",
    "ODSetOrvixBkg",      "ODGetCommandLine",  "ODSetCommandLine",           "ODGetWidgetRect",
    "ODSetWidgetRect",    "ODAdjustWidgetInScreen", "ODAddDesktopChangeCallBack", "ODDelDesktopChangeCallBack",
    "ODShowConfigCenter",
    // The COM entry points of the in-process server.
    "DllMain", "DllGetClassObject", "DllCanUnloadNow", "DllRegisterServer", "DllUnregisterServer",
};

using InitFn = bool (*)();
using ExitFn = BOOL (*)();
using IntFn = int (*)();
using IntIntFn = int (*)(int);
using StartupFn = void (*)(RpcChannel*);
using VoidFn = void (*)();
using GetCommandLineFn = LPCWSTR (*)();
using SetCommandLineFn = void (*)(LPCWSTR);
using GetWidgetRectFn = bool (*)(int, int, int, RECT*);
using SetWidgetRectFn = void (*)(int, RECT);
using AdjustFn = POINT (*)(int, int, int, int);
using DesktopCallback = void (*)(DWORD, DWORD, DWORD, void*);
using CallbackFn = bool (*)(DesktopCallback, void*);
using ShowConfigFn = void (*)(LPCWSTR);
using PointerBoolFn = bool (*)(void*);
using PointerFn = void (*)(void*);
using SetWallPaperFn = int (*)(int, BSTR*, int, int, bool);
using NavigateFn = void (*)(DWORD, DWORD, LPCWSTR, const char*);
using BrowserEventFn = void (*)(DWORD, const char*);

// The host's channel: keeps the name and the 32-bit fields of every event.
class HostChannel : public RpcChannel {
 public:
  struct Sent {
    std::u16string name;
    std::vector<uint32_t> fields;
  };
  IOrvixRpcRequest* CreateRequest(DWORD, LPCWSTR) override { return nullptr; }
  IOrvixRpcEvent* CreateEvent(DWORD, LPCWSTR name) override { return new Event(this, name ? name : u""); }
  ServiceEventMap* GetEventMap() override { return nullptr; }
  RpcReplyCallbacks* RpcReplyCallbackMap() override { return nullptr; }
  RpcReplyCallbacks* RpcReplyCallbackMap2() override { return nullptr; }
  std::vector<Sent> m_sent;

 private:
  class Event : public IOrvixRpcEvent {
   public:
    Event(HostChannel* channel, std::u16string name) : m_channel(channel), m_name(std::move(name)) {}
    DWORD GetSize() override { return static_cast<DWORD>(m_buffer.size()); }
    BYTE* GetBuffer() override { return m_buffer.empty() ? nullptr : m_buffer.data(); }
    bool Reserve(DWORD bytes) override {
      if (bytes > m_buffer.size()) m_buffer.resize(bytes);
      return true;
    }
    // The packet: its total in the first word, then each field followed by
    // its length; read from the end.
    bool Send() override {
      Sent sent{m_name, {}};
      uint32_t end = 0;
      if (m_buffer.size() >= 4) std::memcpy(&end, m_buffer.data(), 4);
      while (end >= 8 && end <= m_buffer.size()) {
        uint32_t length = 0;
        std::memcpy(&length, m_buffer.data() + end - 4, 4);
        if (length + 8 > end) break;
        uint32_t value = 0;
        if (length == 4) std::memcpy(&value, m_buffer.data() + end - 8, 4);
        sent.fields.insert(sent.fields.begin(), value);
        end -= length + 4;
      }
      m_channel->m_sent.push_back(sent);
      return true;
    }
    void Release() override { delete this; }

   private:
    HostChannel* m_channel;
    std::u16string m_name;
    std::vector<BYTE> m_buffer;
  };
};

void ExpectRect(const RECT& r, LONG left, LONG top, LONG right, LONG bottom) {
  EXPECT_EQ(r.left, left);
  EXPECT_EQ(r.top, top);
  EXPECT_EQ(r.right, right);
  EXPECT_EQ(r.bottom, bottom);
}

void NeverCalled(DWORD, DWORD, DWORD, void*) { ADD_FAILURE() << "a desktop-change callback was called"; }

// The library is loaded once and stays loaded until the process ends, as the
// host keeps it; each test gets a fresh platform root around it.
class ExportedApiLibraryTest : public PlatformFixture {
 protected:
  static void SetUpTestSuite() {
    const std::string path = (BuildBinDir() / "libpandrel.so").string();
    s_library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!s_library) s_error = dlerror();
  }

  void SetUp() override {
    PlatformFixture::SetUp();
    ASSERT_NE(s_library, nullptr) << s_error;
  }

  template <class Fn>
  static Fn Export(const char* name) {
    void* entry = dlsym(s_library, name);
    EXPECT_NE(entry, nullptr) << name;
    return reinterpret_cast<Fn>(entry);
  }

  static inline void* s_library = nullptr;
  static inline std::string s_error;
};

TEST_F(ExportedApiLibraryTest, EveryExportIsFoundByItsName) {
  for (const char* name : kExports) {
    SCOPED_TRACE(name);
    EXPECT_NE(dlsym(s_library, name), nullptr);
  }
  // The library's own names stay inside it.
  EXPECT_EQ(dlsym(s_library, "Desk_Init"), nullptr);
  EXPECT_EQ(dlsym(s_library, "_Z9Desk_Initv"), nullptr);
  EXPECT_EQ(dlsym(s_library, "_Z13GetRpcChannelv"), nullptr);
}

TEST_F(ExportedApiLibraryTest, TheCommandLineIsEmptyUntilTheHostSetsIt) {
  auto get = Export<GetCommandLineFn>("ODGetCommandLine");
  auto set = Export<SetCommandLineFn>("ODSetCommandLine");
  ASSERT_NE(get(), nullptr);
  EXPECT_EQ(std::u16string(get()), u"");
  set(u"pandrel-host sys/addin=0x3f");
  EXPECT_EQ(std::u16string(get()), u"pandrel-host sys/addin=0x3f");
  set(u"second");
  EXPECT_EQ(std::u16string(get()), u"second");
  set(nullptr);
  EXPECT_EQ(std::u16string(get()), u"");
}

TEST_F(ExportedApiLibraryTest, BeforeStartUpTheRequestsAnswerTheirFixedValues) {
  EXPECT_EQ(Export<IntFn>("ODGetDesktopPage")(), -1);
  EXPECT_EQ(Export<IntIntFn>("ODSetDesktopPage")(1), 0);
  EXPECT_EQ(Export<IntFn>("ODOpenOrvixScreen")(), 0);
  EXPECT_EQ(Export<IntFn>("RevertWallPaper")(), 0);
  BSTR paths[1] = {nullptr};
  EXPECT_EQ(Export<SetWallPaperFn>("SetWallPaper")(1, paths, 900, 1, false), 0);
  EXPECT_TRUE(Export<PointerBoolFn>("ODSetOrvixBkg")(nullptr));
  Export<PointerFn>("ODAddNativeApp")(nullptr);
  Export<NavigateFn>("ODCallNavigateAPI")(1, 2, u"Search", "{}");
  Export<BrowserEventFn>("ODOnBrowserEvent")(1, "{}");

  auto getRect = Export<GetWidgetRectFn>("ODGetWidgetRect");
  EXPECT_FALSE(getRect(1, 100, 100, nullptr));
  RECT rect{};
  ASSERT_TRUE(getRect(1, 100, 100, &rect));
  ExpectRect(rect, 1630, 0, 1904, 100);  // placed against the screen until start-up
  Export<SetWidgetRectFn>("ODSetWidgetRect")(2, RECT{1900, 10, 2000, 60});
  ASSERT_TRUE(getRect(2, 0, 0, &rect));
  ExpectRect(rect, 1804, 10, 1904, 60);
  const POINT point = Export<AdjustFn>("ODAdjustWidgetInScreen")(-5, 1040, 100, 50);
  EXPECT_EQ(point.x, 0);
  EXPECT_EQ(point.y, 1030);

  // Null callbacks and null user data register nothing; the answer is true.
  auto add = Export<CallbackFn>("ODAddDesktopChangeCallBack");
  auto del = Export<CallbackFn>("ODDelDesktopChangeCallBack");
  EXPECT_TRUE(add(nullptr, &rect));
  EXPECT_TRUE(add(&NeverCalled, nullptr));
  EXPECT_TRUE(del(nullptr, nullptr));
  EXPECT_TRUE(add(&NeverCalled, &rect));
  EXPECT_TRUE(del(&NeverCalled, &rect));

  // The settings centre's event, with a null page name and with one (what it
  // carries is watched in process, in DesktopApi_test).
  Export<ShowConfigFn>("ODShowConfigCenter")(nullptr);
  Export<ShowConfigFn>("ODShowConfigCenter")(u"config_page_general");
}

TEST_F(ExportedApiLibraryTest, TheHostBringsTheDesktopUpAndDown) {
  HostChannel channel;
  Export<StartupFn>("ODStartupService")(&channel);
  ASSERT_TRUE(Export<InitFn>("ODInitDesktopMgr")());
  EXPECT_NE(FindWindowW(u"display_changing", u"display_changing"), nullptr);
  EXPECT_TRUE(sim::iconplace::IsOpen());
  ASSERT_TRUE(sim::shellaid::HasSwitchDesktopPageHandler());
  ASSERT_TRUE(sim::shellaid::HasGetAnimationTargetHandler());
  // The platform calls into the library through the handler: no screen has
  // id 99, so nothing is filled.
  RECT rect{7, 7, 7, 7};
  sim::shellaid::GetAnimationTarget(99, &rect);
  ExpectRect(rect, 7, 7, 7, 7);

  // Two seconds on, the metrics have read the taskbar and the host hears of
  // the work area.
  AdvanceAndRun(2000);
  std::vector<std::vector<uint32_t>> resolutionChanges;
  for (const auto& sent : channel.m_sent) {
    if (sent.name == u"ResolutionChange") resolutionChanges.push_back(sent.fields);
  }
  EXPECT_EQ(resolutionChanges, (std::vector<std::vector<uint32_t>>{{1920, 987}}));
  ASSERT_TRUE(Export<GetWidgetRectFn>("ODGetWidgetRect")(11, 100, 100, &rect));
  ExpectRect(rect, 1630, 52, 1904, 152);

  EXPECT_EQ(Export<ExitFn>("ODExitDesktopMgr")(), TRUE);
  EXPECT_FALSE(sim::iconplace::IsOpen());
  EXPECT_FALSE(sim::shellaid::HasSwitchDesktopPageHandler());
  EXPECT_EQ(FindWindowW(u"display_changing", nullptr), nullptr);
  Export<VoidFn>("ODStopService")();
  const size_t sentBeforeStop = channel.m_sent.size();
  sim::desktop::SetScreenSize(1280, 720);
  AdvanceAndRun(5000);
  EXPECT_EQ(channel.m_sent.size(), sentBeforeStop);
}

}  // namespace
}  // namespace pandrel::test
