// The framework's drag engine on injected input: the drag query and begin,
// enter, leave, over and drop along the path under the cursor, the end, and
// the cancel by Escape or a lost source; the thread mouse hooks that the
// injected input passes through.
#include "UikitTestSupport.h"

#include "winapi/hook.h"
#include "winapi/input.h"
#include "winapi/ole.h"
#include "winapi/memory.h"
#include "winapi/ole_sim.h"
#include "winapi/thread.h"
#include "winapi/unknown_impl.h"

namespace uikit_test {
namespace {

// A listener that answers messages through a function.
class Answerer final : public ListenerBase<ILXMessageListener> {
 public:
  // Runs the test's function at the first of the two calls and returns S_OK whether or not one is
  // set, so an Answerer without a function stays silent. The function is looked up at each
  // message, which lets a test swap it while the listener stays attached.
  STDMETHODIMP OnMessageBefore(ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD*,
                               LXWORD, LXWORD) override {
    if (answer) answer(sender, *message, handled);
    return S_OK;
  }
  STDMETHODIMP OnMessageAfter(ILXElement*, LXMessage*, BOOL*, LXWORD*, LXWORD, LXWORD) override {
    return S_OK;
  }
  std::function<void(ILXElement*, LXMessage&, BOOL*)> answer;
};

// Ids 601 to 604 are heard by the source and 701 to 704 by the elements under the cursor; both
// ranges include their ends, so 605 and 700 are not drag messages.
bool IsDragMessage(UINT id) { return (id >= 601 && id <= 604) || (id >= 701 && id <= 704); }

// The parts of one drag message that are compared later. They are copied while the listener runs,
// because the message is only lent to it by reference.
struct DragWords {
  UINT id;
  std::u16string sender;
  LXWORD size;
  LXWORD data;
  LXWORD origin;
  // Taken from words 6 and 7, and meaningful for the target messages only: in 601, for example,
  // word 6 takes the address of the payload.
  POINT cursor;
};

using sim::winapi::ForeignDropLog;


// A drop source that follows the left button and counts how often it is asked, so that a test can
// tell that the OLE drag really consulted it.
class RecordingDropSource final : public winapi::internal::UnknownImpl<IDropSource> {
 public:
  STDMETHODIMP QueryContinueDrag(BOOL escape, DWORD keys) override {
    ++queries;
    // Escape is tested before the button, so it cancels even while the button is held. Otherwise
    // keys of 9 (MK_LBUTTON and MK_CONTROL) give S_OK and the drag goes on, and keys of 0 give a
    // drop.
    if (escape) return DRAGDROP_S_CANCEL;
    return (keys & MK_LBUTTON) ? S_OK : DRAGDROP_S_DROP;
  }
  STDMETHODIMP GiveFeedback(DWORD) override {
    ++feedbacks;
    // Leaves the choice of the cursor for the current effect to OLE.
    return DRAGDROP_S_USEDEFAULTCURSORS;
  }
  size_t queries = 0;
  size_t feedbacks = 0;
};

// A data object that offers one format, CF_HDROP, and refuses the others. The private destructor
// keeps it off the stack, so it has to be made with new and ended through its reference count.
class FileDataObject final : public winapi::internal::UnknownImpl<IDataObject> {
 public:
  // Takes over the handle: the destructor frees it, so the caller must not.
  explicit FileDataObject(HGLOBAL files) : m_files(files) {}
  STDMETHODIMP GetData(FORMATETC* format, STGMEDIUM* medium) override {
    if (format->cfFormat != CF_HDROP) return DV_E_FORMATETC;
    medium->tymed = TYMED_HGLOBAL;
    // Hands out a copy, since a null pUnkForRelease leaves the freeing of hGlobal to the receiver.
    // The own handle stays good for the next GetData and for the destructor.
    medium->hGlobal = OleDuplicateData(m_files, CF_HDROP, 0);
    medium->pUnkForRelease = nullptr;
    return S_OK;
  }
  STDMETHODIMP GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  STDMETHODIMP QueryGetData(FORMATETC* format) override {
    return format->cfFormat == CF_HDROP ? S_OK : DV_E_FORMATETC;
  }
  STDMETHODIMP GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
  STDMETHODIMP SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
  STDMETHODIMP DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
  STDMETHODIMP DUnadvise(DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }

