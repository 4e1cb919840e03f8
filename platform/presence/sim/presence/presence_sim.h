// Test and host control of the messenger status service.
#pragma once

#include <cstddef>

#include "presence/presence.h"

namespace sim::presence {

// Every slot on, account 0, status 0, no callbacks, no fill-only slots.
void Reset();

void SetAccount(DWORD account);
void SetLoginStatus(DWORD status);
// Sets the login status and delivers the change (first, status, third) to
// every registered callback on the UI thread (queued there; run it with the
// dispatcher).
void ChangeStatus(DWORD first, DWORD status, DWORD third);

// A slot switched off is handed over as null by the next fill.
void SetEntryEnabled(int slot, bool enabled);
// With onlySlot >= 0 a fill writes that slot alone and leaves every other
// slot of the caller's table as it found it (a library that fills less than
// the table); -1 fills every slot.
void SetFillOnly(int onlySlot);
size_t FillCount();
size_t CallbackCount();
// Registrations made and removed since Reset.
size_t Registrations();
size_t Removals();

}  // namespace sim::presence
