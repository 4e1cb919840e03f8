#include "core/RpcSend.h"

#include "core/ExportedApi.h"
#include "core/RpcPacketWriter.h"
#include "hostrpc/ServiceEventMap.h"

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
