// The navigation search bar's coordinator: between the bar, its suggestion
// box (made on the first lookup) and the web search page (held here). A
// lookup starts the page and asks for suggestions; a reply, a moved or
// clicked word and the page's own query go to the page and to the bar.
//
// Query types handed to the page: 0 typed by the user, 1 the reply's
// recommendation, 2 the reply's keyword, 3 a clicked suggestion.
//
// UI thread only.
#pragma once

#include <string>
#include <vector>

#include "atl/atlbase.h"
#include "navigate/CSmartBox.h"
#include "navigate/NGSearchPage.h"

class CNGSearchMgr : public ISmartBoxObserver, public CNGSearchPage::INGSearchPageObserver {
 public:
  class INGSearchMgrObserver {
   public:
    // source: 1 a suggestion, 2 the page's query.
    virtual void OnWordChosen(std::u16string word, int source) = 0;
    virtual void OnSearchPageVisible(bool shown, bool clearText) = 0;

   protected:
    ~INGSearchMgrObserver() = default;
  };

  enum QueryType { kTyped = 0, kRecommended = 1, kKeyword = 2, kClicked = 3 };

  explicit CNGSearchMgr(INGSearchMgrObserver* observer) : m_observer(observer) {}
  ~CNGSearchMgr();
  CNGSearchMgr(const CNGSearchMgr&) = delete;
  CNGSearchMgr& operator=(const CNGSearchMgr&) = delete;

  // The box's parent and its place (screen coordinates); starts the page.
  bool Init(ILXFrame* ownerFrame, LONG x, LONG y);
  // The box's new place; the page follows the work area.
  bool OnWorkAreaChanged(LONG x, LONG y);
  // mode 0: a search of the typed text; else a lookup of suggestions.
  bool Search(const std::u16string& keyword, int mode);
  void ShowSmartBox(bool show);
  void ShowSearchPage(bool show);
  bool HasSearchPage() const { return m_page.IsReady(); }
  bool SendKeyToSmartBox(UINT key, const std::u16string& text);
  // Stops the page and lets go of the box and the owner frame.
  void Uninit();

  void OnAdvisedWordsDownload(int valid, std::u16string keyword, const std::u16string& resultId,
                              std::u16string recommend, const std::vector<std::u16string>& words) override;
  void OnWordSelected(const std::u16string& word, bool search) override;
  void OnQueryChanged(std::u16string query) override;
  void OnPageState(int shown, int clearText) override;

  // For the tests.
  ISmartBox* SmartBox() const { return m_box; }
  CNGSearchPage& Page() { return m_page; }
  const std::u16string& Query() const { return m_query; }
  POINT BoxPosition() const { return POINT{m_x, m_y}; }

 private:
  void ReleaseBox();

  ATL::CComPtr<ILXFrame> m_owner;
  LONG m_x = 0;
  LONG m_y = 0;
  ATL::CComPtr<ISmartBox> m_box;
  CNGSearchPage m_page;
  INGSearchMgrObserver* m_observer = nullptr;
  std::u16string m_query;
};