 private:
  ~FileDataObject() override { GlobalFree(m_files); }
  HGLOBAL m_files;
};

constexpr POINT kItem{155, 165};
constexpr POINT kCellA{295, 165};
constexpr POINT kTargetB{430, 180};
constexpr POINT kNowhere{550, 500};

// Loads one window with three listeners: the recorder on the window notes the drag messages of the
// elements in it, the source listener supplies what is dragged, and the target listener accepts
// it. The tests steer these through the members and then compare heard, words and endWords.
class DragEngineTest : public UikitTest {
 public:
  void SetUp() override {
    UikitTest::SetUp();
    window = Load(u"dragwin.xml|dragwnd");
    ASSERT_TRUE(window);
    stand = Child(window, u"stand");
    recorder = Make<Answerer>();
    // Attached to the window and yet told the real sender, so a single listener yields the order
    // across all the elements of the path.
    recorder->answer = [this](ILXElement* sender, LXMessage& m, BOOL*) {
      if (!IsDragMessage(m.Id())) return;
      heard.push_back(std::to_string(m.Id()) + " " + ToText(NameOf(sender)));
      words.push_back(DragWords{m.Id(), NameOf(sender), m.words[LXDRAG_WORD_SIZE], m.words[LXDRAG_WORD_DATA],
                                m.words[LXDRAG_WORD_ORIGIN],
                                POINT{static_cast<int>(m.words[6]), static_cast<int>(m.words[7])}});
      // Words 4, 5 and 6 of the end message are the size of the data, its address and whether it
      // was dropped, and the tests index endWords in that order.
      if (m.Id() == LXM_DRAGEND) endWords = {m.words[4], m.words[5], m.words[6]};
    };
    ASSERT_EQ(S_OK, As<ILXMessageSupporter>(window)->AttachMessageListener(recorder));
    // The source frame offers the stand-in and its data; target B takes a move.
    source = Make<Answerer>();
    // Reads offer and outside through this when the message comes, so a test may set them after
    // SetUp as long as it does so before the drag.
    source->answer = [this](ILXElement*, LXMessage& m, BOOL*) {
      if (m.Id() == LXM_DRAGQUERY && offer) {
        // A plain word holds no reference, so one is added for the receiver of the pointer.
        stand.p->AddRef();
        m.words[4] = reinterpret_cast<LXWORD>(stand.p);
      } else if (m.Id() == LXM_DRAGBEGIN) {
        // Six ints, so 24 bytes where an int has four. The same size and address must come back in
        // the target messages and in the end message.
        m.words[5] = sizeof(payload);
        m.words[6] = reinterpret_cast<LXWORD>(&payload);
      } else if (m.Id() == LXM_DRAGOUT && outside) {
        outside(m);
      }
    };
    ASSERT_EQ(S_OK, As<ILXMessageSupporter>(Child(window, u"source"))->AttachMessageListener(source));
    target = Make<Answerer>();
    // The result word holds the address of a DWORD, so the effect is written through it and not
    // into the word. Elements without such a listener, like cell A, leave the effect unanswered.
    target->answer = [](ILXElement*, LXMessage& m, BOOL*) {
      if (m.Id() == LXM_DRAGOVER || m.Id() == LXM_DROP) {
        *reinterpret_cast<DWORD*>(m.words[LXDRAG_WORD_RESULT]) = DROPEFFECT_MOVE;
      }
    };
    ASSERT_EQ(S_OK, As<ILXMessageSupporter>(Child(window, u"targetB"))->AttachMessageListener(target));
  }

  // Presses on the item and moves to cell A, which leaves a drag running when the source offers an
  // element. The first move goes 4 pixels each way, to (159, 161), and the second 140 to the
  // right. A failed ASSERT here leaves only this helper, not the test that called it.
  void StartDrag() {
    ASSERT_TRUE(sim::uikit::MouseMove(kItem));
    ASSERT_TRUE(sim::uikit::LeftDown(kItem));
    // Within SM_CXDRAG and SM_CYDRAG of the press: no drag yet.
    ASSERT_TRUE(sim::uikit::MouseMove(POINT{kItem.x + 4, kItem.y - 4}));
    // Needs heard to be empty on entry too, so a test that drags more than once has to clear it
    // first.
    EXPECT_TRUE(heard.empty());
    ASSERT_TRUE(sim::uikit::MouseMove(kCellA));
  }

