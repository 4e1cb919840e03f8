#include "instructor/GiftMessage.h"

#include <ctime>
#include <random>

#include "notify/PushCentre.h"

namespace GiftMessage {

DWORD NextId() {
  // Seeded from the time once, as the ids always were; never srand.
  static std::minstd_rand generator(static_cast<std::minstd_rand::result_type>(std::time(nullptr)));
  return kIdBase + static_cast<DWORD>(generator() % 1000);
}

void Send(const std::u16string& url) { PushCentre::InsertTextSystemMsg(NextId(), kContent, kTitle, url.c_str()); }

}  // namespace GiftMessage
