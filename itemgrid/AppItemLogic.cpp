/*
 * Chooses an application cell's badge and passes it to the owning cell; the downloaded mark is
 * tested first and keeps the unread count from being looked up.
 */
#include "itemgrid/AppItemLogic.h"

#include <new>

#include "atl/atlbase.h"
#include "core/NotifyBridgeBinding.h"
#include "infohub/infohub.h"
#include "itemgrid/AppItemIconPainter.h"
#include "sharedkit/ZRData.h"

namespace {

constexpr UINT32 kCountBadge = 1;
constexpr UINT32 kDownloadedBadge = 4;

}  // namespace

CAppItemLogic::CAppItemLogic() { m_painter.reset(new (std::nothrow) CAppItemIconPainter()); }

CAppItemLogic::~CAppItemLogic() = default;

void CAppItemLogic::UpdateState() {
  // Without an owner there is no id to read and no cell to mark.
  if (m_owner == nullptr) return;
  (void)m_owner->get_Id(&m_appId);
  if (DLW_ODIsAppDown(m_appId)) {
    (void)m_owner->SetNotify(kDownloadedBadge, nullptr);
    return;
  }
  const DWORD unread = GetPushUnreadCount(m_appId);
  if (unread == 0) return;
  ATL::CComPtr<IZRData> data;
  // The count travels inside this object, so without it no badge is set.
  if (!Util::Data::CreateZRData(&data) || !data) return;
  (void)data->SetDword(u"dwNotifyNum", unread);
  (void)m_owner->SetNotify(kCountBadge, data);
}
