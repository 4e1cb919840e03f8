// Sending to the host through its RPC channel. Every sender reads the channel
// at the moment it sends and gives up quietly while there is none; the host's
// objects are released on every path, also when an exception passes through.
#pragma once

#include <initializer_list>
#include <memory>

#include "core/RpcField.h"
#include "hostrpc/RpcChannel.h"
#include "winapi/types.h"

// Gives a host object (request, reply, event) back through its Release.
struct RpcRelease {
  template <typename T>
  void operator()(T* object) const {
    if (object) object->Release();
  }
};
template <typename T>
using RpcPtr = std::unique_ptr<T, RpcRelease>;

// Callers that hold -1 for "no particular target" mean the channel's default.
inline DWORD RpcTarget(DWORD target) {
  return target == 0xFFFFFFFFu ? RpcChannel::kDefaultTarget : target;
}

// A new request of the host's channel for the target (-1: the channel's
// default), or null when there is no channel or no request object.
RpcPtr<IOrvixRpcRequest> CreateRpcRequest(DWORD target, LPCWSTR method);
// Writes the request's fields in one writing operation; false (the packet as
// it was) when they cannot be written.
[[nodiscard]] bool WriteRpcFields(IOrvixRpcRequest* request, std::initializer_list<RpcField> fields);

// Creates the named event for the default target, writes the fields in one
// writing operation, sends and releases it. E_FAIL when there is no channel,
// no event object or the fields cannot be written (nothing is sent then).
[[nodiscard]] HRESULT SendRpcEvent(LPCWSTR eventName, std::initializer_list<RpcField> fields);

// Empties the channel's event map and both reply maps, deleting every handler
// and callback in them (each event name is unregistered with the host first):
// the library's objects must not outlive its hold on the channel.
void ReleaseRpcChannelObjects(RpcChannel* channel);

// Deletes and erases the reply callback stored under the request id when it
// belongs to the context; nothing otherwise (another owner's, already run).
void DropReplyCallback(RpcReplyCallbacks* replies, DWORD requestId, void* context);
