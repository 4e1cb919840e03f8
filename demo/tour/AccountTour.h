// The tour's account head: a click on the head while nobody is logged in
// starts a login, the head turns its spinner until the demo's login service
// answers (the tour holds the answer for a moment), and later the network
// drops, which turns the head grey. Each is written as a PNG of the screen.
#pragma once

#include <filesystem>

namespace tour {

// Clicks the head, writes tour-login-spinner.png while the login runs, then
// lets the login service answer with the demo account. The number of steps
// that failed.
int TourLoginFromHead(const std::filesystem::path& out);

// The network drops under the signed-in account: writes
// tour-offline-head.png. The account stays offline; the next step brings it
// back. The number of steps that failed.
int TourOfflineHead(const std::filesystem::path& out);

}  // namespace tour
