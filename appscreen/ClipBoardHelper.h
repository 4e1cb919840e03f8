// CClipBoardHelper: the application ids the user cut on the app screen,
// waiting to be pasted onto the page or into a folder. There is no copy.
// Listeners (the screen's item manager) draw the cut marks. A login status
// other than logged in empties it.
//
// UI thread only.
#pragma once

#include <vector>

#include "infohub/infohub.h"
#include "winapi/types.h"

class CClipBoardHelper {
 public:
  using IdVector = std::vector<UINT32>;
  static constexpr int kFolderCapacity = 20;

  class Listener {
   public:
    virtual ~Listener() = default;
    // The cut set is now exactly these ids.
    virtual void OnCutItemsChanged(const IdVector& ids) = 0;
    // These ids are no longer cut.
    virtual void OnCutItemsCleared(const IdVector& ids) = 0;
  };

  enum PasteResult { kPasted = 0, kFolderFull = 1 };

  CClipBoardHelper();
  virtual ~CClipBoardHelper();
  CClipBoardHelper(const CClipBoardHelper&) = delete;
  CClipBoardHelper& operator=(const CClipBoardHelper&) = delete;

  void AddListener(Listener* listener);
  void RemoveListener(Listener* listener);
  // Replaces the held ids and tells every listener.
  void SetCutItems(const IdVector& ids);
  void GetItems(IdVector* out) const;
  // Whether ids are held; neither logged in nor offline, it is emptied first.
  bool HasItems();
  // Moves the held ids to the page (folder -1) or into a folder, before the
  // target id; into a folder only applications go. kFolderFull, nothing
  // changed, when the first held id is not in that folder and its count plus
  // every held id would pass 20.
  int Paste(UINT32 targetId, UINT32 folder);
  void Clear();

  static void CALLBACK OnLoginStatusChanged(DWORD value, DWORD status, const LoginStatusRecord* record,
                                             void* user);

 private:
  IdVector m_ids;
  std::vector<Listener*> m_listeners;
};
