#include "HostRpcChannel.h"

#include <cstring>

namespace host {

bool PacketBuffer::Reserve(DWORD bytes) {
  // One megabyte is far above any packet the system writes; a request for
  // more is a fault on the writer's side, refused rather than honoured.
  constexpr DWORD kLimit = 1u << 20;
  if (bytes > kLimit) return false;
  if (bytes > m_bytes.size()) m_bytes.resize(bytes, 0);
  return true;
}

std::vector<BYTE> PacketBuffer::UsedBytes() const {
  if (m_bytes.size() < 4) return {};
  DWORD total = 0;
  std::memcpy(&total, m_bytes.data(), 4);
  if (total < 4 || total > m_bytes.size()) return m_bytes;
  return {m_bytes.begin(), m_bytes.begin() + total};
}

namespace {

class HostReply final : public IOrvixRpcReply {
 public:
  HostReply(HostRpcChannel& channel, std::vector<BYTE> bytes) : m_channel(channel), m_bytes(std::move(bytes)) {
    m_channel.ObjectCreated();
  }
  DWORD GetSize() override { return static_cast<DWORD>(m_bytes.size()); }
  BYTE* GetBuffer() override { return m_bytes.empty() ? nullptr : m_bytes.data(); }
  void Release() override {
    m_channel.ObjectReleased();
    delete this;
  }

 private:
  HostRpcChannel& m_channel;
  std::vector<BYTE> m_bytes;
};

class HostRequest final : public IOrvixRpcRequest {
 public:
  HostRequest(HostRpcChannel& channel, DWORD target, std::u16string method)
      : m_channel(channel), m_target(target), m_method(std::move(method)) {
    m_channel.ObjectCreated();
  }
  DWORD GetSize() override { return m_buffer.Size(); }
  BYTE* GetBuffer() override { return m_buffer.Data(); }
  bool Reserve(DWORD bytes) override { return m_buffer.Reserve(bytes); }

  IOrvixRpcReply* SendAndWait(DWORD /*timeoutMs*/) override {
    auto packet = m_buffer.UsedBytes();
    m_channel.Record({RpcRecord::Kind::Request, m_target, m_method, packet});
    auto answer = m_channel.Answer(m_method, m_target, packet);
    if (!answer) return nullptr;
    return new HostReply(m_channel, std::move(*answer));
  }
  DWORD Post() override {
    m_channel.Record({RpcRecord::Kind::Request, m_target, m_method, m_buffer.UsedBytes()});
    return m_channel.NextRequestId();
  }
  void SetWantReply(DWORD value) override { m_wantReply = value; }
  void Release() override {
    m_channel.ObjectReleased();
    delete this;
  }

 private:
  HostRpcChannel& m_channel;
  DWORD m_target;
  std::u16string m_method;
  PacketBuffer m_buffer;
  DWORD m_wantReply = 0;
};

class HostEvent final : public IOrvixRpcEvent {
 public:
  HostEvent(HostRpcChannel& channel, DWORD target, std::u16string name)
      : m_channel(channel), m_target(target), m_name(std::move(name)) {
    m_channel.ObjectCreated();
  }
  DWORD GetSize() override { return m_buffer.Size(); }
  BYTE* GetBuffer() override { return m_buffer.Data(); }
  bool Reserve(DWORD bytes) override { return m_buffer.Reserve(bytes); }
  bool Send() override {
    m_channel.Record({RpcRecord::Kind::Event, m_target, m_name, m_buffer.UsedBytes()});
    return true;
  }
  void Release() override {
    m_channel.ObjectReleased();
    delete this;
  }

 private:
  HostRpcChannel& m_channel;
  DWORD m_target;
  std::u16string m_name;
  PacketBuffer m_buffer;
};

}  // namespace

HostRpcChannel::HostRpcChannel() = default;
HostRpcChannel::~HostRpcChannel() = default;

IOrvixRpcRequest* HostRpcChannel::CreateRequest(DWORD target, LPCWSTR methodName) {
  if (!methodName) return nullptr;
  return new HostRequest(*this, target, methodName);
}

IOrvixRpcEvent* HostRpcChannel::CreateEvent(DWORD target, LPCWSTR eventName) {
  if (!eventName) return nullptr;
  return new HostEvent(*this, target, eventName);
}

void HostRpcChannel::SetRequestHandler(const std::u16string& method, RequestHandler handler) {
  std::lock_guard lock(m_mutex);
  m_handlers[method] = std::move(handler);
}

std::vector<RpcRecord> HostRpcChannel::Records() const {
  std::lock_guard lock(m_mutex);
  return m_records;
}

void HostRpcChannel::Record(RpcRecord record) {
  std::lock_guard lock(m_mutex);
  m_records.push_back(std::move(record));
}

std::optional<std::vector<BYTE>> HostRpcChannel::Answer(const std::u16string& method, DWORD target,
                                                         const std::vector<BYTE>& packet) {
  RequestHandler handler;
  {
    std::lock_guard lock(m_mutex);
    auto it = m_handlers.find(method);
    if (it == m_handlers.end()) return std::nullopt;
    handler = it->second;
  }
  return handler(target, packet);
}

}  // namespace host
