// The desktop API that the host calls by name, and the process-wide values
// that belong to it. Every export runs on the host's UI thread.
#pragma once

#include "core/Export.h"
#include "hostrpc/RpcChannel.h"

// Hands the host's RPC channel to the library. The library neither adds nor
// releases a reference on it.
PANDREL_EXPORT void ODStartupService(RpcChannel* channel);
// Takes the channel back: every sender gives up from now on.
PANDREL_EXPORT void ODStopService();

// The host's channel, or null before ODStartupService and after
// ODStopService. Senders read it at the moment they send and give up quietly
// while it is null; never keep the pointer beyond one send.
RpcChannel* GetRpcChannel();
