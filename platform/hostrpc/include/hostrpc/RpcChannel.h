// The host's RPC channel, handed to the library through ODStartupService and
// taken back through ODStopService. The library calls it on the UI thread only
// and never adds or releases a reference on it.
#pragma once

#include "hostrpc/IOrvixRpcEvent.h"
#include "hostrpc/IOrvixRpcRequest.h"
#include "hostrpc/ServiceEventMap.h"

class RpcChannel {
 public:
  // The target that stands for the channel's default; callers that hold -1
  // pass this instead.
  static constexpr DWORD kDefaultTarget = 0xFFFFFFFEu;

  // Slot 0.
  virtual ~RpcChannel() = default;
  // Slot 1: a new request for `target` with the method name, or null.
  virtual IOrvixRpcRequest* CreateRequest(DWORD target, LPCWSTR methodName) = 0;
  // Slot 2: a new event for `target` with the event name, or null.
  virtual IOrvixRpcEvent* CreateEvent(DWORD target, LPCWSTR eventName) = 0;
  // Slots 3 to 5 belong to the host; the library never calls them.
  virtual void ChannelReserved3() {}
  virtual void ChannelReserved4() {}
  virtual void ChannelReserved5() {}
  // Slot 6: the map on which the library subscribes handlers to the host's
  // named events.
  virtual ServiceEventMap* GetEventMap() = 0;
  // Slots 7 and 8: the two maps of reply callbacks for posted requests.
  virtual RpcReplyCallbacks* RpcReplyCallbackMap() = 0;
  virtual RpcReplyCallbacks* RpcReplyCallbackMap2() = 0;
};
