// The tree view over an item model: rows shown by the expanded state, the
// expand and collapse events with their index, hit testing, the paint
// callback with the hover flag, wheel scrolling and the bar; the variant
// values; and floating windows that hide when they lose activation.
#include "UikitTestSupport.h"
#include "pixmill/pixmill.h"
#include "sharedkit/ZRData.h"
#include "uikit/uikit_render_sim.h"

namespace uikit_test {
namespace {

// Three top rows a, b, c of 30 pixels; a has two children, c has twenty.
class TestModel final : public ILXItemModelCallback {
 public:
  // The links are plain pointers; m_nodes owns the nodes. A node's address also travels in
  // LXModelIndex::item, so it must not change while the model lives.
  struct Node {
    const char* name;
    Node* parent;
    std::vector<Node*> children;
  };
  // The top rows must exist before children can be hung on m_top[0] and m_top[2]. With c open
  // there are 3 + 20 = 23 rows.
  TestModel() {
    for (const char* name : {"a", "b", "c"}) m_top.push_back(Add(name, nullptr));
    for (const char* name : {"a0", "a1"}) m_top[0]->children.push_back(Add(name, m_top[0]));
    for (int i = 0; i < 20; ++i) m_top[2]->children.push_back(Add("c.", m_top[2]));
  }
  Node* Top(size_t i) const { return m_top[i]; }

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (iid == __uuidof(IUnknown) || iid == __uuidof(ILXItemModelCallback)) {
      *out = this;
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
  STDMETHODIMP_(ULONG) Release() override {
    // The count is kept in a local because m_refs is gone once the object has deleted itself.
    const ULONG left = --m_refs;
    if (left == 0) delete this;
    return left;
  }
  STDMETHODIMP Index(LONG row, LONG column, const LXModelIndex* parent, LXModelIndex* index) override {
    const std::vector<Node*>& rows = RowsOf(*parent);
    *index = LXModelIndex{};
    // A row out of range or a column other than 0 still returns S_OK, with an empty index, so the
    // caller has to test the index and not the result.
    if (row >= 0 && row < static_cast<LONG>(rows.size()) && column == 0) *index = LXModelIndex{row, 0, rows[row]};
    return S_OK;
  }
  STDMETHODIMP Data(const LXModelIndex*, LONG role, LXVariant* value) override {
    // Only the size hint is answered, with a row height of 30; for other roles the value is left
    // as it came.
    if (role == kLXRoleSizeHint) LXVariantSetSize(value, SIZE{-1, 30});
    return S_OK;
  }
  STDMETHODIMP Flags(const LXModelIndex*, DWORD* flags) override {
    *flags = 45;
    return S_OK;
  }
  STDMETHODIMP RowCount(const LXModelIndex* parent, LONG* count) override {
    *count = static_cast<LONG>(RowsOf(*parent).size());
    return S_OK;
  }
  STDMETHODIMP ColumnCount(const LXModelIndex*, LONG* count) override {
    *count = 1;
    return S_OK;
  }
  STDMETHODIMP Parent(const LXModelIndex*, LXModelIndex* parent) override {
    *parent = LXModelIndex{};
    return S_OK;
  }
  STDMETHODIMP HasChildren(const LXModelIndex* index, BOOL* has) override {
    *has = !RowsOf(*index).empty();
    return S_OK;
  }

 private:
  Node* Add(const char* name, Node* parent) {
    // Growing m_nodes moves the unique_ptrs but not the nodes, so the pointers handed out earlier
    // stay valid.
    m_nodes.push_back(std::make_unique<Node>(Node{name, parent, {}}));
    return m_nodes.back().get();
  }
  const std::vector<Node*>& RowsOf(const LXModelIndex& index) const {
    // An invalid index stands for the root, whose children are the top rows. A valid one must
    // carry a Node of this model, as the cast is unchecked.
    return ModelIndexIsValid(index) ? static_cast<Node*>(index.item)->children : m_top;
  }
  // Starts at 1, a reference that belongs to whoever calls new.
  ULONG m_refs = 1;
  std::vector<std::unique_ptr<Node>> m_nodes;
  std::vector<Node*> m_top;
};

class PaintRecorder final : public ILXCustomStyleCallback {
 public:
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (iid == __uuidof(IUnknown) || iid == __uuidof(ILXCustomStyleCallback)) {
      *out = this;
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
  STDMETHODIMP_(ULONG) Release() override {
    const ULONG left = --m_refs;
    if (left == 0) delete this;
    return left;
  }
  struct Call {
    std::string name;
    DWORD state;
    RECT rect;
  };
  STDMETHODIMP PaintItem(HCANVAS, const LXModelIndex* index, DWORD state, const RECT* rect) override {
    // Name and rectangle are copied, so the calls can be examined after painting has finished. The
    // cast holds only for indexes made by TestModel.
    calls.push_back(Call{static_cast<TestModel::Node*>(index->item)->name, state, *rect});
    return S_OK;
  }
  std::vector<Call> calls;

 private:
  // Starts at 0, unlike TestModel, so the first holder's AddRef makes it 1.
  ULONG m_refs = 0;
};

class TreeViewTest : public UikitTest {
 protected:
  void SetUp() override {
    UikitTest::SetUp();
    m_window = Load(u"treeview.xml|treewnd");
    m_other = Load(u"treeview.xml|otherwnd");
    ASSERT_TRUE(m_window && m_other);
    m_view = As<ILXTreeView>(Child(m_window, u"tree"));
    ASSERT_TRUE(m_view);
    ASSERT_EQ(S_OK, Util::LX::CreateObject(uikit::clsid::ItemModel, __uuidof(ILXItemModel),
                                           reinterpret_cast<void**>(&m_model)));
    // Attach takes over the reference the constructor starts with; an assignment would add a
    // second one and the model would never be deleted.
    m_callback.Attach(new TestModel());
    ASSERT_EQ(S_OK, m_model->SetModelCallback(m_callback));
    ASSERT_EQ(S_OK, m_view->SetModel(m_model));
  }
  // The members would otherwise be released only by the fixture's destructor, which runs after the
  // base class has torn down.
  void TearDown() override {
    m_view.Release();
    m_model.Release();
    m_callback.Release();
    m_window.Release();
    m_other.Release();
    UikitTest::TearDown();
  }
  std::string NameAt(LONG y) {
    LXModelIndex index;
    // Both S_FALSE, no row at that point, and E_FAIL, a point outside the view, come out as a
    // dash.
    if (m_view->HitTestIndex(POINT{10, y}, &index) != S_OK) return "-";
    return static_cast<TestModel::Node*>(index.item)->name;
  }
  // Builds the same index TestModel::Index gives for a top row, without asking the model.
  LXModelIndex Top(size_t i) { return LXModelIndex{static_cast<LONG>(i), 0, m_callback->Top(i)}; }

