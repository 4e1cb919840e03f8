/*
 * Passes calls from the search bar down to the suggestion box and the web page, and their
 * callbacks back up to the bar. Search starts the page in both modes, then either hands it the
 * typed text at once or gives the keyword to the box, whose reply arrives in
 * OnAdvisedWordsDownload. Init has to come before a lookup, since the box is created under the
 * owner frame stored there.
 */
#include "navigate/NGSearchMgr.h"

#include "core/Log.h"
#include "winapi/window.h"

namespace {

constexpr LPCWSTR kFile = u"NGSearchMgr.cpp";
constexpr LPCWSTR kTag = u"NavigateKeyword";

}  // namespace

CNGSearchMgr::~CNGSearchMgr() {
  ReleaseBox();
  m_owner.Release();
}

// The observer is cleared before Destroy, so the box cannot call back into a manager that is
// letting go of it. Without a box this does nothing, so the destructor can run it again after
// Uninit.
void CNGSearchMgr::ReleaseBox() {
  if (!m_box) return;
  m_box->SetObserver(nullptr);
  (void)m_box->Destroy();
  m_box.Release();
}

bool CNGSearchMgr::Init(ILXFrame* ownerFrame, LONG x, LONG y) {
  m_owner = ownerFrame;
  m_x = x;
  m_y = y;
  (void)m_page.Init(this);
  return true;
}

bool CNGSearchMgr::OnWorkAreaChanged(LONG x, LONG y) {
  // Kept even while there is no box: Search places a box made later by these values.
  m_x = x;
  m_y = y;
  if (m_box) (void)m_box->SetPosition(x, y);
  m_page.MoveTo();
  return true;
}

bool CNGSearchMgr::Search(const std::u16string& keyword, int mode) {
  LogWrite(kFile, __LINE__, u"CNGSearchMgr::Search", 3, kTag, u"keyword:%s", keyword.c_str());
  (void)m_page.BeginSearch(keyword);
  if (mode == kTyped) {
    m_query = keyword;
    (void)m_page.SetQuery(m_query, u"", kTyped);
    return true;
  }
  // The box is stored only once Create has succeeded. After a failure m_box stays null and the
  // next lookup tries again.
  if (!m_box) {
    ATL::CComPtr<ISmartBox> box;
    if (CreateSmartBoxObject(&box) && SUCCEEDED(box->Create(m_owner, 0))) {
      (void)box->SetPosition(m_x, m_y);
      box->SetObserver(this);
      m_box = box;
    } else if (box) {
      (void)box->Destroy();
    }
  }
  if (m_box) (void)m_box->SetKeyword(keyword.c_str());
  return true;
}

void CNGSearchMgr::ShowSmartBox(bool show) {
  if (!m_box) return;
  (void)m_box->ShowFloating(show ? TRUE : FALSE, TRUE);
  if (!show) (void)m_box->SetKeyword(u"");
}

void CNGSearchMgr::ShowSearchPage(bool show) { m_page.Show(show); }

bool CNGSearchMgr::SendKeyToSmartBox(UINT key, const std::u16string& text) {
  return m_box && m_box->OnKeyDown(key, text.c_str());
}

void CNGSearchMgr::Uninit() {
  (void)m_page.Uninit();
  // The owner frame holds this manager: its reference goes here, not later.
  ReleaseBox();
  m_owner.Release();
}

void CNGSearchMgr::OnAdvisedWordsDownload(int, std::u16string keyword, const std::u16string& resultId,
                                          std::u16string recommend, const std::vector<std::u16string>&) {
  LogWriteText(kFile, __LINE__, u"CNGSearchMgr::OnAdvisedWordsDownload", 3, u"Navigate", u"OnAdvisedWordsDownload");
  // Decided before the next line moves the text out of recommend.
  const QueryType type = recommend.empty() ? kKeyword : kRecommended;
  m_query = recommend.empty() ? std::move(keyword) : std::move(recommend);
  LogWrite(kFile, __LINE__, u"CNGSearchMgr::OnAdvisedWordsDownload", 3, kTag,
           u"OnAdvisedWordsDownload, query:%s, searchtype:%d", m_query.c_str(), static_cast<int>(type));
  (void)m_page.SetQuery(m_query, resultId, type);
}

void CNGSearchMgr::OnWordSelected(const std::u16string& word, bool search) {
  LogWrite(kFile, __LINE__, u"CNGSearchMgr::OnWordSelected", 3, kTag, u"OnWordSelected:%s", word.c_str());
  if (m_observer) m_observer->OnWordChosen(word, 1);
  if (search) (void)m_page.SetQuery(word, u"", kClicked);
}

void CNGSearchMgr::OnQueryChanged(std::u16string query) {
  if (m_observer) m_observer->OnWordChosen(std::move(query), 2);
}

void CNGSearchMgr::OnPageState(int shown, int clearText) {
  if (m_box) (void)m_box->BringToTop();
  if (m_observer) m_observer->OnSearchPageVisible(shown != 0, clearText != 0);
}
