// MirrorMsgWindow: the message-only window on which the first read and the
// change worker hand their results to the UI thread. It acts on its model
// alone, and only for messages of the model's current generation.
#pragma once

#include "winapi/window.h"

class FencesData;

class MirrorMsgWindow {
 public:
  // Creates the window (the class once per process) and stores it in the
  // model's m_hMsgWnd; null when it could not be made.
  static HWND Create(FencesData* model);
  // Destroys the model's window, and the class with the last window, so
  // nothing of the library's outlives its unload.
  static void Destroy(FencesData* model);
  static LRESULT CALLBACK MsgWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
};
