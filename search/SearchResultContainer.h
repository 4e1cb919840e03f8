// SearchResultContainer: the list of the search popup. It fills its frame
// "resultContainer" with rows (the local search status row, the no-match
// row, application rows, file rows by category, the separator, the store
// and web-search rows), keeps the keyboard and pointer selection, carries
// out the selected row on Enter or a click, sends the category report, and
// asks its owner through Callback to do the work.
//
// Against the letter of its first form: Up and Down pass over rows that are
// hidden, so Enter never acts on a row the user cannot see.
//
// A plain object owned by the popup; UI thread only.
#pragma once

#include <list>
#include <vector>

#include "atl/atlbase.h"
#include "core/LXListeners.h"
#include "search/ISearchResultItem.h"
#include "search/LocalSearchResult.h"
#include "search/StoreApp.h"
#include "sharedkit/ZRString.h"

class SearchResultContainer : public ISearchResultItemCallback {
 public:
  // Implemented by the popup. Texts are wide; slots 4 and 6 get an empty
  // text (the popup keeps its own search text).
  class Callback {
   public:
    virtual void OnOpenApp(DWORD appId, LPCWSTR name) = 0;
    virtual void OnOpenDesktopItem(DWORD appId, LPCWSTR name) = 0;
    virtual void OnGotoStore() = 0;
    virtual void OnOpenFile(LPCWSTR name, LPCWSTR path) = 0;
    virtual void OnShowAllLocalResults(LPCWSTR text, DWORD count) = 0;
    virtual void OnTurnOnLocalSearch() = 0;
    virtual void OnWebSearch(LPCWSTR text) = 0;
    virtual void SetResultBackground(bool withFiles) = 0;

   protected:
    ~Callback() = default;
  };

  static constexpr const char16_t* kAppLabel = u"应用";
  static constexpr const char16_t* kOtherLabel = u"其他";
  static constexpr const char16_t* kDefaultAppIcon = u"NewDesktopFrame\\Addins\\SearchTool\\app_d16.png";

  SearchResultContainer();
  ~SearchResultContainer() override;
  SearchResultContainer(const SearchResultContainer&) = delete;
  SearchResultContainer& operator=(const SearchResultContainer&) = delete;

  void OnItemHover(ISearchResultItem* row) override;
  void OnItemLeave(ISearchResultItem* row) override;

  // False when built already or a creation fails.
  bool Create(ILXElement* parent);
  void SetCallback(Callback* callback) { m_callback = callback; }
  bool ShowAppResults(const std::list<StoreApp>& apps);
  // False, nothing changed, without local search support.
  bool ShowFileResults(const std::list<StoreApp>& apps, const std::vector<LocalSearchResult>& files, DWORD total,
                       LPCWSTR text);
  bool ShowHistory(const std::vector<CZRStringW>&) { return true; }
  void OnKey(UINT key);
  int GetContentHeight();
  void Destroy();

  // For the popup and the tests.
  ILXFrame* Frame() const { return m_frame; }
  int Selection() const { return m_selection; }
  ISearchResultItem* StatusRow() const { return m_statusRow; }
  ISearchResultItem* NoMatchRow() const { return m_noMatchRow; }
  ISearchResultItem* LineRow() const { return m_lineRow; }
  ISearchResultItem* StoreRow() const { return m_storeRow; }
  ISearchResultItem* WebRow() const { return m_webRow; }

 private:
  HRESULT OnRowMessage(ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD* result, LXWORD, LXWORD);
  template <class T>
  ATL::CComPtr<ISearchResultItem> NewRow(LPCWSTR name, LONG height, RECT margins);
  ATL::CComPtr<ISearchResultItem> NewResultRow();
  void Append(ISearchResultItem* row);
  void Listen(ISearchResultItem* row);
  void Forget(ISearchResultItem* row);
  bool IsFixed(ILXElement* element) const;
  void ClearRows();
  bool AddAppRows(const std::list<StoreApp>& apps);
  bool AddFileRows(const std::vector<LocalSearchResult>& files, bool afterOtherRows);
  void ShowStatusRow(bool enabled, bool indexNotReady);
  void ShowLocalSearchAllRow(DWORD count);
  void ShowRow(ISearchResultItem* row, bool shown);
  ATL::CComPtr<ISearchResultItem> RowAt(LONG index);
  bool SelectRow(int index);
  bool UnselectRow(int index);
  void Move(int step);
  void Activate();
  void Refresh();

  CLXMessageListenerPtr<SearchResultContainer> m_listener{this};
  ATL::CComPtr<ILXFrame> m_frame;
  ATL::CComPtr<ISearchResultItem> m_lineRow;
  ATL::CComPtr<ISearchResultItem> m_storeRow;
  ATL::CComPtr<ISearchResultItem> m_webRow;
  ATL::CComPtr<ISearchResultItem> m_noMatchRow;
  ATL::CComPtr<ISearchResultItem> m_statusRow;
  int m_selection = -1;
  Callback* m_callback = nullptr;
  bool m_localEnabled = false;
  DWORD m_localCount = 0;
  bool m_localSupported = false;
};
