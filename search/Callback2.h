// The reply callback of a posted request whose reply is a text and a count
// ("StartSearchFrom"): it calls a plain function with its context, the text
// (null when the field is absent) and the count (0 unless the field is 4
// bytes).
#pragma once

#include <cstring>
#include <string>

#include "core/RpcPacketReader.h"
#include "hostrpc/ServiceEventMap.h"
#include "winapi/types.h"

class Callback2 final : public Callback {
 public:
  typedef void (*Function)(void* context, LPCWSTR text, int count);

  Callback2(Function function, void* context) : m_function(function) { m_context = context; }

  void Invoke(IOrvixRpcPacket* reply) override {
    RpcPacketReader reader;
    reader.Attach(reply);
    const RpcPacketReader::Field count = reader.PopField();
    const RpcPacketReader::Field text = reader.PopField();
    int value = 0;
    if (count.data && count.length == 4) std::memcpy(&value, count.data, 4);
    // The text is copied out: the field need not be aligned or terminated.
    std::u16string copy;
    if (text.data) {
      copy.resize(text.length / 2);
      std::memcpy(copy.data(), text.data, copy.size() * 2);
      copy.resize(std::char_traits<char16_t>::length(copy.c_str()));
    }
    if (m_function) m_function(m_context, text.data ? copy.c_str() : nullptr, value);
  }

 private:
  Function m_function;
};
