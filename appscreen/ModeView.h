// CModeView: the base of the app screen's two mode views (pages and
// categories). The screen gives a view its clipboard helper and folder popup
// holder before creating it, asks it about the background menu, and shows
// and hides it with or without a fade.
//
// UI thread only.
#pragma once

#include "atl/atlbase.h"
#include "uikit/LXElement.h"

class CClipBoardHelper;
class FolderPopupHolder;
class RightButtonMenu;

class CModeView {
 public:
  static constexpr DWORD kFadeMs = 300;
  // The pause between two steps of a fade: the thread waits, it does not spin.
  static constexpr DWORD kFadeStepMs = 15;

  CModeView() = default;
  virtual ~CModeView();
  CModeView(const CModeView&) = delete;
  CModeView& operator=(const CModeView&) = delete;

  virtual bool IsBackgroundMenuAllowed() = 0;
  virtual void PrepareBackgroundMenu(RightButtonMenu* menu) = 0;
  virtual bool OnBackgroundMenuCommand(int command, POINT point) = 0;
  // After the screen took the focus: the view hands it to its list.
  virtual void RelayControlOperation() {}
  virtual void UpdateScrollBar(int hide) { (void)hide; }
  virtual void SetActive(int active) { (void)active; }

  // animate 0: at once; 1: a fade; any other value only (de)activates.
  void Show(int animate);
  void Hide(int animate);
  void FadeIn();
  void FadeOut();
  // Steps the element's alpha from `from` toward `to` until the duration has
  // passed on the clock; the caller sets the final value.
  static void FadeAlpha(ILXFrame* element, DWORD duration, int from, int to);

  void SetClipBoardHelper(CClipBoardHelper* helper) { m_clipBoard = helper; }
  void SetFolderPopup(FolderPopupHolder* holder) { m_folderPopup = holder; }
  ILXFrame* GetElement() const { return m_element; }

 protected:
  ATL::CComPtr<ILXFrame> m_element;
  CClipBoardHelper* m_clipBoard = nullptr;
  FolderPopupHolder* m_folderPopup = nullptr;
};
