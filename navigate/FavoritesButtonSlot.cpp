/*
 * Holds a pair of replaceable functions through which a button is created and its panel closed;
 * until Set is called, Create fails and ClosePanel does nothing.
 */
#include "navigate/FavoritesButtonSlot.h"

namespace FavoritesButtonSlot {

namespace {

CreateFunction g_create = nullptr;
ClosePanelFunction g_closePanel = nullptr;

}  // namespace

void Set(CreateFunction create, ClosePanelFunction closePanel, CreateFunction* previousCreate,
         ClosePanelFunction* previousClose) {
  // The old functions are handed out before being overwritten, so a caller can put them back
  // later.
  if (previousCreate) *previousCreate = g_create;
  if (previousClose) *previousClose = g_closePanel;
  g_create = create;
  g_closePanel = closePanel;
}

bool Create(ILXControl** button) {
  if (!button) return false;
  *button = nullptr;
  // A creator that reports success but leaves the button null counts as a failure.
  return g_create && g_create(button) && *button;
}

void ClosePanel(ILXControl* button) {
  if (g_closePanel && button) g_closePanel(button);
}

}  // namespace FavoritesButtonSlot
