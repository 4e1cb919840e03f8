// The host's end of the RPC channel that the system receives through
// ODStartupService: a peer that behaves as the platform's does.
//
// - Requests and events are heap packets; each is recorded (Records) so the
//   demo and the tests can say what arrived.
// - "RegisterEvent" and "UnRegisterEvent" (posted, one wide-text field) start
//   and stop the delivery of an event name; a service event of a name that is
//   not registered is dropped.
// - Services attach per method (SetRequestHandler). A request sent and waited
//   for gets the handler's answer after the answer's delay; with no answer, or
//   one slower than the wait, the wait ends empty after its whole time (on the
//   virtual clock the UI thread's Sleep moves the clock by it).
// - Service events and replies to posted requests are delivered on the UI
//   thread on a later turn, never inside the send: an event to every handler
//   stored under its name (a handler removed during the delivery is skipped,
//   one added during it waits for the next event), a reply to the callback
//   stored under its request id in either reply map, which the channel then
//   erases and deletes.
//
// UI thread only, except Records and LiveObjects.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "hostrpc/RpcChannel.h"

namespace host {

// One packet buffer that grows on Reserve.
class PacketBuffer {
 public:
  DWORD Size() const { return static_cast<DWORD>(m_bytes.size()); }
  BYTE* Data() { return m_bytes.empty() ? nullptr : m_bytes.data(); }
  bool Reserve(DWORD bytes);
  // The bytes in use, as the packet's total word says (all of them when the
  // total is out of range).
  std::vector<BYTE> UsedBytes() const;

 private:
  std::vector<BYTE> m_bytes;
};

// Packets in the channel's field layout: a 32-bit total, then each field's
// bytes followed by its 32-bit length.
namespace packet {
using Bytes = std::vector<BYTE>;
Bytes U32(uint32_t value);
Bytes Byte(uint8_t value);
// UTF-16 with the terminator.
Bytes WideText(const std::u16string& text);
Bytes Build(std::initializer_list<Bytes> fields);
Bytes Build(const std::vector<Bytes>& fields);
// The fields of a packet, first to last; nothing when the layout is broken.
std::optional<std::vector<Bytes>> Fields(const Bytes& packet);
// A field as a 32-bit value (0 unless 4 bytes) or as a text (up to the
// terminator; empty unless whole units).
uint32_t AsU32(const Bytes& field);
std::u16string AsWideText(const Bytes& field);
}  // namespace packet

// What the channel saw, for the demo's log and for tests.
struct RpcRecord {
  enum class Kind { Request, Event };
  Kind kind;
  DWORD target;
  std::u16string name;
  std::vector<BYTE> packet;
};

// A request as a service sees it.
struct ServiceRequest {
  DWORD id = 0;  // posted requests: the id the post answered; 0 for waited ones
  DWORD target = 0;
  std::u16string method;
  std::vector<BYTE> packet;
  bool posted = false;
  bool wantsReply = false;
};

// What a service answers a waited request: the reply packet, after a delay.
struct ServiceAnswer {
  std::vector<BYTE> packet;
  uint32_t delayMs = 0;
};

class HostRpcChannel final : public RpcChannel {
 public:
  // Called for each request of its method, posted or waited for; the answer
  // counts for waited requests only (posted ones reply with PostReply).
  using RequestHandler = std::function<std::optional<ServiceAnswer>(const ServiceRequest&)>;

  HostRpcChannel();
  ~HostRpcChannel() override;

  IOrvixRpcRequest* CreateRequest(DWORD target, LPCWSTR methodName) override;
  IOrvixRpcEvent* CreateEvent(DWORD target, LPCWSTR eventName) override;
  ServiceEventMap* GetEventMap() override { return &m_eventMap; }
  RpcReplyCallbacks* RpcReplyCallbackMap() override { return &m_replies1; }
  RpcReplyCallbacks* RpcReplyCallbackMap2() override { return &m_replies2; }

  void SetRequestHandler(const std::u16string& method, RequestHandler handler);
  void RemoveRequestHandler(const std::u16string& method);

  // A service's event: false (dropped) while its name is not registered;
  // otherwise delivered after delayMs (0: on the next turn).
  bool SendServiceEvent(const std::u16string& name, std::vector<BYTE> packet, uint32_t delayMs = 0);
  // The reply to a posted request, delivered after delayMs (0: the next turn)
  // to its stored callback; nothing when none is stored by then.
  void PostReply(DWORD requestId, std::vector<BYTE> packet, uint32_t delayMs = 0);
  bool IsRegistered(const std::u16string& name) const { return m_registered.count(name) > 0; }
  // Work of a service on the UI thread, after delayMs (0: the next turn).
  void Later(uint32_t delayMs, std::function<void()> work) { Schedule(delayMs, std::move(work)); }

  std::vector<RpcRecord> Records() const;
  // Objects handed out and not yet released.
  int LiveObjects() const { return m_live; }
  // Deliveries (events and replies) not made yet.
  size_t PendingDeliveries() const { return m_pending.size(); }

  // Called by the packet objects.
  void Record(RpcRecord record);
  IOrvixRpcReply* Wait(const ServiceRequest& request, DWORD timeoutMs);
  DWORD Post(ServiceRequest request);
  void ObjectCreated() { ++m_live; }
  void ObjectReleased() { --m_live; }

 private:
  void Schedule(uint32_t delayMs, std::function<void()> work);
  void Deliver(UINT id);
  void DeliverEvent(const std::u16string& name, const std::vector<BYTE>& packet);
  void DeliverReply(DWORD requestId, const std::vector<BYTE>& packet);
  std::optional<ServiceAnswer> Ask(const ServiceRequest& request);

  mutable std::mutex m_mutex;
  std::vector<RpcRecord> m_records;
  std::map<std::u16string, RequestHandler> m_handlers;
  std::set<std::u16string> m_registered;
  ServiceEventMap m_eventMap;
  RpcReplyCallbacks m_replies1;
  RpcReplyCallbacks m_replies2;
  std::map<UINT, std::function<void()>> m_pending;
  UINT m_nextDelivery = 1;
  DWORD m_nextRequestId = 1;
  int m_live = 0;
};

}  // namespace host
