// What the owner of a CBatchInfoFetcher hears: one call per application whose
// record the fetcher has handed to the platform.
#pragma once

#include <cstdint>

class VBatchInfoFetcherSink {
 public:
  virtual void OnBatchInfoFetched(uint32_t appId) = 0;
  // Never called by the fetcher; implementations leave it empty.
  virtual void OnBatchInfoFetchReserved() {}

 protected:
  // Not deleted through this interface.
  ~VBatchInfoFetcherSink() = default;
};
