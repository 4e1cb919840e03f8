// The settings centre's tests: a logged-in account, the addin made and
// created as the addin manager would, the settings window's elements by
// name, clicks on them, and a scripted page for kind 1.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "atl/atlbase.h"
#include "config/ConfigCenterAddin.h"
#include "config/ConfigGeneralPage.h"
#include "config/ConfigPageBase.h"
#include "core/EventBus.h"
#include "core/EventId.h"
#include "core/EventSenders.h"
#include "core/LXElementCreate.h"
#include "core/SingletonRegistry.h"
#include "infohub/infohub.h"
#include "infohub/infohub_sim.h"
#include "shellaid/shellaid_sim.h"
#include "support/PlatformFixture.h"
#include "uikit/uikit.h"
#include "uikit/uikit_sim.h"

namespace pandrel::test {

// The page of kind 1 that a test scripts: its changes, its answer to
// Apply, what was asked of it.
class ScriptedPage : public ConfigPageBase {
 public:
  explicit ScriptedPage(HWND owner) : ConfigPageBase(owner, kMessage) {}
  ~ScriptedPage() override {
    if (destroyed) *destroyed = true;
  }
  bool Create(ILXElement* parent) override {
    ATL::CComPtr<ILXFrame> frame;
    if (FAILED(Util::LX::CreateObject(uikit::clsid::Frame, __uuidof(ILXFrame), reinterpret_cast<void**>(&frame))) ||
        FAILED(frame->Create(parent, 0))) {
      return false;
    }
    (void)frame->SetName(u"ScriptedPage");
    (void)frame->SetAnchor(u"FILL");
    element = frame;
    return true;
  }
  void Show(int command) override {
    ATL::CComQIPtr<ILXFrame> frame(element);
    if (frame) (void)frame->Show(command);
  }
  bool LoadValues(bool roamingOnly) override {
    loads.push_back(roamingOnly);
    return true;
  }
  bool Apply() override {
    ++applies;
    if (onApply) onApply();
    if (!refuse) changed = false;
    return !refuse;
  }
  bool IsChanged() override { return changed; }
  void DiscardChanges() override { ++discards; }

  ATL::CComPtr<ILXElement> element;
  bool changed = false;
  bool refuse = false;
  int applies = 0;
  int discards = 0;
  std::vector<bool> loads;
  std::function<void()> onApply;
  bool* destroyed = nullptr;
};

class ConfigFixture : public PlatformFixture {
 public:
  static constexpr DWORD kAccount = 1001;

  void SetUp() override {
    PlatformFixture::SetUp();
    sim::infohub::SetRoamNumberDefault(4, 0x0644);
    LogIn(LOGIN_STATUS_LOGGEDIN);
    m_addin = std::make_unique<ConfigCenterAddin>();
    m_addin->Create();
    (void)AddEventHandler(EventId::kConfigChanged, &m_changes, &ChangeCounter::OnChanged);
  }
  void TearDown() override {
    m_addin.reset();
    (void)SetConfigPageMaker(ConfigPageBase::kMessage, nullptr);
    s_scripted = nullptr;
    SingletonRegistry::Shutdown();
    EventBus::Clear();
    PlatformFixture::TearDown();
  }

  static void LogIn(DWORD status) {
    sim::infohub::SetLoginStatus(status, status == LOGIN_STATUS_NOTLOGIN ? 0 : kAccount);
    RunUntilIdle();
  }

  // Kind 1 is the scripted page from now on.
  void UseScriptedPage() {
    (void)SetConfigPageMaker(ConfigPageBase::kMessage, [](HWND owner) -> ConfigPageBase* {
      s_scripted = new ScriptedPage(owner);
      return s_scripted;
    });
  }

  static void Open(LPCWSTR page = nullptr) { ODShowConfigCenterEvent(page); }
  static void ODShowConfigCenterEvent(LPCWSTR page) { FireEventOne<LPCWSTR>(EventId::kOpenConfigCenter, page); }

  ILXElement* Window() const { return m_addin->Window(); }
  ATL::CComPtr<ILXElement> Element(const char16_t* name) const {
    ATL::CComPtr<ILXElement> element;
    if (Window() != nullptr) (void)Window()->GetChildElementByName(name, &element);
    return element;
  }
  static POINT Center(ILXElement* element) {
    RECT r{};
    ATL::CComQIPtr<ILXFrame>(element)->GetScreenRect(&r);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  bool Click(const char16_t* name) {
    ATL::CComPtr<ILXElement> element = Element(name);
    if (!element) return false;
    // Clicks far apart in time: never a double click.
    AdvanceAndRun(600);
    return sim::uikit::Click(Center(element));
  }
  bool Ticked(const char16_t* name) {
    ATL::CComQIPtr<ILXCheckButton> box(Element(name));
    BOOL checked = FALSE;
    return box && SUCCEEDED(box->GetChecked(&checked)) && checked;
  }
  bool Visible(ILXElement* element) {
    ATL::CComQIPtr<ILXFrame> frame(element);
    BOOL visible = FALSE;
    return frame && SUCCEEDED(frame->IsVisible(&visible)) && visible;
  }
  bool ApplyEnabled() {
    ATL::CComQIPtr<ILXFrame> apply(Element(u"BtnApply"));
    BOOL enabled = FALSE;
    return apply && SUCCEEDED(apply->GetEnabled(&enabled)) && enabled;
  }
  ConfigGeneralPage* General() {
    auto it = m_addin->Pages().find(ConfigPageBase::kGeneral);
    return it == m_addin->Pages().end() ? nullptr : static_cast<ConfigGeneralPage*>(it->second.get());
  }
  std::u16string Text(const char16_t* name) {
    ATL::CComQIPtr<ILXControl> control(Element(name));
    ATL::CComBSTR text;
    if (!control || FAILED(control->GetText(&text)) || text.m_str == nullptr) return u"";
    return std::u16string(text.m_str);
  }
  // The reports sent since the last call.
  std::vector<std::string> NewReports() {
    std::vector<std::string> all = sim::infohub::ButtonReports();
    std::vector<std::string> out(all.begin() + static_cast<long>(std::min(m_seenReports, all.size())), all.end());
    m_seenReports = all.size();
    return out;
  }
  static std::vector<std::string> BoxTexts() {
    std::vector<std::string> out;
    for (const auto& box : sim::shellaid::MessageBoxes()) out.push_back(box.text);
    return out;
  }
  static size_t VisiblePages(ConfigCenterAddin& addin, const std::function<bool(ConfigPageBase*)>& shows) {
    size_t n = 0;
    for (const auto& [kind, page] : addin.Pages()) n += shows(page.get()) ? 1 : 0;
    return n;
  }

  // Event 202 heard on the bus.
  struct ChangeCounter {
    int count = 0;
    bool OnChanged() {
      ++count;
      return true;
    }
  };
  int Changes() const { return m_changes.count; }

  std::unique_ptr<ConfigCenterAddin> m_addin;
  ChangeCounter m_changes;
  size_t m_seenReports = 0;
  static inline ScriptedPage* s_scripted = nullptr;
};

}  // namespace pandrel::test
