// A named request to the host (or, through it, to the browser server and the
// platform's services). The library writes its fields, then either sends it
// and waits for a reply or posts it, and releases it in every case.
#pragma once

#include "hostrpc/IOrvixRpcReply.h"
#include "hostrpc/OrvixHeapPacket.h"

class IOrvixRpcRequest : public OrvixHeapPacket {
 public:
  // What Post answers when the request could not be posted.
  static constexpr DWORD kPostFailed = 0xFFFFFFFFu;

  // Slot 4: sends the request and waits up to `timeoutMs` for the reply.
  // The reply, owned by the caller until its Release, or null.
  virtual IOrvixRpcReply* SendAndWait(DWORD timeoutMs) = 0;
  // Slot 5 belongs to the host; the library never calls it.
  virtual void RequestReserved5() {}
  // Slot 6: sends the request without waiting; the request id, or kPostFailed.
  virtual DWORD Post() = 0;
  // Slot 7: the asynchronous requests call it with 1 before they write their
  // fields, to mark the request as wanting a reply; what it means is the host's.
  virtual void SetWantReply(DWORD value) = 0;
  // Slot 8: gives the request back to the host.
  virtual void Release() = 0;
};
