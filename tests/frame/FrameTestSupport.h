// Shared pieces of the desktop frame's tests: fake addins that record every
// call into one journal (and register the screens their slots stand for), a
// scope that fills the addin slots with them and puts the real factories
// back, and a fixture that leaves no frame, manager or subscription behind.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "core/DesktopMetrics.h"
#include "core/EventBus.h"
#include "core/EventId.h"
#include "core/SingletonRegistry.h"
#include "frame/AddinSlots.h"
#include "frame/DesktopFacade.h"
#include "frame/DesktopFrame.h"
#include "frame/DesktopParts.h"
#include "frame/IOrvixAddin.h"
#include "frame/RoamSettingSeam.h"
#include "frame/ScreenInfo.h"
#include "support/PlatformFixture.h"
#include "uikit/LXUtil.h"
#include "winapi/desktop_sim.h"
#include "winapi/env_sim.h"
#include "winapi/window.h"

namespace pandrel::test {

// One line per call, in order: "Create Mirror", "Init Bgk", "Uninit App", and
// whatever the test adds.
inline std::vector<std::string>& Journal() {
  static std::vector<std::string> journal;
  return journal;
}

inline const char* SlotName(AddinSlot slot) {
  static constexpr std::array<const char*, kAddinSlotCount> kNames = {
      "Windows", "Mirror", "Guide", "Head", "App", "Navigate", "Bgk", "Search", "TrayMenu", "AppStore",
      "ConfigCenter", "Instructor"};
  return kNames[SlotIndex(slot)];
}

// The screen each screen slot registers: screen id, group, order.
struct FakeScreen {
  bool registers = false;
  int screenId = 0;
  int group = 0;
  int order = 0;
};
inline FakeScreen FakeScreenOf(AddinSlot slot) {
  switch (slot) {
    case AddinSlot::Windows: return {true, 0, 0, 0};
    case AddinSlot::Mirror: return {true, 1, 1, 1};
    case AddinSlot::App: return {true, 2, 1, 2};
    case AddinSlot::Guide: return {true, 3, 1, 3};
    case AddinSlot::Navigate: return {true, 4, 1, 4};
    default: return {};
  }
}

// While set, the fake screen addins answer event 3 with a plain framework
// frame for their screen.
inline bool& FakeScreensHaveElements() {
  static bool on = false;
  return on;
}

class FakeAddin : public IOrvixAddin {
 public:
  explicit FakeAddin(AddinSlot slot) : m_slot(slot) {}
  ~FakeAddin() override {
    if (m_wantedHandler != EventBus::kNoHandler) EventBus::RemoveHandlerById(m_wantedHandler);
    Journal().push_back(std::string("Delete ") + SlotName(m_slot));
  }

  bool Create() override {
    Journal().push_back(std::string("Create ") + SlotName(m_slot));
    FakeScreen screen = FakeScreenOf(m_slot);
    if (screen.registers) {
      ScreenInfo info;
      info.title = u"fake";
      info.buttonName = u"FakeScreenSwtich";
      m_key = Desk_AddScreen(&info, screen.screenId, screen.group, screen.order);
      if (FakeScreensHaveElements() && m_slot != AddinSlot::Windows) {
        m_wantedHandler = AddEventHandler(EventId::kScreenFrameWanted, this, &FakeAddin::OnFrameWanted);
      }
    }
    return true;
  }
  bool Init() override {
    Journal().push_back(std::string("Init ") + SlotName(m_slot));
    return true;
  }
  void Notify() override { Journal().push_back(std::string("Notify ") + SlotName(m_slot)); }
  bool Uninit() override {
    Journal().push_back(std::string("Uninit ") + SlotName(m_slot));
    if (m_key != -1) Desk_RemoveScreen(m_key);
    m_key = -1;
    return true;
  }

 protected:
  bool OnFrameWanted(int key, ILXFrame** out) {
    if (key != m_key || !out || *out) return true;
    Util::LX::CreateObject(uikit::clsid::Frame, __uuidof(ILXFrame), reinterpret_cast<void**>(out));
    if (*out) (*out)->SetName(u"FakeScreen");
    return true;
  }

