// The platform root: every file the platform stores lives under it.
#pragma once

#include <filesystem>
#include <string_view>

namespace sim::winapi {

// Sets the root. Drive C: is <root>/drives/c, and so on; the registry is
// <root>/registry.json.
void SetRoot(const std::filesystem::path& root);
std::filesystem::path Root();

// The host path of a Windows path under the root (empty when it maps nowhere).
std::filesystem::path HostPath(std::u16string_view windowsPath);

// The name GetUserNameW reports (the profile folder stays C:\Users\user);
// an empty name makes it fail with ERROR_NO_SUCH_LOGON_SESSION. Forgotten
// when the root is set again.
void SetUserName(std::u16string_view name);

}  // namespace sim::winapi
