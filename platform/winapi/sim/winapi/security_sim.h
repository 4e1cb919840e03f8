// Control of the user's token for tests and the host.
#pragma once

namespace sim::winapi {

// Whether the user's token holds the Administrators group (true by default;
// sim::winapi::Reset restores it).
void SetUserIsAdministrator(bool administrator);
bool UserIsAdministrator();

}  // namespace sim::winapi
