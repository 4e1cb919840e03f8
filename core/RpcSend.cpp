#include "core/RpcSend.h"

#include "core/ExportedApi.h"
#include "core/RpcPacketWriter.h"
#include "hostrpc/ServiceEventMap.h"

RpcPtr<IOrvixRpcRequest> CreateRpcRequest(DWORD target, LPCWSTR method) {
  RpcChannel* channel = GetRpcChannel();
  if (!channel) return nullptr;
  return RpcPtr<IOrvixRpcRequest>(channel->CreateRequest(RpcTarget(target), method));
}

bool WriteRpcFields(IOrvixRpcRequest* request, std::initializer_list<RpcField> fields) {
  RpcPacketWriter writer;
  writer.Attach(request);
  return writer.WriteFields(fields);
}

HRESULT SendRpcEvent(LPCWSTR eventName, std::initializer_list<RpcField> fields) {
  RpcChannel* channel = GetRpcChannel();
  if (!channel) return E_FAIL;
  RpcPtr<IOrvixRpcEvent> event(channel->CreateEvent(RpcChannel::kDefaultTarget, eventName));
  if (!event) return E_FAIL;
  RpcPacketWriter writer;
  writer.Attach(event.get());
  if (!writer.WriteFields(fields)) return E_FAIL;
  event->Send();
  return S_OK;
}

void ReleaseRpcChannelObjects(RpcChannel* channel) {
  if (!channel) return;
  if (ServiceEventMap* map = channel->GetEventMap()) {
    while (!map->Entries().empty()) {
      const std::u16string name = map->Entries().begin()->first;
      (void)ServiceEventMap::RemoveHandler(map, name.c_str(), RpcChannel::kDefaultTarget, nullptr);
    }
  }
  for (RpcReplyCallbacks* replies : {channel->RpcReplyCallbackMap(), channel->RpcReplyCallbackMap2()}) {
    if (!replies) continue;
    RpcReplyCallbacks::Entries callbacks;
    callbacks.swap(replies->Callbacks());
    for (auto& [id, callback] : callbacks) delete callback;
  }
}

void DropReplyCallback(RpcReplyCallbacks* replies, DWORD requestId, void* context) {
  if (!replies) return;
  auto it = replies->Callbacks().find(requestId);
  if (it == replies->Callbacks().end() || !it->second || it->second->m_context != context) return;
  delete it->second;
  replies->Callbacks().erase(it);
}
