#include "AppInfoService.h"

#include <algorithm>
#include <optional>

#include "infohub/infohub.h"
#include "winapi/codepage.h"

namespace host {

namespace {

std::string Narrow(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

std::u16string FromUtf8(const char* text) {
  if (!text || !*text) return {};
  const int size = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  if (size <= 1) return {};
  std::u16string out(static_cast<size_t>(size), u'\0');
  MultiByteToWideChar(CP_UTF8, 0, text, -1, out.data(), size);
  out.resize(static_cast<size_t>(size - 1));
  return out;
}

}  // namespace

AppInfoService::AppInfoService(HostRpcChannel& channel) : m_channel(channel) {
  m_channel.SetRequestHandler(u"QueryAppInfo", [this](const ServiceRequest& r) { return OnQuery(r); });
  m_channel.SetRequestHandler(u"UpdateAppInfo", [this](const ServiceRequest& r) { return OnUpdate(r); });
}

AppInfoService::~AppInfoService() {
  m_channel.RemoveRequestHandler(u"QueryAppInfo");
  m_channel.RemoveRequestHandler(u"UpdateAppInfo");
}

void AppInfoService::ScriptValue(DWORD appId, const std::u16string& key, const std::u16string& value) {
  m_scripted[{appId, key}] = value;
}

size_t AppInfoService::CountOf(const std::u16string& method) const {
  return static_cast<size_t>(
      std::count_if(m_seen.begin(), m_seen.end(), [&](const Seen& seen) { return seen.method == method; }));
}

std::u16string AppInfoService::Lookup(DWORD appId, const std::u16string& key) const {
  auto scripted = m_scripted.find({appId, key});
  if (scripted != m_scripted.end()) return scripted->second;
  const std::string narrowKey = Narrow(key);
  for (auto query : {&DLW_OXQueryAppInfo, &DLW_OXQuickQueryAppInfo}) {
    LPSTR value = nullptr;
    if (query(appId, narrowKey.c_str(), &value) && value) {
      std::u16string text = FromUtf8(value);
      delete[] value;
      if (!text.empty()) return text;
    }
  }
  return {};
}

std::optional<ServiceAnswer> AppInfoService::OnQuery(const ServiceRequest& request) {
  const auto fields = packet::Fields(request.packet);
  const DWORD appId = fields && fields->size() >= 1 ? packet::AsU32((*fields)[0]) : 0;
  const std::u16string key = fields && fields->size() >= 2 ? packet::AsWideText((*fields)[1]) : std::u16string();
  m_seen.push_back({u"QueryAppInfo", appId, key, request.posted});
  if (m_silent) return std::nullopt;
  packet::Bytes reply = packet::Build({packet::WideText(Lookup(appId, key))});
  if (request.posted) {
    m_channel.PostReply(request.id, std::move(reply), m_delayMs);
    return std::nullopt;
  }
  return ServiceAnswer{std::move(reply), m_delayMs};
}

std::optional<ServiceAnswer> AppInfoService::OnUpdate(const ServiceRequest& request) {
  const auto fields = packet::Fields(request.packet);
  const DWORD appId = fields && !fields->empty() ? packet::AsU32((*fields)[0]) : 0;
  m_seen.push_back({u"UpdateAppInfo", appId, {}, request.posted});
  if (m_silent) return std::nullopt;
  if (m_sendsAppUpdate) {
    (void)m_channel.SendServiceEvent(u"AppUpdate", packet::Build({packet::U32(appId), packet::Byte(1)}), m_delayMs);
  }
  packet::Bytes reply = packet::Build(std::initializer_list<packet::Bytes>{});
  if (request.posted) {
    if (request.wantsReply) m_channel.PostReply(request.id, std::move(reply), m_delayMs);
    return std::nullopt;
  }
  return ServiceAnswer{std::move(reply), m_delayMs};
}

}  // namespace host
