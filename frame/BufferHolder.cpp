#include "frame/BufferHolder.h"

BufferHolder::~BufferHolder() { Release(); }

IZRBuffer* BufferHolder::Get() {
  EnsureCreated();
  return m_buffer;
}

HRESULT BufferHolder::Write(const void* data, ULONG length) {
  EnsureCreated();
  return m_buffer ? m_buffer->Write(data, length) : E_OUTOFMEMORY;
}

void BufferHolder::Release() {
  if (m_buffer) m_buffer->Release();
  m_buffer = nullptr;
}

IZRBuffer** BufferHolder::ReleaseAndGetAddress() {
  Release();
  return &m_buffer;
}

void BufferHolder::EnsureCreated() {
  if (!m_buffer && !Util::Data::CreateZRBuffer(&m_buffer)) m_buffer = nullptr;
}
