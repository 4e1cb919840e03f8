// This computer's identifier: 16 bytes, the same on every call and in every
// process of one installation (one platform root), different between two.
#pragma once

#include "winapi/types.h"

class CComputerIDGenerator {
 public:
  // Fills the 16 bytes. Made once at random and kept in the machine's
  // registry; when the registry cannot keep it, the bytes are derived from
  // the system drive's volume so that they still stay the same. False only
  // for a null pointer.
  static bool GenerateEx(BYTE id[16]);
};
