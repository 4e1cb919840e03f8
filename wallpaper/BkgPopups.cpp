/*
 * Holds the two popup factories as process-wide function pointers that start out null.
 */
#include "wallpaper/BkgPopups.h"

namespace {

// Constant-initialised, so a registration made by another file's static initialiser is not
// overwritten later.
ChooserCardFactory g_chooserCard = nullptr;
TipsPopupFactory g_tipsPopup = nullptr;

}  // namespace

ChooserCardFactory BkgPopupFactories::ChooserCard() { return g_chooserCard; }

TipsPopupFactory BkgPopupFactories::TipsPopup() { return g_tipsPopup; }

ChooserCardFactory BkgPopupFactories::SetChooserCard(ChooserCardFactory factory) {
  const ChooserCardFactory old = g_chooserCard;
  g_chooserCard = factory;
  return old;
}

TipsPopupFactory BkgPopupFactories::SetTipsPopup(TipsPopupFactory factory) {
  const TipsPopupFactory old = g_tipsPopup;
  g_tipsPopup = factory;
  return old;
}
