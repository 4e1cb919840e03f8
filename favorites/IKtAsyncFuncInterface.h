// The icon fetcher's request side: callable from any thread.
#pragma once

#include <cstdint>
#include <string>

class IKtAsyncFuncInterface {
 public:
  virtual ~IKtAsyncFuncInterface() = default;
  // Queues the download of url into iconFile for link id.
  virtual void AddRequest(const std::u16string& url, const std::u16string& iconFile, int32_t id) = 0;
};
