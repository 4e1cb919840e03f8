/*
 * Builds on the base row by laying one picture over it, and lets go of that picture before the
 * base row is destroyed.
 */
#include "search/LineSearchResultItem.h"

#include "core/ConfigString.h"
#include "core/LXElementCreate.h"

STDMETHODIMP LineSearchResultItem::Create(ILXElement* parent, DWORD flags) {
  const HRESULT hr = SearchResultItem::Create(parent, flags);
  if (FAILED(hr)) return hr;
  ATL::CComPtr<ILXImageElement> image;
  if (FAILED(Util::LX::CreateObject(uikit::clsid::ImageElement, __uuidof(ILXImageElement),
                                    reinterpret_cast<void**>(&image))) ||
      !image || FAILED(image->Create(ThisElement(), 0))) {
    return S_OK;
  }
  (void)image->SetAnchor(u"FILL");
  (void)image->SetImagePath(Util::GetResPrefix() + kLinePicture);
  // Stored only after it was created, so m_image is either null or a picture attached to this row.
  m_image = image;
  return S_OK;
}

STDMETHODIMP LineSearchResultItem::OnDestroy() {
  m_image.Release();
  return SearchResultItem::OnDestroy();
}
