// Button-click reports to the platform's reporting service (infohub).
#pragma once

#include "winapi/types.h"

// Passes the report id (a narrow text such as "0x8001e26": "0x8001" and three
// hexadecimal digits, one fixed id per clickable place) unchanged to the
// reporting service and answers what it answers; callers ignore it.
BOOL ReportClick(const char* reportId);