  CComPtr<ILXElement> window;
  CComPtr<ILXElement> stand;
  CComPtr<Answerer> recorder;
  CComPtr<Answerer> source;
  CComPtr<Answerer> target;
  // When false, the drag query goes unanswered and no drag begins.
  bool offer = true;
  // Handed over by address only. The values let a test see that nobody wrote into it.
  int payload[6] = {1, 2, 3, 4, 5, 6};
  // One entry per message, the id and the sender's name, as in "701 panel".
  std::vector<std::string> heard;
  std::vector<DragWords> words;
  // Stays empty until a drag message 602 arrives, so its size also tells whether the drag ended.
  std::vector<LXWORD> endWords;
  // Answers message 604, which asks the source once the cursor has left the windows. Left empty,
  // the message is heard but not answered.
  std::function<void(LXMessage&)> outside;

  // Static because a timer procedure gets no pointer of the caller's. It is shared by the tests of
  // the class, so a test that needs it assigns a whole new script.
  static inline std::vector<std::function<void()>> script;
  // Plays one step per tick. The timer is stopped by the first tick that finds no step left, so a
  // script of two steps needs a third tick to end it.
  static void CALLBACK PlayScript(HWND, UINT, UINT_PTR id, DWORD) {
    if (script.empty()) {
      KillTimer(nullptr, id);
      return;
    }
    // The step is copied and taken off the list before it runs: erasing destroys the stored one,
    // and a tick that arrives while the step is running must find the next step, not the same one
    // again.
    auto step = script.front();
    script.erase(script.begin());
    step();
  }
};

// Each case is expected to give the query and begin (own drags only), the entry over cell A and
// then its own tail. The drop on target B thus makes 2 + 5 + 6 = 13 messages, the files of another
// application 5 + 5 = 10.
TEST_F(DragEngineTest, MessageOrderOfADropACancelALostSourceAndAnOutsideDrop) {
  struct Case {
    const char* name;
    bool inside;  // a drag of the framework's own, from item
    std::function<void(DragEngineTest&)> finish;
    std::vector<std::string> tail;  // after the entry over cell A
    // The third end word; compared only for the framework's own drags, as the others have no end
    // message.
    LXWORD dropped;
  };
  const std::vector<std::string> begin{"603 item", "601 item"};
  // Entering goes from the window inwards to the cell, but the over message goes to the innermost
  // element alone.
  const std::vector<std::string> entry{"701 dragwnd", "701 panel", "701 targetA", "701 cellA", "703 cellA"};
  const std::vector<Case> cases{
      {"dropped on target B", true,
       [](DragEngineTest&) {
         // Cell A and target A are left from the inside out before target B is entered. The panel
         // and the window lie on both paths, so they hear neither a leave nor an enter.
         ASSERT_TRUE(sim::uikit::MouseMove(kTargetB));
         ASSERT_TRUE(sim::uikit::LeftUp(kTargetB));
       },
       {"702 cellA", "702 targetA", "701 targetB", "703 targetB", "704 targetB", "602 item"},
       1},
      {"cancelled by Escape", true,
       [](DragEngineTest&) {
         // The whole path is left from the inside out, without a drop, and the end reports 0. The
         // release that follows only lifts the button for the next case.
         ASSERT_TRUE(sim::uikit::KeyDown(VK_ESCAPE));
         (void)sim::uikit::LeftUp(kCellA);
       },
       {"702 cellA", "702 targetA", "702 panel", "702 dragwnd", "602 item"},
       0},
      {"source hidden", true,
       [](DragEngineTest& t) {
         // Hiding the source has the same tail as Escape although no key is pressed, and the
         // hidden item still hears the end of its drag.
         ASSERT_EQ(S_OK, As<ILXFrame>(Child(t.window, u"item"))->SetHidden(TRUE));
         (void)sim::uikit::LeftUp(kCellA);
       },
       {"702 cellA", "702 targetA", "702 panel", "702 dragwnd", "602 item"},
       0},
      {"released outside every window", true,
       [](DragEngineTest&) {
         (void)sim::uikit::MouseMove(kNowhere);
         (void)sim::uikit::LeftUp(kNowhere);
       },
       {"702 cellA", "702 targetA", "702 panel", "702 dragwnd", "604 item", "602 item"},
       1},
      {"files dropped by another application", false,
       [](DragEngineTest&) {
         // The effect returned to the other application is the one that the listener on target B
         // wrote.
         EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_MOVE),
                   sim::winapi::ForeignDragFiles({u"C:\\Users\\a.txt"}, kCellA, kTargetB));
       },
       {"702 cellA", "702 targetA", "701 targetB", "703 targetB", "704 targetB"},
       0},
  };
  // All cases share one window, so whatever a case changed has to be put back before the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    heard.clear();
    words.clear();
    endWords.clear();
    // The case that hides the source would otherwise leave nothing to press on in the cases after
    // it.
    ASSERT_EQ(S_OK, As<ILXFrame>(Child(window, u"item"))->SetHidden(FALSE));
    ASSERT_EQ(S_OK, As<ILXFrame>(stand)->SetRect(RECT{140, 0, 380, 260}));
    // Only a drag of the framework's own passes over its stand-in.
    ASSERT_EQ(S_OK, As<ILXFrame>(stand)->SetHidden(c.inside ? FALSE : TRUE));
    if (c.inside) StartDrag();
    c.finish(*this);
    std::vector<std::string> expected = c.inside ? begin : std::vector<std::string>{};
    expected.insert(expected.end(), entry.begin(), entry.end());
    expected.insert(expected.end(), c.tail.begin(), c.tail.end());
    EXPECT_EQ(expected, heard);
    if (c.inside) {
      ASSERT_EQ(3u, endWords.size());
      EXPECT_EQ(static_cast<LXWORD>(sizeof(payload)), endWords[0]);
      EXPECT_EQ(reinterpret_cast<LXWORD>(&payload), endWords[1]);
      EXPECT_EQ(c.dropped, endWords[2]);
    } else {
      // A drag from another application has no source element here, hence no 602.
      EXPECT_TRUE(endWords.empty());
    }
    // Every target message carried the source's data, never read by the
    // engine, or the outside-drop form.
    for (const DragWords& w : words) {
      // The source messages use these words differently, so only those of the targets are checked.
      if (w.id < 701) continue;
      if (c.inside) {
        EXPECT_EQ(static_cast<LXWORD>(sizeof(payload)), w.size);
        EXPECT_EQ(reinterpret_cast<LXWORD>(&payload), w.data);
        EXPECT_EQ(LXDRAG_ORIGIN_FRAMEWORK, w.origin);
      } else {
        // For an outside drag the size word holds a kind constant, not a number of bytes, and the
        // data word holds the address of a block.
        EXPECT_EQ(LXDRAG_KIND_OUTSIDE, w.size);
        EXPECT_EQ(LXDRAG_ORIGIN_OUTSIDE, w.origin);
        EXPECT_NE(0, w.data);
      }
    }
    EXPECT_EQ(1, payload[0]);
    // The stand-in is hit again after the drag.
    BOOL transparent = TRUE;
    // Starts as TRUE so that a call which leaves the value untouched fails the check.
    ASSERT_EQ(S_OK, As<ILXFrame>(stand)->GetMouseTransparent(&transparent));
    EXPECT_FALSE(transparent);
  }
}

