#include "core/EventSenders.h"

void FireEventNoArgs(uint32_t eventId) { EventBus::Instance()->Fire(eventId, nullptr, 0); }

void FireEventOneInt(uint32_t eventId, int value) { FireEventOne<int>(eventId, value); }

void FireEventTwoInts(uint32_t eventId, int a, int b) { FireEventTwo<int, int>(eventId, a, b); }
