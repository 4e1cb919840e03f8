#include "core/ClickReport.h"

#include "infohub/infohub.h"

BOOL ReportClick(const char* reportId) { return DLW_ODButtonReport(reportId); }
