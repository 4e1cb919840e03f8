#include "frame/ShellAidAccount.h"

#include "core/ShellAidBinding.h"

void ShellAid_Login() {
  typedef void (*Entry)();
  if (auto entry = ShellAidBinding::EntryAs<Entry>("ODLogin")) entry();
}

void ShellAid_KickOut(DWORD first, DWORD second, DWORD third) {
  typedef void (*Entry)(DWORD, DWORD, DWORD);
  if (auto entry = ShellAidBinding::EntryAs<Entry>("ODKickOut")) entry(first, second, third);
}

uint32_t ShellAid_GetCurrentAccount() {
  typedef DWORD (*Entry)();
  auto entry = ShellAidBinding::EntryAs<Entry>("ODGetCurrentAccount");
  return entry ? entry() : 0;
}

void ShellAid_UnregisterOfflineLogic(UINT_PTR value) {
  typedef void (*Entry)(UINT_PTR);
  if (auto entry = ShellAidBinding::EntryAs<Entry>("ODUnregisterOfflineLogic")) entry(value);
}

void ShellAid_JumpGradeUrl() {
  typedef void (*Entry)();
  if (auto entry = ShellAidBinding::EntryAs<Entry>("ODJumpGradeUrl")) entry();
}
