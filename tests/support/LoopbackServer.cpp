#include "support/LoopbackServer.h"

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <system_error>

#include "sharedkit/sharedkit_sim.h"
#include "winapi/text.h"

namespace fs = std::filesystem;

namespace pandrel::test {

namespace {

std::string ToLower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

fs::path MakeFolder() {
  std::string pattern = (fs::temp_directory_path() / "pandrel-web-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create the server's folder");
  return pattern;
}

struct KeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertFree {
  void operator()(X509* cert) const { X509_free(cert); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyFree>;
using CertPtr = std::unique_ptr<X509, CertFree>;

void AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
  if (!extension) throw std::runtime_error("cannot make a certificate extension");
  X509_add_ext(cert, extension, -1);
  X509_EXTENSION_free(extension);
}

// A certificate for `key`, signed by issuerKey (self-signed when issuer is
// null). The authority may only sign; the server's names 127.0.0.1.
CertPtr MakeCertificate(EVP_PKEY* key, const char* commonName, X509* issuer, EVP_PKEY* issuerKey, long serial) {
  CertPtr cert(X509_new());
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 7 * 24 * 3600);
  X509_set_pubkey(cert.get(), key);
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1,
                             0);
  X509* signer = issuer ? issuer : cert.get();
  X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
  if (!issuer) {
    AddExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    AddExtension(cert.get(), signer, NID_subject_key_identifier, "hash");
  } else {
    AddExtension(cert.get(), signer, NID_basic_constraints, "CA:FALSE");
    AddExtension(cert.get(), signer, NID_key_usage, "critical,digitalSignature,keyEncipherment");
    AddExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth");
    AddExtension(cert.get(), signer, NID_subject_alt_name, "IP:127.0.0.1");
    AddExtension(cert.get(), signer, NID_authority_key_identifier, "keyid");
  }
  if (X509_sign(cert.get(), issuerKey ? issuerKey : key, EVP_sha256()) == 0) {
    throw std::runtime_error("cannot sign a test certificate");
  }
  return cert;
}

void WritePem(const fs::path& file, X509* cert) {
  FILE* out = std::fopen(file.c_str(), "w");
  if (!out) throw std::runtime_error("cannot write the authority's certificate");
  PEM_write_X509(out, cert);
  std::fclose(out);
}

}  // namespace

ScriptedReply ScriptedReply::Json(std::string body, int status) {
  ScriptedReply reply;
  reply.status = status;
  reply.body = std::move(body);
  reply.contentType = "application/json";
  return reply;
}

ScriptedReply ScriptedReply::Bytes(std::string body, std::string contentType) {
  ScriptedReply reply;
  reply.body = std::move(body);
  reply.contentType = std::move(contentType);
  return reply;
}

ScriptedReply ScriptedReply::Status(int status) {
  ScriptedReply reply;
  reply.status = status;
  return reply;
}

std::string RecordedRequest::Param(const std::string& name) const {
  auto it = params.find(name);
  return it == params.end() ? std::string() : it->second;
}

std::string RecordedRequest::Header(const std::string& name) const {
  const std::string wanted = ToLower(name);
  for (const auto& [key, value] : headers) {
    if (key == wanted) return value;
  }
  return {};
}

bool RecordedRequest::HasHeader(const std::string& name) const {
  const std::string wanted = ToLower(name);
  return std::any_of(headers.begin(), headers.end(), [&](const auto& header) { return header.first == wanted; });
}

LoopbackServer::LoopbackServer(Scheme scheme) : m_scheme(scheme) {
  if (scheme == Scheme::Https) {
    m_folder = MakeFolder();
    KeyPtr caKey(EVP_EC_gen("P-256"));
    KeyPtr serverKey(EVP_EC_gen("P-256"));
    if (!caKey || !serverKey) throw std::runtime_error("cannot make the test keys");
    CertPtr ca = MakeCertificate(caKey.get(), "pandrel test authority", nullptr, nullptr, 1);
    CertPtr cert = MakeCertificate(serverKey.get(), "127.0.0.1", ca.get(), caKey.get(), 2);
    m_caFile = m_folder / "authority.pem";
    WritePem(m_caFile, ca.get());
    // The server takes its own references on the certificate and the key.
    m_server = std::make_unique<httplib::SSLServer>(cert.get(), serverKey.get());
  } else {
    m_server = std::make_unique<httplib::Server>();
  }
  // One request per connection: no idle connection keeps a server thread
  // waiting when the server stops.
  m_server->set_keep_alive_max_count(1);
  m_server->set_keep_alive_timeout(1);
  auto serve = [this](const httplib::Request& request, httplib::Response& response) { Serve(&request, &response); };
  m_server->Get(".*", serve);
  m_server->Post(".*", serve);
  m_port = m_server->bind_to_any_port("127.0.0.1");
  if (m_port <= 0) throw std::runtime_error("the loopback server found no port");
  auto ended = std::make_shared<std::atomic<bool>>(false);
  m_thread = std::thread([this, ended] {
    m_server->listen_after_bind();
    ended->store(true);
  });
  // stop() does nothing until the accept loop runs: a server destroyed before
  // then would leave its thread in accept() for good. So wait for it to run
  // (a start handshake, not a delay).
  while (!m_server->is_running() && !ended->load()) std::this_thread::yield();
  if (ended->load() && !m_server->is_running()) {
    m_thread.join();
    throw std::runtime_error("the loopback server did not start");
  }
}

