// The mirror model's lifecycle records: LogWrite with the tag
// "Final.MirrorScreen" at level 2.
#pragma once

#include "winapi/types.h"

void MirrorLog(LPCWSTR format, ...);
