// Test and host control of the data-centre library. The data are infohub's
// (sim::infohub::SetUserInfo, SetAccountData, SetContacts, SetPrivacyFlag).
#pragma once

#include <cstddef>

#include "datahub/datahub.h"

namespace sim::datahub {

// Every slot on, no change callbacks; notices still queued are dropped.
void Reset();

// A slot switched off is handed over as null by the next fill.
void SetEntryEnabled(int slot, bool enabled);
size_t FillCount();

// Post a change notice to the callbacks of slot 3 or slot 24 (UI thread).
bool NotifyUserInfoChanged(DWORD first, DWORD second);
bool NotifyContactsChanged(DWORD value);
size_t UserInfoCallbackCount();
size_t ContactsCallbackCount();

}  // namespace sim::datahub
