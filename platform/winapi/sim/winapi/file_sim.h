// Control of the mapped drives for tests and the host. Every drive folder
// present under <root>/drives is a fixed NTFS drive unless told otherwise;
// these settings are forgotten when the root is set again.
#pragma once

#include <string>

namespace sim::winapi {

// The type GetDriveTypeW reports for a drive letter (DRIVE_REMOVABLE,
// DRIVE_CDROM, ...). The drive folder must still exist for the drive to be
// present.
void SetDriveType(char16_t driveLetter, unsigned driveType);

// The file system name ("NTFS" by default) and volume label that
// GetVolumeInformationW reports for a drive letter.
void SetVolumeInformation(char16_t driveLetter, std::u16string fileSystemName, std::u16string volumeLabel);

}  // namespace sim::winapi