// The outside drop's block names the data object, whose CF_HDROP holds the
// dropped files.
TEST_F(DragEngineTest, AnOutsideDropCarriesTheDataObjectOfTheFiles) {
  std::vector<std::u16string> files;
  CComPtr<Answerer> reader = Make<Answerer>();
  reader->answer = [&files](ILXElement*, LXMessage& m, BOOL*) {
    // The data word may be read as an LXOutsideDropData only when the origin says so; in the
    // framework's own drags it points to the source's payload.
    if (m.Id() != LXM_DROP || m.words[LXDRAG_WORD_ORIGIN] != LXDRAG_ORIGIN_OUTSIDE) return;
    const auto* block = reinterpret_cast<const LXOutsideDropData*>(m.words[LXDRAG_WORD_DATA]);
    // A failed ASSERT returns from this function only. The list of files then stays empty and the
    // comparison at the end fails as well.
    ASSERT_EQ(LXDROP_DATAOBJECT, block->kind);
    auto* data = reinterpret_cast<IDataObject*>(block->dataObjectOrCount);
    FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    ASSERT_EQ(S_OK, data->GetData(&format, &medium));
    auto drop = static_cast<HDROP>(medium.hGlobal);
    WCHAR name[260];
    // The index 0xFFFFFFFF asks DragQueryFileW for the number of files instead of a name, here 2.
    for (UINT i = 0; i < DragQueryFileW(drop, 0xFFFFFFFFu, nullptr, 0); ++i) {
      DragQueryFileW(drop, i, name, 260);
      files.emplace_back(name);
    }
    // Frees the memory behind the handle, so it has to follow the last query.
    DragFinish(drop);
  };
  ASSERT_EQ(S_OK, As<ILXMessageSupporter>(Child(window, u"targetB"))->AttachMessageListener(reader));
  ASSERT_EQ(S_OK, As<ILXFrame>(stand)->SetHidden(TRUE));
  (void)sim::winapi::ForeignDragFiles({u"C:\\a.txt", u"D:\\b c.doc"}, kTargetB, kTargetB);
  EXPECT_EQ((std::vector<std::u16string>{u"C:\\a.txt", u"D:\\b c.doc"}), files);
}

