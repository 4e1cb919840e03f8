// Test and host control of the HTTP library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "OXHttp/OXHttp.h"

namespace sim::oxhttp {

// Cancels every transfer, joins the worker thread and forgets every handle
// (completions on their way are dropped). The next start begins afresh with
// a new worker. The trusted certificates go back to the system's.
void Reset();

// Trust the certificates in this PEM file (a host path) in place of the
// system's bundle, for servers with a test authority. Verification stays on.
// An empty path goes back to the system's bundle.
void SetTrustedCaFile(const std::filesystem::path& pemFile);

// Handles started and not yet freed or cancelled.
size_t LiveRequestCount();
// Transfers the worker is running now.
size_t RunningTransferCount();
// Whether the worker thread exists.
bool WorkerRunning();

// Blocks (without pumping the UI thread) until no transfer is waiting or
// running, that is until every completion has been posted, or until
// realTimeoutMs pass. True when idle.
bool WaitUntilIdle(uint32_t realTimeoutMs = 5000);

}  // namespace sim::oxhttp