  AddinSlot m_slot;
  int m_key = -1;
  EventBus::HandlerId m_wantedHandler = EventBus::kNoHandler;
};

// The wallpaper slot's fake also answers the wallpaper requests of the facade.
class FakeWallpaperAddin : public FakeAddin, public IWallpaperAddin {
 public:
  FakeWallpaperAddin() : FakeAddin(AddinSlot::Bgk) {}
  int SetWallPaper(int count, BSTR*, int interval, int mode, bool flag, int extra) override {
    Journal().push_back("SetWallPaper " + std::to_string(count) + " " + std::to_string(interval) + " " +
                        std::to_string(mode) + " " + std::to_string(flag) + " " + std::to_string(extra));
    return 7;
  }
  int RevertWallPaper() override {
    Journal().push_back("RevertWallPaper");
    return 1;
  }
};

template <AddinSlot S>
IOrvixAddin* MakeFakeAddin() {
  if constexpr (S == AddinSlot::Bgk) {
    return new FakeWallpaperAddin();
  } else {
    return new FakeAddin(S);
  }
}

inline AddinFactory FakeFactoryOf(AddinSlot slot) {
  static constexpr std::array<AddinFactory, kAddinSlotCount> kFactories = {
      &MakeFakeAddin<AddinSlot::Windows>,  &MakeFakeAddin<AddinSlot::Mirror>,
      &MakeFakeAddin<AddinSlot::Guide>,    &MakeFakeAddin<AddinSlot::Head>,
      &MakeFakeAddin<AddinSlot::App>,      &MakeFakeAddin<AddinSlot::Navigate>,
      &MakeFakeAddin<AddinSlot::Bgk>,      &MakeFakeAddin<AddinSlot::Search>,
      &MakeFakeAddin<AddinSlot::TrayMenu>, &MakeFakeAddin<AddinSlot::AppStore>,
      &MakeFakeAddin<AddinSlot::ConfigCenter>, &MakeFakeAddin<AddinSlot::Instructor>};
  return kFactories[SlotIndex(slot)];
}

// Fills every slot with a fake (or with nothing, for the slots in `empty`)
// and puts the factories back when it goes.
class FakeAddinScope {
 public:
  explicit FakeAddinScope(std::vector<AddinSlot> empty = {}) {
    for (size_t i = 0; i < kAddinSlotCount; ++i) {
      auto slot = static_cast<AddinSlot>(i);
      bool leaveEmpty = false;
      for (AddinSlot e : empty) leaveEmpty |= e == slot;
      m_saved[i] = AddinFactories::Set(slot, leaveEmpty ? nullptr : FakeFactoryOf(slot));
    }
  }
  ~FakeAddinScope() {
    for (size_t i = 0; i < kAddinSlotCount; ++i) AddinFactories::Set(static_cast<AddinSlot>(i), m_saved[i]);
  }
  FakeAddinScope(const FakeAddinScope&) = delete;
  FakeAddinScope& operator=(const FakeAddinScope&) = delete;

 private:
  std::array<AddinFactory, kAddinSlotCount> m_saved{};
};

// Each test starts without a frame and ends by taking down what it made, as
// ODExitDesktopMgr and the library's unload would.
class FrameFixture : public PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    Journal().clear();
  }
  void TearDown() override {
    Desk_Exit();
    FakeScreensHaveElements() = false;
    CDesktopFrame::SetStepObserver(nullptr, nullptr);
    RoamSetting::SetRoamBooleanReader(nullptr);
    DesktopMetrics::Release();
    SingletonRegistry::Shutdown();
    EventBus::Clear();
    sim::env::SetCommandLine(u"");
    Journal().clear();
    PlatformFixture::TearDown();
  }

  // Moves the clock on and retrieves one message, so that GetMessageTime
  // (which stamps the facade's switch requests) is newer than the end of the
  // last switch, as the next input of a user would be.
  static void FreshMessageTime(uint64_t ms = 50) {
    AdvanceAndRun(ms);
    PostMessageW(sim::desktop::TaskbarWindow(), WM_NULL, 0, 0);
    RunUntilIdle();
  }

  // Journal lines that start with the prefix, in order.
  static std::vector<std::string> JournalOf(const std::string& prefix) {
    std::vector<std::string> lines;
    for (const std::string& line : Journal()) {
      if (line.rfind(prefix, 0) == 0) lines.push_back(line);
    }
    return lines;
  }
};

}  // namespace pandrel::test
