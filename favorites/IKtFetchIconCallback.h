// Told by the icon fetcher, on the UI thread, that a link's icon file is in
// the cache. The panel puts it into the row and calls ProcessQueue again,
// which is what moves the queue on.
#pragma once

#include <cstdint>

class IKtFetchIconCallback {
 public:
  virtual ~IKtFetchIconCallback() = default;
  virtual void OnFetchIcon(int32_t id) = 0;
};
