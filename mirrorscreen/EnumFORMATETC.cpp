/*
 * Hands out a fixed list of formats through the COM enumerator interface; Next, Skip and Reset
 * share one position, which never passes the end of the list.
 */
#include "mirrorscreen/EnumFORMATETC.h"

HRESULT CEnumFORMATETC::Create(const std::vector<FORMATETC>& formats, IEnumFORMATETC** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  ATL::CComObject<CEnumFORMATETC>* object = nullptr;
  if (FAILED(ATL::CComObject<CEnumFORMATETC>::CreateInstance(&object)) || object == nullptr) return E_FAIL;
  object->m_formats = formats;
  // CreateInstance gives an object with no references, so this one is the caller's.
  object->AddRef();
  *out = object;
  return S_OK;
}

STDMETHODIMP CEnumFORMATETC::Next(ULONG celt, FORMATETC* rgelt, ULONG* pceltFetched) {
  if (pceltFetched != nullptr) *pceltFetched = 0;
  if (rgelt == nullptr) return E_INVALIDARG;
  // Without pceltFetched the caller could not learn of a short result, so only single requests are
  // taken then.
  if (celt == 0 || m_position >= m_formats.size() || (pceltFetched == nullptr && celt != 1)) return S_FALSE;
  ULONG copied = 0;
  while (copied < celt && m_position < m_formats.size()) rgelt[copied++] = m_formats[m_position++];
  if (pceltFetched != nullptr) *pceltFetched = copied;
  return copied == celt ? S_OK : S_FALSE;
}

STDMETHODIMP CEnumFORMATETC::Skip(ULONG celt) {
  // A skip past the end leaves the position where it was.
  if (m_formats.size() - m_position < celt) return S_FALSE;
  m_position += celt;
  return S_OK;
}

STDMETHODIMP CEnumFORMATETC::Reset() {
  m_position = 0;
  return S_OK;
}

STDMETHODIMP CEnumFORMATETC::Clone(IEnumFORMATETC** ppenum) {
  if (ppenum != nullptr) *ppenum = nullptr;
  return E_NOTIMPL;
}
