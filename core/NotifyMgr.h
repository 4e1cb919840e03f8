// NotifyMgr: the one registration of the library with the platform's push
// centre, which fans every push command out to the components that
// registered with the manager (the icon grid's item update manager, the tray
// menu), and the unread counts of items.
//
// Push commands arrive on the UI thread and reach every registered client in
// ascending order of its context, each with the four words unchanged. A
// client removed while a command is being delivered is not called for it any
// more; one added is called from the next command on.
//
// UI thread only.
#pragma once

#include <cstdint>
#include <map>

#include "core/Singlton.h"
#include "winapi/types.h"

// A client's callback: the four words of the command, then its context.
typedef void (*NotifyPushCallback)(DWORD word0, DWORD word1, DWORD word2, DWORD word3, void* context);

class NotifyMgr : public Singlton<NotifyMgr> {
 public:
  // Registers with the push centre (user value the manager, numbers 0, 23
  // and 7); without notifybridge.dll nothing is registered and no push ever
  // arrives.
  NotifyMgr();
  // Unregisters from the push centre.
  ~NotifyMgr() override;

  // Ignored when either is null; a context registered again gets the new
  // callback.
  void AddCallback(NotifyPushCallback callback, void* context);
  // Removes the registration of the context (the callback is not compared);
  // ignored when either is null.
  void RemoveCallback(NotifyPushCallback callback, void* context);

  // The push centre's callback: ignored when either is null.
  static void OnPushCommand(const DWORD* words, void* user);
  // Calls every client with the four words, in ascending order of context.
  void Dispatch(const DWORD* words);

  // Always true. 0 first; an item that is not a folder has the unread count
  // of its id; a folder the application-position service knows, the sum over
  // its applications; an unknown folder 0.
  bool GetItemUnreadCount(uint32_t itemId, DWORD* count);

  size_t CallbackCount() const { return m_callbacks.size(); }

 private:
  std::map<uintptr_t, NotifyPushCallback> m_callbacks;
};
