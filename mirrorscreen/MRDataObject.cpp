/*
 * Wraps a block of dropped file names in a COM data object that leaves storage and format handling
 * to an inner source made in the constructor. ForFileDrop creates the wrapper and then stores the
 * block through the wrapper's own SetData. If the inner source could not be made, the wrapper
 * still exists, and that SetData call is where the failure shows.
 */
#include "mirrorscreen/MRDataObject.h"

#include <atomic>

#include "core/ComModule.h"
#include "mirrorscreen/ZROleDataSource.h"
#include "winapi/memory.h"

OBJECT_ENTRY_AUTO(CLSID_MRDataObject, CMRDataObject)

namespace {

std::atomic<bool> g_failInner{false};

}  // namespace

CMRDataObject::CMRDataObject() {
  if (g_failInner) return;
  ATL::CComObject<CZROleDataSource>* inner = nullptr;
  // CreateInstance returns an object with no references yet; assigning it to m_inner takes the
  // first.
  if (SUCCEEDED(ATL::CComObject<CZROleDataSource>::CreateInstance(&inner)) && inner != nullptr) m_inner = inner;
}

CMRDataObject::~CMRDataObject() = default;

void CMRDataObject::FailInnerCreation(bool fail) { g_failInner = fail; }

ATL::CComPtr<IDataObject> CMRDataObject::ForFileDrop(HGLOBAL block) {
  ATL::CComObject<CMRDataObject>* object = nullptr;
  if (FAILED(ATL::CComObject<CMRDataObject>::CreateInstance(&object)) || object == nullptr) {
    (void)GlobalFree(block);
    return nullptr;
  }
  // This takes the new object's first reference, so the failure return below also destroys the
  // object.
  ATL::CComPtr<IDataObject> data(object);
  FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM medium{};
  medium.tymed = TYMED_HGLOBAL;
  medium.hGlobal = block;
  // TRUE passes ownership of the block to the data object, but only on success. After a failure it
  // is still ours and is freed here.
  if (FAILED(data->SetData(&format, &medium, TRUE))) {
    (void)GlobalFree(block);
    return nullptr;
  }
  return data;
}

#define MR_FORWARD(call) return m_inner ? m_inner->call : static_cast<HRESULT>(E_FAIL)

STDMETHODIMP CMRDataObject::GetData(FORMATETC* a, STGMEDIUM* b) { MR_FORWARD(GetData(a, b)); }
STDMETHODIMP CMRDataObject::GetDataHere(FORMATETC* a, STGMEDIUM* b) { MR_FORWARD(GetDataHere(a, b)); }
STDMETHODIMP CMRDataObject::QueryGetData(FORMATETC* a) { MR_FORWARD(QueryGetData(a)); }
STDMETHODIMP CMRDataObject::GetCanonicalFormatEtc(FORMATETC* a, FORMATETC* b) { MR_FORWARD(GetCanonicalFormatEtc(a, b)); }
STDMETHODIMP CMRDataObject::SetData(FORMATETC* a, STGMEDIUM* b, BOOL c) { MR_FORWARD(SetData(a, b, c)); }
STDMETHODIMP CMRDataObject::EnumFormatEtc(DWORD a, IEnumFORMATETC** b) { MR_FORWARD(EnumFormatEtc(a, b)); }
STDMETHODIMP CMRDataObject::DAdvise(FORMATETC* a, DWORD b, IAdviseSink* c, DWORD* d) { MR_FORWARD(DAdvise(a, b, c, d)); }
STDMETHODIMP CMRDataObject::DUnadvise(DWORD a) { MR_FORWARD(DUnadvise(a)); }
STDMETHODIMP CMRDataObject::EnumDAdvise(IEnumSTATDATA** a) { MR_FORWARD(EnumDAdvise(a)); }

#undef MR_FORWARD

STDMETHODIMP CMRDataObject::ExtraOperation(DWORD) { return S_OK; }
