// LocalSearchAllWin: the top-level window that lists every local file
// result of a search in four columns (name, folder, size, date modified),
// with a search edit of its own. The list is virtual: the window keeps one
// page of at most 40 results, fetches the page that starts at a row the list
// asks for outside it, and reads the files' sizes and times four per 1 ms
// tick. The local search manager creates it (LocalSearchMgr::ShowAllWin)
// and releases it when it closes.
//
// Against the letter of its first form:
// - a page fetch that brought nothing (the service silent or gone) is not
//   tried again until the next search result arrives, so painting never
//   blocks the UI thread again and again for the wait of each row;
// - Explorer is asked to select a file only for a path without a
//   quotation mark (the parameter quotes the path); another is refused and
//   logged;
// - the shell icons the name cells show in icon mode are destroyed with the
//   page.
//
// UI thread only.
#pragma once

#include <vector>

#include "atl/atlcom.h"
#include "core/LXCustomStandardWin.h"
#include "core/LXEventListenerHelper.h"
#include "search/LocalSearchResult.h"
#include "sharedkit/ZRString.h"

struct ILocalSearchAllWin : ILXStandardWin {
  // No text (or an empty one): the empty picture, no rows, no search. A text:
  // the results of the manager's last search with that total.
  STDMETHOD(SetSearchText)(BSTR text, UINT total) PURE;
};
PANDREL_INTERFACE_ID(ILocalSearchAllWin, "720692FC-B7BC-4460-AD3A-467F85B95773")

inline constexpr CLSID CLSID_LocalSearchAllWin = winapi::MakeGuid("{92AE710C-12FB-4424-A678-688C5376A3C4}");

class ATL_NO_VTABLE LocalSearchAllWin : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
                                        public ATL::CComCoClass<LocalSearchAllWin, &CLSID_LocalSearchAllWin>,
                                        public TLXCustomStandardWin<ILocalSearchAllWin, ILXStandardWin> {
  typedef TLXCustomStandardWin<ILocalSearchAllWin, ILXStandardWin> Base;

 public:
  static constexpr UINT kSearchTimerId = 10005;
  static constexpr UINT kDetailsTimerId = 10009;
  static constexpr UINT kSearchDelayMs = 300;
  static constexpr int kDetailsPerTick = 4;
  static constexpr const char16_t* kLayout = u"toolbar.xml|localsearchallwin";
  static constexpr const char16_t* kTitle = u"搜索结果";

  LocalSearchAllWin();
  ~LocalSearchAllWin() override;

  DECLARE_REGISTRY_ENTRIES(LocalSearchAllWin)

  BEGIN_COM_MAP(LocalSearchAllWin)
    COM_INTERFACE_ENTRY(ILocalSearchAllWin)
    COM_INTERFACE_ENTRY_CHAIN(Base)
  END_COM_MAP()

  // Loads the layout and finds its six children (E_FAIL without one), then
  // sets up the list and starts the local search service.
  STDMETHODIMP Create(ILXElement* parent, DWORD flags) override;
  STDMETHODIMP OnDestroy() override;
  STDMETHODIMP HandleMessage(ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD* result,
                             LXWORD reserved) override;
  STDMETHODIMP SetSearchText(BSTR text, UINT total) override;

  // The list's cell function: 0 when it filled the cell, 1 when not.
  LONG GetItemData(LXListCell* cell);
  void OpenFile(LONG row);
  void OpenFolder(LONG row);

  // For the tests.
  int Total() const { return m_total; }
  int PageFirst() const { return m_pageFirst; }
  int PageEnd() const { return m_pageEnd; }
  int DetailsCursor() const { return m_detailsCursor; }
  const std::vector<LocalSearchResult>& Page() const { return m_page; }
  ILXListView* List() const { return m_list; }

 private:
  class CellListener;

  static void OnTimer(UINT id, void* context);
  static void OnSearchDone(LPCWSTR text, int count, void* context);
  static void OnIndexReady(void* context);

  void DoSearch();
  void ShowResults(LPCWSTR text, int total);
  void ShowEmpty();
  void SetCountText(DWORD count);
  void CreateList();
  void StartDetails();
  void LoadPageDetails();
  void RefreshVisibleRows();
  bool FetchPage(LONG offset);
  void DropIcons();
  CZRStringW EditText();
  void FormatNameCell(LXListCell* cell, const LocalSearchResult& result);
  void OpenInExplorer(const CZRStringW& path);
  CZRStringW RowPath(LONG row);
  void ClearSearchText();
  bool InsideClearButton(POINT screen);

  HRESULT OnEditNotify(DWORD eventId, ILXElement* sender, IUnknown* argument);
  HRESULT OnSearchButton(ILXElement* sender);
  HRESULT OnMenuCommand(DWORD eventId, ILXElement* sender, IUnknown* argument);
  void OnClick(POINT at);
  void OnDoubleClick(POINT at);
  void OnRightClick(POINT at);

  ATL::CComPtr<ILXEdit> m_edit;
  ATL::CComPtr<ILXListView> m_list;
  ATL::CComPtr<ILXTextElement> m_count;
  ATL::CComPtr<ILXButton> m_searchButton;
  ATL::CComPtr<ILXButton> m_clearButton;
  ATL::CComPtr<ILXImageElement> m_emptyPicture;
  ATL::CComPtr<CellListener> m_listener;
  int m_total = 0;
  int m_pageFirst = 0;
  int m_pageEnd = 0;
  std::vector<LocalSearchResult> m_page;
  bool m_researchOnEdit = true;
  int m_detailsCursor = -1;
  bool m_iconMode = false;
  // Set when a page fetch brought nothing; cleared by the next result.
  bool m_fetchFailed = false;
  std::vector<HICON> m_icons;
  ATL::CComPtr<ILXPopupMenu> m_menu;
  CLXEventListenerHelper<LocalSearchAllWin> m_events{this};
};