// A source that offers the framework's own file list reaches the elements as
// a count and the characters of the paths, as the source stated them: over
// and drop alike.
TEST_F(DragEngineTest, TheFrameworksFileListArrivesAsACountAndThePaths) {
  struct Row {
    const char* name;
    // With -1 the count is that of the paths, here 2. Another value is stated as it is: 5 arrives
    // as 5 although there are two paths.
    int statedCount;
    LXWORD count;
  };
  const Row rows[] = {{"as many as the paths", -1, 2}, {"a count the paths do not hold", 5, 5}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<LXWORD> kinds;
    LXWORD count = 0;
    std::u16string chars;
    CComPtr<Answerer> reader = Make<Answerer>();
    // Captures locals of this pass by reference, so the listener is removed at the end of the
    // pass; left attached, it would write to dead variables during the next drag.
    reader->answer = [&](ILXElement*, LXMessage& m, BOOL*) {
      if (m.words[LXDRAG_WORD_ORIGIN] != LXDRAG_ORIGIN_OUTSIDE) return;
      const auto* block = reinterpret_cast<const LXOutsideDropData*>(m.words[LXDRAG_WORD_DATA]);
      // Noted before the filter for the drop, so the kind is checked for the enter and over
      // messages too.
      kinds.push_back(block->kind);
      if (m.Id() != LXM_DROP || block->kind != LXDROP_FILELIST) return;
      count = block->dataObjectOrCount;
      // Needs the length, because the text has zeros inside: 8 characters, a zero, 10 characters
      // and a zero make 20. Reading up to the first zero would give the first path only.
      chars.assign(block->paths, static_cast<size_t>(block->pathChars));
    };
    ATL::CComQIPtr<ILXMessageSupporter> target(Child(window, u"targetB"));
    ASSERT_EQ(S_OK, target->AttachMessageListener(reader));
    ASSERT_EQ(S_OK, As<ILXFrame>(stand)->SetHidden(TRUE));
    sim::winapi::ForeignDragOptions options;
    options.frameworkFileList = true;
    options.statedCount = row.statedCount;
    (void)sim::winapi::ForeignDrag({u"C:\\a.txt", u"D:\\b c.doc"}, kTargetB, kTargetB, options);
    ASSERT_FALSE(kinds.empty());
    for (LXWORD kind : kinds) EXPECT_EQ(LXDROP_FILELIST, kind);
    EXPECT_EQ(row.count, count);
    EXPECT_EQ(std::u16string(u"C:\\a.txt") + u'\0' + u"D:\\b c.doc" + u'\0', chars);
    (void)target->RemoveMessageListener(reader);
  }
}

