// The host's application-information service on its RPC channel:
// "QueryAppInfo" (app id, key as UTF-16) answers the value of the key in
// infohub's full record, else its quick record (UTF-16, empty when neither
// has it), to a waited request or, posted, through the request's reply
// callback; "UpdateAppInfo" (app id) answers an empty reply and, on a later
// turn, delivers the service event "AppUpdate" (app id, 1).
//
// Tests script it: a delay for every answer, silence (no answer at all), an
// answer of their own for one (app id, key).
//
// UI thread only.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "HostRpcChannel.h"

namespace host {

class AppInfoService {
 public:
  explicit AppInfoService(HostRpcChannel& channel);
  ~AppInfoService();
  AppInfoService(const AppInfoService&) = delete;
  AppInfoService& operator=(const AppInfoService&) = delete;

  // Every answer (and the "AppUpdate" after an update) comes this late.
  void SetAnswerDelay(uint32_t ms) { m_delayMs = ms; }
  // No answer and no event while set.
  void SetSilent(bool silent) { m_silent = silent; }
  // The value answered for (app id, key), whatever the records say.
  void ScriptValue(DWORD appId, const std::u16string& key, const std::u16string& value);
  // Whether an update sends "AppUpdate" (true at first).
  void SetSendsAppUpdate(bool sends) { m_sendsAppUpdate = sends; }

  // The requests seen, in order: (method, app id, key).
  struct Seen {
    std::u16string method;
    DWORD appId;
    std::u16string key;
    bool posted;
  };
  const std::vector<Seen>& Requests() const { return m_seen; }
  size_t CountOf(const std::u16string& method) const;

 private:
  std::optional<ServiceAnswer> OnQuery(const ServiceRequest& request);
  std::optional<ServiceAnswer> OnUpdate(const ServiceRequest& request);
  std::u16string Lookup(DWORD appId, const std::u16string& key) const;

  HostRpcChannel& m_channel;
  uint32_t m_delayMs = 0;
  bool m_silent = false;
  bool m_sendsAppUpdate = true;
  std::map<std::pair<DWORD, std::u16string>, std::u16string> m_scripted;
  std::vector<Seen> m_seen;
};

}  // namespace host
