// Platform-internal: the data centre's store, which infohub's data-centre
// entries and the data-centre library (datahub) both answer from. Safe from
// any thread.
#pragma once

#include <optional>
#include <vector>

#include "infohub/infohub.h"

namespace infohub::internal {

// Fills DATACENTER_USERINFO_SIZE bytes; false (untouched) without a record.
bool QueryUserInfo(DWORD account, void* record);
bool HasAccountData(DWORD account, DWORD kind);
// False when the account has no data of that kind.
bool AccountData(DWORD account, DWORD kind, std::vector<BYTE>& bytes);
std::vector<DWORD> Contacts();
// The count word the list buffer is to carry in place of the real count.
std::optional<DWORD> ContactsCountWord();
bool PrivacyFlag();
void SetPrivacyFlag(bool flag);

}  // namespace infohub::internal
