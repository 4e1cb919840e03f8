#include "frame/DesktopFacade.h"

#include "frame/AddinManager.h"
#include "frame/DesktopFrame.h"
#include "frame/DesktopParts.h"
#include "frame/ScreenMgr.h"

namespace {

constexpr int kNoKey = -1;
constexpr int kNoResult = 0;

// The frame is fetched through its accessor, which creates it (without its
// parts) on first use, as every facade call of the system does.
CDesktopFrame* Frame() { return Singlton<CDesktopFrame>::Instance(); }
CScreenMgr* ScreenMgr() { return Frame()->GetScreenMgr(); }
ITitleBar* TitleBar() { return Frame()->GetTitleBar(); }
AddinManager* Addins() { return Frame()->GetAddinManager(); }
ITray* Tray() { return Frame()->GetTray(); }

IWallpaperAddin* WallpaperAddin() {
  AddinManager* addins = Addins();
  if (!addins) return nullptr;
  return dynamic_cast<IWallpaperAddin*>(addins->GetAddin(AddinManager::kWallpaperAddinId));
}

}  // namespace

void Desk_Init() { Frame()->Start(); }

void Desk_Exit() { Frame()->Stop(); }

void Desk_SetSwitchOption(HWND hostWindow) {
  if (CScreenMgr* screens = ScreenMgr()) screens->SetSwitchOption(hostWindow);
}

void Desk_GetBackgroundElement(ILXFrame** out) {
  if (CScreenMgr* screens = ScreenMgr()) screens->GetBackgroundElement(out);
}

int Desk_SetWallPaper(UINT count, LPCWSTR const* paths, int interval, UINT fitMode, UINT randomOrder) {
  CScreenMgr* screens = ScreenMgr();
  return screens ? screens->SetWallPaper(count, paths, interval, fitMode, randomOrder) : kNoResult;
}

int Desk_AddScreen(const ScreenInfo* info, int screenId, int group, int order) {
  CScreenMgr* screens = ScreenMgr();
  return screens ? screens->AddScreen(info, screenId, group, order) : kNoKey;
}

void Desk_RemoveScreen(int key) {
  if (CScreenMgr* screens = ScreenMgr()) screens->RemoveScreen(key);
}

int Desk_ShowOrvixScreens() {
  CScreenMgr* screens = ScreenMgr();
  return screens ? screens->ShowOrvixScreens() : kNoResult;
}

int Desk_SwitchToScreen(int key) {
  CScreenMgr* screens = ScreenMgr();
  return screens ? screens->SwitchToScreenNow(key) : kNoResult;
}

int Desk_SwitchToScreenId(int screenId) {
  CScreenMgr* screens = ScreenMgr();
  return screens ? screens->SwitchToScreenId(screenId) : kNoResult;
}

void Desk_SwitchToNextScreen() {
  if (CScreenMgr* screens = ScreenMgr()) screens->SwitchToNext();
}

void Desk_SwitchToPrevScreen() {
  if (CScreenMgr* screens = ScreenMgr()) screens->SwitchToPrev();
}

int Desk_GetCurrentScreen() {
  CScreenMgr* screens = ScreenMgr();
  return screens ? screens->GetCurrent() : kNoKey;
}

int Desk_GetScreenOrder(int key) {
  CScreenMgr* screens = ScreenMgr();
  return screens ? screens->GetScreenOrder(key) : kNoKey;
}

int Desk_GetScreenId(int key) {
  CScreenMgr* screens = ScreenMgr();
  return screens ? screens->GetScreenId(key) : kNoKey;
}

int Desk_GetScreenInfo(int key, ScreenInfo* out) {
  CScreenMgr* screens = ScreenMgr();
  return screens ? screens->GetScreenInfo(key, out) : kNoResult;
}

int Desk_GetNavButtonRectById(int screenId, RECT* rect) {
  CScreenMgr* screens = ScreenMgr();
  ITitleBar* titleBar = TitleBar();
  if (!screens || !titleBar) return kNoResult;
  return titleBar->GetNavButtonRect(screens->KeyOfScreenId(screenId), rect);
}

int Desk_GetNavButtonRect(int key, RECT* rect) {
  ITitleBar* titleBar = TitleBar();
  return titleBar ? titleBar->GetNavButtonRect(key, rect) : kNoResult;
}

int Desk_GetTitleBarOwner(ILXElement** owner) {
  ITitleBar* titleBar = TitleBar();
  return titleBar ? titleBar->GetOwnerElement(owner) : kNoResult;
}

int Desk_AddToolbarElement(ILXElement* element, int group, int order) {
  ITitleBar* titleBar = TitleBar();
  return titleBar ? titleBar->AddElement(element, group, order) : kNoResult;
}

int Desk_GetToolbarElementState(int key, RECT* rect, int* hidden) {
  ITitleBar* titleBar = TitleBar();
  return titleBar ? titleBar->GetToolbarElementState(key, rect, hidden) : kNoResult;
}

int Desk_SetWallPaperByAddin(int count, BSTR* paths, int interval, int mode, bool flag) {
  IWallpaperAddin* addin = WallpaperAddin();
  return addin ? addin->SetWallPaper(count, paths, interval, mode, flag, 0) : kNoResult;
}

int Desk_RevertWallPaper() {
  IWallpaperAddin* addin = WallpaperAddin();
  return addin ? addin->RevertWallPaper() : kNoResult;
}

void Desk_LoadScreenAddins() {
  if (AddinManager* addins = Addins()) addins->LoadScreenAddins();
}

void Desk_UnloadScreenAddins() {
  if (AddinManager* addins = Addins()) addins->UnloadScreenAddins();
}

void Desk_LoadToolbarAddins() {
  if (AddinManager* addins = Addins()) addins->LoadToolbarAddins();
}

void Desk_UnloadToolbarAddins() {
  if (AddinManager* addins = Addins()) addins->UnloadToolbarAddins();
}

int Desk_TrayAddMenuItem(LPCWSTR text, LPCWSTR icon, int group, int order) {
  ITray* tray = Tray();
  return tray ? tray->AddMenuItem(text, icon, group, order) : kNoKey;
}

void Desk_TrayRemoveMenuItem(int itemId) {
  if (ITray* tray = Tray()) tray->RemoveMenuItem(itemId);
}

bool Desk_TrayCheckMenuItem(int itemId, bool enabled) {
  ITray* tray = Tray();
  return tray ? tray->SetMenuItemFlag(itemId, enabled) : false;
}

int Desk_TrayPushState(LPCWSTR icon, int flash) {
  ITray* tray = Tray();
  return tray ? tray->PushState(icon, flash) : kNoKey;
}

int Desk_TrayGetTopState() {
  ITray* tray = Tray();
  return tray ? tray->GetTopState() : kNoKey;
}

void Desk_TrayRemoveState(int stateId) {
  if (ITray* tray = Tray()) tray->RemoveState(stateId);
}

void Desk_TraySetStateText(int stateId, LPCWSTR text) {
  if (ITray* tray = Tray()) tray->SetStateText(stateId, text);
}

void Desk_TrayShowBalloon(LPCWSTR title, LPCWSTR text, LPCWSTR iconFile, int timeoutMs) {
  if (ITray* tray = Tray()) tray->ShowBalloon(title, text, iconFile, timeoutMs);
}
