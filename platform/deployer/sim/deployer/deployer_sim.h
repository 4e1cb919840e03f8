// Test and host control of the installer.
#pragma once

#include <cstddef>

#include "deployer/deployer.h"

namespace sim::deployer {

// No registration.
void Reset();
// Asks every registered callback, in registration order, before installing
// the application; the install goes ahead only when none refuses.
bool AskBeforeInstall(DWORD appId, DWORD kind = 1);
size_t CallbackCount();

}  // namespace sim::deployer
