// Small helpers of the favorites panel over its framework parts; each does
// nothing (or answers the empty value) for a null part.
#pragma once

#include "favorites/NGFavoritesFrame.h"

namespace favorites_panel {

inline bool IsOkFamily(FavoritesSyncState s) { return (static_cast<int32_t>(s) & 0x1000) != 0; }
inline bool IsFailureFamily(FavoritesSyncState s) { return (static_cast<int32_t>(s) & 0x2000) != 0; }

inline void ShowPart(ILXFrame* part, bool shown) {
  if (part != nullptr) (void)part->SetHidden(shown ? FALSE : TRUE);
}
inline void EnablePart(ILXFrame* part, bool enabled) {
  if (part != nullptr) (void)part->SetEnabled(enabled ? TRUE : FALSE);
}
inline bool IsHidden(ILXFrame* part) {
  BOOL hidden = TRUE;
  if (part != nullptr) (void)part->GetHidden(&hidden);
  return hidden != FALSE;
}
inline SIZE SizeOf(ILXFrame* part) {
  SIZE size{};
  if (part != nullptr) (void)part->GetSize(&size);
  return size;
}
inline RECT MarginsOf(ILXFrame* part) {
  RECT margins{};
  if (part != nullptr) (void)part->GetMargins(&margins);
  return margins;
}

}  // namespace favorites_panel
