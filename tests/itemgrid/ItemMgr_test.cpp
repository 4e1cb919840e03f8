// The item manager: one cell per id made through the platform core, kept
// until the item is gone or the manager goes; the item kinds by id.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "atl/atlcom.h"
#include "core/LXCustomControl.h"
#include "itemgrid/ItemMgr.h"
#include "support/PlatformFixture.h"
#include "uikit/uikit.h"
#include "winapi/com_sim.h"

namespace {

using pandrel::test::PlatformFixture;

// What the fake cells saw, for the whole test.
struct CellLog {
  int created = 0;
  int destroyed = 0;
  bool failCreate = false;
  std::vector<std::u16string> captions;
};
CellLog g_log;

// A cell with the real interface and nothing behind its own operations but
// what the manager sets.
class ATL_NO_VTABLE FakeCell : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
                               public TLXCustomControl<IOrvixItem, ILXControl> {
  typedef TLXCustomControl<IOrvixItem, ILXControl> Base;

 public:
  BEGIN_COM_MAP(FakeCell)
    COM_INTERFACE_ENTRY(IOrvixItem)
    COM_INTERFACE_ENTRY_CHAIN(Base)
  END_COM_MAP()

  STDMETHODIMP Create(ILXElement* parent, DWORD flags) override {
    if (g_log.failCreate) return E_FAIL;
    ++g_log.created;
    return Base::Create(parent, flags);
  }
  STDMETHODIMP OnDestroy() override {
    ++g_log.destroyed;
    return Base::OnDestroy();
  }

  STDMETHODIMP get_Id(UINT32* id) override { return Out(id, m_id); }
  STDMETHODIMP put_Id(UINT32 id) override {
    m_id = id;
    return S_OK;
  }
  STDMETHODIMP get_Type(UINT32* type) override { return Out(type, m_type); }
  STDMETHODIMP put_Type(UINT32 type) override {
    m_type = type;
    return S_OK;
  }
  STDMETHODIMP get_Caption(BSTR* caption) override {
    if (caption == nullptr) return E_POINTER;
    *caption = SysAllocString(m_caption.c_str());
    return S_OK;
  }
  STDMETHODIMP put_Caption(BSTR caption) override {
    m_caption = caption != nullptr ? caption : u"";
    g_log.captions.push_back(m_caption);
    return S_OK;
  }

#define FAKE_U32(Name)                                         \
  STDMETHODIMP get_##Name(UINT32*) override { return E_NOTIMPL; } \
  STDMETHODIMP put_##Name(UINT32) override { return E_NOTIMPL; }
#define FAKE_TEXT(Name)                                       \
  STDMETHODIMP get_##Name(BSTR*) override { return E_NOTIMPL; } \
  STDMETHODIMP put_##Name(BSTR) override { return E_NOTIMPL; }
  FAKE_TEXT(IconPath)
  FAKE_U32(MaskIcon)
  FAKE_U32(FramedIcon)
  FAKE_U32(PlaceMode)
  FAKE_U32(CaptionHidden)
  FAKE_U32(IconDrawOption)
  FAKE_TEXT(HoverCursor)
  FAKE_U32(Selected)
  FAKE_U32(ProgressVisible)
  FAKE_U32(Progress)
  FAKE_U32(Highlight)
  FAKE_U32(Cut)
  FAKE_U32(Dimmed)
  FAKE_U32(SingleLineCaption)
  FAKE_U32(TooltipEnabled)
  FAKE_TEXT(StatusTip)
  FAKE_TEXT(OverrideTip)
  FAKE_TEXT(CaptionTip)
#undef FAKE_U32
#undef FAKE_TEXT
  STDMETHODIMP get_IconSize(SIZE*) override { return E_NOTIMPL; }
  STDMETHODIMP put_IconSize(LONG, LONG) override { return E_NOTIMPL; }
  STDMETHODIMP SetNotify(UINT32, IZRData*) override { return E_NOTIMPL; }
  STDMETHODIMP AnimateMove(INT32, INT32, INT32, INT32) override { return E_NOTIMPL; }
  STDMETHODIMP StopMoveAnimation() override { return E_NOTIMPL; }
  STDMETHODIMP GetIconTexture(HTEXTURE*) override { return E_NOTIMPL; }
  STDMETHODIMP GetIconRect(RECT*) override { return E_NOTIMPL; }
  STDMETHODIMP GetTextRect(RECT*) override { return E_NOTIMPL; }
  STDMETHODIMP DrawDragImage(HCANVAS, UINT32, POINT*) override { return E_NOTIMPL; }
  STDMETHODIMP ResetCaption() override { return E_NOTIMPL; }

  std::u16string m_caption = u"default";

 private:
  static HRESULT Out(UINT32* out, UINT32 value) {
    if (out == nullptr) return E_POINTER;
    *out = value;
    return S_OK;
  }
  UINT32 m_id = 0;
  UINT32 m_type = 0;
};

// The factory the platform core reaches through CoCreateInstance.
class FakeCellFactory : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>, public IClassFactory {
 public:
  BEGIN_COM_MAP(FakeCellFactory)
    COM_INTERFACE_ENTRY(IClassFactory)
  END_COM_MAP()
  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    ATL::CComObject<FakeCell>* cell = nullptr;
    HRESULT hr = ATL::CComObject<FakeCell>::CreateInstance(&cell);
    if (FAILED(hr)) return hr;
    cell->AddRef();
    hr = cell->QueryInterface(iid, out);
    cell->Release();
    return hr;
  }
  STDMETHODIMP LockServer(BOOL) override { return S_OK; }
};

