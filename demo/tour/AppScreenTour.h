// The tour's visit of screen 2 once the account is in: a folder card open,
// the background menu, and the category mode it switches to, then back to
// pages.
#pragma once

#include <functional>

#include "atl/atlbase.h"
#include "itemgrid/IItemListCtrl.h"
#include "itemgrid/IOrvixItem.h"
#include "uikit/uikit.h"

namespace tour {

// The element that holds the screens, the first item list below an
// element, the cell of an id in a list and a cell's centre on the screen.
ATL::CComPtr<ILXElement> ScreensRoot();
ATL::CComPtr<IItemListCtrl> FirstList(ILXElement* element);
ATL::CComPtr<IOrvixItem> CellOf(IItemListCtrl* list, UINT32 id);
POINT CentreOfCell(IOrvixItem* cell);
// The app screen's list in paged mode.
ATL::CComPtr<IItemListCtrl> PagedList();

// take(name) writes the screen as it is now as the next numbered picture,
// takeNamed(file) as a picture of that file name; the result counts the
// steps that did not reach their state.
int TourAppScreen(const std::function<void(const char*)>& take, const std::function<void(const char*)>& takeNamed);

}  // namespace tour
