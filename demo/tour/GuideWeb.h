// The tour's guide services: an HTTPS loopback server that answers the guide
// screen's category, friends', recent and guess-you-like queries and the
// new-user badge client's state and finish requests from the fixture files
// of demo/web (guide_*.json, badge_*.json), the string-bundle texts that
// point them at it, and the platform's records (name, 16- and 48-pixel
// logos) of every application those files name (guide_apps.json).
#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "testbed/PlatformRoot.h"

namespace pandrel::test {
class LoopbackServer;
}

namespace tour {

class DemoGuideWeb {
 public:
  DemoGuideWeb();
  ~DemoGuideWeb();
  DemoGuideWeb(const DemoGuideWeb&) = delete;
  DemoGuideWeb& operator=(const DemoGuideWeb&) = delete;

  // Also makes the icon cells creatable for the screen's lifetime.
  // False (and a line on stderr) when the server or a fixture is missing.
  [[nodiscard]] bool Start(const sim::PlatformRoot& platform, const std::filesystem::path& fixtures);
  size_t RequestCount() const;
  // From now on the friends' service answers an empty list.
  void AnswerNoFriends();

 private:
  std::unique_ptr<pandrel::test::LoopbackServer> m_server;
  std::vector<unsigned long> m_cookies;
};

}  // namespace tour
