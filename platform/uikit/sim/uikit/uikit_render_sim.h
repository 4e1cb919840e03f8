// Pictures of what the framework shows, for tests and the host: one
// window's tree painted into a canvas, or the whole screen composed from the
// visible framework windows in z-order over the desktop colour.
#pragma once

#include <cstddef>
#include <filesystem>
#include <vector>

#include "pixmill/pixmill.h"
#include "winapi/types.h"

namespace sim::uikit {

// The framework window of hwnd (its own, or the host it is attached to)
// painted into a PMF_ALPHA canvas of the window's size; the caller deletes
// it with DeleteCanvas. Null when hwnd is no framework window.
HCANVAS RenderWindow(HWND hwnd);
// The same, written as a PNG at a host path. False on failure.
bool WriteWindowPng(HWND hwnd, const std::filesystem::path& path);

// The screen at the desktop size (SM_CXSCREEN x SM_CYSCREEN), opaque; the
// caller deletes it.
HCANVAS ComposeScreen();
// Only the part of the screen within area (screen coordinates, cut at the
// screen's edges), at that part's size; null when none of it is on screen.
HCANVAS ComposeScreenArea(const RECT& area);
bool WriteScreenPng(const std::filesystem::path& path);

// Where the screen awaits repainting because an element changed: the screen
// rectangle of each changed element (its subtree within it) of the visible
// framework windows, in no particular order. Rendering a window clears its
// elements' marks. Changes of the windows themselves (moved, shown, hidden,
// restacked) are winapi's and not listed here.
std::vector<RECT> DirtyScreenRects();

// How many decoded pictures the renderer keeps between renders (each is
// decoded again once its file changes).
size_t KeptPictureCount();

// The solid colour under every window (ARGB; drawn opaque).
void SetDesktopColor(DWORD argb);
DWORD DesktopColor();

}  // namespace sim::uikit
