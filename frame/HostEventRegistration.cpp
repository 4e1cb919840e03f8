#include "frame/HostEventRegistration.h"

#include "core/ExportedApi.h"
#include "core/RpcPacketWriter.h"
#include "core/RpcSend.h"

namespace {

HRESULT PostEventRequest(LPCWSTR method, LPCWSTR eventName, DWORD target) {
  RpcChannel* channel = GetRpcChannel();
  if (!channel) return E_FAIL;
  RpcPtr<IOrvixRpcRequest> request(channel->CreateRequest(RpcTarget(target), method));
  if (!request) return E_FAIL;
  RpcPacketWriter writer;
  writer.Attach(request.get());
  // A packet that cannot grow keeps no field; the request is posted all the
  // same and the host answers what it makes of it.
  (void)writer.WriteFields({RpcField::WideText(eventName)});
  return request->Post() != IOrvixRpcRequest::kPostFailed ? S_OK : E_FAIL;
}

}  // namespace

HRESULT RegisterEvent(LPCWSTR eventName, DWORD target) {
  return PostEventRequest(u"RegisterEvent", eventName, target);
}

HRESULT UnRegisterEvent(LPCWSTR eventName, DWORD target) {
  return PostEventRequest(u"UnRegisterEvent", eventName, target);
}
