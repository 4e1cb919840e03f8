#include "UiDelivery.h"

#include "Log.h"
#include "winapi/dispatch.h"

namespace infohub {

bool UiDelivery::Post(const char* what, std::function<void()> fire) {
  const uint64_t generation = m_generation.load();
  const bool posted = ::winapi::internal::PostUiTask([this, generation, fire = std::move(fire)] {
    if (m_generation.load() == generation) fire();
  });
  if (!posted) LogLine(what);
  return posted;
}

void UiDelivery::DropPending() { ++m_generation; }

}  // namespace infohub
