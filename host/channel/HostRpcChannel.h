// The host's end of the RPC channel that the system receives through
// ODStartupService. Requests and events are heap packets; what the host does
// with them is recorded, so the demo can say what arrived. Services behind the
// channel (the browser server, the local search) attach as handlers.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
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

// What the channel saw, for the demo's log and for tests.
struct RpcRecord {
  enum class Kind { Request, Event };
  Kind kind;
  DWORD target;
  std::u16string name;
  std::vector<BYTE> packet;
};

class HostRpcChannel final : public RpcChannel {
 public:
  // A handler answers a request sent with SendAndWait: the reply packet's
  // bytes, or nothing for a null reply.
  using RequestHandler =
      std::function<std::optional<std::vector<BYTE>>(DWORD target, const std::vector<BYTE>& packet)>;

  HostRpcChannel();
  ~HostRpcChannel() override;

  IOrvixRpcRequest* CreateRequest(DWORD target, LPCWSTR methodName) override;
  IOrvixRpcEvent* CreateEvent(DWORD target, LPCWSTR eventName) override;
  ServiceEventMap* GetEventMap() override { return nullptr; }
  RpcReplyCallbacks* RpcReplyCallbackMap() override { return nullptr; }
  RpcReplyCallbacks* RpcReplyCallbackMap2() override { return nullptr; }

  void SetRequestHandler(const std::u16string& method, RequestHandler handler);
  std::vector<RpcRecord> Records() const;
  // Objects handed out and not yet released.
  int LiveObjects() const { return m_live; }

  // Called by the packet objects.
  void Record(RpcRecord record);
  std::optional<std::vector<BYTE>> Answer(const std::u16string& method, DWORD target,
                                          const std::vector<BYTE>& packet);
  DWORD NextRequestId() { return m_nextRequestId++; }
  void ObjectCreated() { ++m_live; }
  void ObjectReleased() { --m_live; }

 private:
  mutable std::mutex m_mutex;
  std::vector<RpcRecord> m_records;
  std::map<std::u16string, RequestHandler> m_handlers;
  DWORD m_nextRequestId = 1;
  int m_live = 0;
};

}  // namespace host
