// The client of the platform's rank service: one asynchronous GET that asks
// for the signed-in account's level, the points gained ("record") and the
// points still needed for the next level ("left").
//
// Settings, texts of the string bundle:
//   "platform:OD_ORVIXGRADE"          the URL template; "$UIN$" stands for the
//                                     account number, "$KEY$" for the web
//                                     ticket in lower-case hex. An https URL
//                                     is sent with certificate checks on.
//   "platform:ORVIXGRADE_URL_REFERER" the referer: a header line
//                                     ("Referer: https://..."), or a bare
//                                     http(s) address that gets the name put
//                                     in front.
//
// The URL carries the web ticket, so neither the URL nor the key is ever
// written to the log.
//
// One request at a time; the callback runs once per accepted request, on the
// UI thread, with (level, record, left, user) or (-1, -1, -1, user) when the
// service failed or its reply was refused (frame/RankReply.h). A request
// that has had no answer for kStaleMs is given up (cancelled, its callback
// never called) by the next Request, so one reply that never comes does not
// block the client for good. UI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "core/OXHttpBinding.h"
#include "core/Singlton.h"

class RankServer : public Singlton<RankServer> {
 public:
  typedef void (*RankCallback)(int level, int record, int left, void* user);
  static constexpr uint64_t kStaleMs = 60000;

  RankServer();
  ~RankServer() override;

  // False at once while a request is pending, for a null callback, and when
  // the request could not be started (the client is then free for the next
  // one). True when the request is on its way.
  [[nodiscard]] bool Request(RankCallback callback, void* user);
  bool IsPending() const { return m_pendingCallback != nullptr || m_pendingUser != nullptr; }

  // The completion handed to the HTTP library.
  static void OnHttpDone(OXHttp::HttpRequest request, void* user);
  void OnDownloaded(OXHttp::HttpRequest request);

  // ReadRankReply (frame/RankReply.h) with the refusal logged; the outputs
  // change only when the reply was read.
  [[nodiscard]] static bool ParseJson(const char* text, int& level, int& record, int& left);

  // The web ticket in hex; empty when there is none.
  static std::string GetTicketHex();
  // Two lower-case hex digits per byte, in order.
  static std::string BytesToHex(size_t count, const uint8_t* bytes);

 private:
  void* m_pendingUser = nullptr;
  RankCallback m_pendingCallback = nullptr;
  // The request on its way, cancelled if the client goes before it ends.
  OXHttp::HttpRequest m_request = 0;
  uint64_t m_startTick = 0;
};
