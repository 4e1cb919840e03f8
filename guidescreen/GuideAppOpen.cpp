/*
 * Starts or offers to install an application clicked in the guide screen, sending the reports its
 * caller asked for. Cells go through OpenGuideAppCell, which passes on only items of the
 * application type.
 */
#include "guidescreen/GuideAppOpen.h"

#include <string>

#include "core/AppInfo.h"
#include "core/NotifyBridgeBinding.h"
#include "core/OrvixCoreBinding.h"
#include "infohub/infohub.h"
#include "itemgrid/IOrvixItem.h"
#include "itemgrid/ItemType.h"

void OpenGuideApp(uint32_t appId, const GuideAppOpenParams& params) {
  if (appId == 0 || appId == 0xFFFFFFFFu) return;
  if (AppHasRunUrl(appId)) {
    const BYTE unread = GetPushUnreadCount(appId) != 0 ? 1 : 0;
    (void)DLW_ODAPPClickReport(appId, 0, 0, kGuideClickSource, 0, unread);
    std::u16string parameter = std::u16string(u"startSource=") + (params.source ? params.source : u"");
    // The platform's parameter buffer holds 260 characters with the end.
    if (parameter.size() > MAX_PATH - 1) parameter.resize(MAX_PATH - 1);
    // With runReportOnlySucceeded set, a result of -1 suppresses the run report; otherwise the
    // report is sent whatever the result.
    const int result = RunApp(appId, parameter.c_str());
    if (params.runReport && (!params.runReportOnlySucceeded || result != -1)) {
      (void)DLW_ODButtonReport(params.runReport);
    }
  }
  // Tested independently of the start above, so an application with a run address that is not
  // installed is both started and offered for installation.
  if (GetLoginStatus() == LOGIN_STATUS_LOGGEDIN && !DLW_OXCheckAppInstalled(appId)) {
    (void)DLW_ODInstallApp(appId, 0, 1);
    if (params.installReport) (void)DLW_ODButtonReport(params.installReport);
  }
}

void OpenGuideAppCell(IOrvixItem* cell, const GuideAppOpenParams& params) {
  if (!cell) return;
  UINT32 id = 0;
  UINT32 type = 0;
  if (FAILED(cell->get_Id(&id)) || FAILED(cell->get_Type(&type))) return;
  if (type != static_cast<UINT32>(ItemType::App)) return;
  OpenGuideApp(id, params);
}
