// The handler objects of the service events ("AppRun", "InitStausEvent",
// "AppUpdate"): each unpacks the event's two fields, the first written first,
// and calls a plain function with its context. A field of another length
// gives 0 (false for the flag).
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "core/RpcPacketReader.h"
#include "hostrpc/ServiceEventMap.h"

template <typename A, typename B>
class Event2 final : public Event {
 public:
  typedef void (*Function)(void* context, A first, B second);

  explicit Event2(Function function) : m_function(function) {}

  void Invoke(IOrvixRpcPacket* packet) override {
    RpcPacketReader reader;
    reader.Attach(packet);
    const RpcPacketReader::Field second = reader.PopField();
    const RpcPacketReader::Field first = reader.PopField();
    if (m_function) m_function(m_context, Value<A>(first), Value<B>(second));
  }

 private:
  template <typename T>
  static T Value(const RpcPacketReader::Field& field) {
    if constexpr (std::is_same_v<T, bool>) {
      return field.data && field.length == 1 && field.data[0] != 0;
    } else {
      static_assert(sizeof(T) == 4, "32-bit fields only");
      if (!field.data || field.length != 4) return T{};
      uint32_t value = 0;
      std::memcpy(&value, field.data, 4);
      return static_cast<T>(value);
    }
  }

  Function m_function;
};

// (context, status, drive): "InitStausEvent".
using IntEvent2 = Event2<int, int>;
// (context, application id, flag): "AppRun", "AppUpdate".
using AppEvent2 = Event2<DWORD, bool>;
