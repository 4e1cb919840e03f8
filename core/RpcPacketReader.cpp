#include "core/RpcPacketReader.h"

#include <cstring>

void RpcPacketReader::Attach(IOrvixRpcPacket* packet) {
  if (!packet) {
    Attach(nullptr, 0);
    return;
  }
  Attach(packet->GetBuffer(), packet->GetSize());
}

void RpcPacketReader::Attach(const void* buffer, uint32_t size) {
  m_begin = static_cast<const uint8_t*>(buffer);
  m_size = buffer ? size : 0;
  m_cursor = 0;
  Skip();
}

void RpcPacketReader::Skip() {
  if (!m_begin || m_size < 4) return;
  uint32_t total;
  std::memcpy(&total, m_begin, 4);
  if (total <= m_size) m_cursor = total;
}

RpcPacketReader::Field RpcPacketReader::PopField() {
  if (m_cursor <= 8) return {};
  m_cursor -= 4;
  int32_t length;
  std::memcpy(&length, m_begin + m_cursor, 4);
  if (length < 1 || static_cast<uint32_t>(length) > m_cursor - 4) return {};
  m_cursor -= static_cast<uint32_t>(length);
  return {m_begin + m_cursor, static_cast<uint32_t>(length)};
}

uint32_t RpcPacketReader::PopU32() {
  Field field = PopField();
  if (field.Empty() || field.length != 4) return 0;
  uint32_t value;
  std::memcpy(&value, field.data, 4);
  return value;
}

std::u16string RpcPacketReader::PopWideText() {
  Field field = PopField();
  if (field.Empty() || field.length % 2 != 0) return {};
  std::u16string text(field.length / 2, u'\0');
  std::memcpy(text.data(), field.data, field.length);
  text.resize(std::char_traits<char16_t>::length(text.c_str()));
  return text;
}

std::string RpcPacketReader::PopNarrowText() {
  Field field = PopField();
  if (field.Empty()) return {};
  std::string text(reinterpret_cast<const char*>(field.data), field.length);
  text.resize(std::strlen(text.c_str()));
  return text;
}
