// A named event sent to the host. The library writes its fields, sends it and
// releases it.
#pragma once

#include "hostrpc/OrvixHeapPacket.h"

class IOrvixRpcEvent : public OrvixHeapPacket {
 public:
  // Slot 4: sends the event. False when the host could not take it; the
  // library does not rely on the answer.
  virtual bool Send() = 0;
  // Slot 5: gives the event back to the host.
  virtual void Release() = 0;
};
