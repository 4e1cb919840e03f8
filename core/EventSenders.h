// Senders of events: build the argument packet, fire it through the bus and
// free it. A packet that cannot be built is not fired.
#pragma once

#include <cstdint>

#include "core/EventBus.h"
#include "core/EventPacket.h"

// An event without arguments: null data, size 0.
void FireEventNoArgs(uint32_t eventId);
void FireEventOneInt(uint32_t eventId, int value);
void FireEventTwoInts(uint32_t eventId, int a, int b);

template <typename A>
void FireEventOne(uint32_t eventId, const A& a) {
  EventPacket packet;
  if (!packet.PackOne<A>(a)) return;
  EventBus::Instance()->Fire(eventId, packet.Data(), packet.Size());
}

template <typename A, typename B>
void FireEventTwo(uint32_t eventId, const A& a, const B& b) {
  EventPacket packet;
  if (!packet.PackTwo<A, B>(a, b)) return;
  EventBus::Instance()->Fire(eventId, packet.Data(), packet.Size());
}
