/*
 * Plays the system's side of the RPC channel inside the process. A request is recorded and handed
 * to the handler of its method: a waited one gets the handler's answer as its return value, a
 * posted one only an id. Replies and events are queued by Schedule, come back through Deliver on a
 * timer, and end in the library's callback maps. The mutex guards the handlers and the records and
 * is not held while a handler runs.
 */
#include "HostRpcChannel.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "sharedkit/Scheduler.h"
#include "winapi/clock.h"

namespace host {

// The buffer only grows, and new bytes are zero. Growing may move it, so a pointer taken earlier
// must be fetched again.
bool PacketBuffer::Reserve(DWORD bytes) {
  // One megabyte is far above any packet the system writes; a request for
  // more is a fault on the writer's side, refused rather than honoured.
  constexpr DWORD kLimit = 1u << 20;
  if (bytes > kLimit) return false;
  if (bytes > m_bytes.size()) m_bytes.resize(bytes, 0);
  return true;
}

// The first four bytes hold the packet's total size, themselves included: 64 bytes reserved with a
// total of 20 give 20 bytes. If the total cannot be right, the whole buffer is returned and
// packet::Fields has to judge it.
std::vector<BYTE> PacketBuffer::UsedBytes() const {
  if (m_bytes.size() < 4) return {};
  DWORD total = 0;
  std::memcpy(&total, m_bytes.data(), 4);
  if (total < 4 || total > m_bytes.size()) return m_bytes;
  return {m_bytes.begin(), m_bytes.begin() + total};
}

namespace packet {

Bytes U32(uint32_t value) {
  Bytes bytes(4);
  std::memcpy(bytes.data(), &value, 4);
  return bytes;
}

Bytes Byte(uint8_t value) { return Bytes{value}; }

// The terminator is part of the field: "ab" takes 6 bytes and empty text 2.
Bytes WideText(const std::u16string& text) {
  Bytes bytes((text.size() + 1) * 2, 0);
  std::memcpy(bytes.data(), text.data(), text.size() * 2);
  return bytes;
}

// The layout is the total size, then for each field its bytes followed by their length. One u32
// field makes 4 + 4 + 4 = 12 bytes; no fields make a packet of 4.
Bytes Build(const std::vector<Bytes>& fields) {
  Bytes out(4, 0);
  for (const Bytes& field : fields) {
    out.insert(out.end(), field.begin(), field.end());
    const Bytes length = U32(static_cast<uint32_t>(field.size()));
    out.insert(out.end(), length.begin(), length.end());
  }
  const Bytes total = U32(static_cast<uint32_t>(out.size()));
  std::memcpy(out.data(), total.data(), 4);
  return out;
}

Bytes Build(std::initializer_list<Bytes> fields) { return Build(std::vector<Bytes>(fields)); }

// Lengths stand behind their fields, so the walk goes from the end to the front. With a total of
// 12 and a last length of 4, the field begins at 12 - 4 - 4 = 4 and the walk stops. Bytes beyond
// the total are ignored, and a total of 4 is a valid packet without fields.
std::optional<std::vector<Bytes>> Fields(const Bytes& packet) {
  if (packet.size() < 4) return std::nullopt;
  uint32_t total = 0;
  std::memcpy(&total, packet.data(), 4);
  if (total < 4 || total > packet.size()) return std::nullopt;
  std::vector<Bytes> fields;
  uint32_t end = total;
  while (end > 4) {
    // Fewer than four bytes behind the header cannot hold a length.
    if (end < 8) return std::nullopt;
    uint32_t length = 0;
    std::memcpy(&length, packet.data() + end - 4, 4);
    // Keeps begin at 4 or above, so a field cannot reach into the header. The check above keeps
    // the subtraction from wrapping.
    if (length > end - 8) return std::nullopt;
    const uint32_t begin = end - 4 - length;
    // Inserting at the front restores the order in which the fields were written.
    fields.insert(fields.begin(), Bytes(packet.begin() + begin, packet.begin() + begin + length));
    end = begin;
  }
  return fields;
}

// Any other size reads as 0, so a caller cannot tell a wrong field from a zero.
uint32_t AsU32(const Bytes& field) {
  if (field.size() != 4) return 0;
  uint32_t value = 0;
  std::memcpy(&value, field.data(), 4);
  return value;
}

std::u16string AsWideText(const Bytes& field) {
  // An empty field has no bytes to copy from.
  if (field.empty() || field.size() % 2 != 0) return {};
  std::u16string text(field.size() / 2, u'\0');
  std::memcpy(text.data(), field.data(), field.size());
  // Cuts at the first NUL. The string's own terminator bounds the search when the field brought
  // none.
  text.resize(std::char_traits<char16_t>::length(text.c_str()));
  return text;
}

}  // namespace packet

namespace {

// A packet that only carries bytes: replies and event packets.
class HostPacket final : public IOrvixRpcPacket {
 public:
  // These packets live on the stack during a delivery, so a handler must not keep the packet or
  // its buffer after Invoke returns.
  explicit HostPacket(std::vector<BYTE> bytes) : m_bytes(std::move(bytes)) {}
  DWORD GetSize() override { return static_cast<DWORD>(m_bytes.size()); }
  BYTE* GetBuffer() override { return m_bytes.empty() ? nullptr : m_bytes.data(); }

