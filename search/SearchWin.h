// CSearchWin: the popup under the title-bar search box. For each text it
// matches applications by name, starts the local file search when that is
// enabled, shows both in its result list and carries out what the user picks
// there (start an application or open its store page, hand the keyword to
// the store's search or to a web search, open a file, open the window of all
// local results, ask to turn local search on).
//
// Against the letter of its first form:
// - the store parameter is kept within 260 characters by cutting the keyword
//   at a character boundary before it is encoded, never inside an escape;
// - the web search opens its address only when the string bundle's prefix
//   is an http or https address;
// - it never takes the activation from the box, and a press anywhere but on
//   the popup or the box hides it.
//
// UI thread only.
#pragma once

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "atl/atlcom.h"
#include "core/LXCustomFloatingWin.h"
#include "search/AppSearchItem.h"
#include "search/SearchResultContainer.h"
#include "search/StoreApp.h"
#include "sharedkit/ZRString.h"

class CSearchLogic;

struct ISearchWin : ILXFloatingWnd {
  STDMETHOD_(BOOL, ReloadAppList)() PURE;
  STDMETHOD_(BOOL, Search)(LPCWSTR text) PURE;
  STDMETHOD_(BOOL, Refresh)() PURE;
  // x, y: the popup's top-left corner.
  STDMETHOD_(void, SetAnchorPoint)(const LONG* point) PURE;
  // The edit's key message (203): its key code goes to the list.
  STDMETHOD_(LONG, SetResultParam)(const LXMessage* message, LXWORD, LXWORD, LXWORD) PURE;
};
PANDREL_INTERFACE_ID(ISearchWin, "5454E622-8ED0-43F5-AD33-468A32BB261C")

inline constexpr CLSID CLSID_SearchWin = winapi::MakeGuid("{3FE808AE-4577-4490-A652-DC3694883C76}");

class ATL_NO_VTABLE CSearchWin : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
                                 public ATL::CComCoClass<CSearchWin, &CLSID_SearchWin>,
                                 public TLXCustomFloatingWin<ISearchWin, ILXFloatingWnd>,
                                 public SearchResultContainer::Callback {
  typedef TLXCustomFloatingWin<ISearchWin, ILXFloatingWnd> Base;

 public:
  static constexpr LONG kPopupWidth = 255;
  static constexpr LONG kExtraHeight = 12;
  static constexpr size_t kMaxAppRows = 7;
  static constexpr size_t kMaxAppRowsWithFiles = 3;
  static constexpr DWORD kAppStoreId = 200000006;
  static constexpr size_t kMaxParameter = 260;
  static constexpr UINT kTurnOnEvent = 1101;
  static constexpr const char16_t* kLayout = u"toolbar.xml|searchresult";
  static constexpr const char16_t* kBackgroundWithFiles = u"NewDesktopFrame\\Addins\\SearchTool\\resbk.lxt";
  static constexpr const char16_t* kBackgroundPlain = u"NewDesktopFrame\\Addins\\SearchTool\\resbk2.png.lxt";

  CSearchWin();
  ~CSearchWin() override;

  DECLARE_REGISTRY_ENTRIES(CSearchWin)

  BEGIN_COM_MAP(CSearchWin)
    COM_INTERFACE_ENTRY(ISearchWin)
    COM_INTERFACE_ENTRY_CHAIN(Base)
  END_COM_MAP()

  // S_FALSE (nothing built) without "SearchEdit" in the parent; E_FAIL when
  // the layout cannot be loaded.
  STDMETHODIMP Create(ILXElement* parent, DWORD flags) override;
  STDMETHODIMP OnDestroy() override;
  // A press outside the popup hides it, unless it lands on the search box,
  // whose own handlers decide.
  STDMETHODIMP HandleMessage(ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD* result,
                             LXWORD reserved) override;

  STDMETHODIMP_(BOOL) ReloadAppList() override;
  STDMETHODIMP_(BOOL) Search(LPCWSTR text) override;
  STDMETHODIMP_(BOOL) Refresh() override;
  STDMETHODIMP_(void) SetAnchorPoint(const LONG* point) override;
  STDMETHODIMP_(LONG) SetResultParam(const LXMessage* message, LXWORD, LXWORD, LXWORD) override;

  void OnOpenApp(DWORD appId, LPCWSTR name) override;
  void OnOpenDesktopItem(DWORD appId, LPCWSTR name) override;
  void OnGotoStore() override;
  void OnOpenFile(LPCWSTR name, LPCWSTR path) override;
  void OnShowAllLocalResults(LPCWSTR text, DWORD count) override;
  void OnTurnOnLocalSearch() override;
  void OnWebSearch(LPCWSTR text) override;
  void SetResultBackground(bool withFiles) override;

  static void LocalSearchCallback(LPCWSTR text, int count, void* context);
  void OnLocalSearchResult(LPCWSTR text, int count);

  // The parameters of the two store hand-offs (for the tests too).
  static std::u16string StoreSearchParameter(const std::u16string& keyword);
  // The popup's rectangle for the anchor and the list's height, kept on the
  // screen.
  static RECT PlacedRect(POINT anchor, LONG height, RECT screen);
  // Empty when the prefix is not an http or https address.
  static std::u16string WebSearchAddress(const std::u16string& prefix, const std::u16string& keyword);

  // For the tests.
  SearchResultContainer& List() { return m_list; }
  bool IsShown();
  bool Background() const { return m_background; }
  POINT Anchor() const { return POINT{m_anchor[0], m_anchor[1]}; }
  const CZRStringW& Text() const { return m_text; }

 private:
  bool ShowAppResults();
  void UpdateFileResults(const std::vector<LocalSearchResult>& files, int count);
  std::list<StoreApp> AppRows() const;
  void PlaceAndShow();
  void Hide();
  void OpenStoreSearch(const std::u16string& keyword);
  std::u16string EditText() const;
  void Teardown();

  ATL::CComPtr<ILXEdit> m_edit;
  std::unique_ptr<CSearchLogic> m_logic;
  std::vector<AppSearchItem> m_apps;
  SearchResultContainer m_list;
  LONG m_anchor[2] = {0, 0};
  CZRStringW m_text;
  bool m_background = false;
  bool m_torn = false;
};
