// Shared helpers of the desktop tests: a fixture that leaves no process-wide
// manager, subscription or library binding behind, a recorder of bus events
// and a host RPC channel that keeps the events it was sent.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "core/DesktopLifecycle.h"
#include "core/DesktopMetrics.h"
#include "core/EventBus.h"
#include "core/ExportedApi.h"
#include "core/RpcPacketReader.h"
#include "core/ShellAidBinding.h"
#include "core/SingletonRegistry.h"
#include "frame/DesktopFacade.h"
#include "support/PlatformFixture.h"

// RECT and POINT live in the global namespace; so must their comparison and
// printing, for the assertions to find them.
inline bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline void PrintTo(const RECT& r, std::ostream* os) {
  *os << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}
inline bool operator==(const POINT& a, const POINT& b) { return a.x == b.x && a.y == b.y; }
inline void PrintTo(const POINT& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }

namespace pandrel::test {

// The managers are process-wide and outlive a test; each test starts with
// none and ends by taking down what it made, as the library's unload would.
class DesktopFixture : public PlatformFixture {
 protected:
  void TearDown() override {
    DesktopLifecycle::SetStepObserver(nullptr, nullptr);
    // The frame's parts go only with Desk_Exit (a second one does nothing);
    // the unload's teardown leaves them.
    Desk_Exit();
    DesktopMetrics::Release();
    SingletonRegistry::Shutdown();
    EventBus::Clear();
    ODStopService();
    ODSetCommandLine(u"");
    // A binding must not outlive the platform root it loaded from.
    ShellAidBinding::Unload();
    PlatformFixture::TearDown();
  }
};

// Records the events of the bus with two int arguments, in order.
class TwoIntEvents {
 public:
  explicit TwoIntEvents(uint32_t eventId) : m_eventId(eventId) {
    m_handler = AddEventHandler(eventId, this, &TwoIntEvents::OnEvent);
  }
  ~TwoIntEvents() { EventBus::RemoveHandlerById(m_handler); }
  TwoIntEvents(const TwoIntEvents&) = delete;
  TwoIntEvents& operator=(const TwoIntEvents&) = delete;

  const std::vector<std::pair<int, int>>& Seen() const { return m_seen; }
  void Clear() { m_seen.clear(); }

 private:
  bool OnEvent(int a, int b) {
    m_seen.emplace_back(a, b);
    return true;
  }
  uint32_t m_eventId;
  EventBus::HandlerId m_handler = EventBus::kNoHandler;
  std::vector<std::pair<int, int>> m_seen;
};

// The host's side of the channel: every event it is sent, with its 32-bit
// fields in the order they were written.
class RecordingChannel : public RpcChannel {
 public:
  struct SentEvent {
    DWORD target;
    std::u16string name;
    std::vector<uint32_t> fields;
  };

  IOrvixRpcRequest* CreateRequest(DWORD, LPCWSTR) override { return nullptr; }
  IOrvixRpcEvent* CreateEvent(DWORD target, LPCWSTR name) override {
    if (m_refuseEvents) return nullptr;
    return new Event(this, target, name ? name : u"");
  }
  ServiceEventMap* GetEventMap() override { return nullptr; }
  RpcReplyCallbacks* RpcReplyCallbackMap() override { return nullptr; }
  RpcReplyCallbacks* RpcReplyCallbackMap2() override { return nullptr; }

  std::vector<SentEvent> m_sent;
  bool m_refuseEvents = false;

 private:
  class Event : public IOrvixRpcEvent {
   public:
    Event(RecordingChannel* channel, DWORD target, std::u16string name)
        : m_channel(channel), m_target(target), m_name(std::move(name)) {}
    DWORD GetSize() override { return static_cast<DWORD>(m_buffer.size()); }
    BYTE* GetBuffer() override { return m_buffer.empty() ? nullptr : m_buffer.data(); }
    bool Reserve(DWORD bytes) override {
      if (bytes > m_buffer.size()) m_buffer.resize(bytes);
      return true;
    }
    bool Send() override {
      RpcPacketReader reader;
      reader.Attach(this);
      std::vector<uint32_t> fields;
      for (RpcPacketReader::Field f = reader.PopField(); !f.Empty(); f = reader.PopField()) {
        uint32_t value = 0;
        if (f.length == 4) std::memcpy(&value, f.data, 4);
        fields.insert(fields.begin(), value);
      }
      m_channel->m_sent.push_back(SentEvent{m_target, m_name, fields});
      return true;
    }
    void Release() override { delete this; }

   private:
    RecordingChannel* m_channel;
    DWORD m_target;
    std::u16string m_name;
    std::vector<BYTE> m_buffer;
  };
};

}  // namespace pandrel::test
