// The icon fetcher's driving side: UI thread only.
#pragma once

class IKtSyncFuncInterface {
 public:
  virtual ~IKtSyncFuncInterface() = default;
  // Moves the queue on; true when it started a download.
  virtual bool ProcessQueue() = 0;
  // Cancels every running download; queued requests stay.
  virtual void CancelAll() = 0;
};
