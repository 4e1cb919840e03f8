// What the guide's tests share: a logged-in account over a fresh HTTP
// binding (frame/HttpClientTestSupport.h), an HTTPS loopback server that the
// three hosts point at, and sinks that record what they hear.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "OXHttp/OXHttp_sim.h"
#include "frame/HttpClientTestSupport.h"
#include "guidescreen/GuideSinks.h"
#include "guidescreen/GuideWebQuery.h"
#include "sharedkit/sharedkit_sim.h"
#include "support/LoopbackServer.h"

namespace pandrel::test {

// The Referer's host: never requested, only named.
inline constexpr char16_t kGuideCgiHost[] = u"https://www.cgi.test";

class GuideFixture : public HttpClientFixture {
 protected:
  void SetUp() override {
    HttpClientFixture::SetUp();
    m_server = std::make_unique<LoopbackServer>(LoopbackServer::Scheme::Https);
    sim::oxhttp::SetTrustedCaFile(m_server->CaFile());
    const std::string base = m_server->BaseUrl();
    const std::u16string host(base.begin(), base.end());
    sim::sharedkit::SetString(GuideWeb::kLoginCgiHostKey, host);
    sim::sharedkit::SetString(GuideWeb::kImageHostKey, host);
    sim::sharedkit::SetString(GuideWeb::kCgiHostKey, kGuideCgiHost);
  }
  void TearDown() override {
    HttpClientFixture::TearDown();
    m_server.reset();
  }

  std::unique_ptr<LoopbackServer> m_server;
};

// Every call a sink heard, in order: "friends:1", "recent:0", "changed",
// "recommend:1", "category:1,0".
struct RecordingSink : VCategoryAppSink, VFriendRelevantAppSink, VRecentAppSink, VRecommendAppSink {
  void OnCategoryAppUpdated(bool ok, bool changed) override {
    calls.push_back(std::string("category:") + (ok ? "1" : "0") + "," + (changed ? "1" : "0"));
  }
  void OnFriendRelevantAppUpdated(bool ok) override { calls.push_back(std::string("friends:") + (ok ? "1" : "0")); }
  void OnRecentAppUpdated(bool ok) override { calls.push_back(std::string("recent:") + (ok ? "1" : "0")); }
  void OnRecentAppChanged() override { calls.push_back("changed"); }
  void OnRecommendAppUpdated(bool ok) override { calls.push_back(std::string("recommend:") + (ok ? "1" : "0")); }

  std::vector<std::string> calls;
};

}  // namespace pandrel::test
