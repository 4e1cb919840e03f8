// The items of the service (applications and folders); reset by
// sim::iconplace::Reset.
#pragma once

namespace iconplace {

void ResetItems();

}  // namespace iconplace
