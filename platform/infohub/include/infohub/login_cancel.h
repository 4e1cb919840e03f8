// infohub's cancel entry for a login under way: the account head calls it
// when the status reports that the login is to be cancelled.
#pragma once

#include "winapi/types.h"

extern "C" {

// Ends the login under way: while the status is logging in (1) or the
// cancel status (3), it becomes not logged in (0, account 0) and the change
// is delivered as every other. Answers TRUE when a login was cancelled.
BOOL CancelLogin();

}  // extern "C"