LoopbackServer::~LoopbackServer() {
  {
    std::lock_guard guard(m_mutex);
    m_stopping = true;
  }
  m_released.notify_all();
  m_server->stop();
  if (m_thread.joinable()) m_thread.join();
  if (!m_folder.empty()) {
    std::error_code ec;
    fs::remove_all(m_folder, ec);
  }
}

std::string LoopbackServer::BaseUrl() const {
  return std::string(m_scheme == Scheme::Https ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_port);
}

std::string LoopbackServer::Url(std::string_view pathAndQuery) const { return BaseUrl() + std::string(pathAndQuery); }

void LoopbackServer::Enqueue(const std::string& path, ScriptedReply reply) {
  std::lock_guard guard(m_mutex);
  m_queues[path].push_back(std::move(reply));
}

void LoopbackServer::SetDefault(const std::string& path, ScriptedReply reply) {
  std::lock_guard guard(m_mutex);
  m_defaults[path] = std::move(reply);
}

void LoopbackServer::SetHandler(const std::string& path, Handler handler) {
  std::lock_guard guard(m_mutex);
  m_handlers[path] = std::move(handler);
}

std::vector<RecordedRequest> LoopbackServer::Requests() const {
  std::lock_guard guard(m_mutex);
  return m_requests;
}

std::vector<RecordedRequest> LoopbackServer::RequestsTo(const std::string& path) const {
  std::lock_guard guard(m_mutex);
  std::vector<RecordedRequest> matching;
  for (const auto& request : m_requests) {
    if (request.path == path) matching.push_back(request);
  }
  return matching;
}

size_t LoopbackServer::RequestCount() const {
  std::lock_guard guard(m_mutex);
  return m_requests.size();
}

size_t LoopbackServer::HeldCount() const {
  std::lock_guard guard(m_mutex);
  return m_held;
}

void LoopbackServer::ReleaseHeld() {
  {
    std::lock_guard guard(m_mutex);
    ++m_releaseGeneration;
  }
  m_released.notify_all();
}

ScriptedReply LoopbackServer::Choose(const RecordedRequest& request) {
  Handler handler;
  {
    std::lock_guard guard(m_mutex);
    auto queue = m_queues.find(request.path);
    if (queue != m_queues.end() && !queue->second.empty()) {
      ScriptedReply reply = std::move(queue->second.front());
      queue->second.erase(queue->second.begin());
      return reply;
    }
    auto fallback = m_defaults.find(request.path);
    if (fallback != m_defaults.end()) return fallback->second;
    auto exact = m_handlers.find(request.path);
    if (exact != m_handlers.end()) {
      handler = exact->second;
    } else {
      size_t best = 0;
      for (const auto& [pattern, candidate] : m_handlers) {
        if (pattern.empty() || pattern.back() != '*') continue;
        const std::string prefix = pattern.substr(0, pattern.size() - 1);
        if (request.path.compare(0, prefix.size(), prefix) == 0 && prefix.size() + 1 > best) {
          best = prefix.size() + 1;
          handler = candidate;
        }
      }
    }
  }
  // Outside the lock: a handler may look at the server's records.
  if (handler) return handler(request);
  ScriptedReply missing = ScriptedReply::Status(404);
  missing.body = "not scripted";
  return missing;
}

void LoopbackServer::Serve(const void* requestPointer, void* responsePointer) {
  const auto& request = *static_cast<const httplib::Request*>(requestPointer);
  auto& response = *static_cast<httplib::Response*>(responsePointer);

  RecordedRequest recorded;
  recorded.method = request.method;
  recorded.path = request.path;
  recorded.target = request.target;
  for (const auto& [name, value] : request.params) recorded.params.emplace(name, value);
  for (const auto& [name, value] : request.headers) recorded.headers.emplace_back(ToLower(name), value);
  {
    std::lock_guard guard(m_mutex);
    m_requests.push_back(recorded);
  }

  ScriptedReply reply = Choose(recorded);
  if (reply.delayMs > 0) {
    std::unique_lock lock(m_mutex);
    m_released.wait_for(lock, std::chrono::milliseconds(reply.delayMs), [this] { return m_stopping; });
  }
  if (reply.hold) {
    std::unique_lock lock(m_mutex);
    const uint64_t generation = m_releaseGeneration;
    ++m_held;
    m_released.wait(lock, [&] { return m_stopping || m_releaseGeneration != generation; });
    --m_held;
  }

  response.status = reply.status;
  for (const auto& [name, value] : reply.headers) response.set_header(name, value);
  auto body = std::make_shared<std::string>(std::move(reply.body));
  if (reply.dropAfter) {
    const size_t sent = std::min(*reply.dropAfter, body->size());
    response.set_content_provider(
        body->size(), reply.contentType, [body, sent](size_t offset, size_t, httplib::DataSink& sink) {
          if (offset < sent) sink.write(body->data() + offset, sent - offset);
          // Returning false makes the server drop the connection.
          return offset < sent;
        });
  } else if (reply.chunked) {
    response.set_chunked_content_provider(reply.contentType,
                                          [body](size_t offset, httplib::DataSink& sink) {
                                            constexpr size_t kChunk = 7;
                                            if (offset >= body->size()) {
                                              sink.done();
                                              return true;
                                            }
                                            const size_t length = std::min(kChunk, body->size() - offset);
                                            sink.write(body->data() + offset, length);
                                            return true;
                                          });
  } else {
    response.set_content(*body, reply.contentType.c_str());
  }
}

void PointStringAt(std::u16string_view bundleKey, const LoopbackServer& server, std::string_view pathAndQuery) {
  sim::sharedkit::SetString(bundleKey, winapi::internal::FromUtf8(server.Url(pathAndQuery)));
}

}  // namespace pandrel::test
