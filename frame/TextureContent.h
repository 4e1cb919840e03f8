// A pixmill texture as a COM object (the framework's ITextureContent), so
// that a framework image object can carry it (ILXImage::SetTexture) and a
// host element show it. The object owns the texture and deletes it with its
// last reference.
#pragma once

#include "pixmill/pixmill.h"
#include "uikit/LXObjects.h"

// A new holder of the texture with one reference for the caller; null (and
// the texture deleted) when the object cannot be made. A null texture gives
// null.
ITextureContent* MakeTextureContent(HTEXTURE texture);

// The holder behind an image object's texture (or the holder itself) with
// one reference for the caller, or null.
ITextureContent* TextureContentOf(IUnknown* content);

// The texture behind an image object's texture (or a holder itself), or null.
HTEXTURE TextureOfContent(IUnknown* content);
