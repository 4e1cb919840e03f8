// The system image lists, one object per SHIL_ list.
#pragma once

#include "winapi/imagelist.h"

namespace winapi::detail {

// The list of a SHIL_ number (no reference added); null for another number.
IImageList* SystemImageList(int list);

}  // namespace winapi::detail
