// CMirrorScreenLogic: the change worker. Its thread polls the model's change
// queue, waits until the queue has been quiet for one pause and the UI thread
// has taken up the previous result, turns the records into the model's
// change lists and posts MESSAGE_MR_ADD_DEL_APP. A flood of kFlood records
// or more drops the oldest kFlood and re-reads the desktop in their place,
// applied like any batch.
#pragma once

#include <atomic>
#include <string>

#include "winapi/thread.h"

class FencesData;

class CMirrorScreenLogic {
 public:
  static constexpr size_t kFlood = 1000;
  static constexpr DWORD kQuietMs = 50;

  // start false: no thread; a test runs the passes itself.
  explicit CMirrorScreenLogic(FencesData* model, bool start = true);
  // Stops the thread (event and WM_QUIT) and waits until it has returned.
  ~CMirrorScreenLogic();
  CMirrorScreenLogic(const CMirrorScreenLogic&) = delete;
  CMirrorScreenLogic& operator=(const CMirrorScreenLogic&) = delete;

  // One pass of the worker loop; the pause it asks for before the next (ms).
  DWORD RunPass();
  // One batch (worker thread).
  void HandleDesktopMessage();
  void HandleSpecialChange(const std::u16string& path, INT32 state);
  DWORD GetThreadId() const { return m_threadId; }

  static DWORD WINAPI ThreadProc(LPVOID parameter);

  // The sort directions of the screen menu: name, size, last-write time, kind.
  INT32 m_sortFlags[4] = {0, 0, 0, 0};

 private:
  FencesData* m_model;
  size_t m_lastCount = 0;
  // An overflow dropped records: the next batch re-reads the desktop.
  bool m_rereadPending = false;
  HANDLE m_thread = nullptr;
  HANDLE m_stop = nullptr;
  DWORD m_threadId = 0;
};
