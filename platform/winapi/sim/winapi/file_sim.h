// Control of the mapped drives for tests and the host. Every drive folder
// present under <root>/drives is a fixed NTFS drive unless told otherwise;
// these settings are forgotten when the root is set again.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace sim::winapi {

// The type GetDriveTypeW reports for a drive letter (DRIVE_REMOVABLE,
// DRIVE_CDROM, ...). The drive folder must still exist for the drive to be
// present.
void SetDriveType(char16_t driveLetter, unsigned driveType);

// The file system name ("NTFS" by default) and volume label that
// GetVolumeInformationW reports for a drive letter.
void SetVolumeInformation(char16_t driveLetter, std::u16string fileSystemName, std::u16string volumeLabel);

// The name of the temporary file the platform writes a host file through, as
// process `pid` names it: what a writer killed mid-write leaves beside it.
std::filesystem::path TemporaryFileOf(const std::filesystem::path& target, long pid, unsigned serial);

// The calls that look the path up first (GetFileAttributesW and ...ExW,
// SetFileAttributesW, DeleteFileW, RemoveDirectoryW, and copying or moving
// from it) fail with ERROR_ACCESS_DENIED, whether it exists or not: a name
// the account may not look at. Without regard to case or a trailing
// backslash; forgotten when the root is set again.
void DenyAccess(std::u16string_view windowsPath);

}  // namespace sim::winapi
