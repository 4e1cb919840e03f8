// The two platform folders that hold storage files, as Windows paths ending
// in a backslash; empty (with a log line) when they are unknown.
#pragma once

#include <optional>
#include <string>

namespace pairvault {

// The bin folder's parent followed by "Data\". Needs an absolute
// "OrvixBinPath" (a drive letter and a backslash): a relative one would
// resolve against whatever the current folder happens to be.
std::optional<std::u16string> InstallDataFolder();

// The Documents folder, without a trailing backslash; empty when the shell
// does not know it.
std::optional<std::u16string> DocumentsFolder();

// The Documents folder followed by "Karvest Files\Orvix\".
std::optional<std::u16string> UserDataFolder();

}  // namespace pairvault