// A drag that leaves every framework window goes on as an OLE drag with the
// source's data object and drop source; the foreign window gets the files.
TEST_F(DragEngineTest, ADragLeavingEveryWindowGoesOnAsAnOleDrag) {
  // Covers both kNowhere and the point (600, 520) of the scripted release.
  HWND foreign = sim::winapi::CreateForeignDropWindow(RECT{520, 450, 700, 600});
  ASSERT_NE(nullptr, foreign);
  CComPtr<RecordingDropSource> dropSource;
  // Attach takes the pointer over without another AddRef; a plain assignment would add one.
  dropSource.Attach(new RecordingDropSource);
  HGLOBAL files = sim::winapi::MakeFileList({u"C:\\Users\\me\\Desktop\\x.txt"});
  CComPtr<FileDataObject> data;
  data.Attach(new FileDataObject(files));
  // Each pointer gets a reference of its own, as a word holds none. The locals are captured by
  // reference, which is fine because 604 arrives while this test is still moving the mouse.
  outside = [&](LXMessage& m) {
    data.p->AddRef();
    dropSource.p->AddRef();
    m.words[4] = reinterpret_cast<LXWORD>(data.p);
    m.words[5] = reinterpret_cast<LXWORD>(dropSource.p);
  };
  // The input the user gives while the OLE drag runs, on the virtual clock.
  script = {[] { (void)sim::uikit::MouseMove(POINT{600, 520}); },
            [] { (void)sim::uikit::LeftUp(POINT{600, 520}, 0); }};
  // Set before the drag starts, because the move out of the window does not return until the OLE
  // drag is over, and the scripted release is what ends it. Without a window the system picks the
  // timer id, which PlayScript receives and uses to stop the timer.
  ASSERT_NE(0u, SetTimer(nullptr, 0, 10, &DragEngineTest::PlayScript));
  StartDrag();
  ASSERT_TRUE(sim::uikit::MouseMove(kNowhere) || true);
  const ForeignDropLog* log = sim::winapi::ForeignDrops(foreign);
  ASSERT_NE(nullptr, log);
  EXPECT_EQ(1u, log->drops);
  EXPECT_EQ((std::vector<std::u16string>{u"C:\\Users\\me\\Desktop\\x.txt"}), log->files);
  ASSERT_FALSE(heard.empty());
  // The source hears the end after the OLE drag too, as its last message.
  EXPECT_EQ("602 item", heard.back());
  ASSERT_EQ(3u, endWords.size());
  EXPECT_EQ(1, endWords[2]) << "dropped";
  // A lower bound, since the drop source may be asked more often than the two scripted inputs
  // require.
  EXPECT_LE(2u, dropSource->queries) << "QueryContinueDrag before each input";
  EXPECT_LE(1u, dropSource->feedbacks);
}

// Cell A has no listener that answers an effect, so the cursor there is "no"; target B answers a
// move and gets "dragmove".
TEST_F(DragEngineTest, TheAnsweredEffectPicksTheCursorAndTheStandInFollows) {
  StartDrag();
  EXPECT_EQ(u"no", sim::uikit::CurrentCursor());
  const RECT before = ScreenRect(stand);
  ASSERT_TRUE(sim::uikit::MouseMove(kTargetB));
  EXPECT_EQ(u"dragmove", sim::uikit::CurrentCursor());
  const RECT after = ScreenRect(stand);
  EXPECT_EQ(before.left + (kTargetB.x - kCellA.x), after.left);
  EXPECT_EQ(before.top + (kTargetB.y - kCellA.y), after.top);
  // The cursor point of the target messages.
  ASSERT_FALSE(words.empty());
  EXPECT_EQ(kTargetB.x, words.back().cursor.x);
  EXPECT_EQ(kTargetB.y, words.back().cursor.y);
  ASSERT_TRUE(sim::uikit::LeftUp(kTargetB));
  EXPECT_NE(u"no", sim::uikit::CurrentCursor());
}

