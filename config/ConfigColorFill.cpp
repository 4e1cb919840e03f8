/*
 * Obtains a fill object from the platform service and sets its colour; the returned pointer takes
 * its own reference before the local one is released.
 */
#include "config/ConfigColorFill.h"

#include "core/LXElementCreate.h"
#include "uikit/uikit.h"

ATL::CComPtr<IUnknown> ConfigColorFill(DWORD argb) {
  ATL::CComPtr<ILXColorFill> fill;
  if (!Util::QueryPlatformService(uikit::clsid::ColorFill, __uuidof(ILXColorFill), reinterpret_cast<void**>(&fill)) ||
      !fill) {
    return nullptr;
  }
  (void)fill->SetColor(argb);
  return ATL::CComPtr<IUnknown>(fill.p);
}
