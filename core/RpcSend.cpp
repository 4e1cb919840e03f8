#include "core/RpcSend.h"

#include "core/ExportedApi.h"
#include "core/RpcPacketWriter.h"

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
