// The search bar's slot for the favorites button: empty until filled, and
// the filled pair's calls.
#include "navigate/FavoritesButtonSlot.h"

#include <gtest/gtest.h>

namespace {

// Drives the slot's pair of functions: Set stores them, Create and ClosePanel forward to them. The
// pair outlives a single test, so the old one is saved first and put back at the end. The pointers
// 0x10 and 0x1 are markers to compare, not objects.
int g_closed = 0;
bool Refuse(ILXControl** button) {
  *button = nullptr;
  return false;
}
bool Give(ILXControl** button) {
  *button = reinterpret_cast<ILXControl*>(0x10);
  return true;
}
void Close(ILXControl*) { ++g_closed; }

TEST(FavoritesButtonSlotTest, EmptyUntilFilledThenTheFilledPairAnswers) {
  FavoritesButtonSlot::CreateFunction savedCreate = nullptr;
  FavoritesButtonSlot::ClosePanelFunction savedClose = nullptr;
  FavoritesButtonSlot::Set(nullptr, nullptr, &savedCreate, &savedClose);
  // A non-null start value shows that Create on an empty slot clears the pointer itself.
  ILXControl* button = reinterpret_cast<ILXControl*>(0x1);
  EXPECT_FALSE(FavoritesButtonSlot::Create(&button));
  EXPECT_EQ(button, nullptr);
  EXPECT_FALSE(FavoritesButtonSlot::Create(nullptr));
  FavoritesButtonSlot::ClosePanel(reinterpret_cast<ILXControl*>(0x10));

  FavoritesButtonSlot::Set(&Refuse, &Close);
  EXPECT_FALSE(FavoritesButtonSlot::Create(&button));
  FavoritesButtonSlot::Set(&Give, &Close);
  EXPECT_TRUE(FavoritesButtonSlot::Create(&button));
  EXPECT_EQ(button, reinterpret_cast<ILXControl*>(0x10));
  g_closed = 0;
  FavoritesButtonSlot::ClosePanel(button);
  // Close counts its calls, so a total of 1 shows that the null button was not forwarded.
  FavoritesButtonSlot::ClosePanel(nullptr);
  EXPECT_EQ(g_closed, 1);
  FavoritesButtonSlot::Set(savedCreate, savedClose);
}

}  // namespace
