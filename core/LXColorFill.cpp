#include "core/LXColorFill.h"

#include "core/LXElementCreate.h"

bool CreateLXColorFill(ILXColorFill** out) {
  if (out == nullptr) return false;
  ILXColorFill* fill = nullptr;
  if (!Util::QueryPlatformService(uikit::clsid::ColorFill, __uuidof(ILXColorFill), reinterpret_cast<void**>(&fill)) ||
      fill == nullptr) {
    return false;
  }
  *out = fill;
  return true;
}
