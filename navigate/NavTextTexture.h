// A line of white text with a black shadow painted into a texture of its
// own, held by a framework image object: the captions and links of the link
// rows.
#pragma once

#include "atl/atlbase.h"
#include "sharedkit/ZRString.h"
#include "uikit/uikit.h"

// At most the text's first 260 characters, word-broken and cut with an
// ellipsis, into textRect of a canvas of canvasRect's size. False, with the
// out pointer untouched, when no canvas or image object can be had.
bool RenderTextTexture(LPCWSTR text, ILXImage** image, const RECT& canvasRect, const RECT& textRect, int fontSize,
                       BOOL bold, const CZRStringW& fontName);
