// OLE drag and drop between windows: drop target registration, the modal
// DoDragDrop on the input layer's input, the CF_HDROP file lists, and the
// foreign window and drag of the sim.
#include <cstring>

#include "DispatcherTestSupport.h"
#include "winapi/input.h"
#include "winapi/input_state.h"
#include "winapi/memory.h"
#include "winapi/ole.h"
#include "winapi/ole_drag.h"
#include "winapi/ole_sim.h"
#include "winapi/unknown_impl.h"

namespace pandrel::test {
namespace {

using OleDragDropTest = DispatcherTest;

class Target final : public winapi::internal::UnknownImpl<IDropTarget> {
 public:
  STDMETHODIMP DragEnter(IDataObject*, DWORD, POINTL, DWORD* e) override {
    calls.push_back("enter");
    *e &= DROPEFFECT_COPY;
    return S_OK;
  }
  STDMETHODIMP DragOver(DWORD, POINTL, DWORD* e) override {
    calls.push_back("over");
    *e &= DROPEFFECT_COPY;
    return S_OK;
  }
  STDMETHODIMP DragLeave() override {
    calls.push_back("leave");
    return S_OK;
  }
  STDMETHODIMP Drop(IDataObject*, DWORD, POINTL, DWORD* e) override {
    calls.push_back("drop");
    *e &= DROPEFFECT_COPY;
    return S_OK;
  }
  std::vector<std::string> calls;
};

class Source final : public winapi::internal::UnknownImpl<IDropSource> {
 public:
  STDMETHODIMP QueryContinueDrag(BOOL escape, DWORD keys) override {
    if (escape) return DRAGDROP_S_CANCEL;
    return (keys & MK_LBUTTON) ? S_OK : DRAGDROP_S_DROP;
  }
  STDMETHODIMP GiveFeedback(DWORD effect) override {
    effects.push_back(effect);
    return DRAGDROP_S_USEDEFAULTCURSORS;
  }
  std::vector<DWORD> effects;
};

class Data final : public winapi::internal::UnknownImpl<IDataObject> {
 public:
  STDMETHODIMP GetData(FORMATETC*, STGMEDIUM*) override { return DV_E_FORMATETC; }
  STDMETHODIMP GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  STDMETHODIMP QueryGetData(FORMATETC*) override { return DV_E_FORMATETC; }
  STDMETHODIMP GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
  STDMETHODIMP SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
  STDMETHODIMP DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
  STDMETHODIMP DUnadvise(DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
};

TEST_F(OleDragDropTest, RegistrationKeepsOneTargetPerWindowUntilRevoked) {
  HWND hwnd = Create(u"target", WS_POPUP | WS_VISIBLE);
  Target target;
  EXPECT_EQ(DRAGDROP_E_INVALIDHWND, RegisterDragDrop(reinterpret_cast<HWND>(0x777), &target));
  EXPECT_EQ(E_INVALIDARG, RegisterDragDrop(hwnd, nullptr));
  ASSERT_EQ(S_OK, RegisterDragDrop(hwnd, &target));
  EXPECT_EQ(2u, target.RefCount());
  EXPECT_EQ(DRAGDROP_E_ALREADYREGISTERED, RegisterDragDrop(hwnd, &target));
  EXPECT_EQ(S_OK, RevokeDragDrop(hwnd));
  EXPECT_EQ(1u, target.RefCount());
  EXPECT_EQ(DRAGDROP_E_NOTREGISTERED, RevokeDragDrop(hwnd));
}

TEST_F(OleDragDropTest, FileListsAreReadCopiedAndFreed) {
  HGLOBAL files = sim::winapi::MakeFileList({u"C:\\a.txt", u"D:\\long name.doc"});
  auto drop = static_cast<HDROP>(files);
  EXPECT_EQ(2u, DragQueryFileW(drop, 0xFFFFFFFFu, nullptr, 0));
  EXPECT_EQ(16u, DragQueryFileW(drop, 1, nullptr, 0));
  WCHAR small[5];
  EXPECT_EQ(4u, DragQueryFileW(drop, 1, small, 5));
  EXPECT_EQ(std::u16string(u"D:\\l"), std::u16string(small));
  EXPECT_EQ(0u, DragQueryFileW(drop, 2, small, 5));
  HANDLE copy = OleDuplicateData(files, CF_HDROP, 0);
  ASSERT_NE(nullptr, copy);
  DragFinish(drop);
  WCHAR name[260];
  EXPECT_EQ(8u, DragQueryFileW(static_cast<HDROP>(copy), 0, name, 260));
  STGMEDIUM medium{};
  medium.tymed = TYMED_HGLOBAL;
  medium.hGlobal = copy;
  ReleaseStgMedium(&medium);
  EXPECT_EQ(static_cast<DWORD>(TYMED_NULL), medium.tymed);
  EXPECT_EQ(0u, GlobalSize(copy)) << "freed";
  EXPECT_EQ(nullptr, OleDuplicateData(copy, CF_HDROP, 0));
}

// A block whose last name has no end, or whose header points outside it, is
// read within its bounds.
TEST_F(OleDragDropTest, AMalformedFileListIsReadWithinItsBlock) {
  struct Row {
    const char* name;
    DWORD offset;
    BOOL wide;
    std::u16string names;  // raw characters after the header, no final nulls
    UINT count;
  };
  const Row rows[] = {
      {"unended last name", sizeof(DROPFILES), TRUE, std::u16string(u"a.txt\0b.txt", 11), 1},
      {"offset past the block", 4000, TRUE, u"a.txt", 0},
      {"narrow names", sizeof(DROPFILES), FALSE, u"a.txt", 0},
      {"offset inside the header", 4, TRUE, u"a.txt", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const SIZE_T size = sizeof(DROPFILES) + row.names.size() * sizeof(char16_t);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    auto* header = static_cast<DROPFILES*>(GlobalLock(block));
    header->pFiles = row.offset;
    header->fWide = row.wide;
    std::memcpy(reinterpret_cast<char*>(header) + sizeof(DROPFILES), row.names.data(),
                row.names.size() * sizeof(char16_t));
    GlobalUnlock(block);
    EXPECT_EQ(row.count, DragQueryFileW(static_cast<HDROP>(block), 0xFFFFFFFFu, nullptr, 0));
    DragFinish(static_cast<HDROP>(block));
  }
}

TEST_F(OleDragDropTest, AForeignDragEntersMovesAndDropsOrLeaves) {
  HWND foreign = sim::winapi::CreateForeignDropWindow(RECT{100, 100, 300, 300}, DROPEFFECT_COPY);
  ASSERT_NE(nullptr, foreign);
  EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_COPY),
            sim::winapi::ForeignDragFiles({u"C:\\x.txt"}, POINT{150, 150}, POINT{160, 170}));
  const sim::winapi::ForeignDropLog* log = sim::winapi::ForeignDrops(foreign);
  ASSERT_NE(nullptr, log);
  EXPECT_EQ((std::vector<std::string>{"enter 150,150", "over 160,170", "drop 160,170"}), log->calls);
  EXPECT_EQ((std::vector<std::u16string>{u"C:\\x.txt"}), log->files);
  // Given up over it, from outside onto it, and nowhere at all.
  EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_NONE),
            sim::winapi::ForeignDragFiles({u"C:\\y.txt"}, POINT{150, 150}, POINT{150, 150},
                                          DROPEFFECT_COPY, false));
  EXPECT_EQ("leave", log->calls.back());
  EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_NONE),
            sim::winapi::ForeignDragFiles({u"C:\\z.txt"}, POINT{500, 500}, POINT{600, 600}));
  EXPECT_EQ(1u, log->drops);
}

