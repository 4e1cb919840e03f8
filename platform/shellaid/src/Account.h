// The offline logic and the account entries; reset by sim::shellaid::Reset.
#pragma once

namespace shellaid {

void ResetAccount();

}  // namespace shellaid
