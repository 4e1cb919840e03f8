/*
 * Builds a two-button popup and turns a click into an answer: each handler stores its value before
 * it ends the modal run, so whoever started the run can read GetAnswer afterwards.
 */
#include "search/LocalSearchTurnonWin.h"

#include "core/ConfigString.h"
#include "core/LXElementCreate.h"
#include "core/Log.h"

OBJECT_ENTRY_AUTO(CLSID_LocalSearchTurnonWin, LocalSearchTurnonWin)

STDMETHODIMP LocalSearchTurnonWin::Create(ILXElement* parent, DWORD flags) {
  HRESULT hr = Base::Create(parent, flags);
  if (SUCCEEDED(hr)) {
    const CZRStringW layout = Util::GetXtmlPrefix() + u"toolbar.xml|LocalSearchTurnonWin";
    hr = InitLXElementByXtml(layout, ThisElement(), parent, nullptr, 0);
  }
  if (FAILED(hr)) return E_FAIL;
  ATL::CComPtr<ILXElement> yes, no;
  if (!GetChildElementAs(ThisElement(), u"btnyes", &yes) || !GetChildElementAs(ThisElement(), u"btnno", &no)) {
    LogWrite(u"file", __LINE__, u"func", 2, u"LocalSearch", u"the turn-on popup lacks \"btnyes\" or \"btnno\"");
    return E_FAIL;
  }
  // The members are set only after both lookups succeed, so a failed Create leaves no button held
  // and no listener bound.
  m_yes = yes;
  m_no = no;
  m_events.AddEventListener(m_yes, LXE_CLICK, &LocalSearchTurnonWin::OnYes);
  m_events.AddEventListener(m_no, LXE_CLICK, &LocalSearchTurnonWin::OnNo);
  return S_OK;
}

STDMETHODIMP LocalSearchTurnonWin::OnDestroy() {
  // Listeners come off while the buttons are still held, before the base tears the popup down.
  m_events.RemoveAll();
  m_yes.Release();
  m_no.Release();
  return Base::OnDestroy();
}

HRESULT LocalSearchTurnonWin::OnYes(ILXElement*) {
  m_answer = 1;
  return EndModal(0);
}

HRESULT LocalSearchTurnonWin::OnNo(ILXElement*) {
  m_answer = 0;
  return EndModal(0);
}