 private:
  std::vector<BYTE> m_bytes;
};

// Handed to the caller of SendAndWait, who ends it with one Release. The channel must outlive it,
// because Release reports back to it.
class HostReply final : public IOrvixRpcReply {
 public:
  HostReply(HostRpcChannel& channel, std::vector<BYTE> bytes) : m_channel(channel), m_bytes(std::move(bytes)) {
    m_channel.ObjectCreated();
  }
  DWORD GetSize() override { return static_cast<DWORD>(m_bytes.size()); }
  BYTE* GetBuffer() override { return m_bytes.empty() ? nullptr : m_bytes.data(); }
  void Release() override {
    m_channel.ObjectReleased();
    delete this;
  }

 private:
  HostRpcChannel& m_channel;
  std::vector<BYTE> m_bytes;
};

// What requests and events share: a growing buffer, the target and name,
// and the channel's count of live objects.
template <class I>
class HostHeapObject : public I {
 public:
  HostHeapObject(HostRpcChannel& channel, DWORD target, std::u16string name)
      : m_channel(channel), m_target(target), m_name(std::move(name)) {
    m_channel.ObjectCreated();
  }
  DWORD GetSize() override { return m_buffer.Size(); }
  BYTE* GetBuffer() override { return m_buffer.Data(); }
  bool Reserve(DWORD bytes) override { return m_buffer.Reserve(bytes); }
  // The object must come from new and be released once; nothing may touch it afterwards.
  void Release() override {
    m_channel.ObjectReleased();
    delete this;
  }

 protected:
  HostRpcChannel& m_channel;
  DWORD m_target;
  std::u16string m_name;
  PacketBuffer m_buffer;
};

class HostRequest final : public HostHeapObject<IOrvixRpcRequest> {
 public:
  using HostHeapObject::HostHeapObject;

  IOrvixRpcReply* SendAndWait(DWORD timeoutMs) override {
    // The id stays 0, as the answer is returned directly and no callback has to be found. The
    // packet is a copy, so the handler does not depend on this buffer.
    ServiceRequest request{0, m_target, m_name, m_buffer.UsedBytes(), false, m_wantReply != 0};
    m_channel.Record({RpcRecord::Kind::Request, m_target, m_name, request.packet});
    return m_channel.Wait(request, timeoutMs);
  }
  DWORD Post() override {
    ServiceRequest request{0, m_target, m_name, m_buffer.UsedBytes(), true, m_wantReply != 0};
    // Recorded before the request is moved away in the next line, and before its handler can cause
    // further records.
    m_channel.Record({RpcRecord::Kind::Request, m_target, m_name, request.packet});
    return m_channel.Post(std::move(request));
  }
  void SetWantReply(DWORD value) override { m_wantReply = value; }

 private:
  DWORD m_wantReply = 0;
};

class HostEvent final : public HostHeapObject<IOrvixRpcEvent> {
 public:
  using HostHeapObject::HostHeapObject;