// A source of items with names and a set of ids that are gone.
class TestItemMgr : public ItemMgr {
 public:
  void GetItemInfo(UINT32 id, ItemInfo* info) override {
    info->type = GetItemTypeFromId(id);
    if (id != kNameless) info->name = CZRStringW(u"item");
    info->iconPath = CZRStringW(u"C:\\icons\\48.png");
    info->isNew = id == kNew ? 1 : 2;
  }
  bool IsItemRemoved(UINT32 id) override { return gone.count(id) != 0; }

  static constexpr UINT32 kNameless = 200002001;
  static constexpr UINT32 kNew = 200002002;
  std::set<UINT32> gone;
};

class ItemMgrTest : public PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    g_log = CellLog{};
    ATL::CComObject<FakeCellFactory>* factory = nullptr;
    ASSERT_EQ(S_OK, ATL::CComObject<FakeCellFactory>::CreateInstance(&factory));
    ATL::CComPtr<IClassFactory> hold(factory);
    m_cookie = sim::com::RegisterClassObject(CLSID_OrvixItem, hold);
    ASSERT_NE(m_cookie, 0u);
  }
  void TearDown() override {
    sim::com::RevokeClassObject(m_cookie);
    PlatformFixture::TearDown();
  }

  static ATL::CComPtr<IOrvixItem> Get(ItemMgr& mgr, UINT32 id, bool create) {
    ATL::CComPtr<IOrvixItem> cell;
    mgr.GetItem(id, &cell, create);
    return cell;
  }

  DWORD m_cookie = 0;
};

