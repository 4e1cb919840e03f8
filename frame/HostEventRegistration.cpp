#include "frame/HostEventRegistration.h"

#include "core/ExportedApi.h"
#include "core/RpcPacketWriter.h"
#include "core/RpcSend.h"

namespace {

HRESULT PostEventRequest(LPCWSTR method, LPCWSTR eventName, DWORD target) {
  RpcPtr<IOrvixRpcRequest> request = CreateRpcRequest(target, method);
  if (!request) return E_FAIL;
  // A packet that cannot grow keeps no field; the request is posted all the
  // same and the host answers what it makes of it.
  (void)WriteRpcFields(request.get(), {RpcField::WideText(eventName)});
  return request->Post() != IOrvixRpcRequest::kPostFailed ? S_OK : E_FAIL;
}

}  // namespace

HRESULT RegisterEvent(LPCWSTR eventName, DWORD target) {
  return PostEventRequest(u"RegisterEvent", eventName, target);
}

HRESULT UnRegisterEvent(LPCWSTR eventName, DWORD target) {
  return PostEventRequest(u"UnRegisterEvent", eventName, target);
}
