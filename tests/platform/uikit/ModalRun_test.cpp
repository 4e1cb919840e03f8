// A popup's modal run: ended by EndModal, by its close, or on the virtual
// clock when nothing is left to run; the sim hook acts while it lasts.
#include <gtest/gtest.h>

#include "UikitTestSupport.h"
#include "sharedkit/sharedkit_sim.h"
#include "winapi/dispatch.h"

namespace {

using uikit_test::UikitTest;

class ModalRunTest : public UikitTest {};

TEST_F(ModalRunTest, TheRunEndsAsTheWindowIsEndedOrClosed) {
  struct Row {
    const char* what;
    std::function<void(ILXPopupWin*)> during;
    LONG result;
    bool destroyed;
  };
  const Row rows[] = {
      {"EndModal", [](ILXPopupWin* w) { EXPECT_EQ(w->EndModal(5), S_OK); }, 5, true},
      {"close", [](ILXPopupWin* w) { (void)w->Close(); }, 0, true},
      {"a click that ends it", nullptr, 9, true},
      {"nothing left to run", [](ILXPopupWin*) {}, 0, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    CComPtr<ILXElement> window = Load(u"testwin.xml|mainwnd");
    CComQIPtr<ILXPopupWin> popup(window);
    ASSERT_TRUE(popup);
    int hooked = 0;
    sim::uikit::SetModalHook([&](ILXElement* running) {
      ++hooked;
      EXPECT_EQ(running, window.p);
      CComQIPtr<ILXPopupWin> w(running);
      if (row.during) {
        row.during(w);
      } else {
        // A posted message that ends the run when the loop dispatches it.
        winapi::internal::PostUiTask([w] { (void)w->EndModal(9); });
      }
    });
    sim::sharedkit::ClearLog();
    LONG result = -1;
    ASSERT_EQ(popup->RunModal(0, &result), S_OK);
    EXPECT_EQ(hooked, 1);
    EXPECT_EQ(result, row.result);
    // A destroyed window element answers no child any more.
    CComPtr<ILXElement> child;
    EXPECT_EQ(FAILED(window->GetChildElementByName(u"panel", &child)), row.destroyed);
    if (!row.destroyed) {
      bool logged = false;
      for (const auto& record : sim::sharedkit::LoggedRecords()) logged |= record.text.find(u"modal run") != std::u16string::npos;
      EXPECT_TRUE(logged);
      (void)window->Destroy();
    }
  }
  sim::uikit::SetModalHook(nullptr);
}

TEST_F(ModalRunTest, ARunDoesNotNest) {
  CComPtr<ILXElement> window = Load(u"testwin.xml|mainwnd");
  CComQIPtr<ILXPopupWin> popup(window);
  HRESULT inner = S_OK;
  sim::uikit::SetModalHook([&](ILXElement*) {
    LONG result = 0;
    inner = popup->RunModal(0, &result);
    (void)popup->EndModal(1);
  });
  LONG result = 0;
  ASSERT_EQ(popup->RunModal(0, &result), S_OK);
  EXPECT_EQ(inner, E_FAIL);
  EXPECT_EQ(result, 1);
  // A destroyed window runs no more.
  EXPECT_EQ(popup->RunModal(0, &result), E_FAIL);
  sim::uikit::SetModalHook(nullptr);
}

}  // namespace
