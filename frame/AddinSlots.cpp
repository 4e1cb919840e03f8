#include "frame/AddinSlots.h"

namespace {

// A function-local table, so that registrations made by the static
// initialisers of other files never find it unconstructed.
std::array<AddinFactory, kAddinSlotCount>& Table() {
  static std::array<AddinFactory, kAddinSlotCount> table{};
  return table;
}

}  // namespace

const AddinRow& AddinRowOf(AddinSlot slot) {
  for (const AddinRow& row : kAddinCreationOrder) {
    if (row.slot == slot) return row;
  }
  return kAddinCreationOrder[0];  // unreachable: every slot has its row
}

AddinFactory AddinFactories::Get(AddinSlot slot) {
  size_t index = SlotIndex(slot);
  return index < kAddinSlotCount ? Table()[index] : nullptr;
}

AddinFactory AddinFactories::Set(AddinSlot slot, AddinFactory factory) {
  size_t index = SlotIndex(slot);
  if (index >= kAddinSlotCount) return nullptr;
  AddinFactory previous = Table()[index];
  Table()[index] = factory;
  return previous;
}