// DoDragDrop takes the input layer's input until the source drops or
// cancels; with no input left to wait for it cancels by itself.
TEST_F(OleDragDropTest, DoDragDropRunsOnTheInputLayersInput) {
  HWND hwnd = Create(u"target", WS_POPUP | WS_VISIBLE);
  ASSERT_TRUE(SetWindowPos(hwnd, nullptr, 0, 0, 200, 200, SWP_SHOWWINDOW));
  Target target;
  ASSERT_EQ(S_OK, RegisterDragDrop(hwnd, &target));
  Source source;
  Data data;
  struct Row {
    const char* name;
    std::vector<std::pair<UINT, UINT>> input;  // message, key
    HRESULT result;
    DWORD effect;
    std::vector<std::string> calls;
  };
  const std::vector<Row> rows{
      {"dropped", {{WM_MOUSEMOVE, 0}, {WM_LBUTTONUP, 0}}, DRAGDROP_S_DROP, DROPEFFECT_COPY,
       {"enter", "over", "drop"}},
      {"escape", {{WM_MOUSEMOVE, 0}, {WM_KEYDOWN, VK_ESCAPE}}, DRAGDROP_S_CANCEL, DROPEFFECT_NONE,
       {"enter", "over", "leave"}},
      {"nothing left to wait for", {{WM_MOUSEMOVE, 0}}, DRAGDROP_S_CANCEL, DROPEFFECT_NONE,
       {"enter", "over", "leave"}},
  };
  static std::vector<std::pair<UINT, UINT>> pending;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    target.calls.clear();
    pending = row.input;
    winapi::internal::SetCursorPoint(POINT{50, 50});
    ASSERT_NE(0u, SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR id, DWORD) {
      if (pending.empty()) {
        KillTimer(nullptr, id);
        return;
      }
      const auto [message, key] = pending.front();
      pending.erase(pending.begin());
      if (pending.empty()) KillTimer(nullptr, id);
      EXPECT_TRUE(winapi::internal::TakeDragInput(message, POINT{60, 60}, MK_LBUTTON, key));
    }));
    DWORD effect = 0xFF;
    EXPECT_EQ(row.result, DoDragDrop(&data, &source, DROPEFFECT_COPY | DROPEFFECT_MOVE, &effect));
    EXPECT_EQ(row.effect, effect);
    EXPECT_EQ(row.calls, target.calls);
    EXPECT_FALSE(winapi::internal::OleDragRunning());
  }
  EXPECT_FALSE(source.effects.empty());
  EXPECT_EQ(1u, data.RefCount()) << "the drag let its objects go";
  EXPECT_EQ(E_INVALIDARG, DoDragDrop(nullptr, &source, DROPEFFECT_COPY, nullptr));
  EXPECT_EQ(S_OK, RevokeDragDrop(hwnd));
}

}  // namespace
}  // namespace pandrel::test
