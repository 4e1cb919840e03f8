// TLXCustomElement<I, B>: the root of the control base templates. A class
// derived from one of the templates (LXCustomFrame.h, LXCustomControl.h,
// LXCustomPopupWin.h, LXCustomFloatingWin.h, LXCustomStandardWin.h) is a
// full framework element: it holds an inner framework element of kind B and
// forwards every framework method it does not implement itself to it.
//
//   I  the class's own interface, derived from the framework interface whose
//      layout it follows (ILXControl for a control, ILXPopupWin ...);
//   B  the framework interface whose class the inner element is made of (its
//      id is both the class id and the interface id: ILXButton makes a
//      framework button behind a control).
//
// The inner element is created in the constructor and told its outer object,
// so that the framework hands the outer object out (as sender, as child,
// from lookups) and calls its creation and destruction notifications and its
// message handler. While there is no inner element every forwarded method
// answers E_FAIL; construction itself never fails.
//
// A class overrides a method by implementing it; to keep the default as well
// it calls the template's forwarder by its qualified name:
//
//   STDMETHODIMP Create(ILXElement* parent, DWORD flags) override {
//     const HRESULT hr = TLXCustomControl<IMyCtrl, ILXControl>::Create(parent, flags);
//     ...
//   }
//
// Every framework interface is written here once, as a list of its methods
// (LXCUSTOM_ELEMENT_METHODS below, the others beside their templates): a
// method added to a uikit interface needs one line in its list.
//
// The class's COM map names its own interface first and then chains the
// template's map, which answers the framework interfaces of its level and
// the secondary interfaces the templates forward:
//
//   BEGIN_COM_MAP(CMyCtrl)
//     COM_INTERFACE_ENTRY(IMyCtrl)
//     COM_INTERFACE_ENTRY_CHAIN(Base)   // typedef TLXCustomControl<IMyCtrl, ILXControl> Base;
//   END_COM_MAP()
//
// Inside a derived class the framework's method names hide Win32 functions
// of the same name (SetFocus, SetCursor, ScreenToClient, GetClientRect):
// call those as ::SetFocus(hwnd).
#pragma once

#include "atl/atlcom.h"
#include "core/Log.h"
#include "uikit/uikit.h"

// ---- one framework method: X(Name, (parameters), (arguments))

// The forwarder of one method of the primary interface.
#define LXCUSTOM_FORWARD(Name, Params, Args)                                        \
  STDMETHODIMP Name Params override {                                               \
    return this->m_inner ? this->m_inner->Name Args : static_cast<HRESULT>(E_FAIL); \
  }

// The forwarder of one method of a secondary interface Itf: the inner
// element is asked for Itf at each call (E_FAIL when it has none).
#define LXCUSTOM_FORWARD_SECONDARY(Itf, Name, Params, Args)                                            \
  STDMETHODIMP Name Params override {                                                                  \
    return this->template ForwardSecondary<Itf>([&](Itf* secondary) { return secondary->Name Args; }); \
  }

// IDispatch of the class's interfaces: one type information (that of I),
// which needs the module's type library; the library carries none, so the
// other three fail as they do on Windows when none is registered. A template
// or class that adds an IDispatch-based interface repeats this line, so that
// the methods of every IDispatch base are implemented.
#define LXCUSTOM_DISPATCH_METHODS                                                           \
  STDMETHODIMP GetTypeInfoCount(UINT* count) override {                                     \
    return ::lxcustom::TypeInfoCount(count);                                                \
  }                                                                                         \
  STDMETHODIMP GetTypeInfo(UINT index, LCID, ITypeInfo** info) override {                   \
    return ::lxcustom::TypeInfo(index, info);                                               \
  }                                                                                         \
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {             \
    return TYPE_E_CANTLOADLIBRARY;                                                          \
  }                                                                                         \
  STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) \
      override {                                                                            \
    return TYPE_E_CANTLOADLIBRARY;                                                          \
  }

