// What the tests of the desktop's web clients share: a logged-in account
// (10001) over a fresh HTTP binding with the log cleared, every request and
// the binding taken down at the end, and a look into the log.
#pragma once

#include <string>

#include "OXHttp/OXHttp_sim.h"
#include "core/OXHttpBinding.h"
#include "core/SingletonRegistry.h"
#include "infohub/infohub.h"
#include "infohub/infohub_sim.h"
#include "sharedkit/sharedkit_sim.h"
#include "support/PlatformFixture.h"

namespace pandrel::test {

inline bool LogHas(const std::u16string& text) {
  for (const auto& record : sim::sharedkit::LoggedRecords()) {
    if (record.text.find(text) != std::u16string::npos) return true;
  }
  return false;
}

class HttpClientFixture : public PlatformFixture {
 protected:
  static constexpr DWORD kAccount = 10001;

  void SetUp() override {
    PlatformFixture::SetUp();
    SingletonRegistry::Shutdown();
    OXHttp::Unload();
    sim::sharedkit::ClearLog();
    sim::infohub::SetLoginStatus(LOGIN_STATUS_LOGGEDIN, kAccount, 3);
    RunUntilIdle();
  }
  void TearDown() override {
    SingletonRegistry::Shutdown();
    sim::oxhttp::Reset();
    OXHttp::Unload();
    PlatformFixture::TearDown();
  }
};

}  // namespace pandrel::test
