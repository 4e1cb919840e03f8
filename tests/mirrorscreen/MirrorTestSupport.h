// The mirror model's tests: a framework window that holds the big grid's
// list, fence frames that are doubles holding a real list and logic each,
// fake cells, and a model made through its factory seam. Files are real files
// of the platform root (the desktop folders, the shared data folder).
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "OXSysInfo/oxsysinfo_sim.h"
#include "atl/atlcom.h"
#include "core/LXCustomControl.h"
#include "core/PathUtil.h"
#include "core/TextConv.h"
#include "itemgrid/FakeOrvixItem.h"
#include "itemgrid/ItemListCtrl.h"
#include "itemgrid/ItemListCtrlLogic.h"
#include "itemgrid/ItemMgr.h"
#include "mirrorscreen/FencesData.h"
#include "mirrorscreen/MRDataObject.h"
#include "mirrorscreen/MRIni.h"
#include "sharedkit/sharedkit_sim.h"
#include "support/PlatformFixture.h"
#include "uikit/uikit_sim.h"
#include "winapi/file.h"
#include "winapi/ole_sim.h"
#include "winapi/shell.h"

namespace pandrel::test {

class MirrorTestLogic : public ItemListCtrlLogic {
 public:
  bool OnDragEnd(SelectSet*, int, int) override { return true; }
  // As the mirror's own logic: no item menu, the screen offers the menu.
  bool OnContextMenu(POINT) override { return false; }
};

inline ATL::CComPtr<IItemListCtrl> NewMirrorList(ILXElement* parent) {
  ATL::CComObject<ItemListCtrl>* object = nullptr;
  EXPECT_EQ(S_OK, ATL::CComObject<ItemListCtrl>::CreateInstance(&object));
  ATL::CComPtr<IItemListCtrl> list(object);
  if (parent != nullptr) EXPECT_EQ(S_OK, list->Create(parent, 0));
  return list;
}

// What a fence frame double answers for the screen's statistics.
struct FakeFenceStats {
  BOOL scrollBarShown = FALSE;
  WORD extent = 0;
  WORD columns = 0;
  UINT32 screenCell = 0;
};

// A fence frame double: a real list and logic, and a record of the calls.
class ATL_NO_VTABLE FakeFencesFrame : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
                                      public TLXCustomControl<IFencesFrame, ILXControl> {
 public:
  BEGIN_COM_MAP(FakeFencesFrame)
    COM_INTERFACE_ENTRY(IFencesFrame)
    COM_INTERFACE_ENTRY_CHAIN(Base)
  END_COM_MAP()

  static ATL::CComPtr<IFencesFrame> Make(ILXElement* parent, FakeFencesFrame** out = nullptr) {
    ATL::CComObject<FakeFencesFrame>* object = nullptr;
    EXPECT_EQ(S_OK, ATL::CComObject<FakeFencesFrame>::CreateInstance(&object));
    ATL::CComPtr<IFencesFrame> frame(object);
    object->m_list = NewMirrorList(parent);
    object->m_logic = std::make_unique<MirrorTestLogic>();
    object->m_list->SetLogic(object->m_logic.get());
    object->m_logic->SetItemList(object->m_list);
    if (out != nullptr) *out = object;
    return frame;
  }
  ~FakeFencesFrame() override {
    m_logic.reset();
    if (m_list) (void)m_list->Destroy();
  }

  IItemListCtrlLogic* GetItemListLogic() override { return m_logic.get(); }
  IItemListCtrl* GetItemList() override { return m_list; }
  INT32 GetFenceId() override { return m_fenceId; }
  void SetFenceId(INT32 id) override { m_fenceId = id; }
  void SetTitle(LPCWSTR title) override { m_title = title != nullptr ? title : u""; }
  HRESULT SetTitleHidden(BOOL hide) override {
    m_titleHidden = hide;
    return S_OK;
  }
  void SetMovable(BOOL movable) override { m_movable = movable; }
  HRESULT IsScrollBarShown(BOOL* shown) override { return Answer(shown, Stats().scrollBarShown); }
  HRESULT GetListExtent(WORD* extent) override { return Answer(extent, Stats().extent); }
  HRESULT GetListColumnCount(WORD* count) override { return Answer(count, Stats().columns); }
  UINT32 GetScreenCell() override { return Stats().screenCell; }
  void SetTitleIndent(INT32) override {}
  void Fold(BOOL fold) override { m_folded = fold; }
  HRESULT BeginTitleEdit() override {
    ++m_titleEdits;
    return S_OK;
  }
  BOOL IsFolded() override { return m_folded; }
  void HideTitleEdit() override {}
  STDMETHOD(Destroy)() override {
    ++m_destroys;
    return S_OK;
  }
  STDMETHOD(SetRect)(RECT rect) override {
    m_rect = rect;
    return S_OK;
  }

  ItemIdVector Ids() {
    ItemIdVector ids;
    m_logic->GetItemIds(&ids);
    return ids;
  }
  // The statistics of the frame's fence id (none: zeros).
  FakeFenceStats Stats() const {
    if (m_stats == nullptr) return {};
    const auto it = m_stats->find(m_fenceId);
    return it != m_stats->end() ? it->second : FakeFenceStats{};
  }

  ATL::CComPtr<IItemListCtrl> m_list;
  std::unique_ptr<MirrorTestLogic> m_logic;
  INT32 m_fenceId = -1;
  std::u16string m_title;
  BOOL m_titleHidden = FALSE;
  BOOL m_movable = TRUE;
  BOOL m_folded = FALSE;
  int m_titleEdits = 0;
  int m_destroys = 0;
  RECT m_rect{};
  const std::map<INT32, FakeFenceStats>* m_stats = nullptr;

 private:
  typedef TLXCustomControl<IFencesFrame, ILXControl> Base;
  template <class T>
  static HRESULT Answer(T* out, T value) {
    if (out == nullptr) return E_FAIL;
    *out = value;
    return S_OK;
  }
};

class MirrorFixture : public PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    sim::sharedkit::ClearLog();
    sim::sharedkit::SetLogLevel(9);
    sim::oxsysinfo::ResetDesktopInfo();
    m_cellClass = std::make_unique<FakeOrvixItemClass>();
    ASSERT_EQ(S_OK, Util::LX::CreateObject(uikit::clsid::PopupWin, __uuidof(ILXPopupWin),
                                           reinterpret_cast<void**>(&window)));
    ASSERT_EQ(S_OK, window->Create(nullptr, 0));
    ASSERT_EQ(S_OK, window->SetRect(RECT{0, 0, 800, 600}));
    desktopList = NewMirrorList(window);
  }

  void TearDown() override {
    model.reset();
    frames.clear();
    if (desktopList) (void)desktopList->Destroy();
    desktopList.Release();
    if (window) (void)window->Destroy();
    window.Release();
    m_cellClass.reset();
    sim::oxsysinfo::ResetDesktopInfo();
    PlatformFixture::TearDown();
  }

  // A model whose fence frames are doubles; readDesktop stays the platform's
  // unless the test sets one.
  void MakeModel(FencesDataFactory factory = {}) {
    factory.makeFrame = [this](ILXElement*) {
      FakeFencesFrame* fake = nullptr;
      ATL::CComPtr<IFencesFrame> frame = FakeFencesFrame::Make(window, &fake);
      fake->m_stats = &fenceStats;
      frames.push_back(frame);
      return frame;
    };
    factory.makeLogic = [] { return std::make_unique<MirrorTestLogic>(); };
    model = std::make_unique<FencesData>(std::move(factory));
    model->m_pDesktopList = desktopList;
  }

  // What the screen control does after Init: the big grid from the loaded
  // ids, one frame per fence with its loaded ids.
  void BuildViews() {
    if (!model->GetDesktopIds().empty()) {
      ASSERT_TRUE(model->GetDesktopLogic()->InsertItemIds(model->GetDesktopIds(), static_cast<UINT32>(-1), false));
    }
    for (auto& [id, fence] : model->GetFenceMap()) {
      if (fence.frame) continue;
      FakeFencesFrame* fake = nullptr;
      fence.frame = FakeFencesFrame::Make(window, &fake);
      fake->SetFenceId(id);
      fake->m_logic->SetItemMgr(model->GetItemMgr());
      if (!fence.itemIds.empty()) ASSERT_TRUE(fake->m_logic->InsertItemIds(fence.itemIds, static_cast<UINT32>(-1), false));
    }
  }

  static FakeFencesFrame* Fake(const FenceInfo& fence) { return static_cast<FakeFencesFrame*>(fence.frame.p); }
  FakeFencesFrame* FenceFrame(INT32 id) {
    auto it = model->GetFenceMap().find(id);
    return it != model->GetFenceMap().end() ? Fake(it->second) : nullptr;
  }
  ItemIdVector DesktopIds() {
    ItemIdVector ids;
    model->GetDesktopLogic()->GetItemIds(&ids);
    return ids;
  }
  // The names of the items of a list, in order.
  std::vector<std::u16string> Names(const ItemIdVector& ids) {
    std::vector<std::u16string> names;
    for (UINT32 id : ids) {
      DesktopItemInfo info;
      names.push_back(model->GetItemInfo(id, &info) ? info.name : u"?");
    }
    return names;
  }

  // Adds an item to the model and a list (null: the big grid).
  UINT32 AddTo(IItemListCtrlLogic* logic, const std::u16string& name, const std::u16string& path, UINT32 type) {
    DesktopItemInfo info;
    info.id = model->NewItemId();
    info.name = name;
    info.wsFullPath = path;
    info.type = type;
    EXPECT_TRUE(model->AddItem(info.id, &info));
    if (logic == nullptr) logic = model->GetDesktopLogic();
    EXPECT_TRUE(logic->InsertItemIds({info.id}, static_cast<UINT32>(-1), false));
    return info.id;
  }

  // The new-item mark of the item's cell in the model's manager; -1 without a cell.
  int MarkOf(UINT32 id) {
    ATL::CComPtr<IOrvixItem> cell;
    model->GetItemMgr()->GetItem(id, &cell, false);
    return cell ? static_cast<int>(FakeOrvixItem::Of(cell)->highlight) : -1;
  }

  static std::u16string CacheFile() { return PathUtil::GetAllUsersDataDir() + u"MR.cache"; }
  std::string ReadHost(const std::u16string& path) {
    std::ifstream in(HostPath(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void WriteHost(const std::u16string& path, const std::string& bytes) {
    std::filesystem::create_directories(HostPath(path).parent_path());
    std::ofstream(HostPath(path), std::ios::binary) << bytes;
  }
  bool Exists(const std::u16string& path) { return std::filesystem::exists(HostPath(path)); }
  // A file of the given bytes at a Windows path, its folder made.
  void MakeFile(const std::u16string& path, const std::string& bytes = "x") { WriteHost(path, bytes); }
  void MakeFolder(const std::u16string& path) { std::filesystem::create_directories(HostPath(path)); }

  static size_t LogCount(const std::u16string& text) {
    size_t n = 0;
    for (const auto& record : sim::sharedkit::LoggedRecords()) {
      if (record.text.find(text) != std::u16string::npos) ++n;
    }
    return n;
  }

  ATL::CComPtr<ILXPopupWin> window;
  ATL::CComPtr<IItemListCtrl> desktopList;
  std::unique_ptr<FencesData> model;
  std::vector<ATL::CComPtr<IFencesFrame>> frames;
  // What the frames made for the model answer, by fence id.
  std::map<INT32, FakeFenceStats> fenceStats;

 private:
  std::unique_ptr<FakeOrvixItemClass> m_cellClass;
};

inline constexpr char16_t kUserDesktop[] = u"C:\\Users\\user\\Desktop";
inline constexpr char16_t kCommonDesktop[] = u"C:\\Users\\Public\\Desktop";

// A drop from another program on a list, as the framework hands it over:
// an OLE data object of the paths (kind LXDROP_DATAOBJECT) or the
// framework's own file list (LXDROP_FILELIST).
inline HRESULT DropFromOutside(ItemListCtrl* list, const std::vector<std::u16string>& paths, LXWORD kind) {
  ATL::CComPtr<IDataObject> object = CMRDataObject::ForFileDrop(sim::winapi::MakeFileList(paths));
  EXPECT_TRUE(object);
  std::u16string chars;
  for (const auto& path : paths) chars += path + u'\0';
  LXOutsideDropData block{kind,
                          kind == LXDROP_DATAOBJECT ? reinterpret_cast<LXWORD>(object.p)
                                                    : static_cast<LXWORD>(paths.size()),
                          chars.data(), static_cast<LXWORD>(chars.size())};
  DWORD effect = 0;
  LXMessage m{};
  m.words[0] = LXM_DROP;
  m.words[LXDRAG_WORD_RESULT] = reinterpret_cast<LXWORD>(&effect);
  m.words[LXDRAG_WORD_SIZE] = LXDRAG_KIND_OUTSIDE;
  m.words[LXDRAG_WORD_DATA] = reinterpret_cast<LXWORD>(&block);
  m.words[LXDRAG_WORD_ORIGIN] = LXDRAG_ORIGIN_OUTSIDE;
  BOOL handled = FALSE;
  return list->OnDrop(list->ThisElement(), &m, 0, 0, &handled);
}

}  // namespace pandrel::test