// ILXElement (uikit/LXElement.h).
#define LXCUSTOM_ELEMENT_METHODS(X)                                           \
  X(Create, (ILXElement* parent, DWORD flags), (parent, flags))               \
  X(IsCreated, (BOOL* created), (created))                                    \
  X(Destroy, (), ())                                                          \
  X(OnDestroy, (), ())                                                        \
  X(SetOuterElement, (ILXElement* outer), (outer))                            \
  X(GetOuterElement, (ILXElement** outer), (outer))                           \
  X(GetFrameworkElement, (ILXElement** element), (element))                   \
  X(GetClassId, (CLSID* clsid), (clsid))                                      \
  X(GetParentElement, (ILXElement** parent), (parent))                        \
  X(GetChildElementByName, (LPCWSTR name, ILXElement** child), (name, child)) \
  X(AddDestroyListener, (ILXElementDestroyListener* listener), (listener))    \
  X(RemoveDestroyListener, (ILXElementDestroyListener* listener), (listener)) \
  X(SetName, (LPCWSTR name), (name))                                          \
  X(GetName, (BSTR* name), (name))                                            \
  X(SetData, (IZRData* data), (data))                                         \
  X(GetData, (IZRData** data), (data))

namespace lxcustom {

inline HRESULT TypeInfoCount(UINT* count) {
  if (count == nullptr) return E_POINTER;
  *count = 1;
  return S_OK;
}

inline HRESULT TypeInfo(UINT index, ITypeInfo** info) {
  if (info == nullptr) return E_POINTER;
  *info = nullptr;
  return index != 0 ? DISP_E_BADINDEX : TYPE_E_CANTLOADLIBRARY;
}

}  // namespace lxcustom

template <class I, class B>
class ATL_NO_VTABLE TLXCustomElement : public I {
 public:
  TLXCustomElement() {
    const HRESULT hr = Util::LX::CreateObject(__uuidof(B), __uuidof(B), reinterpret_cast<void**>(&m_inner));
    if (FAILED(hr) || !m_inner) {
      LogWrite(u"LXCustomElement.h", __LINE__, u"TLXCustomElement", 2, u"LXBindings",
               u"the inner framework element cannot be created (0x%08lx)", static_cast<unsigned long>(hr));
      m_inner.Release();
      return;
    }
    (void)m_inner->SetOuterElement(ThisElement());
  }
  // The inner element does not reference its outer object: it is told to
  // forget it before it is let go.
  virtual ~TLXCustomElement() {
    if (m_inner) {
      (void)m_inner->SetOuterElement(nullptr);
      m_inner.Release();
    }
  }
  TLXCustomElement(const TLXCustomElement&) = delete;
  TLXCustomElement& operator=(const TLXCustomElement&) = delete;

  BEGIN_COM_MAP(TLXCustomElement)
    COM_INTERFACE_ENTRY_IID(__uuidof(ILXElement), ILXElement)
    COM_INTERFACE_ENTRY2(IDispatch, I)
  END_COM_MAP()

  LXCUSTOM_DISPATCH_METHODS
  LXCUSTOM_ELEMENT_METHODS(LXCUSTOM_FORWARD)

  // The object as the framework sees it (no reference added).
  ILXElement* ThisElement() { return static_cast<ILXElement*>(static_cast<I*>(this)); }
  // The inner framework element, null when it could not be made.
  B* InnerElement() const { return m_inner; }

 protected:
  template <class Itf, class Call>
  HRESULT ForwardSecondary(Call&& call) {
    if (!m_inner) return E_FAIL;
    Itf* secondary = nullptr;
    if (FAILED(m_inner->QueryInterface(__uuidof(Itf), reinterpret_cast<void**>(&secondary))) ||
        secondary == nullptr) {
      return E_FAIL;
    }
    const HRESULT hr = call(secondary);
    secondary->Release();
    return hr;
  }

  // The templates' only data.
  ATL::CComPtr<B> m_inner;
};
