/*
 * Sets up the guide's web side in one pass through Start: class factories for the icon cells, a
 * loopback server with a canned reply per route, the configuration strings that lead the client to
 * that server, and last the application records with their icons. A false return can leave the
 * earlier steps in place, since nothing is rolled back there. The destructor revokes the class
 * registrations through the cookies Start collected. The request counter and the empty-friends
 * switch both work on the server, and tolerate being called before there is one.
 */
#include "GuideWeb.h"

#include <json-c/json.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

#include "OXHttp/OXHttp_sim.h"
#include "core/ComModule.h"
#include "core/TextConv.h"
#include "itemgrid/OrvixItem.h"
#include "winapi/com_sim.h"
#include "guidescreen/GuideWebQuery.h"
#include "instructor/BadgeState.h"
#include "infohub/infohub_sim.h"
#include "sharedkit/sharedkit_sim.h"
#include "support/LoopbackServer.h"

namespace fs = std::filesystem;
using pandrel::test::LoopbackServer;
using pandrel::test::ScriptedReply;

namespace tour {

namespace {

// Shared by the route table and AnswerNoFriends, so that the later reply lands on the same route
// as the fixture.
constexpr const char* kFriendsPath = "/orvix2app_friendrelevant_app";

// On failure out keeps its old content. A file that exists but is empty still counts as read and
// gives an empty string.
bool ReadText(const fs::path& file, std::string& out) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "pandrel-tour: no guide fixture %s\n", file.string().c_str());
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  out = text.str();
  return true;
}

std::u16string Widen(const std::string& text) { return Utf8ToWide(text); }

// Copies the demo icon into the platform root and answers its Windows path.
std::string InstallIcon(const sim::PlatformRoot& platform, const fs::path& icons, const std::string& file) {
  const std::u16string windows = u"C:\\Orvix\\Apps\\guide\\" + Widen(file);
  const fs::path target = platform.HostPath(windows);
  std::error_code ec;
  fs::create_directories(target.parent_path(), ec);
  // This call overwrites ec, so a directory that could not be made shows up here as a failed copy.
  // A missing icon is only reported: the caller gets the path either way.
  fs::copy_file(icons / file, target, fs::copy_options::overwrite_existing, ec);
  if (ec) std::fprintf(stderr, "pandrel-tour: no demo icon %s\n", file.c_str());
  return WideToUtf8(windows.c_str());
}

}  // namespace

// Defined here, where LoopbackServer is a complete type; the header only forward-declares it, and
// unique_ptr needs the full type to delete it.
DemoGuideWeb::DemoGuideWeb() = default;
DemoGuideWeb::~DemoGuideWeb() {
  for (DWORD cookie : m_cookies) sim::com::RevokeClassObject(cookie);
}

size_t DemoGuideWeb::RequestCount() const { return m_server ? m_server->RequestCount() : 0; }

void DemoGuideWeb::AnswerNoFriends() {
  // Retcode 0 with an empty ls is a successful answer without entries, not a failed request.
  if (m_server) m_server->SetDefault(kFriendsPath, ScriptedReply::Json(R"({"retcode":0,"result":{"ls":[]}})"));
}

