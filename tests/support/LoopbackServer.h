// A web server on 127.0.0.1 (an ephemeral port) that a test scripts reply by
// reply and that records every request it receives. Plain HTTP or HTTPS with
// a certificate made for the server by a throw-away authority (CaFile(), to
// be trusted through sim::oxhttp::SetTrustedCaFile).
//
//   pandrel::test::LoopbackServer server;
//   server.Enqueue("/cgi-bin/setup_config", ScriptedReply::Json(R"({"ec":0,"ls":[]})"));
//   PointStringAt(u"platform:OD_UPAPP_URL", server, "/upapp?uin=$UIN$");
//
// Replies for a path are taken from its queue in order; when the queue is
// empty, the path's default reply, then its handler, then the handler of the
// longest matching prefix ("/img*"); anything else gets a 404. The server runs
// on its own threads: tests wait for the results their code posts with
// PlatformFixture::RunUntil, never by sleeping.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
}

namespace pandrel::test {

struct ScriptedReply {
  int status = 200;
  std::string body;
  std::string contentType = "text/plain";
  // Extra reply headers, sent as given.
  std::vector<std::pair<std::string, std::string>> headers;
  // Real time the server waits before it answers (the test keeps pumping).
  uint32_t delayMs = 0;
  // The reply waits until ReleaseHeld() or the server stops.
  bool hold = false;
  // Announce the whole body, send this many bytes of it, then drop the
  // connection.
  std::optional<size_t> dropAfter;
  // Send the body in chunks; a "Content-Length" among `headers` is sent as
  // well, so that a test can make it disagree with the bytes sent.
  bool chunked = false;

  static ScriptedReply Json(std::string body, int status = 200);
  static ScriptedReply Bytes(std::string body, std::string contentType = "application/octet-stream");
  static ScriptedReply Status(int status);
};

struct RecordedRequest {
  std::string method;
  std::string path;    // without the query
  std::string target;  // as sent: path and query
  std::multimap<std::string, std::string> params;
  std::vector<std::pair<std::string, std::string>> headers;  // names in lower case

  // The first value, or "".
  std::string Param(const std::string& name) const;
  std::string Header(const std::string& name) const;
  bool HasHeader(const std::string& name) const;
};

class LoopbackServer {
 public:
  enum class Scheme { Http, Https };
  using Handler = std::function<ScriptedReply(const RecordedRequest&)>;

  // Listens at once; throws when no port can be had.
  explicit LoopbackServer(Scheme scheme = Scheme::Http);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  int Port() const { return m_port; }
  // "http://127.0.0.1:<port>" (or https).
  std::string BaseUrl() const;
  std::string Url(std::string_view pathAndQuery) const;
  // HTTPS: the PEM file of the authority that signed the server's
  // certificate (a host path); empty for plain HTTP.
  const std::filesystem::path& CaFile() const { return m_caFile; }

  void Enqueue(const std::string& path, ScriptedReply reply);
  void SetDefault(const std::string& path, ScriptedReply reply);
  // A path ending in "*" matches every path with that prefix.
  void SetHandler(const std::string& path, Handler handler);

  std::vector<RecordedRequest> Requests() const;
  std::vector<RecordedRequest> RequestsTo(const std::string& path) const;
  size_t RequestCount() const;

  // Replies waiting for ReleaseHeld().
  size_t HeldCount() const;
  void ReleaseHeld();

 private:
  ScriptedReply Choose(const RecordedRequest& request);
  void Serve(const void* request, void* response);

  Scheme m_scheme;
  std::unique_ptr<httplib::Server> m_server;
  std::thread m_thread;
  int m_port = 0;
  std::filesystem::path m_folder;
  std::filesystem::path m_caFile;

  mutable std::mutex m_mutex;
  std::condition_variable m_released;
  uint64_t m_releaseGeneration = 0;
  bool m_stopping = false;
  size_t m_held = 0;
  std::map<std::string, std::vector<ScriptedReply>> m_queues;
  std::map<std::string, ScriptedReply> m_defaults;
  std::map<std::string, Handler> m_handlers;
  std::vector<RecordedRequest> m_requests;
};

// Makes the string-bundle key ("platform:OD_ORVIXGRADE") answer the server's
// URL for pathAndQuery, so the code under test calls the server.
void PointStringAt(std::u16string_view bundleKey, const LoopbackServer& server, std::string_view pathAndQuery);

}  // namespace pandrel::test
