// A fixture for the window, message and timer tests: the virtual clock, the
// test's thread as the UI thread, a registered test window class whose
// procedure logs every message, and a reset at the end.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <vector>

#include "winapi/clock.h"
#include "winapi/clock_sim.h"
#include "winapi/dispatch.h"
#include "winapi/dispatch_sim.h"
#include "winapi/error.h"
#include "winapi/thread.h"
#include "winapi/window.h"

namespace pandrel::test {

struct LoggedMessage {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD threadId;
};

// Every message that a test window's procedure saw, from any thread.
class MessageLog {
 public:
  void Add(const LoggedMessage& entry) {
    std::lock_guard lock(m_mutex);
    m_entries.push_back(entry);
  }
  void Clear() {
    std::lock_guard lock(m_mutex);
    m_entries.clear();
  }
  std::vector<LoggedMessage> All() const {
    std::lock_guard lock(m_mutex);
    return m_entries;
  }
  // One window's messages in order; only those listed in `only` when given.
  std::vector<UINT> Of(HWND hwnd, std::initializer_list<UINT> only = {}) const {
    std::vector<UINT> out;
    for (const auto& e : All()) {
      if (e.hwnd != hwnd) continue;
      if (only.size() != 0 && std::find(only.begin(), only.end(), e.message) == only.end()) {
        continue;
      }
      out.push_back(e.message);
    }
    return out;
  }
  // Every window's messages of the kinds listed, in order, as (window, message).
  std::vector<std::pair<HWND, UINT>> Sequence(std::initializer_list<UINT> only) const {
    std::vector<std::pair<HWND, UINT>> out;
    for (const auto& e : All()) {
      if (std::find(only.begin(), only.end(), e.message) != only.end()) {
        out.emplace_back(e.hwnd, e.message);
      }
    }
    return out;
  }
  size_t Count(HWND hwnd, UINT message) const {
    auto all = All();
    return static_cast<size_t>(std::count_if(all.begin(), all.end(), [&](const auto& e) {
      return e.hwnd == hwnd && e.message == message;
    }));
  }

 private:
  mutable std::mutex m_mutex;
  std::vector<LoggedMessage> m_entries;
};

inline MessageLog& Log() {
  static MessageLog log;
  return log;
}

// What a test window does with a message before the default handling;
// nullopt hands it on to DefWindowProcW.
using MessageHandler = std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)>;

// Logs, then asks the handler that came as the creation parameter (kept in
// GWLP_USERDATA from WM_NCCREATE on).
inline LRESULT CALLBACK TestWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Log().Add(LoggedMessage{hwnd, message, wParam, lParam, GetCurrentThreadId()});
  if (message == WM_NCCREATE) {
    const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
  }
  auto* handler = reinterpret_cast<MessageHandler*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (handler != nullptr && *handler) {
    if (auto result = (*handler)(hwnd, message, wParam, lParam)) return *result;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// The class of the test windows, with TestWindowProc as its procedure.
inline constexpr const char16_t* kTestWindowClass = u"PandrelTestWindow";

class DispatcherTest : public ::testing::Test {
 protected:
  static constexpr const char16_t* kClass = kTestWindowClass;

  void SetUp() override {
    sim::clock::UseVirtual();
    sim::winapi::SetUiThread();
    Log().Clear();
    WNDCLASSEXW wcx{};
    wcx.cbSize = sizeof(wcx);
    wcx.lpfnWndProc = TestWindowProc;
    wcx.cbWndExtra = 2 * sizeof(LONG_PTR);
    wcx.lpszClassName = kClass;
    ASSERT_NE(RegisterClassExW(&wcx), 0);
  }

  void TearDown() override {
    sim::winapi::Reset();
    sim::clock::UseReal();
    Log().Clear();
  }

  // A test window; the handler lives as long as the fixture.
  HWND Create(const char16_t* title, DWORD style = WS_OVERLAPPEDWINDOW, HWND parent = nullptr,
              MessageHandler handler = {}, DWORD exStyle = 0, RECT rect = RECT{10, 20, 110, 70}) {
    MessageHandler* stored = nullptr;
    if (handler) stored = &m_handlers.emplace_back(std::move(handler));
    return CreateWindowExW(exStyle, kClass, title, style, rect.left, rect.top,
                           rect.right - rect.left, rect.bottom - rect.top, parent, nullptr, nullptr,
                           stored);
  }

  static uint64_t Now() { return GetTickCount64(); }

 private:
  std::deque<MessageHandler> m_handlers;
};

}  // namespace pandrel::test