bool DemoGuideWeb::Start(const sim::PlatformRoot& platform, const fs::path& fixtures) {
  const fs::path web = fixtures / "web";
  const struct {
    const char* path;
    const char* file;
  } routes[] = {
      {"/pc/guidewindow/recommend.js", "guide_category.json"},
      {kFriendsPath, "guide_friends.json"},
      {"/orvix2app_recent_app", "guide_recent.json"},
      {"/orvix2app_commend_rand", "guide_guess.json"},
      {"/cgi-bin/newcomer/state", "badge_state.json"},
      {"/cgi-bin/newcomer/finish", "badge_finish.json"},
  };
  // The guide's icon cells come from the platform core, as the item grid's do.
  for (const CLSID& clsid : {CLSID_OrvixItem, CLSID_OrvixItemClass}) {
    ATL::CComPtr<IClassFactory> factory;
    // A class without a factory is passed over and Start goes on; only registrations that were
    // made leave a cookie to revoke.
    if (SUCCEEDED(DllGetClassObject(clsid, __uuidof(IClassFactory), reinterpret_cast<void**>(&factory)))) {
      m_cookies.push_back(sim::com::RegisterClassObject(clsid, factory));
    }
  }
  try {
    // If the constructor throws, m_server stays null, which the other methods check for.
    m_server = std::make_unique<LoopbackServer>(LoopbackServer::Scheme::Https);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pandrel-tour: no guide server: %s\n", e.what());
    return false;
  }
  // Runs before the configuration strings are set, so a missing reply fixture ends Start before
  // anything points at the server.
  for (const auto& route : routes) {
    std::string body;
    if (!ReadText(web / route.file, body)) return false;
    m_server->SetDefault(route.path, ScriptedReply::Json(body));
  }
  // The server speaks HTTPS, so the client needs its CA file to accept the certificate.
  sim::oxhttp::SetTrustedCaFile(m_server->CaFile());
  const std::u16string base = Widen(m_server->BaseUrl());
  sim::sharedkit::SetString(GuideWeb::kLoginCgiHostKey, base);
  sim::sharedkit::SetString(GuideWeb::kImageHostKey, base);
  sim::sharedkit::SetString(GuideWeb::kCgiHostKey, base);
  // The badge answer says the account holds the badge already, so sign-in
  // brings no guide; the tour asks for it by the command line instead.
  sim::sharedkit::SetString(std::u16string(u"platform:") + BadgeState::kStateUrlKey,
                            base + u"/cgi-bin/newcomer/state?uin=$UIN$&key=$KEY$");
  sim::sharedkit::SetString(std::u16string(u"platform:") + BadgeState::kFinishUrlKey,
                            base + u"/cgi-bin/newcomer/finish?uin=$UIN$&key=$KEY$&hash=$HASH$");

  std::string records;
  if (!ReadText(web / "guide_apps.json", records)) return false;
  // Only root is owned. The objects and strings fetched from it below are borrowed and stay valid
  // until json_object_put(root), which therefore comes after the loop.
  json_object* root = json_tokener_parse(records.c_str());
  json_object* apps = nullptr;
  if (!root || !json_object_object_get_ex(root, "apps", &apps) || !json_object_is_type(apps, json_type_array)) {
    std::fprintf(stderr, "pandrel-tour: guide_apps.json holds no \"apps\" list\n");
    if (root) json_object_put(root);
    return false;
  }
  const fs::path icons = fixtures / "apps" / "icons";
  for (size_t i = 0; i < json_object_array_length(apps); ++i) {
    json_object* app = json_object_array_get_idx(apps, i);
    json_object* id = nullptr;
    json_object* name = nullptr;
    json_object* icon = nullptr;
    // An entry lacking one of the three keys is skipped without failing Start.
    if (!json_object_object_get_ex(app, "id", &id) || !json_object_object_get_ex(app, "name", &name) ||
        !json_object_object_get_ex(app, "icon", &icon)) {
      continue;
    }
    // Read as 64 bits because a DWORD id may exceed the signed 32-bit range: 3000000000 would be
    // clamped to 2147483647 by json_object_get_int.
    const DWORD appId = static_cast<DWORD>(json_object_get_int64(id));
    const std::string base = json_object_get_string(icon);
    sim::infohub::SetAppInfo(appId, "name", json_object_get_string(name));
    // The record's icon is a stem: "chess" would install chess16.png here and chess48.png below.
    sim::infohub::SetAppInfo(appId, "logo_16_url", InstallIcon(platform, icons, base + "16.png"));
    sim::infohub::SetAppInfo(appId, "logo_48_url", InstallIcon(platform, icons, base + "48.png"));
    sim::infohub::SetQuickAppInfo(appId, "run_url", "http://apps.example/run");
    sim::infohub::SetAppInstalled(appId, true);
  }
  json_object_put(root);
  return true;
}

}  // namespace tour
