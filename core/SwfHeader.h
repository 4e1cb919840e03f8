// The frame size of a Flash (SWF) movie, read from its header: "FWS" files
// are uncompressed, "CWS" files zlib-compressed after the 8-byte header
// (signature, version, 32-bit little-endian file length). The frame RECT
// that follows is stored in twips (1/20 pixel).
#pragma once

#include "winapi/types.h"

// True with the frame's width and height in whole pixels (truncated toward
// zero, never negative). False, with both outputs untouched, when the file
// cannot be read, is not an SWF file, is too short, or its header does not
// hold together (a RECT that the header's bytes or its declared file length
// cannot contain).
[[nodiscard]] bool ReadSwfFrameSize(LPCWSTR path, int& width, int& height);
