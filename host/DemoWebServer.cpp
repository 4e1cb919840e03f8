#include "DemoWebServer.h"

#include <httplib.h>
#include <json-c/json.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

#include "sharedkit/sharedkit_sim.h"

namespace fs = std::filesystem;

namespace host {

namespace {

struct Route {
  const char* path;
  const char* file;
  const char* contentType;
};
constexpr Route kRoutes[] = {
    {"/orvixgrade", "rank.json", "application/json"},
    {"/upapp", "upapp.json", "application/json"},
    {"/pc/wallpaperreddot/red_dot.js", "red_dot.json", "application/javascript"},
    {"/pc/wallpaperreddot/thumb.jpg", "reddot_thumb.jpg", "image/jpeg"},
    {"/share/photo.jpg", "reddot_thumb.jpg", "image/jpeg"},
    {"/floatwindow.js", "floatwindow.json", "application/javascript"},
    // Site icons of the demo's favorites.
    {"/favicons/news.ico", "favicons/news.png", "image/png"},
    {"/favicons/shop.ico", "favicons/shop.png", "image/png"},
    {"/favicons/code.ico", "favicons/code.png", "image/png"},
    {"/favicons/video.ico", "favicons/video.png", "image/png"},
    // The navigation screen: its data, the search suggestions, the web search page.
    {"/dataredirect/source.cgi", "navigation/source.json", "application/json"},
    {"/index.php", "navigation/smartbox.json", "application/json"},
    {"/navigation/index.html", "navigation/index.html", "text/html"},
};

// Fixture texts name the server as "$HOST$".
void FillHost(std::string& body, const std::string& host) {
  for (size_t at = body.find("$HOST$"); at != std::string::npos; at = body.find("$HOST$", at + host.size())) {
    body.replace(at, 6, host);
  }
}

constexpr const char* kRankKey = "OD_ORVIXGRADE";
constexpr const char* kUpAppKey = "OD_UPAPP_URL";
constexpr const char* kRemindHostKey = "OD_BKGREMIND_HOST";
constexpr const char* kBackgroundKey = "OD_BACKGROUND_URL";
// The navigation screen's data, suggestion and web search page hosts.
constexpr const char* kNavigateHostKeys[] = {"OD_NAVIGATE_DATA_HOST", "OD_NAVIGATE_SUGGEST_HOST",
                                             "OD_NAVIGATE_MODULE_HOST"};

const char* PictureType(const std::string& extension) {
  if (extension == "gif") return "image/gif";
  if (extension == "swf") return "application/x-shockwave-flash";
  return "image/jpeg";
}

bool ReadFile(const fs::path& file, std::string& out) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

std::u16string Widen(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

}  // namespace

DemoWebServer::DemoWebServer(fs::path webFolder) : m_folder(std::move(webFolder)) {}

DemoWebServer::~DemoWebServer() { Stop(); }

bool DemoWebServer::Start() {
  if (IsRunning()) return true;
  m_server = std::make_unique<httplib::Server>();
  // One request per connection: no idle connection keeps a server thread
  // waiting when the server stops.
  m_server->set_keep_alive_max_count(1);
  m_server->set_keep_alive_timeout(1);
  for (const Route& route : kRoutes) {
    const fs::path file = m_folder / route.file;
    const std::string contentType = route.contentType;
    m_server->Get(route.path, [this, file, contentType](const httplib::Request&, httplib::Response& response) {
      ++m_requests;
      std::string body;
      if (!ReadFile(file, body)) {
        response.status = 404;
        response.set_content("no fixture", "text/plain");
        return;
      }
      FillHost(body, Url(""));
      response.set_content(body, contentType);
    });
  }
  // Site pictures of the navigation data: names of digits, "_" and letters.
  m_server->Get(R"(/navigation/icon/([a-z0-9_]+\.png))", [this](const httplib::Request& request, httplib::Response& response) {
    ++m_requests;
    std::string body;
    if (!ReadFile(m_folder / "navigation" / "icon" / request.matches[1].str(), body)) {
      response.status = 404;
      response.set_content("no picture", "text/plain");
      return;
    }
    response.set_content(body, "image/png");
  });
  // Ids and sizes are digits and "_" only: no request reaches outside pic/.
  m_server->Get(R"(/pic/(\d+)/thumb\.jpg)", [this](const httplib::Request& request, httplib::Response& response) {
    ++m_requests;
    std::string body;
    if (!ReadFile(m_folder / "pic" / request.matches[1].str() / "thumb.jpg", body)) {
      response.status = 404;
      response.set_content("no thumbnail", "text/plain");
      return;
    }
    response.set_content(body, "image/jpeg");
  });
  m_server->Get(R"(/pic/(\d+)/([0-9_]+)\.(jpg|gif|swf))",
                [this](const httplib::Request& request, httplib::Response& response) {
                  ++m_requests;
                  const fs::path folder = m_folder / "pic" / request.matches[1].str();
                  const std::string extension = request.matches[3].str();
                  auto body = std::make_shared<std::string>();
                  if (!ReadFile(folder / (request.matches[2].str() + "." + extension), *body) &&
                      !ReadFile(folder / ("picture." + extension), *body)) {
                    response.status = 404;
                    response.set_content("no picture", "text/plain");
                    return;
                  }
                  response.set_content_provider(
                      body->size(), PictureType(extension),
                      [this, body](size_t offset, size_t length, httplib::DataSink& sink) {
                        const size_t half = body->size() / 2;
                        if (offset >= half) {
                          std::unique_lock<std::mutex> lock(m_holdLock);
                          if (m_hold) {
                            ++m_held;
                            m_holdChanged.wait(lock, [this] { return !m_hold; });
                            --m_held;
                          }
                        }
                        const size_t end = offset < half ? half : offset + length;
                        return sink.write(body->data() + offset, std::min(end, body->size()) - offset);
                      });
                });
  const int port = m_server->bind_to_any_port("127.0.0.1");
  if (port <= 0) {
    std::fprintf(stderr, "pandrel-host demo: the web services found no port\n");
    m_server.reset();
    return false;
  }
  auto ended = std::make_shared<std::atomic<bool>>(false);
  m_thread = std::thread([server = m_server.get(), ended] {
    server->listen_after_bind();
    ended->store(true);
  });
  // stop() does nothing until the accept loop runs; wait for it (a start
  // handshake, not a delay).
  while (!m_server->is_running() && !ended->load()) std::this_thread::yield();
  if (!m_server->is_running()) {
    m_thread.join();
    m_server.reset();
    std::fprintf(stderr, "pandrel-host demo: the web services did not start\n");
    return false;
  }
  m_port = port;
  return true;
}

void DemoWebServer::HoldPictures(bool hold) {
  {
    std::lock_guard<std::mutex> lock(m_holdLock);
    m_hold = hold;
  }
  m_holdChanged.notify_all();
}

void DemoWebServer::Stop() {
  if (!m_server) return;
  HoldPictures(false);
  m_server->stop();
  if (m_thread.joinable()) m_thread.join();
  m_server.reset();
  m_port = 0;
}

std::string DemoWebServer::Url(std::string_view pathAndQuery) const {
  if (!IsRunning()) return {};
  return "http://127.0.0.1:" + std::to_string(m_port) + std::string(pathAndQuery);
}

std::string DemoWebServer::RankUrlTemplate() const { return Url("/orvixgrade?uin=$UIN$&key=$KEY$"); }

std::string DemoWebServer::UpAppUrlTemplate() const { return Url("/upapp?updatetime=$updatetime$"); }

bool DemoWebServer::PointBundleAt(const fs::path& resFolder) const {
  if (!IsRunning()) return false;
  // The platform root's resources are its own copy: the bundle is edited there.
  fs::path res = resFolder;
  if (!res.has_filename()) res = res.parent_path();
  const fs::path strings = res / "strings";
  const fs::path bundle = strings / "platform.json";
  std::error_code ec;
  if (!fs::is_regular_file(bundle, ec)) {
    std::fprintf(stderr, "pandrel-host demo: no string bundle at %s\n", bundle.c_str());
    return false;
  }

  std::string text;
  if (!ReadFile(bundle, text)) return false;
  json_object* root = json_tokener_parse(text.c_str());
  if (!root || !json_object_is_type(root, json_type_object)) {
    if (root) json_object_put(root);
    std::fprintf(stderr, "pandrel-host demo: the string bundle is not a JSON object\n");
    return false;
  }
  const std::string rank = RankUrlTemplate();
  const std::string upapp = UpAppUrlTemplate();
  const std::string remindHost = Url("");
  const std::string background = Url("/");
  json_object_object_add(root, kRankKey, json_object_new_string(rank.c_str()));
  json_object_object_add(root, kUpAppKey, json_object_new_string(upapp.c_str()));
  json_object_object_add(root, kRemindHostKey, json_object_new_string(remindHost.c_str()));
  json_object_object_add(root, kBackgroundKey, json_object_new_string(background.c_str()));
  for (const char* key : kNavigateHostKeys) json_object_object_add(root, key, json_object_new_string(remindHost.c_str()));
  const std::string written =
      json_object_to_json_string_ext(root, JSON_C_TO_STRING_PRETTY | JSON_C_TO_STRING_SPACED | JSON_C_TO_STRING_NOSLASHESCAPE);
  json_object_put(root);

  const fs::path temporary = strings / "platform.json.new";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << written << '\n';
    if (!out) return false;
  }
  fs::rename(temporary, bundle, ec);
  if (ec) {
    fs::remove(temporary, ec);
    return false;
  }
  // A bundle read before the rewrite keeps its old texts; these answer at once.
  sim::sharedkit::SetString(Widen(std::string("platform:") + kRankKey), Widen(rank));
  sim::sharedkit::SetString(Widen(std::string("platform:") + kUpAppKey), Widen(upapp));
  sim::sharedkit::SetString(Widen(std::string("platform:") + kRemindHostKey), Widen(remindHost));
  sim::sharedkit::SetString(Widen(std::string("platform:") + kBackgroundKey), Widen(background));
  for (const char* key : kNavigateHostKeys) sim::sharedkit::SetString(Widen(std::string("platform:") + key), Widen(remindHost));
  return true;
}

}  // namespace host
