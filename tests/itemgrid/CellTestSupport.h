// Shared pieces of the cell tests: a fixture with the cell's classes made
// creatable in process, a plain container, pictures written into the
// platform root, and the teardown of the process-wide managers the cells
// reach.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "atl/atlbase.h"
#include "core/ComModule.h"
#include "core/ConfigString.h"
#include "core/LXElementCreate.h"
#include "core/ElementTestSupport.h"
#include "core/NotifyBridgeBinding.h"
#include "core/OXHttpBinding.h"
#include "core/SingletonRegistry.h"
#include "iconplace/iconplace_sim.h"
#include "itemgrid/OrvixItem.h"
#include "itemgrid/OrvixItemUpdateMgr.h"
#include "pixmill/pixmill_sim.h"
#include "sharedkit/ZRBSTR.h"
#include "support/PlatformFixture.h"
#include "uikit/uikit_sim.h"
#include "winapi/com_sim.h"
#include "winapi/text.h"

namespace pandrel::test {

// A plain frame of a cell's size, and the cell's parts (badge, glow) made in
// it over its whole rectangle, as the cell makes them.
class CellPartFixture : public PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    m_cell = NewFrame();
    ASSERT_TRUE(m_cell);
    ASSERT_EQ(S_OK, m_cell->SetRect(RECT{0, 0, 82, 86}));
  }
  void TearDown() override {
    if (m_cell) (void)m_cell->Destroy();
    m_cell.Release();
    PlatformFixture::TearDown();
  }

  template <class T>
  ATL::CComPtr<T> MakePart() {
    ATL::CComObject<T>* made = nullptr;
    EXPECT_EQ(S_OK, ATL::CComObject<T>::CreateInstance(&made));
    ATL::CComPtr<T> part(made);
    if (!part) return part;
    EXPECT_EQ(S_OK, part->Create(m_cell, 0));
    EXPECT_EQ(S_OK, part->SetAnchor(u"FILL"));
    return part;
  }

  ATL::CComPtr<ILXFrame> m_cell;
};

class CellFixture : public PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    sim::pixmill::SetFontConfigFile(SourceDir() / "res/fonts/fonts.conf");
    for (const CLSID& clsid : {CLSID_OrvixItem, CLSID_OrvixItemClass}) {
      ATL::CComPtr<IClassFactory> factory;
      ASSERT_EQ(S_OK, DllGetClassObject(clsid, __uuidof(IClassFactory), reinterpret_cast<void**>(&factory)));
      m_cookies.push_back(sim::com::RegisterClassObject(clsid, factory));
    }
    m_container = NewFrame();
    ASSERT_TRUE(m_container);
    ASSERT_EQ(S_OK, m_container->SetRect(RECT{0, 0, 800, 400}));
  }

  void TearDown() override {
    if (m_container) (void)m_container->Destroy();
    m_container.Release();
    for (DWORD cookie : m_cookies) sim::com::RevokeClassObject(cookie);
    // The update manager and the push registry go as at the library's unload.
    SingletonRegistry::Shutdown();
    NotifyBridgeBinding::Unload();
    OXHttp::Unload();
    PlatformFixture::TearDown();
  }

  // A new cell from the platform core, as the item managers make one,
  // created in the container (or without a parent) at the position.
  static ATL::CComPtr<IOrvixItem> NewCell(ILXElement* parent = nullptr) {
    ATL::CComPtr<IOrvixItem> cell;
    EXPECT_TRUE(Util::QueryPlatformService(CLSID_OrvixItem, __uuidof(IOrvixItem), reinterpret_cast<void**>(&cell)));
    if (!cell) return cell;
    EXPECT_EQ(S_OK, cell->Create(parent, 0));
    return cell;
  }
  ATL::CComPtr<IOrvixItem> MakeCell(UINT32 id, UINT32 type, POINT at = {0, 0}) {
    ATL::CComPtr<IOrvixItem> cell = NewCell(m_container);
    if (!cell) return cell;
    EXPECT_EQ(S_OK, cell->SetPosition(at.x, at.y));
    EXPECT_EQ(S_OK, cell->put_Id(id));
    EXPECT_EQ(S_OK, cell->put_Type(type));
    return cell;
  }

  static COrvixItem* Impl(IOrvixItem* cell) { return static_cast<COrvixItem*>(cell); }

  static std::u16string Text(BSTR text) { return text != nullptr ? std::u16string(text) : std::u16string(); }
  static std::u16string Caption(IOrvixItem* cell) {
    CZRBSTR text;
    EXPECT_EQ(S_OK, cell->get_Caption(&text));
    return text.ToString().Str();
  }
  static std::u16string Tooltip(IOrvixItem* cell) {
    CZRBSTR text;
    EXPECT_EQ(S_OK, cell->GetTooltip(&text));
    return text.ToString().Str();
  }
  static std::u16string Bundle(const char16_t* key) { return std::u16string(LoadConfigString(key)); }
  static std::u16string Res(const char16_t* picture) {
    return std::u16string(Util::GetResPrefix().GetString()) + picture;
  }

  // A picture of one colour written at a Windows path of the root (folders
  // made); the path.
  std::u16string WritePicture(std::u16string_view windowsPath, int width, int height, uint32_t argb) {
    HCANVAS canvas = CreateCanvas(width, height, nullptr);
    EXPECT_NE(nullptr, canvas);
    (void)SetCanvasFilter(canvas, PMF_ALPHA);
    const RECT all{0, 0, width, height};
    if (argb != 0) (void)FillSolidRect(canvas, &all, argb);
    const std::filesystem::path host = HostPath(windowsPath);
    std::error_code ec;
    std::filesystem::create_directories(host.parent_path(), ec);
    EXPECT_TRUE(sim::pixmill::WriteCanvasPng(canvas, host));
    (void)DeleteCanvas(canvas);
    return std::u16string(windowsPath);
  }
  // A picture of the resource set replaced in this root's copy.
  void ReplaceSkinPicture(std::u16string_view name, int width, int height, uint32_t argb) {
    (void)WritePicture(std::u16string(u"C:\\Orvix\\1.0.0\\res\\skin\\") + std::u16string(name), width, height, argb);
  }

  ATL::CComPtr<ILXFrame> m_container;
  std::vector<DWORD> m_cookies;
};

}  // namespace pandrel::test
