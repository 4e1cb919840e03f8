#include "core/RpcPacketWriter.h"

#include <cstring>

namespace {

uint32_t LoadU32(const BYTE* at) {
  uint32_t value;
  std::memcpy(&value, at, 4);
  return value;
}

void StoreU32(BYTE* at, uint32_t value) { std::memcpy(at, &value, 4); }

}  // namespace

void RpcPacketWriter::Attach(OrvixHeapPacket* packet) {
  m_packet = packet;
  m_begun = false;
  m_cursor = 0;
}

bool RpcPacketWriter::Begin() {
  m_begun = false;
  m_cursor = 0;
  if (!m_packet) return false;
  BYTE* buffer = m_packet->GetBuffer();
  if (!buffer || m_packet->GetSize() < 4) return false;
  StoreU32(buffer, 4);
  m_cursor = 4;
  m_begun = true;
  return true;
}

void RpcPacketWriter::AddFieldLength(uint32_t n) {
  if (!m_begun) return;
  BYTE* buffer = m_packet->GetBuffer();
  StoreU32(buffer, LoadU32(buffer) + n + 4);
}

bool RpcPacketWriter::WriteU32(uint32_t value) { return WriteFields({RpcField::U32(value)}); }

bool RpcPacketWriter::WriteTwoU32(uint32_t a, uint32_t b) {
  return WriteFields({RpcField::U32(a), RpcField::U32(b)});
}

bool RpcPacketWriter::WriteFields(std::initializer_list<RpcField> fields) {
  if (!m_packet) return false;
  uint64_t needed = 4;
  for (const RpcField& field : fields) needed += field.Length() + 4;
  if (needed > UINT32_MAX) return false;
  if (!m_packet->Reserve(static_cast<DWORD>(needed))) return false;
  // A host that answers Reserve without growing would otherwise be written past.
  if (!m_packet->GetBuffer() || m_packet->GetSize() < needed) return false;
  if (!Begin()) return false;
  for (const RpcField& field : fields) {
    if (!AppendField(field.Data(), static_cast<uint32_t>(field.Length()))) return false;
  }
  return true;
}

bool RpcPacketWriter::WriteBytes(const void* bytes, uint32_t length) {
  if (!m_begun || (length && !bytes)) return false;
  return AppendField(bytes, length);
}

bool RpcPacketWriter::AppendField(const void* bytes, uint32_t length) {
  BYTE* buffer = m_packet->GetBuffer();
  const uint64_t end = uint64_t{m_cursor} + length + 4;
  if (!buffer || end > m_packet->GetSize()) return false;
  if (length) std::memcpy(buffer + m_cursor, bytes, length);
  AddFieldLength(length);
  StoreU32(buffer + m_cursor + length, length);
  m_cursor = static_cast<uint32_t>(end);
  return true;
}

uint32_t RpcPacketWriter::Total() const {
  if (!m_begun) return 0;
  return LoadU32(m_packet->GetBuffer());
}
