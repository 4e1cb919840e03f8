// The reply to a request that was sent and waited for. The library reads its
// fields (GetSize, GetBuffer) and releases it through Release.
#pragma once

#include "hostrpc/IOrvixRpcPacket.h"

class IOrvixRpcReply : public IOrvixRpcPacket {
 public:
  // Slots 3 to 6 belong to the host; the library never calls them.
  virtual void ReplyReserved3() {}
  virtual void ReplyReserved4() {}
  virtual void ReplyReserved5() {}
  virtual void ReplyReserved6() {}
  // Slot 7: gives the reply back to the host. The library does not touch the
  // object afterwards.
  virtual void Release() = 0;
};
