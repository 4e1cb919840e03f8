// The framework's classes by class id and by layout name.
#pragma once

#include <string>
#include <string_view>

#include "ElementCore.h"

namespace uikit {

// A new object of a framework class (one reference for the caller), or null
// for a class id the framework does not have or that is refused.
ElementCore* NewFrameworkObject(const CLSID& clsid);
// sim::uikit::RefuseClass and its reset.
void RefuseFrameworkClass(const CLSID& clsid, bool refuse);
void ClearRefusedFrameworkClasses();
// The class of a layout tag or class name ("frame", "button", ...), without
// regard to case.
bool ClassIdOfName(std::u16string_view name, CLSID* clsid);
// The layout name of a framework class ("object" for the drawing and
// effect objects, "custom" for an id the framework does not have).
std::u16string ClassNameOf(const CLSID& clsid);

}  // namespace uikit
