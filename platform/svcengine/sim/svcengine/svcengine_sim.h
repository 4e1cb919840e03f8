// Test and host control of the service engine.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "svcengine/svcengine.h"

namespace sim::svcengine {

// Every slot on, no status callbacks, no commands, no messenger.
void Reset();

// A slot switched off is handed over as null by the next fill.
void SetEntryEnabled(int slot, bool enabled);
// How many tables were filled.
size_t FillCount();

// Whether the account's messenger runs and takes commands (slot 27).
void SetMessengerAccepts(DWORD account, bool accepts);

struct MessengerCommand {
  DWORD account;
  std::string command;
  std::string parameters;
};
std::vector<MessengerCommand> MessengerCommands();
size_t StatusCallbackCount();

}  // namespace sim::svcengine
