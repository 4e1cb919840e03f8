#include "itemgrid/OrvixItemUpdateMgr.h"

// The icon grid's registrations go here, in this order: infohub's install
// progress, install, uninstall, download notice and information callbacks, the
// notification manager's push command, iconplace's add, remove and move.
void COrvixItemUpdateMgr::Start() { m_started = true; }

void COrvixItemUpdateMgr::Uninit() { m_started = false; }
