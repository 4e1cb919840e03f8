// The reply callback of "CreateBrowserCtrl": it calls a plain function with
// its context and the reply's last field as a 32-bit value (0 unless that
// field is exactly 4 bytes).
#pragma once

#include <cstring>

#include "core/RpcPacketReader.h"
#include "hostrpc/ServiceEventMap.h"
#include "winapi/types.h"

class Callback1 final : public Callback {
 public:
  typedef void (*Function)(void* context, int value);

  Callback1(Function function, void* context) : m_function(function) { m_context = context; }

  void Invoke(IOrvixRpcPacket* reply) override {
    RpcPacketReader reader;
    reader.Attach(reply);
    const RpcPacketReader::Field last = reader.PopField();
    int value = 0;
    if (last.data && last.length == 4) std::memcpy(&value, last.data, 4);
    if (m_function) m_function(m_context, value);
  }

 private:
  Function m_function;
};
