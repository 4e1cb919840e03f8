// The seam between the wallpaper addin and its two popups, which come with
// the wallpaper catalogue: the chooser card (twelve catalogue thumbnails,
// shown through the floating card manager while the pointer rests on the
// button) and the tips popup of a recommended wallpaper (under the button).
//
// The popups' subsystem fills the factories from its own source file at
// static initialisation, as the addins fill their slots:
//
//   static const BkgPopupRegistration s_card(
//       ChooserCardFactory([](CBgkAddin&) -> IBkgChooserCard* { return new RecommandBkgFloating(); }));
//
// Without a chooser card a hover over the button answers E_FAIL; without a
// tips popup a recommendation is only logged. UI thread only.
#pragma once

#include <string>

#include "winapi/types.h"

class CBgkAddin;
class IFloatingCardProvider;
struct ILXButton;

class IBkgChooserCard {
 public:
  // The addin deletes its card in its destructor, after hiding it.
  virtual ~IBkgChooserCard() = default;
  // The card is on screen (or on its way).
  virtual bool IsShowing() = 0;
  // Builds the card's content before it is shown.
  virtual void CreateCard() = 0;
  // What the floating card manager shows.
  virtual IFloatingCardProvider* Provider() = 0;
};

class IBkgTipsPopup {
 public:
  // Reports the dwell time of a tip still shown.
  virtual ~IBkgTipsPopup() = default;
  // A recommendation: its thumbnail file, picture address and two lines.
  virtual void OnTipsReady(const std::u16string& thumbPath, const std::u16string& pictureUrl,
                           const std::u16string& firstLine, const std::u16string& secondLine) = 0;
  // Fade in (a pending tip, off the Windows desktop, no guide shown) and out.
  virtual void Show() = 0;
  virtual void Hide() = 0;
};

// The card is made by CBgkAddin::Init, the tips popup when the button is
// built (CBgkAddin::Create) with the button it stands under.
using ChooserCardFactory = IBkgChooserCard* (*)(CBgkAddin& addin);
using TipsPopupFactory = IBkgTipsPopup* (*)(CBgkAddin& addin, ILXButton* button);

class BkgPopupFactories {
 public:
  static ChooserCardFactory ChooserCard();
  static TipsPopupFactory TipsPopup();
  // Each returns the factory it replaces, so that a test can put it back.
  static ChooserCardFactory SetChooserCard(ChooserCardFactory factory);
  static TipsPopupFactory SetTipsPopup(TipsPopupFactory factory);
};

struct BkgPopupRegistration {
  BkgPopupRegistration(ChooserCardFactory factory) { BkgPopupFactories::SetChooserCard(factory); }
  BkgPopupRegistration(TipsPopupFactory factory) { BkgPopupFactories::SetTipsPopup(factory); }
};
