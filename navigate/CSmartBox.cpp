/*
 * Runs a floating list of suggested words from keyword to pick. SetKeyword stores the keyword and
 * starts a request; the service answers through OnWordListDownload, which fills, sizes and shows
 * the list or hides it when there are no words. Keys, hover and clicks then act on that list, and
 * moves and clicks go to the observer as words. The stored keyword and the armed flag decide
 * whether a reply still counts.
 */
#include "navigate/CSmartBox.h"

#include "core/ConfigString.h"
#include "core/LXElementCreate.h"
#include "core/Log.h"
#include "sharedkit/ZRData.h"
#include "navigate/SmartBoxReply.h"
#include "sharedkit/ZRBSTR.h"

OBJECT_ENTRY_AUTO(CLSID_CSmartBox, CSmartBox)

namespace {

constexpr LPCWSTR kFile = u"CSmartBox.cpp";
constexpr LPCWSTR kTag = u"NavigateKeyword";
constexpr UINT kEnter = 13;
constexpr UINT kUp = 38;
constexpr UINT kDown = 40;
constexpr DWORD kListOption = 8;

// Answers -1 both when the argument carries no such value and when the value is -1, so callers
// treat -1 as no row.
LONG IntOf(IUnknown* argument, LPCWSTR name) {
  ATL::CComQIPtr<IZRData> data(argument);
  LONG value = -1;
  if (!data || FAILED(data->GetInt(name, &value))) return -1;
  return value;
}

}  // namespace

bool CreateSmartBoxObject(ISmartBox** out) {
  if (!out) return false;
  *out = nullptr;
  ATL::CComObject<CSmartBox>* made = nullptr;
  if (FAILED(ATL::CComObject<CSmartBox>::CreateInstance(&made)) || !made) return false;
  // CreateInstance returns an object with no references; this one becomes the caller's.
  made->AddRef();
  *out = made;
  return true;
}

CSmartBox::CSmartBox() = default;

CSmartBox::~CSmartBox() {
  // Repeats the detaching of OnDestroy for a box that goes without it; the observer is cleared
  // before the requests are cancelled.
  m_service.SetObserver(nullptr);
  m_service.CancelAll();
}

STDMETHODIMP CSmartBox::Create(ILXElement* parent, DWORD flags) {
  (void)Base::Create(parent, flags);
  const CZRStringW layout = Util::GetXtmlPrefix() + u"navigatescreen.xml|smartbox";
  if (FAILED(InitLXElementByXtml(layout, ThisElement(), parent, nullptr, 0))) {
    LogWriteText(kFile, __LINE__, u"CSmartBox::Create", 2, kTag, u"the suggestion box's layout cannot be loaded");
    return E_FAIL;
  }
  (void)SetOption(1, 0);
  Hide();
  (void)CreateList();
  // Registered last, so replies come in only after the attempt to build the list. A missing list
  // does not fail Create; the other methods check m_list instead.
  m_service.SetObserver(this);
  return S_OK;
}

bool CSmartBox::CreateList() {
  ATL::CComPtr<ILXListView> list;
  if (FAILED(Util::LX::CreateObject(uikit::clsid::ListView, __uuidof(ILXListView), reinterpret_cast<void**>(&list))) ||
      !list || FAILED(list->Create(ThisElement(), 0))) {
    return false;
  }
  (void)list->SetName(u"wordlistview");
  (void)list->SetPosition(3, 0);
  ATL::CComPtr<ILXImage> hover;
  if (Util::CreateLXImageObject(&hover)) {
    (void)hover->LoadFromFile(
        Util::GetResPrefix() + u"NewDesktopFrame\\Addins\\NavigateScreen\\smartbox_hover.png.lxt");
    (void)list->SetSelectedBackground(hover);
  }
  (void)list->SetOption(kListOption, 1);
  (void)list->InsertColumn(-1, 100, u"");
  (void)list->SetItemCount(1);
  (void)list->SetItemText(0, 0, u"123");
  // The height is read while the list holds one row with text; the first reply with words replaces
  // that row and the size set here.
  LONG rowHeight = 0;
  (void)list->GetRowHeight(&rowHeight);
  (void)list->SetSize(420, rowHeight + 20);
  (void)list->SetHeaderHidden(TRUE);
  (void)m_events.AddEventListener(list, kListClick, &CSmartBox::OnItemClick);
  (void)m_events.AddEventListener(list, kListHover, &CSmartBox::OnItemHover);
  // Set only at the end, so a list whose creation failed is not seen by the other methods.
  m_list = list;
  return true;
}

STDMETHODIMP CSmartBox::OnDestroy() {
  m_service.SetObserver(nullptr);
  m_service.CancelAll();
  m_events.RemoveAll();
  m_list.Release();
  return Base::OnDestroy();
}

