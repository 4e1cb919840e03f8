// The layout loader's state (the parsed files).
#pragma once

#include <string>
#include <string_view>

namespace uikit {

void ClearLayoutCache();

// A named font of the resource folder's "xtml\fonts.xml"
// (<font name="..." face="..." size="points" weight="..."/>).
struct FontResource {
  std::u16string face;
  double points = 9.0;
  long weight = 400;
};
bool FindFontResource(std::u16string_view name, FontResource* font);

}  // namespace uikit
