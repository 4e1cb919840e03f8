// Shared pieces of the message card's tests: the host's channel with its
// application-information service, rows made as the card makes them, and
// readers of what a row shows.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "AppInfoService.h"
#include "HostRpcChannel.h"
#include "atl/atlbase.h"
#include "atl/atlcom.h"
#include "core/ExportedApi.h"
#include "core/LXElementCreate.h"
#include "core/SingletonRegistry.h"
#include "notify/Download.h"
#include "notify/IZRNotifyInfoItem.h"
#include "support/PlatformFixture.h"
#include "uikit/uikit.h"

namespace pandrel::test {

inline std::u16string TextOf(ILXElement* root, LPCWSTR name) {
  ATL::CComPtr<ILXControl> control;
  ATL::CComBSTR text;
  if (!GetChildElementAs(root, name, &control) || FAILED(control->GetText(&text)) || !text.m_str) return u"";
  return std::u16string(text.m_str);
}

inline std::u16string PictureOf(ILXElement* root, LPCWSTR name) {
  ATL::CComPtr<ILXImageElement> element;
  ATL::CComPtr<ILXImage> image;
  ATL::CComBSTR path;
  if (!GetChildElementAs(root, name, &element) || FAILED(element->GetImage(&image)) || !image ||
      FAILED(image->GetPath(&path)) || !path.m_str) {
    return u"";
  }
  return std::u16string(path.m_str);
}

class NotifyFixture : public PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    m_channel = std::make_unique<host::HostRpcChannel>();
    m_appInfo = std::make_unique<host::AppInfoService>(*m_channel);
    ODStartupService(m_channel.get());
  }
  void TearDown() override {
    Download::Instance().Clear();
    ODStopService();
    m_appInfo.reset();
    m_channel.reset();
    SingletonRegistry::Shutdown();
    PlatformFixture::TearDown();
  }

  // A row as the card makes it: created, its element built with no parent.
  template <class Row>
  ATL::CComPtr<Row> MakeRow() {
    ATL::CComObject<Row>* object = nullptr;
    EXPECT_TRUE(SUCCEEDED(ATL::CComObject<Row>::CreateInstance(&object)));
    ATL::CComPtr<Row> row(object);
    EXPECT_EQ(row->Create(nullptr, 0), S_OK);
    return row;
  }
  static ILXElement* Element(IZRNotifyInfoItem* row) { return row; }

  size_t AppUpdateHandlers() const {
    auto& names = m_channel->GetEventMap()->Entries();
    auto it = names.find(u"AppUpdate");
    return it == names.end() ? 0 : it->second.size();
  }

  std::unique_ptr<host::HostRpcChannel> m_channel;
  std::unique_ptr<host::AppInfoService> m_appInfo;
};

}  // namespace pandrel::test
