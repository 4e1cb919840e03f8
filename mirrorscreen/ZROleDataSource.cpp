/*
 * Stores data as a list of format and medium pairs and serves copies of it through IDataObject.
 * SetData takes over or copies the caller's medium; GetData and GetDataHere both go through Get,
 * which finds the entry, checks the medium type and hands out a fresh copy made by CopyMedium, so
 * the stored medium stays with the object.
 */
#include "mirrorscreen/ZROleDataSource.h"

#include "core/ComModule.h"
#include "core/Log.h"
#include "mirrorscreen/EnumFORMATETC.h"
#include "winapi/stream.h"

OBJECT_ENTRY_AUTO(CLSID_ZROleDataSource, CZROleDataSource)

namespace {

constexpr DWORD kTempStorageMode = STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_DELETEONRELEASE;

}  // namespace

CZROleDataSource::~CZROleDataSource() {
  // Entry has no destructor, so the vector can copy entries freely; a stored medium must be
  // released explicitly, here or on replacement in SetData.
  for (Entry& entry : m_entries) ReleaseStgMedium(&entry.medium);
}

// The target is written only on success; a failed copy leaves it untouched.
HRESULT CZROleDataSource::CopyMedium(const FORMATETC& format, const STGMEDIUM& from, STGMEDIUM* to) {
  STGMEDIUM copy{};
  switch (from.tymed) {
    case TYMED_HGLOBAL:
    case TYMED_FILE:
    case TYMED_GDI:
    case TYMED_MFPICT:
    case TYMED_ENHMF:
      copy.hGlobal = OleDuplicateData(from.hGlobal, format.cfFormat, 0);
      if (copy.hGlobal == nullptr) return E_OUTOFMEMORY;
      break;
    case TYMED_ISTREAM: {
      IStream* stream = nullptr;
      if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &stream)) || stream == nullptr) return E_OUTOFMEMORY;
      LARGE_INTEGER start{};
      ULARGE_INTEGER all{};
      // An upper bound far above any real length; CopyTo stops at the end of the source.
      all.QuadPart = 0x7FFFFFFF00000000ull;
      // The source may stand anywhere after earlier reads, so it is rewound; otherwise the copy
      // would miss the data before that position.
      if (from.pstm == nullptr || FAILED(from.pstm->Seek(start, STREAM_SEEK_SET, nullptr)) ||
          FAILED(from.pstm->CopyTo(stream, all, nullptr, nullptr))) {
        stream->Release();
        return E_FAIL;
      }
      copy.pstm = stream;
      break;
    }
    case TYMED_ISTORAGE: {
      IStorage* storage = nullptr;
      // With a null name the storage is a temporary file, which STGM_DELETEONRELEASE removes on
      // the last release.
      if (FAILED(StgCreateDocfile(nullptr, kTempStorageMode, 0, &storage)) || storage == nullptr) return E_OUTOFMEMORY;
      if (from.pstg == nullptr || FAILED(from.pstg->CopyTo(0, nullptr, nullptr, storage))) {
        storage->Release();
        return E_FAIL;
      }
      copy.pstg = storage;
      break;
    }
    default:
      return DV_E_TYMED;
  }
  copy.tymed = from.tymed;
  copy.pUnkForRelease = from.pUnkForRelease;
  if (copy.pUnkForRelease != nullptr) copy.pUnkForRelease->AddRef();
  *to = copy;
  return S_OK;
}

CZROleDataSource::Entry* CZROleDataSource::Find(CLIPFORMAT format) {
  for (Entry& entry : m_entries) {
    if (entry.format.cfFormat == format) return &entry;
  }
  return nullptr;
}

HRESULT CZROleDataSource::Get(FORMATETC* format, DWORD tymeds, STGMEDIUM* out) {
  Entry* entry = Find(format->cfFormat);
  if (entry == nullptr) return DV_E_FORMATETC;
  // The stored medium's type must be among those asked for.
  if ((tymeds & entry->format.tymed) == 0) return DV_E_LINDEX;
  const HRESULT hr = CopyMedium(entry->format, entry->medium, out);
  if (FAILED(hr)) LogWrite(u"file", __LINE__, u"func", 3, u"CZROleDataSource", u"GetData ERROR : HRESULT%d", hr);
  return hr;
}

STDMETHODIMP CZROleDataSource::GetData(FORMATETC* pformatetcIn, STGMEDIUM* pmedium) {
  if (pformatetcIn == nullptr || pmedium == nullptr) return E_FAIL;
  return Get(pformatetcIn, pformatetcIn->tymed, pmedium);
}

STDMETHODIMP CZROleDataSource::GetDataHere(FORMATETC* pformatetc, STGMEDIUM* pmedium) {
  if (pformatetc == nullptr || pmedium == nullptr) return E_FAIL;
  // The caller's medium record is overwritten; nothing goes into the storage
  // it passed.
  return Get(pformatetc, pmedium->tymed, pmedium);
}

STDMETHODIMP CZROleDataSource::QueryGetData(FORMATETC* pformatetc) {
  if (pformatetc == nullptr) return E_FAIL;
  return Find(pformatetc->cfFormat) != nullptr ? S_OK : DV_E_FORMATETC;
}

STDMETHODIMP CZROleDataSource::GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) { return E_NOTIMPL; }

STDMETHODIMP CZROleDataSource::SetData(FORMATETC* pformatetc, STGMEDIUM* pmedium, BOOL fRelease) {
  if (pformatetc == nullptr || pmedium == nullptr) return E_POINTER;
  Entry entry;
  entry.format = *pformatetc;
  entry.owned = static_cast<DWORD>(fRelease);
  // With fRelease set the medium is taken over as it is and the caller must not release it;
  // otherwise the caller keeps its own and a copy is stored.
  if (fRelease) {
    entry.medium = *pmedium;
  } else {
    const HRESULT hr = CopyMedium(*pformatetc, *pmedium, &entry.medium);
    // Leaving before the lookup keeps an existing entry of this format intact when the copy fails.
    if (FAILED(hr)) return hr;
  }
  if (Entry* existing = Find(pformatetc->cfFormat)) {
    // The old medium is released before its record is overwritten, and the entry keeps its place
    // in the enumeration order.
    ReleaseStgMedium(&existing->medium);
    *existing = entry;
  } else {
    m_entries.push_back(entry);
  }
  return S_OK;
}

STDMETHODIMP CZROleDataSource::EnumFormatEtc(DWORD dwDirection, IEnumFORMATETC** ppenumFormatEtc) {
  if (ppenumFormatEtc == nullptr) return E_POINTER;
  *ppenumFormatEtc = nullptr;
  if (dwDirection != DATADIR_GET) return E_NOTIMPL;
  std::vector<FORMATETC> formats;
  formats.reserve(m_entries.size());
  for (const Entry& entry : m_entries) formats.push_back(entry.format);
  return SUCCEEDED(CEnumFORMATETC::Create(formats, ppenumFormatEtc)) ? S_OK : E_FAIL;
}

STDMETHODIMP CZROleDataSource::DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) { return E_NOTIMPL; }
STDMETHODIMP CZROleDataSource::DUnadvise(DWORD) { return E_NOTIMPL; }
STDMETHODIMP CZROleDataSource::EnumDAdvise(IEnumSTATDATA**) { return E_NOTIMPL; }
