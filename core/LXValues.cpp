#include "core/LXValues.h"

#include "winapi/input.h"

CZRBSTR BstrCopy(LPCWSTR text) { return CZRBSTR(text); }

namespace Util {

bool IsKeyDown(int virtualKey) { return (static_cast<uint16_t>(GetKeyState(virtualKey)) & 0x8000u) != 0; }

}  // namespace Util