  // Only records the event; no handler is called. Events towards the library start in
  // SendServiceEvent.
  bool Send() override {
    m_channel.Record({RpcRecord::Kind::Event, m_target, m_name, m_buffer.UsedBytes()});
    return true;
  }
};

// Carries one scheduled delivery back to its channel.
class DeliveryTarget final : public sharedkit::internal::ScheduledTarget {
 public:
  // The timer holds this object and not the channel, so the function it carries must not fire
  // after the channel is gone; the channel's destructor erases its timers for that.
  explicit DeliveryTarget(std::function<void(UINT)> deliver) : m_deliver(std::move(deliver)) {}
  void Fire(UINT id) override { m_deliver(id); }

 private:
  std::function<void(UINT)> m_deliver;
};

// The name a "RegisterEvent" or "UnRegisterEvent" carries.
std::u16string RegisteredName(const std::vector<BYTE>& bytes) {
  const auto fields = packet::Fields(bytes);
  if (!fields || fields->empty()) return {};
  // The event name is the last field, whatever precedes it. A malformed packet gives an empty
  // name, which Post does not register.
  return packet::AsWideText(fields->back());
}

}  // namespace

HostRpcChannel::HostRpcChannel() = default;

HostRpcChannel::~HostRpcChannel() {
  // Comes first because the pending timers point to this channel. Id 0 means all of its timers
  // here, which is why Schedule never uses 0 for a delivery.
  sharedkit::internal::Erase({sharedkit::internal::Channel::ZRTimer, this, 0},
                             sharedkit::internal::EraseMatch::ZeroMeansAll);
  // The library empties the maps before it lets the channel go; what is left
  // belongs to code that may be gone, so it is only reported.
  size_t left = m_replies1.Callbacks().size() + m_replies2.Callbacks().size();
  for (const auto& [name, list] : m_eventMap.Entries()) left += list.size();
  if (left) std::fprintf(stderr, "pandrel-host: the channel ends with %zu handlers or callbacks left\n", left);
}

// The caller owns the object and gives it back with Release.
IOrvixRpcRequest* HostRpcChannel::CreateRequest(DWORD target, LPCWSTR methodName) {
  if (!methodName) return nullptr;
  return new HostRequest(*this, target, methodName);
}

IOrvixRpcEvent* HostRpcChannel::CreateEvent(DWORD target, LPCWSTR eventName) {
  if (!eventName) return nullptr;
  return new HostEvent(*this, target, eventName);
}

void HostRpcChannel::SetRequestHandler(const std::u16string& method, RequestHandler handler) {
  std::lock_guard lock(m_mutex);
  // A second handler for the same method replaces the first.
  m_handlers[method] = std::move(handler);
}

void HostRpcChannel::RemoveRequestHandler(const std::u16string& method) {
  std::lock_guard lock(m_mutex);
  m_handlers.erase(method);
}

std::vector<RpcRecord> HostRpcChannel::Records() const {
  std::lock_guard lock(m_mutex);
  return m_records;
}

void HostRpcChannel::Record(RpcRecord record) {
  std::lock_guard lock(m_mutex);
  m_records.push_back(std::move(record));
}

// The handler is copied and the lock released before the call, so a handler may record, set or
// remove handlers without a deadlock, even remove itself. A method without a handler looks the
// same as one that gives no answer.
std::optional<ServiceAnswer> HostRpcChannel::Ask(const ServiceRequest& request) {
  RequestHandler handler;
  {
    std::lock_guard lock(m_mutex);
    auto it = m_handlers.find(request.method);
    if (it == m_handlers.end()) return std::nullopt;
    handler = it->second;
  }
  return handler(request);
}

// The handler runs right here and its delay is slept through. With a timeout of 300, a delay of
// 300 still returns the reply, while 500 sleeps 300 and returns null; what the handler did stays
// done.
IOrvixRpcReply* HostRpcChannel::Wait(const ServiceRequest& request, DWORD timeoutMs) {
  std::optional<ServiceAnswer> answer = Ask(request);
  if (!answer || answer->delayMs > timeoutMs) {
    Sleep(timeoutMs);
    return nullptr;
  }
  if (answer->delayMs) Sleep(answer->delayMs);
  return new HostReply(*this, std::move(answer->packet));
}

// The handler runs before the caller learns the id, and its return value is dropped. An answer
// must therefore go through PostReply, whose delivery comes later, when the callback can be stored
// under that id.
DWORD HostRpcChannel::Post(ServiceRequest request) {
  request.id = m_nextRequestId++;
  // Keeps the value that reports failure from being handed out as an id.
  if (m_nextRequestId == IOrvixRpcRequest::kPostFailed) m_nextRequestId = 1;
  if (request.method == u"RegisterEvent") {
    const std::u16string name = RegisteredName(request.packet);
    if (!name.empty()) m_registered.insert(name);
  } else if (request.method == u"UnRegisterEvent") {
    m_registered.erase(RegisteredName(request.packet));
  } else {
    (void)Ask(request);
  }
  return request.id;
}

bool HostRpcChannel::SendServiceEvent(const std::u16string& name, std::vector<BYTE> bytes, uint32_t delayMs) {
  // True means the event was queued, not that a handler got it: DeliverEvent checks the
  // registration again.
  if (!IsRegistered(name)) return false;
  Schedule(delayMs, [this, name, bytes = std::move(bytes)] { DeliverEvent(name, bytes); });
  return true;
}

void HostRpcChannel::PostReply(DWORD requestId, std::vector<BYTE> bytes, uint32_t delayMs) {
  Schedule(delayMs, [this, requestId, bytes = std::move(bytes)] { DeliverReply(requestId, bytes); });
}

void HostRpcChannel::Schedule(uint32_t delayMs, std::function<void()> work) {
  const UINT id = m_nextDelivery++;
  if (m_nextDelivery == 0) m_nextDelivery = 1;
  // Stored before the timer is armed so that Deliver can find it, and taken back below if arming
  // fails.
  m_pending[id] = std::move(work);
  auto target = std::make_shared<DeliveryTarget>([this](UINT fired) { Deliver(fired); });
  if (!sharedkit::internal::ScheduleTimer({sharedkit::internal::Channel::ZRTimer, this, id}, delayMs,
                                          sharedkit::internal::Repeat::Once, target)) {
    m_pending.erase(id);
  }
}

void HostRpcChannel::Deliver(UINT id) {
  auto it = m_pending.find(id);
  if (it == m_pending.end()) return;
  // Moved out and erased before it runs, since the work may schedule more and change the map. An
  // id therefore delivers once.
  std::function<void()> work = std::move(it->second);
  m_pending.erase(it);
  work();
}

void HostRpcChannel::DeliverEvent(const std::u16string& name, const std::vector<BYTE>& bytes) {
  // The name may have been unregistered since the send.
  if (!IsRegistered(name)) return;
  auto entry = m_eventMap.Entries().find(name);
  if (entry == m_eventMap.Entries().end()) return;
  // Handlers may add and remove handlers (theirs and others') while they run:
  // each is called only while it is still stored, as the one first seen.
  std::vector<std::pair<Event*, uint64_t>> snapshot;
  // The serial tells apart two handlers that had the same address one after the other: a new one
  // in a deleted one's place is not called for this event.
  for (Event* handler : entry->second) snapshot.emplace_back(handler, handler->m_serial);
  for (const auto& [handler, serial] : snapshot) {
    // Looked up afresh each round, because the handler just called may have removed the whole
    // entry. The serial is read through the stored pointer, never through the snapshot's, which
    // may be dead.
    auto current = m_eventMap.Entries().find(name);
    if (current == m_eventMap.Entries().end()) return;
    bool stored = false;
    for (Event* candidate : current->second) {
      if (candidate == handler && candidate->m_serial == serial) {
        stored = true;
        break;
      }
    }
    if (!stored) continue;
    // Each handler gets its own copy, so what one writes into the buffer does not reach the next.
    HostPacket packet(bytes);
    handler->Invoke(&packet);
  }
}

// The first map that knows the id takes the reply, and a reply nobody waits for is dropped.
void HostRpcChannel::DeliverReply(DWORD requestId, const std::vector<BYTE>& bytes) {
  for (RpcReplyCallbacks* map : {&m_replies1, &m_replies2}) {
    auto it = map->Callbacks().find(requestId);
    if (it == map->Callbacks().end()) continue;
    Callback* callback = it->second;
    // Removed before the call, so the callback may change the map and cannot get the same reply
    // twice.
    map->Callbacks().erase(it);
    if (!callback) return;
    HostPacket packet(bytes);
    callback->Invoke(&packet);
    // The channel deletes the callback after its one call, so Invoke must not delete it itself.
    delete callback;
    return;
  }
}

}  // namespace host
