// The packet interface of the host's RPC objects. The host owns and implements
// every packet; the library only writes fields into the buffer and reads them
// back (the field layout is in core/RpcPacketWriter.h).
//
// The order of the virtual functions is part of the contract between the two
// binaries: keep it.
#pragma once

#include "winapi/types.h"

class IOrvixRpcPacket {
 public:
  // Slot 0.
  virtual ~IOrvixRpcPacket() = default;
  // Slot 1: the number of bytes available in the buffer.
  virtual DWORD GetSize() = 0;
  // Slot 2: the buffer itself (null when the packet has none yet).
  virtual BYTE* GetBuffer() = 0;
};
