// The tour's visit of screen 2 once the account is in: a folder card open,
// the background menu, and the category mode it switches to, then back to
// pages.
#pragma once

#include <functional>

#include "atl/atlbase.h"
#include "itemgrid/IItemListCtrl.h"
#include "itemgrid/IOrvixItem.h"

namespace tour {

// The element tree of the desktop's screens.
ATL::CComPtr<ILXElement> ScreensRoot();
// The first item list below the element, depth first.
ATL::CComPtr<IItemListCtrl> FirstList(ILXElement* element);
// The list's cell of the id, null when it shows none.
ATL::CComPtr<IOrvixItem> CellOf(IItemListCtrl* list, UINT32 id);
POINT CentreOfCell(IOrvixItem* cell);

// take(name) writes the screen as it is now as the next numbered picture,
// takeNamed(file) as a picture of that file name; the result counts the
// steps that did not reach their state.
int TourAppScreen(const std::function<void(const char*)>& take, const std::function<void(const char*)>& takeNamed);

}  // namespace tour
