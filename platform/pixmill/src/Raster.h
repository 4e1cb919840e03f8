// Drawing on surfaces: a cairo context set up with a state's mapping and
// clip, and the picture-to-rectangle blit that every texture, canvas and
// bitmap draw comes down to.
#pragma once

#include <cairo.h>

#include "DrawState.h"
#include "Surface.h"

namespace pixmill {

// A cairo context on a surface whose user space is the state's logical
// space, clipped to the state's clip. With a null surface nothing is drawn:
// Active() is false and callers succeed without drawing (a memory device
// context with its stock bitmap, a screen device context).
class Painter {
 public:
  Painter(const Surface* surface, const DrawState* state);
  ~Painter();
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  bool Active() const { return m_cr != nullptr; }
  cairo_t* Cr() const { return m_cr; }

 private:
  const Surface* m_surface;
  cairo_t* m_cr = nullptr;
  // A bottom-up surface is drawn through an upright copy, so that text is
  // hinted and placed exactly as on any other surface.
  cairo_surface_t* m_upright = nullptr;
};

struct Blit {
  const Surface* source = nullptr;
  bool opaque = false;  // take the source's alpha as 255
  RECT sourceRect{};    // image coordinates of the source
  RECT destRect{};      // user coordinates of the context
  cairo_filter_t filter = CAIRO_FILTER_GOOD;
  bool copy = false;   // replace instead of blending
  double alpha = 1.0;  // multiplies the source's alpha
  bool tile = false;   // repeat at the source's own size from destRect's top-left
};

// Draws the source rectangle scaled onto the destination rectangle.
void DrawBlit(cairo_t* cr, const Blit& blit);

// The texture modes: the whole source into dest by mode (PMTM_*), with the
// margins of PMTM_SCALE.
void DrawByMode(cairo_t* cr, Blit blit, long mode, const RECT& margins);

// A rectangle of one ARGB colour (straight alpha), blended or replacing.
void FillArgb(cairo_t* cr, const RECT& rect, uint32_t argb, bool replace);
// The outline of a rectangle, `thickness` pixels inside it.
void FrameArgb(cairo_t* cr, const RECT& rect, uint32_t argb, int thickness);

void SetSourceArgb(cairo_t* cr, uint32_t argb);
uint32_t ColorRefToArgb(uint32_t colorRef);

// Cairo's filter for a DrawTexture mode.
cairo_filter_t FilterForMode(unsigned mode);

}  // namespace pixmill
