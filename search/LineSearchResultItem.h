// LineSearchResultItem: the thin separator picture between the results and
// the store and web-search rows. It never accepts selection.
#pragma once

#include "search/SearchResultItem.h"

class ATL_NO_VTABLE LineSearchResultItem : public SearchResultItem {
 public:
  static constexpr const char16_t* kLinePicture = u"NewDesktopFrame\\Addins\\SearchTool\\reslutline.png";

  // Adds the picture; creation succeeds without it (an empty row).
  STDMETHODIMP Create(ILXElement* parent, DWORD flags) override;
  STDMETHODIMP OnDestroy() override;
  STDMETHODIMP Select() override { return 1; }
  STDMETHODIMP Unselect() override { return S_OK; }

 private:
  ATL::CComPtr<ILXImageElement> m_image;
};