TEST(ItemTypeTest, KindsByIdRange) {
  struct Case {
    UINT32 id;
    ItemType type;
  };
  const Case cases[] = {
      {0, ItemType::Unknown},           {199999999, ItemType::Unknown},    {200000000, ItemType::BuiltInApp},
      {200000999, ItemType::BuiltInApp}, {200001000, ItemType::Unknown},   {200001499, ItemType::Unknown},
      {200001500, ItemType::Folder},     {200001599, ItemType::Folder},    {200001600, ItemType::LocalProgram},
      {200001999, ItemType::LocalProgram}, {200002000, ItemType::App},     {899999999, ItemType::App},
      {900000000, ItemType::Unknown},    {0xFFFFFFFFu, ItemType::Unknown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("id " + std::to_string(c.id));
    EXPECT_EQ(GetItemTypeFromId(c.id), c.type);
  }
}

TEST_F(ItemMgrTest, OneCellPerIdCreatedOnceAndFilledFromTheRecord) {
  TestItemMgr mgr;
  ATL::CComPtr<IOrvixItem> first = Get(mgr, 200001501, true);
  ATL::CComPtr<IOrvixItem> second = Get(mgr, 200001501, true);
  ASSERT_TRUE(first);
  EXPECT_EQ(first.p, second.p);
  EXPECT_EQ(g_log.created, 1);
  EXPECT_EQ(mgr.GetCellCount(), 1u);
  UINT32 id = 0, type = 0;
  EXPECT_EQ(S_OK, first->get_Id(&id));
  EXPECT_EQ(S_OK, first->get_Type(&type));
  EXPECT_EQ(id, 200001501u);
  EXPECT_EQ(type, static_cast<UINT32>(ItemType::Folder));
  EXPECT_EQ(g_log.captions, std::vector<std::u16string>{u"item"});

  // A record without a name keeps the cell's default caption.
  ATL::CComPtr<IOrvixItem> nameless = Get(mgr, TestItemMgr::kNameless, true);
  ASSERT_TRUE(nameless);
  EXPECT_EQ(static_cast<FakeCell*>(static_cast<IOrvixItem*>(nameless))->m_caption, u"default");
  EXPECT_EQ(g_log.captions.size(), 1u);
}

TEST_F(ItemMgrTest, WithoutCreateNothingIsMadeAndTheCallersPointerStays) {
  TestItemMgr mgr;
  IOrvixItem* cell = nullptr;
  mgr.GetItem(200002005, &cell, false);
  EXPECT_EQ(cell, nullptr);
  EXPECT_EQ(g_log.created, 0);
  mgr.GetItem(200002005, nullptr, true);  // a null out does nothing
  EXPECT_EQ(g_log.created, 0);
  EXPECT_EQ(mgr.GetCellCount(), 0u);
}

TEST_F(ItemMgrTest, AFailedCreationLeavesTheMapAndThePointer) {
  TestItemMgr mgr;
  g_log.failCreate = true;
  IOrvixItem* sentinel = reinterpret_cast<IOrvixItem*>(0x1);
  IOrvixItem* cell = sentinel;
  mgr.GetItem(200002005, &cell, true);
  EXPECT_EQ(cell, sentinel);
  EXPECT_EQ(mgr.GetCellCount(), 0u);

  // Without the cell class at all.
  g_log.failCreate = false;
  sim::com::RevokeClassObject(m_cookie);
  m_cookie = 0;
  mgr.GetItem(200002005, &cell, true);
  EXPECT_EQ(cell, sentinel);
  EXPECT_EQ(mgr.GetCellCount(), 0u);
}

TEST_F(ItemMgrTest, RecordQueries) {
  TestItemMgr mgr;
  CZRStringW path;
  EXPECT_TRUE(mgr.GetItemIconPath(200002005, &path));
  EXPECT_STREQ(reinterpret_cast<const char*>(path.GetString()),
               reinterpret_cast<const char*>(u"C:\\icons\\48.png"));
  EXPECT_TRUE(mgr.IsNewItem(TestItemMgr::kNew));
  EXPECT_FALSE(mgr.IsNewItem(200002005));  // a flag of 2 is not new
  ItemMgr base;
  EXPECT_TRUE(base.GetItemIconPath(1, &path));
  EXPECT_TRUE(path.IsEmpty());
  EXPECT_FALSE(base.IsNewItem(1));
}

TEST_F(ItemMgrTest, GoneItemsArePurgedEachDestroyedOnceAndTheRestGoWithTheManager) {
  {
    TestItemMgr mgr;
    for (UINT32 id : {200002010u, 200002011u, 200002012u}) Get(mgr, id, true);
    mgr.gone = {200002010, 200002012};
    mgr.PurgeRemovedItems();
    EXPECT_EQ(g_log.destroyed, 2);
    EXPECT_EQ(mgr.GetCellCount(), 1u);
    mgr.PurgeRemovedItems();
    EXPECT_EQ(g_log.destroyed, 2);

    // RemoveItem destroys only a cell whose item is gone.
    mgr.RemoveItem(200002011);
    EXPECT_EQ(mgr.GetCellCount(), 1u);
    mgr.gone.insert(200002011);
    mgr.RemoveItem(200002011);
    EXPECT_EQ(g_log.destroyed, 3);
    EXPECT_EQ(mgr.GetCellCount(), 0u);

    Get(mgr, 200002020, true);
  }
  // The manager's destruction destroys what it still held.
  EXPECT_EQ(g_log.destroyed, 4);
}

TEST_F(ItemMgrTest, TheBaseManagerNeverPurges) {
  ItemMgr* mgr = new ItemMgr();
  ATL::CComPtr<IOrvixItem> held = Get(*mgr, 200002030, true);
  ASSERT_TRUE(held);
  mgr->PurgeRemovedItems();
  mgr->RemoveItem(200002030);
  EXPECT_EQ(g_log.destroyed, 0);
  EXPECT_EQ(mgr->GetCellCount(), 1u);
  delete mgr;
  EXPECT_EQ(g_log.destroyed, 1);
  // The caller's reference outlives the manager; the cell is only destroyed.
  UINT32 id = 0;
  EXPECT_EQ(S_OK, held->get_Id(&id));
  EXPECT_EQ(id, 200002030u);
}

}  // namespace
