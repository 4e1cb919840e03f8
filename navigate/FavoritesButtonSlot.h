// Where the favorites button attaches to the navigation screen's search bar.
// The favorites subsystem fills the slot from its own source file
// (favorites/CFavoritesCtrl.cpp), at static initialisation; while the slot
// is empty, Create answers false and the bar has no favorites button.
// UI thread only (registration before main).
#pragma once

#include "uikit/LXObjects.h"

namespace FavoritesButtonSlot {

// Makes a new button with one reference for the caller; false on failure.
using CreateFunction = bool (*)(ILXControl** button);
// Closes and releases the button's floating panel (the bar's teardown).
using ClosePanelFunction = void (*)(ILXControl* button);

// Fills the slot; a null pair empties it. The previous pair is returned
// through the out parameters when given (tests put it back).
void Set(CreateFunction create, ClosePanelFunction closePanel, CreateFunction* previousCreate = nullptr,
         ClosePanelFunction* previousClose = nullptr);

struct Registration {
  Registration(CreateFunction create, ClosePanelFunction closePanel) { Set(create, closePanel); }
};

// The bar's two calls; false and nothing while the slot is empty.
bool Create(ILXControl** button);
void ClosePanel(ILXControl* button);

}  // namespace FavoritesButtonSlot
