// The demo's web services: one HTTP server on 127.0.0.1 (an ephemeral port)
// that answers the rank-data and the new-apps requests of the desktop from
// the fixture files of demo/web, and the string-bundle texts that point the
// system at it.
//
//   DemoWebServer web(fixtures / "web");
//   if (web.Start() && web.PointBundleAt(platform.HostPath(sim::PlatformLayout::kResPath))) ...
//   ... the demo runs; web.Stop() (or the destructor) ends it.
//
// Paths served (GET; the query is ignored, every reply is the file as it is
// on disk at the time of the request, "application/json" unless said):
//   /orvixgrade   rank.json    (the account's rank data)
//   /upapp        upapp.json   (the new-apps count and its time stamp)
//   /pc/wallpaperreddot/red_dot.js   red_dot.json       (a new recommendation: the red dot)
//   /pc/wallpaperreddot/thumb.jpg    reddot_thumb.jpg   (its thumbnail, image/jpeg)
//   /share/photo.jpg  reddot_thumb.jpg  (a friend's shared picture, image/jpeg)
//   /floatwindow.js   floatwindow.json   (the online wallpaper catalogue)
//   /pic/<id>/thumb.jpg               pic/<id>/thumb.jpg   (a catalogue thumbnail)
//   /pic/<id>/<size>.jpg|.gif|.swf    pic/<id>/<size>.<ext>, else pic/<id>/picture.<ext>
//   /dataredirect/source.cgi  navigation/source.json  (the navigation data)
//   /navigation/icon/<name>.png  navigation/icon/<name>.png  (their site pictures)
//   /index.php        navigation/smartbox.json  (the search suggestions)
//   /navigation/index.html  navigation/index.html  (the web search page, text/html)
// "$HOST$" in a fixture text is the server's "http://127.0.0.1:<port>".
// Anything else, or a fixture file that cannot be read, is a 404. While
// pictures are held (HoldPictures) a picture's reply sends its length and
// the first half of its body, then waits until they are let go.
//
// The server runs on its own thread; it never calls into the system.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace httplib {
class Server;
}

namespace host {

class DemoWebServer {
 public:
  explicit DemoWebServer(std::filesystem::path webFolder);
  ~DemoWebServer();
  DemoWebServer(const DemoWebServer&) = delete;
  DemoWebServer& operator=(const DemoWebServer&) = delete;

  // Listens and serves; false (and a line on stderr) when no port can be had.
  // A second call while running answers true.
  [[nodiscard]] bool Start();
  // Ends the server and joins its thread; nothing when it does not run.
  void Stop();
  bool IsRunning() const { return m_port > 0; }

  int Port() const { return m_port; }
  // "http://127.0.0.1:<port>" + pathAndQuery; empty while not running.
  std::string Url(std::string_view pathAndQuery) const;

  // The bundle texts that make the system call this server:
  //   OD_ORVIXGRADE  Url("/orvixgrade?uin=$UIN$&key=$KEY$")
  //   OD_UPAPP_URL   Url("/upapp?updatetime=$updatetime$")
  //   OD_BKGREMIND_HOST  Url("") (the image host of the wallpaper reminder)
  //   OD_BACKGROUND_URL  Url("/") (the wallpaper catalogue and its pictures)
  //   OD_NAVIGATE_DATA_HOST, OD_NAVIGATE_SUGGEST_HOST, OD_NAVIGATE_MODULE_HOST  Url("")
  std::string RankUrlTemplate() const;
  std::string UpAppUrlTemplate() const;

  // Writes the texts into <resFolder>/strings/platform.json of a
  // platform root (a host path) and into the running bundle (so a bundle the
  // system has read already answers them too). A platform root's resource
  // folder is usually a link to the shipped resources: the link is replaced
  // by a folder of links, and strings/ by a folder of copies, so the shipped
  // file is never written. The file is written to a temporary file and
  // renamed. False (the root unchanged where possible) when the server does
  // not run, the bundle file is missing or is not a JSON object.
  [[nodiscard]] bool PointBundleAt(const std::filesystem::path& resFolder) const;

  // Requests answered so far (any path), for the demo's log.
  size_t RequestCount() const { return m_requests.load(); }

  // Holds the bodies of the pictures (not the thumbnails) half way, or lets
  // every held one go on; Stop lets them go too.
  void HoldPictures(bool hold);
  // Picture replies waiting half way.
  size_t HeldPictures() const { return m_held.load(); }

 private:
  std::filesystem::path m_folder;
  std::unique_ptr<httplib::Server> m_server;
  std::thread m_thread;
  int m_port = 0;
  std::atomic<size_t> m_requests{0};
  std::mutex m_holdLock;
  std::condition_variable m_holdChanged;
  bool m_hold = false;
  std::atomic<size_t> m_held{0};
};

}  // namespace host
