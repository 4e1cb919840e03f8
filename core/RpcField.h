// One field of an RPC packet, as a writer lays it out: the field's bytes, then
// its 32-bit byte length.
//   32-bit value   4 bytes
//   wide text      the UTF-16 units and one zero unit (2 x (characters + 1));
//                  a null text is a field of length 0
//   narrow text    the bytes and one zero byte; a null text has length 0
//   raw bytes      n bytes
#pragma once

#include <cstdint>
#include <cstring>

#include "winapi/types.h"

class RpcField {
 public:
  static RpcField U32(uint32_t value) {
    RpcField field;
    field.m_value = value;
    field.m_data = nullptr;
    field.m_length = 4;
    field.m_isValue = true;
    return field;
  }
  static RpcField WideText(LPCWSTR text) {
    if (!text) return Bytes(nullptr, 0);
    size_t units = 0;
    while (text[units]) ++units;
    return Bytes(text, (units + 1) * sizeof(WCHAR));
  }
  static RpcField NarrowText(const char* text) {
    if (!text) return Bytes(nullptr, 0);
    return Bytes(text, std::strlen(text) + 1);
  }
  static RpcField Bytes(const void* data, uint64_t length) {
    RpcField field;
    field.m_data = data;
    field.m_length = data ? length : 0;
    return field;
  }

  uint64_t Length() const { return m_length; }
  // The field's bytes (the value's, for a 32-bit value).
  const void* Data() const { return m_isValue ? &m_value : m_data; }

 private:
  RpcField() = default;

  const void* m_data = nullptr;
  uint64_t m_length = 0;
  uint32_t m_value = 0;
  bool m_isValue = false;
};
