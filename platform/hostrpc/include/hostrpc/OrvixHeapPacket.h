// A packet whose buffer can grow. The host's implementation keeps a buffer
// pointer and its size; request and event objects are heap packets.
#pragma once

#include "hostrpc/IOrvixRpcPacket.h"

class OrvixHeapPacket : public IOrvixRpcPacket {
 public:
  // Slot 3: makes the buffer hold at least `bytes` bytes. True when it does
  // now, false when it cannot grow (the buffer is then left as it was).
  virtual bool Reserve(DWORD bytes) = 0;
};
