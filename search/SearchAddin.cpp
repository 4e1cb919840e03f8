/*
 * Owns the search box from toolbar insertion to teardown. Create makes and shows the box, Init
 * then activates its input and may start the service, and Uninit takes it down.
 */
#include "search/SearchAddin.h"

#include "frame/AddinSlots.h"
#include "frame/DesktopFacade.h"
#include "search/LocalSearchMgr.h"
#include "search/SearchCtrl.h"
#include "winapi/window.h"

namespace {

// Constructing this global at load time registers the factory.
const AddinFactoryRegistration s_register(AddinSlot::Search, []() -> IOrvixAddin* { return new CSearchAddin(); });

}  // namespace

CSearchAddin::~CSearchAddin() { m_box.Release(); }

bool CSearchAddin::Create() {
  if (m_box) return true;
  ATL::CComPtr<ILXElement> owner;
  (void)Desk_GetTitleBarOwner(&owner);
  ATL::CComObject<CSearchCtrl>* made = nullptr;
  if (FAILED(ATL::CComObject<CSearchCtrl>::CreateInstance(&made)) || made == nullptr) return false;
  // CreateInstance returns an object without a reference; this assignment takes the first one,
  // before any call on the box.
  m_box = made;
  (void)m_box->Create(owner, 0);
  (void)m_box->SetOption(1, 1);
  (void)Desk_AddToolbarElement(m_box, kToolbarGroup, kToolbarOrder);
  (void)m_box->Show(SW_SHOW);
  return true;
}

bool CSearchAddin::Init() {
  if (m_box) (void)m_box->SetDefaultText();
  LocalSearchMgr* mgr = Singlton<LocalSearchMgr>::Instance();
  if (mgr->IsEnabled()) (void)mgr->StartService();
  return true;
}

bool CSearchAddin::Uninit() {
  if (m_box) {
    (void)m_box->Teardown();
    // Teardown stops the callbacks first, since the toolbar may still hold the box.
    m_box.Release();
  }
  return true;
}
