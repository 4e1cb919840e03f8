// A pixmill texture as a COM object, so that a framework image object can
// carry it (ILXImage::SetTexture) and a host element show it. The object owns
// the texture and deletes it with its last reference; whoever paints the
// image object asks it for ITextureContent to reach the pixels.
#pragma once

#include "pixmill/pixmill.h"
#include "winapi/com.h"

struct ITextureContent : IUnknown {
  STDMETHOD_(HTEXTURE, Texture)() PURE;
};
PANDREL_INTERFACE_ID(ITextureContent, "480A6DA2-4322-460B-A2B4-DC99920FBBC3")

// A new holder of the texture with one reference for the caller; null (and
// the texture deleted) when the object cannot be made. A null texture gives
// null.
ITextureContent* MakeTextureContent(HTEXTURE texture);

// The texture behind an image object's texture (or a holder itself), or null.
HTEXTURE TextureOfContent(IUnknown* content);
