// LocalSearchTurnonWin: the popup that asks once whether local file search
// may be turned on ("toolbar.xml|LocalSearchTurnonWin" with the buttons
// "btnyes" and "btnno"). Either button sets the answer and ends the modal
// run; any other end leaves the answer no. A registered COM class
// ("LocalSearchTurnonWin.LocalSearchTurno.1").
#pragma once

#include "atl/atlcom.h"
#include "core/LXCustomPopupWin.h"
#include "core/LXEventListenerHelper.h"

struct ILocalSearchTurnonWin : ILXPopupWin {
  // Non-zero once "btnyes" was pressed.
  STDMETHOD_(LONG, GetAnswer)() PURE;
};
PANDREL_INTERFACE_ID(ILocalSearchTurnonWin, "B4BE0C6B-DAC2-4F6B-911A-F0537E0D4C38")

inline constexpr CLSID CLSID_LocalSearchTurnonWin = winapi::MakeGuid("{EC8DAE27-C1AD-4009-8B08-84FF72688101}");

class ATL_NO_VTABLE LocalSearchTurnonWin
    : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
      public ATL::CComCoClass<LocalSearchTurnonWin, &CLSID_LocalSearchTurnonWin>,
      public TLXCustomPopupWin<ILocalSearchTurnonWin, ILXPopupWin> {
  typedef TLXCustomPopupWin<ILocalSearchTurnonWin, ILXPopupWin> Base;

 public:
  DECLARE_REGISTRY_ENTRIES(LocalSearchTurnonWin)

  BEGIN_COM_MAP(LocalSearchTurnonWin)
    COM_INTERFACE_ENTRY(ILocalSearchTurnonWin)
    COM_INTERFACE_ENTRY_CHAIN(Base)
  END_COM_MAP()

  // Builds the layout into the popup and binds the two buttons; E_FAIL (no
  // button bound) when the layout or a button is missing.
  STDMETHODIMP Create(ILXElement* parent, DWORD flags) override;
  STDMETHODIMP OnDestroy() override;
  STDMETHODIMP_(LONG) GetAnswer() override { return m_answer; }

 private:
  HRESULT OnYes(ILXElement* sender);
  HRESULT OnNo(ILXElement* sender);

  BYTE m_answer = 0;
  ATL::CComPtr<ILXElement> m_yes;
  ATL::CComPtr<ILXElement> m_no;
  CLXEventListenerHelper<LocalSearchTurnonWin> m_events{this};
};
