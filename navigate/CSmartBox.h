// The suggestion box under the navigation search bar's edit: a floating
// window with one list of suggested words. It asks the suggestion service
// for each keyword it is given, shows the words of a reply for its current
// keyword, follows Up, Down and Enter from the edit, the mouse's hover and
// click, and tells its observer (the bar's coordinator) of replies and of
// the words the user moves to or picks.
//
// Enter disarms the box: a reply that arrives later, for the same keyword,
// does not open it again until the next keyword.
//
// UI thread only.
#pragma once

#include <string>
#include <vector>

#include "atl/atlcom.h"
#include "core/LXCustomFloatingWin.h"
#include "core/LXEventListenerHelper.h"
#include "navigate/SmartBoxService.h"
#include "uikit/LXListView.h"

class ISmartBoxObserver {
 public:
  virtual void OnAdvisedWordsDownload(int valid, std::u16string keyword, const std::u16string& resultId,
                                      std::u16string recommend, const std::vector<std::u16string>& words) = 0;
  // search: false when the selection moved, true when a word was clicked.
  virtual void OnWordSelected(const std::u16string& word, bool search) = 0;

 protected:
  ~ISmartBoxObserver() = default;
};

struct ISmartBox : ILXFloatingWnd {
  // 1 for an empty keyword (kept, nothing asked), 0 when a request starts.
  STDMETHOD_(int, SetKeyword)(LPCWSTR keyword) PURE;
  STDMETHOD_(void, SetObserver)(ISmartBoxObserver* observer) PURE;
  // Up (38), Down (40) or Enter (13) from the edit, with the text the bar
  // last looked up; false while the box is hidden.
  STDMETHOD_(bool, OnKeyDown)(UINT key, LPCWSTR typed) PURE;
};
PANDREL_INTERFACE_ID(ISmartBox, "6E2B9C41-5A7D-4F3E-9B18-C4D20A7E5F93")

inline constexpr CLSID CLSID_CSmartBox = winapi::MakeGuid("{04CC7808-9B0B-4866-BB7B-A48F8FB76D69}");

class ATL_NO_VTABLE CSmartBox : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
                                public ATL::CComCoClass<CSmartBox, &CLSID_CSmartBox>,
                                public TLXCustomFloatingWin<ISmartBox, ILXFloatingWnd>,
                                public CSmartBoxService::ISmartBoxServiceObserver {
  typedef TLXCustomFloatingWin<ISmartBox, ILXFloatingWnd> Base;

 public:
  static constexpr LONG kBoxWidth = 431;
  static constexpr LONG kListWidth = 424;
  static constexpr LONG kExtraHeight = 8;
  static constexpr DWORD kListHover = 1161;
  static constexpr DWORD kListClick = 1162;

  CSmartBox();
  ~CSmartBox() override;

  DECLARE_REGISTRY_ENTRIES(CSmartBox)

  BEGIN_COM_MAP(CSmartBox)
    COM_INTERFACE_ENTRY(ISmartBox)
    COM_INTERFACE_ENTRY_CHAIN(Base)
  END_COM_MAP()

  // E_FAIL when the layout cannot be built.
  STDMETHODIMP Create(ILXElement* parent, DWORD flags) override;
  STDMETHODIMP OnDestroy() override;

  STDMETHODIMP_(int) SetKeyword(LPCWSTR keyword) override;
  STDMETHODIMP_(void) SetObserver(ISmartBoxObserver* observer) override { m_observer = observer; }
  STDMETHODIMP_(bool) OnKeyDown(UINT key, LPCWSTR typed) override;

  void OnWordListDownload(int valid, std::u16string keyword, const std::u16string& resultId, std::u16string recommend,
                          const std::vector<std::u16string>& words) override;

  // For the tests.
  ILXListView* List() const { return m_list; }
  CSmartBoxService& Service() { return m_service; }
  const std::u16string& Keyword() const { return m_keyword; }
  bool Armed() const { return m_armed; }
  bool Shown();

 private:
  bool CreateList();
  void Hide();
  std::u16string RowText(LONG row, LONG column = 0) const;
  HRESULT OnItemHover(DWORD eventId, ILXElement* sender, IUnknown* argument);
  HRESULT OnItemClick(DWORD eventId, ILXElement* sender, IUnknown* argument);

  CLXEventListenerHelper<CSmartBox> m_events{this};
  ATL::CComPtr<ILXListView> m_list;
  std::u16string m_keyword;
  CSmartBoxService m_service;
  ISmartBoxObserver* m_observer = nullptr;
  bool m_armed = true;
};

// A new suggestion box with one reference for the caller; false when it
// cannot be made.
bool CreateSmartBoxObject(ISmartBox** out);
