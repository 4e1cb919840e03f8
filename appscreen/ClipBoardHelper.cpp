/*
 * Holds one set of cut ids and keeps its listeners' marks in step with it. SetCutItems replaces
 * the set; Paste, Clear, a login status change or a HasItems call outside an active login empties
 * it. On emptying, listeners are told first, while GetItems still returns the old ids, and the set
 * is cleared after. Listener pointers are not owned, so each must be removed before it dies.
 */
#include "appscreen/ClipBoardHelper.h"

#include <algorithm>

#include "appscreen/AppScreenRules.h"
#include "iconplace/iconplace.h"

CClipBoardHelper::CClipBoardHelper() { (void)AddLoginStatusChangedCallback(&CClipBoardHelper::OnLoginStatusChanged, this); }

CClipBoardHelper::~CClipBoardHelper() { (void)DelLoginStatusChangedCallback(&CClipBoardHelper::OnLoginStatusChanged); }

void CClipBoardHelper::AddListener(Listener* listener) {
  if (listener != nullptr) m_listeners.push_back(listener);
}

void CClipBoardHelper::RemoveListener(Listener* listener) {
  const auto it = std::find(m_listeners.begin(), m_listeners.end(), listener);
  if (it != m_listeners.end()) m_listeners.erase(it);
}

void CClipBoardHelper::SetCutItems(const IdVector& ids) {
  if (&ids != &m_ids) m_ids = ids;
  // Copies are walked because a listener may call back and change either vector.
  const IdVector told = m_ids;
  const std::vector<Listener*> listeners = m_listeners;
  for (Listener* listener : listeners) listener->OnCutItemsChanged(told);
}

void CClipBoardHelper::GetItems(IdVector* out) const {
  if (out != nullptr) *out = m_ids;
}

bool CClipBoardHelper::HasItems() {
  // The marks go with the ids, as Clear takes them.
  if (!appscreen::IsActiveLogin()) Clear();
  return !m_ids.empty();
}

int CClipBoardHelper::Paste(UINT32 targetId, UINT32 folder) {
  if (m_ids.empty()) return kPasted;
  IdVector moving;
  if (folder == appscreen::kNoId) {
    moving = m_ids;
  } else {
    // Ids cut from this same folder are never refused; otherwise every held
    // id counts against its 20, the folders and built-ins that stay behind too.
    if (OXGetFolderIdOfApp(m_ids.front()) != folder &&
        OXGetAppCountInFolder(folder) + m_ids.size() > appscreen::kMaxAppsInFolder) {
      // Returned before any listener is told, so the cut survives: 18 applications plus 3 ids from
      // elsewhere would make 21.
      return kFolderFull;
    }
    for (UINT32 id : m_ids) {
      if (!appscreen::IsFolderId(id) && !appscreen::IsBuiltInId(id)) moving.push_back(id);
    }
  }
  const IdVector held = m_ids;
  const std::vector<Listener*> listeners = m_listeners;
  for (Listener* listener : listeners) listener->OnCutItemsCleared(held);
  // Emptied before the move, so anything the move calls back into finds no held ids.
  m_ids.clear();
  // If only folders or built-ins were held, nothing goes into the folder; the cut still ends with
  // kPasted.
  if (!moving.empty()) {
    const DWORD count = static_cast<DWORD>(moving.size());
    if (folder == appscreen::kNoId) {
      (void)OXMoveToPage(moving.data(), count, targetId);
    } else {
      (void)OXMoveToFolder(moving.data(), count, folder, targetId);
    }
  }
  return kPasted;
}

void CClipBoardHelper::Clear() {
  const IdVector held = m_ids;
  const std::vector<Listener*> listeners = m_listeners;
  for (Listener* listener : listeners) listener->OnCutItemsCleared(held);
  m_ids.clear();
}

void CALLBACK CClipBoardHelper::OnLoginStatusChanged(DWORD, DWORD status, const LoginStatusRecord*, void* user) {
  // 2 is the logged-in status, the one that keeps the cut.
  if (user == nullptr || status == 2) return;
  static_cast<CClipBoardHelper*>(user)->Clear();
}
