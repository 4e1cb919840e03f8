#include <atomic>

#include "infohub/infohub.h"
#include "infohub/infohub_sim.h"
#include "infohub/login_cancel.h"
#include "infohub/login_cancel_sim.h"

namespace {

std::atomic<size_t> g_cancelCalls{0};

}  // namespace

extern "C" BOOL CancelLogin() {
  ++g_cancelCalls;
  const DWORD status = GetLoginStatus();
  if (status != LOGIN_STATUS_LOGGINGIN && status != LOGIN_STATUS_CANCEL) return FALSE;
  sim::infohub::SetLoginStatus(LOGIN_STATUS_NOTLOGIN, 0);
  return TRUE;
}

namespace sim::infohub {

size_t CancelLoginCount() { return g_cancelCalls.load(); }

}  // namespace sim::infohub
