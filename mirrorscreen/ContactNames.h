// The contacts fence's readers of outside input: display names of the data
// centre's user record made into file names, the recent-contact list, the
// values of "info.ini", and the name of a file another program dropped.
// Pure functions, no file access.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "frame/UserInfoRecord.h"

namespace ContactNames {

// The longest path a shortcut may have, its terminator excluded.
inline constexpr size_t kMaxPath = 259;
// The most contacts the recent-contact buffer holds after its count.
inline constexpr size_t kMaxRecentContacts = 2051;
inline constexpr size_t kRecentContactsBytes = 8208;

// The text without its leading blanks, or nullopt when it is empty (before
// or after), holds one of \ / : * ? " < > |, a control character, or names
// a device (CON, PRN, AUX, NUL, COM1-9, LPT1-9, with any extension).
std::optional<std::u16string> SanitizeFileName(const std::u16string& text);

// Cut to at most maxChars UTF-16 units, never inside a surrogate pair.
std::u16string CutAtCharacter(const std::u16string& text, size_t maxChars);

// The shortcut's file name (without ".lnk") for a contact: the record's name
// at byte 132, else its name at byte 6, else the account number, cut so that
// folder + name + ".lnk" stays within kMaxPath. Empty when even the number
// does not fit.
std::u16string ContactFileName(const UserInfoRecord& record, uint32_t account, size_t folderChars);

// The first `limit` non-zero account numbers of the list, in list order;
// never more than the buffer holds, whatever its count says.
std::vector<uint32_t> RecentContacts(const uint8_t* buffer, size_t size, size_t limit);

// A decimal integer of "info.ini" ("-5", "+12", "  300"), nullopt for
// anything else or a value outside 32 bits.
std::optional<int32_t> ParseIniInt(const std::u16string& text);

// The name of a file dropped from another program: the last component after
// either separator, nullopt for an empty name, ".", "..", one with the
// illegal set or control characters, or one longer than maxChars.
std::optional<std::u16string> DroppedFileName(const std::u16string& path, size_t maxChars);

}  // namespace ContactNames