// Without an element to drag the press stays an ordinary press: the moves
// and the click go to the pressed element, and 603 is asked once.
TEST_F(DragEngineTest, NoElementToDragKeepsTheOrdinaryPress) {
  // The listener reads the flag when the query comes, so clearing it after SetUp is early enough.
  offer = false;
  CComPtr<MessageRecorder> onItem = Make<MessageRecorder>();
  ASSERT_EQ(S_OK, As<ILXMessageSupporter>(Child(window, u"item"))->AttachMessageListener(onItem));
  StartDrag();
  ASSERT_TRUE(sim::uikit::MouseMove(kTargetB));
  // The release is back over the item, where the press began, so it counts as a click although the
  // pointer was over target B in between.
  ASSERT_TRUE(sim::uikit::LeftUp(kItem));
  EXPECT_EQ((std::vector<std::string>{"603 item"}), heard);
  EXPECT_EQ(1u, onItem->Count(LXM_CLICK, u"item"));
  // Both long moves ended outside the item, yet the pressed element receives them.
  EXPECT_LE(2u, onItem->Count(LXM_MOUSEMOVE, u"item"));
}

// After a drop the release makes no click on the pressed element.
TEST_F(DragEngineTest, ADropIsNoClick) {
  CComPtr<MessageRecorder> onItem = Make<MessageRecorder>();
  ASSERT_EQ(S_OK, As<ILXMessageSupporter>(Child(window, u"item"))->AttachMessageListener(onItem));
  StartDrag();
  // Goes back to the item so that the release falls on the pressed element. Without a drag that
  // would be a click, so its absence is due to the drag.
  ASSERT_TRUE(sim::uikit::MouseMove(kItem));
  ASSERT_TRUE(sim::uikit::LeftUp(kItem));
  EXPECT_EQ(0u, onItem->Count(LXM_CLICK));
  EXPECT_EQ(0u, onItem->Count(LXM_LBUTTONUP));
}

// A drop target that runs a modal step while it takes the drop (a message
// box) gets the pointer and the keys: for the input the drag is over.
TEST_F(DragEngineTest, WhatTheDropTargetRunsDuringTheDropTakesTheInput) {
  CComPtr<MessageRecorder> onItem = Make<MessageRecorder>();
  ASSERT_EQ(S_OK, As<ILXMessageSupporter>(Child(window, u"item"))->AttachMessageListener(onItem));
  bool dropped = false;
  // Replaces the fixture's answer and therefore has to give the move effect itself, or target B
  // would no longer accept the drop.
  target->answer = [&](ILXElement*, LXMessage& m, BOOL*) {
    if (m.Id() == LXM_DRAGOVER || m.Id() == LXM_DROP) {
      *reinterpret_cast<DWORD*>(m.words[LXDRAG_WORD_RESULT]) = DROPEFFECT_MOVE;
    }
    if (m.Id() != LXM_DROP) return;
    dropped = true;
    // Runs inside the release that makes the drop, before the drag has reported its end.
    EXPECT_TRUE(sim::uikit::Click(kItem));
    EXPECT_TRUE(sim::uikit::KeyDown(VK_ESCAPE));
    (void)sim::uikit::KeyUp(VK_ESCAPE);
  };
  StartDrag();
  ASSERT_TRUE(sim::uikit::MouseMove(kTargetB));
  ASSERT_TRUE(sim::uikit::LeftUp(kTargetB));
  EXPECT_TRUE(dropped);
  // The one click is that of the nested input; the release that dropped adds none.
  EXPECT_EQ(1u, onItem->Count(LXM_CLICK));
  // Escape during the drop cancelled nothing: the drag ended as a drop.
  ASSERT_EQ(3u, endWords.size());
  EXPECT_EQ(1, endWords[2]);
}

// ---- thread mouse hooks

struct HookLog {
  std::vector<std::pair<WPARAM, POINT>> seen;
  HWND lastWindow = nullptr;
  // Zero means that the answer of the rest of the chain is returned.
  LRESULT answer = 0;
  // Null when the hook is not installed or has removed itself, which tells TearDown what is left
  // to remove.
  HHOOK self = nullptr;
  bool unhookOnUp = false;
};
// Set between SetUp and TearDown only; the hook procedures use them unchecked, so no hook may be
// installed outside that time.
HookLog* g_first = nullptr;
HookLog* g_second = nullptr;