  CComPtr<ILXElement> m_window;
  CComPtr<ILXElement> m_other;
  CComQIPtr<ILXTreeView> m_view;
  CComPtr<ILXItemModel> m_model;
  CComPtr<TestModel> m_callback;
};

TEST_F(TreeViewTest, ExpandedRowsShowTheirChildrenAndRaiseTheirEvents) {
  auto events = Make<EventRecorder>();
  CComQIPtr<ILXEventSupporter> supporter(m_view);
  std::vector<std::string> named;
  events->onEvent = [&](DWORD, ILXElement*) {
    LXModelIndex index;
    // Relies on the recorder storing the event before it calls onEvent, so that back() is the
    // event in hand.
    ASSERT_TRUE(LXModelIndexFromData(CComQIPtr<IZRData>(events->events.back().argument), &index));
    named.push_back(static_cast<TestModel::Node*>(index.item)->name);
  };
  supporter->AddEventListener(LXE_TREE_EXPANDED, events);
  supporter->AddEventListener(LXE_TREE_COLLAPSED, events);

  EXPECT_EQ("a", NameAt(0));
  EXPECT_EQ("b", NameAt(30));
  // Three rows of 30 cover 0 to 89, so this is the last pixel of c.
  EXPECT_EQ("c", NameAt(89));
  EXPECT_EQ("-", NameAt(90));  // below the last row
  LXModelIndex index;
  // The point lies in the view but under the rows: S_FALSE, and the index comes back empty. At 500
  // it is outside the view, which is an error instead.
  EXPECT_EQ(S_FALSE, m_view->HitTestIndex(POINT{10, 95}, &index));
  EXPECT_FALSE(ModelIndexIsValid(index));
  EXPECT_EQ(E_FAIL, m_view->HitTestIndex(POINT{10, 500}, &index));

  const LXModelIndex a = Top(0);
  EXPECT_EQ(S_OK, m_view->Expand(&a));
  // Expanding an open row changes nothing and raises no event, as the count of two below confirms.
  EXPECT_EQ(S_FALSE, m_view->Expand(&a));
  // With a open the rows start at 0 for a, 30 for a0, 60 for a1 and 90 for b.
  EXPECT_EQ("a0", NameAt(30));
  EXPECT_EQ("a1", NameAt(60));
  EXPECT_EQ("b", NameAt(90));
  BOOL open = FALSE;
  EXPECT_EQ(S_OK, m_view->IsExpanded(&a, &open));
  EXPECT_TRUE(open);
  RECT rect{};
  const LXModelIndex b = Top(1);
  EXPECT_EQ(S_OK, m_view->GetIndexRect(&b, &rect));
  EXPECT_EQ(90, rect.top);
  EXPECT_EQ(120, rect.bottom);

  EXPECT_EQ(S_OK, m_view->Collapse(&a));
  EXPECT_EQ("b", NameAt(30));
  ASSERT_EQ(2u, events->events.size());
  EXPECT_EQ(LXE_TREE_EXPANDED, events->events[0].id);
  EXPECT_EQ(LXE_TREE_COLLAPSED, events->events[1].id);
  EXPECT_EQ((std::vector<std::string>{"a", "a"}), named);

  // A model set again forgets what was open.
  EXPECT_EQ(S_OK, m_view->Expand(&a));
  EXPECT_EQ(S_OK, m_view->SetModel(m_model));
  EXPECT_EQ(S_OK, m_view->IsExpanded(&a, &open));
  EXPECT_FALSE(open);
  EXPECT_EQ(S_OK, m_view->SetModel(nullptr));
  // Without a model the question itself fails, where a closed row answers S_OK and FALSE.
  EXPECT_EQ(E_FAIL, m_view->IsExpanded(&a, &open));
}

TEST_F(TreeViewTest, TheDelegatePaintsEachRowInViewWithTheHoverFlag) {
  CComPtr<ILXItemDelegate> delegate;
  ASSERT_EQ(S_OK, Util::LX::CreateObject(uikit::clsid::ItemDelegate, __uuidof(ILXItemDelegate),
                                         reinterpret_cast<void**>(&delegate)));
  auto paint = Make<PaintRecorder>();
  delegate->SetPaintCallback(paint);
  m_view->SetItemDelegate(delegate);

  // In the view's own coordinates 45 lies within b, which covers 30 to 59; the 100 shifts it to
  // where the view starts.
  sim::uikit::MouseMove(POINT{150, 100 + 45});  // over b
  HWND hwnd = nullptr;
  ASSERT_EQ(S_OK, As<ILXFrame>(m_window)->GetWindowHandle(&hwnd));
  // Rendering is what triggers the paint callbacks; the picture is not needed, so the canvas is
  // deleted at once.
  HCANVAS canvas = sim::uikit::RenderWindow(hwnd);
  DeleteCanvas(canvas);
  ASSERT_EQ(3u, paint->calls.size());
  const char* names[] = {"a", "b", "c"};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(names[i], paint->calls[i].name);
    // The whole state is compared, so a hovered row may carry no other flag.
    EXPECT_EQ(i == 1 ? kLXItemStateHover : 0u, paint->calls[i].state);
    EXPECT_EQ(static_cast<LONG>(i) * 30, paint->calls[i].rect.top);
    EXPECT_EQ(200, paint->calls[i].rect.right);
  }
  // Off the view, no row is hovered.
  sim::uikit::MouseMove(POINT{700, 150});
  paint->calls.clear();
  DeleteCanvas(sim::uikit::RenderWindow(hwnd));
  for (const auto& call : paint->calls) EXPECT_EQ(0u, call.state);
}

TEST_F(TreeViewTest, TheWheelScrollsWithinTheRowsAndTheBarShowsOnlyWhenTheyDoNotFit) {
  CComPtr<ILXScrollBar> bar = As<ILXScrollBar>(Child(m_view, u"vertScrollBar"));
  ASSERT_TRUE(bar);
  BOOL hidden = FALSE;
  bar->GetHidden(&hidden);
  // The three closed rows take 90 of the view's 150 pixels, so nothing needs scrolling yet.
  EXPECT_TRUE(hidden);
  const LXModelIndex c = Top(2);
  ASSERT_EQ(S_OK, m_view->Expand(&c));  // 23 rows: 690 pixels in a view of 150
  bar->GetHidden(&hidden);
  EXPECT_FALSE(hidden);
  RECT barRect{};
  bar->GetRect(&barRect);
  EXPECT_EQ(200, barRect.right);

  // Each row starts from the offset before it, and 120 of delta moves 44: 44, then 44 + 88 = 132,
  // then back to 88. The large deltas stop at the ends, 690 - 150 = 540 and 0.
  struct Row {
    int delta;
    LONG offset;
  } rows[] = {{-120, 44}, {-240, 132}, {120, 88}, {-12000, 540}, {12000, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.delta);
    sim::uikit::Wheel(POINT{150, 150}, row.delta);
    LONG offset = -1;
    m_view->GetScrollOffset(&offset);
    EXPECT_EQ(row.offset, offset);
  }
  m_view->ScrollTo(60);
  // An offset of 60 scrolls a and b out, so c begins at the view's top and its first child at 30.
  EXPECT_EQ("c", NameAt(0));
  EXPECT_EQ("c.", NameAt(30));
  LONG pos = 0;
  bar->GetScrollPos(&pos);
  EXPECT_EQ(60, pos);
}

TEST(LXVariantTest, SharedValuesCountTheirCopies) {
  LXVariant size;
  EXPECT_EQ(kLXVariantEmpty, LXVariantType(size));
  LXVariantSetSize(&size, SIZE{-1, 22});
  EXPECT_EQ(kLXVariantSize, LXVariantType(size));
  LXVariant copy;
  LXVariantCopy(&copy, size);
  EXPECT_EQ(size.payload, copy.payload);
  // Reads the shared count straight from memory, right behind one pointer: with a 4-byte LONG that
  // is element 2 for 8-byte pointers and element 1 for 4-byte ones. A change of the payload's
  // layout breaks this line.
  EXPECT_EQ(2, static_cast<LONG*>(size.payload)[sizeof(void*) / sizeof(LONG)]);
  LXVariantClear(&size);
  SIZE read{};
  // The copy must stay readable after the original has given up its share.
  ASSERT_TRUE(LXVariantGetSize(copy, &read));
  EXPECT_EQ(22, read.cy);
  const void* bytes = nullptr;
  size_t length = 0;
  // Asking for another type than the one held fails and does not convert.
  EXPECT_FALSE(LXVariantGetArray(copy, &bytes, &length));
  // The copy still holds the size here, so this also covers replacing one shared value by another.
  // The length of 3 leaves out the terminator.
  LXVariantSetArray(&copy, "abc", 3);
  ASSERT_TRUE(LXVariantGetArray(copy, &bytes, &length));
  EXPECT_EQ(3u, length);
  EXPECT_EQ(0, memcmp(bytes, "abc", 3));
  LXVariantClear(&copy);
  EXPECT_EQ(kLXVariantEmpty, LXVariantType(copy));
}

TEST_F(TreeViewTest, AFloatingWindowHidesWhenItLosesActivationUnlessAListenerKeepsIt) {
  auto events = Make<EventRecorder>();
  CComQIPtr<ILXEventSupporter> supporter(m_window);
  for (DWORD id : {LXE_FLOATING_HIDING, LXE_FLOATING_HIDDEN, LXE_FLOATING_SHOWN}) {
    supporter->AddEventListener(id, events);
  }
  CComQIPtr<ILXFloatingWnd> window(m_window);
  CComQIPtr<ILXFrame> frame(m_window);
  struct Row {
    const char* name;
    LONG cancel;
    bool hidden;
    std::vector<DWORD> events;
  } rows[] = {
      {"hidden", 0, true, {LXE_FLOATING_SHOWN, LXE_FLOATING_HIDING, LXE_FLOATING_HIDDEN}},
      {"kept", 1, false, {LXE_FLOATING_SHOWN, LXE_FLOATING_HIDING}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Hiding first makes each round start from a hidden window, so that showing it raises its
    // event; the events of this hiding are then cleared away.
    window->ShowFloating(FALSE, FALSE);
    events->events.clear();
    events->onEvent = [&](DWORD id, ILXElement*) {
      if (id == LXE_FLOATING_HIDING) {
        LONG start = -1;
        frame->GetAttributeInt(u"bCancelHide", &start);
        // The attribute must be 0 when the listener is called; writing 1 into it during the hiding
        // event keeps the window open.
        EXPECT_EQ(0, start);
        frame->SetAttributeInt(u"bCancelHide", row.cancel);
      }
    };
    window->ShowFloating(TRUE, FALSE);
    // The window has to be active before the click in the other window can take activation from
    // it.
    window->Activate();
    sim::uikit::Click(Center(Child(m_other, u"far")));
    BOOL hidden = FALSE;
    frame->GetHidden(&hidden);
    EXPECT_EQ(row.hidden, hidden != FALSE);
    std::vector<DWORD> ids;
    for (const auto& e : events->events) ids.push_back(e.id);
    // The order counts too: hiding comes before hidden, and a cancelled hide ends without the
    // latter.
    EXPECT_EQ(row.events, ids);
  }
  // The handler refers to locals of this test and of the loop, so it must not be called by events
  // raised later, such as during TearDown.
  events->onEvent = nullptr;
}

}  // namespace
}  // namespace uikit_test