void CSmartBox::Hide() { (void)ShowFloating(FALSE, TRUE); }

bool CSmartBox::Shown() {
  BOOL visible = FALSE;
  return SUCCEEDED(IsVisible(&visible)) && visible;
}

STDMETHODIMP_(int) CSmartBox::SetKeyword(LPCWSTR keyword) {
  m_keyword = keyword ? keyword : u"";
  // The empty keyword is already stored, so a late reply for the previous one no longer matches
  // and is dropped.
  if (m_keyword.empty()) return 1;
  m_armed = true;
  (void)m_service.RequestSuggestions(m_keyword);
  return 0;
}

std::u16string CSmartBox::RowText(LONG row, LONG column) const {
  CZRBSTR text;
  // A negative row, as IntOf gives for a missing value, yields an empty text.
  if (!m_list || row < 0 || FAILED(m_list->GetItemText(row, column, &text)) || !text) return u"";
  return std::u16string(text);
}

void CSmartBox::OnWordListDownload(int valid, std::u16string keyword, const std::u16string& resultId,
                                   std::u16string recommend, const std::vector<std::u16string>& words) {
  LogWrite(kFile, __LINE__, u"CSmartBox::OnWordListDownload", 3, kTag, u"OnWordListDownload, m_bIsvalid:%d",
           m_armed ? 1 : 0);
  // Drops outdated replies without telling the observer: after "a" and then "ab", the reply for
  // "a" does not match and changes nothing.
  if (keyword != m_keyword || !m_armed || !m_list) return;
  if (words.empty()) {
    Hide();
  } else {
    const LONG count = static_cast<LONG>(words.size());
    (void)m_list->SetItemCount(count);
    for (LONG i = 0; i < count; ++i) (void)m_list->SetItemText(i, 0, words[static_cast<size_t>(i)].c_str());
    // With a row height of 24 and 5 words, list and box both become 5 * 24 + 8 = 128 high.
    LONG rowHeight = 0;
    (void)m_list->GetRowHeight(&rowHeight);
    (void)m_list->SetSize(kListWidth, count * rowHeight + kExtraHeight);
    (void)SetSize(kBoxWidth, count * rowHeight + kExtraHeight);
    (void)ShowFloating(TRUE, TRUE);
  }
  // The observer hears of an empty reply too. The strings are moved only here, after the keyword
  // comparison.
  if (m_observer) m_observer->OnAdvisedWordsDownload(valid, std::move(keyword), resultId, std::move(recommend), words);
}

STDMETHODIMP_(bool) CSmartBox::OnKeyDown(UINT key, LPCWSTR typed) {
  LogWriteText(kFile, __LINE__, u"CSmartBox::OnKeyDown", 3, kTag, u"keydown");
  // Done before the visibility check, so Enter also disarms a hidden box whose reply is still on
  // its way.
  if (key == kEnter) m_armed = false;
  if (!m_list || !Shown()) return false;
  LONG selected = -1;
  LONG count = 0;
  (void)m_list->GetSelectedItem(&selected);
  (void)m_list->GetItemCount(&count);
  if (key == kEnter) {
    (void)m_list->SetSelectedItem(-1);
    Hide();
  } else if (key == kUp || key == kDown) {
    const LONG next = SmartBoxNextSelection(static_cast<int>(key), selected, count);
    (void)m_list->SetSelectedItem(next);
    (void)m_list->RedrawItem(next);
    // A next row of -1 means that no word is selected, so the observer gets the typed text back.
    const std::u16string word = next == -1 ? std::u16string(typed ? typed : u"") : RowText(next);
    if (m_observer) {
      if (key == kDown) {
        LogWrite(kFile, __LINE__, u"CSmartBox::OnKeyDown", 3, kTag, u"onkeydown, OnwordSelected%s", word.c_str());
      }
      m_observer->OnWordSelected(word, false);
    }
  }
  // True for any key while the box is shown, including those it does nothing with.
  return true;
}

HRESULT CSmartBox::OnItemHover(DWORD, ILXElement*, IUnknown* argument) {
  if (!m_list) return S_OK;
  (void)m_list->SetSelectedItem(-1);
  const LONG row = IntOf(argument, u"nItem");
  if (row != -1) (void)m_list->SetSelectedItem(row);
  return S_OK;
}

HRESULT CSmartBox::OnItemClick(DWORD, ILXElement*, IUnknown* argument) {
  if (!m_list) return S_OK;
  // The word is read before the selection is cleared and the box hidden.
  const std::u16string word = RowText(IntOf(argument, u"nItem"), IntOf(argument, u"nSubItem"));
  if (m_observer) m_observer->OnWordSelected(word, true);
  (void)m_list->SetSelectedItem(-1);
  Hide();
  return S_OK;
}