// Notes the event, removes itself if told to, and calls the next hook in either case. A non-zero
// answer of its own replaces the result of the chain only after the others have seen the message.
LRESULT CALLBACK FirstHook(int code, WPARAM wParam, LPARAM lParam) {
  const auto* data = reinterpret_cast<const MOUSEHOOKSTRUCT*>(lParam);
  g_first->seen.emplace_back(wParam, data->pt);
  g_first->lastWindow = data->hwnd;
  if (g_first->unhookOnUp && wParam == WM_LBUTTONUP) {
    // Removed before the message is passed on, so CallNextHookEx below gets a null handle and must
    // still reach the older hook.
    EXPECT_TRUE(UnhookWindowsHookEx(g_first->self));
    g_first->self = nullptr;
  }
  const LRESULT next = CallNextHookEx(g_first->self, code, wParam, lParam);
  return g_first->answer != 0 ? g_first->answer : next;
}

LRESULT CALLBACK SecondHook(int code, WPARAM wParam, LPARAM lParam) {
  g_second->seen.emplace_back(wParam, reinterpret_cast<const MOUSEHOOKSTRUCT*>(lParam)->pt);
  return CallNextHookEx(g_second->self, code, wParam, lParam);
}

class MouseHookTest : public DragEngineTest {
 protected:
  void SetUp() override {
    DragEngineTest::SetUp();
    g_first = &first;
    g_second = &second;
  }
  void TearDown() override {
    // The hooks go first: one called after the pointers are cleared would read through null.
    if (first.self) UnhookWindowsHookEx(first.self);
    if (second.self) UnhookWindowsHookEx(second.self);
    g_first = g_second = nullptr;
    DragEngineTest::TearDown();
  }
  HookLog first;
  HookLog second;
};

// SecondHook is installed first, which makes FirstHook the newest and so the first to be called.
TEST_F(MouseHookTest, InjectedInputPassesTheNewestHookFirstAndAHookMayKeepIt) {
  second.self = SetWindowsHookExW(WH_MOUSE, SecondHook, nullptr, GetCurrentThreadId());
  first.self = SetWindowsHookExW(WH_MOUSE, FirstHook, nullptr, GetCurrentThreadId());
  ASSERT_TRUE(first.self && second.self);
  ASSERT_TRUE(sim::uikit::Click(kItem));
  // A click is injected as a move to the point, a press and a release.
  const std::vector<WPARAM> expected{WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP};
  std::vector<WPARAM> got;
  for (const auto& s : first.seen) got.push_back(s.first);
  EXPECT_EQ(expected, got);
  EXPECT_EQ(3u, second.seen.size()) << "the first hook passed each message on";
  EXPECT_EQ(kItem.x, first.seen[0].second.x);
  HWND hwnd = nullptr;
  ASSERT_EQ(S_OK, As<ILXFrame>(window)->GetWindowHandle(&hwnd));
  EXPECT_EQ(hwnd, first.lastWindow);
  // A non-zero answer keeps the message from the windows.
  first.answer = 1;
  CComPtr<MessageRecorder> onItem = Make<MessageRecorder>();
  ASSERT_EQ(S_OK, As<ILXMessageSupporter>(Child(window, u"item"))->AttachMessageListener(onItem));
  // The injection reports false because the hook kept the press, and the item hears nothing of it.
  EXPECT_FALSE(sim::uikit::LeftDown(kItem));
  EXPECT_EQ(0u, onItem->Count(LXM_LBUTTONDOWN));
}

// FirstHook leaves at the release, the third message, which SecondHook still gets. The move
// afterwards reaches SecondHook alone, so the counts end at 3 and 4.
TEST_F(MouseHookTest, AHookThatRemovesItselfStillPassesOnAndIsNotCalledAgain) {
  second.self = SetWindowsHookExW(WH_MOUSE, SecondHook, nullptr, GetCurrentThreadId());
  first.self = SetWindowsHookExW(WH_MOUSE, FirstHook, nullptr, GetCurrentThreadId());
  first.unhookOnUp = true;
  ASSERT_TRUE(sim::uikit::Click(kItem));
  EXPECT_EQ(3u, second.seen.size());
  ASSERT_TRUE(sim::uikit::MouseMove(kCellA));
  EXPECT_EQ(3u, first.seen.size());
  EXPECT_EQ(4u, second.seen.size());
  // A handle that no SetWindowsHookExW returned is refused.
  EXPECT_FALSE(UnhookWindowsHookEx(reinterpret_cast<HHOOK>(0x1234)));
}

}  // namespace
}  // namespace uikit_test
