// The badge service's reply, read without touching the network
// (fuzz/badgereply_fuzz.cpp feeds it anything).
#pragma once

#include <cstdint>
#include <string>

namespace Badge {

// {"retcode":0,"result":{"state":n}} gives n (json-c's 32-bit reading);
// anything else, an empty body included, gives -1.
int32_t ParseStateReply(const std::string& body);

}  // namespace Badge
