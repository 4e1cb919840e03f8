// The browser server stand-in behind the host's channel, started through the
// platform core, with the library's two exports handed to it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "BrowserServer.h"
#include "HostRpcChannel.h"
#include "LocalSearchService.h"
#include "core/ExportedApi.h"
#include "core/SingletonRegistry.h"
#include "orvixcore/orvixcore_sim.h"
#include "support/PlatformFixture.h"

namespace pandrel::test {

class BrowserFixture : public PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    SingletonRegistry::Shutdown();
    m_channel = std::make_unique<host::HostRpcChannel>();
    m_localSearch = std::make_unique<host::LocalSearchService>(*m_channel);
    m_server = std::make_unique<host::BrowserServer>(*m_channel);
    // The entries are handed over before ODStartupService, so the server already has them when the
    // core starts.
    m_server->SetLibraryEntries(&ODCallNavigateAPI, &ODOnBrowserEvent);
    m_starts = std::make_unique<host::PlatformStarts>(*m_channel, *m_localSearch, m_server.get());
    ODStartupService(m_channel.get());
  }
  void TearDown() override {
    SingletonRegistry::Shutdown();
    ODStopService();
    m_starts.reset();
    m_server.reset();
    m_localSearch.reset();
    m_channel.reset();
    PlatformFixture::TearDown();
  }

  // The packets of the requests of a method, in order.
  std::vector<host::packet::Bytes> Sent(const std::u16string& method) const {
    std::vector<host::packet::Bytes> out;
    for (const host::RpcRecord& record : m_channel->Records()) {
      if (record.kind == host::RpcRecord::Kind::Request && record.name == method) out.push_back(record.packet);
    }
    return out;
  }
  // Empty both when no such request was sent and when the last packet does not split into fields.
  // Sent() tells the two apart.
  std::vector<host::packet::Bytes> LastFields(const std::u16string& method) const {
    const auto sent = Sent(method);
    if (sent.empty()) return {};
    auto fields = host::packet::Fields(sent.back());
    return fields ? *fields : std::vector<host::packet::Bytes>();
  }

  // Declared first so that it is destroyed last, even if the resets in TearDown are not reached.
  std::unique_ptr<host::HostRpcChannel> m_channel;
  std::unique_ptr<host::LocalSearchService> m_localSearch;
  std::unique_ptr<host::BrowserServer> m_server;
  std::unique_ptr<host::PlatformStarts> m_starts;
};

}  // namespace pandrel::test
