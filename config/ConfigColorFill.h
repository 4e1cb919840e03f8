// A colour fill of the framework for an element's background; null when
// the framework has none.
#pragma once

#include "atl/atlbase.h"
#include "winapi/types.h"

ATL::CComPtr<IUnknown> ConfigColorFill(DWORD argb);
