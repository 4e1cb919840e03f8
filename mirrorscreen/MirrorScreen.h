// CMirrorScreen: the control of screen 1. It builds the screen from its
// layout, puts the big grid and the fences into "DesktopFrame", starts the
// change worker, the change watcher and the first read, and tears them down
// so that no thread touches the model after its destructor.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "atl/atlcom.h"
#include "core/ComModule.h"
#include "core/EventBus.h"
#include "core/LXEventListenerHelper.h"
#include "core/LXCustomControl.h"
#include "itemgrid/IItemListCtrl.h"

class CMirrorScreenLogic;
class CMRChangeWatcher;
class FencesData;
class MirrorContacts;
class NewMenu;
struct IFencesFrame;
struct ILXMenuItem;
struct ILXPopupMenu;

struct IMirrorScreen : ILXControl {
  virtual void SetOwnerValue(INT32 key) = 0;
};
PANDREL_INTERFACE_ID(IMirrorScreen, "f7fb8165-0069-491e-9c49-4fba78880eee")

inline constexpr CLSID CLSID_MirrorScreen = winapi::MakeGuid("{c61a52f9-09d7-4edf-b929-24ac50b305de}");

class ATL_NO_VTABLE CMirrorScreen : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
                                    public ATL::CComCoClass<CMirrorScreen, &CLSID_MirrorScreen>,
                                    public TLXCustomControl<IMirrorScreen, ILXControl> {
  typedef TLXCustomControl<IMirrorScreen, ILXControl> Base;

 public:
  CMirrorScreen();
  ~CMirrorScreen() override;

  DECLARE_REGISTRY_ENTRIES(CMirrorScreen)

  BEGIN_COM_MAP(CMirrorScreen)
    COM_INTERFACE_ENTRY(IMirrorScreen)
    COM_INTERFACE_ENTRY_CHAIN(Base)
  END_COM_MAP()

  // The model the screen builds on; the process's one unless a test sets one.
  static FencesData*& ModelOverride();

  // Builds the screen: S_OK, or E_FAIL when the layout does not load.
  HRESULT Initialize(ILXElement* parent, DWORD reserved);
  void SetOwnerValue(INT32 key) override { m_screenKey = key; }
  STDMETHODIMP HandleMessage(ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD* result,
                             LXWORD reserved) override;

  bool CreateFences();
  void CommitRenames();
  bool OnSwitchBegin(int from, int to);
  bool OnSwitchEnd(int from, int to);
  bool OnWorkAreaChanged(int width, int height);
  bool IsShowDesk() const { return m_showDesk; }
  ILXFrame* GetDesktopFrame() const { return m_desktopFrame; }

  // --- the screen menu and its commands
  // The contacts fence the next screen uses instead of the process's.
  static MirrorContacts*& ContactsOverride();
  // The contacts fence of this screen (the process's unless overridden).
  MirrorContacts* Contacts();
  // A right click on the background, the big grid or a fence: the Explorer
  // menu of the selection under the point, else the screen menu. E_FAIL
  // for a fence without a frame.
  HRESULT OnRightClick(ILXElement* sender, POINT point);
  // The fence whose frame holds the point, 200 for the shown contacts
  // fence, else -1 (the big grid).
  INT32 GetFenceIdAt(int x, int y);
  bool ShowShellContextMenu(IItemListCtrl* list, POINT point);
  void BuildMenu();
  INT32 GetCurrentFenceId() const { return m_currentFenceId; }
  // The "New" templates, read on the first menu; null before.
  NewMenu* GetNewMenu() const { return m_newMenu.get(); }

  // Each row handler ignores its argument.
  void OnMenuHeader(UINT32);
  void OnMenuNewFence(UINT32);
  void OnMenuLockRegion(UINT32);
  void OnMenuHideTitle(UINT32);
  void OnMenuHideContacts(UINT32);
  void OnMenuShowDesk(UINT32);
  void OnMenuRestoreDesktop(UINT32);
  void OnMenuSort1(UINT32);
  void OnMenuSort2(UINT32);
  void OnMenuSort3(UINT32);
  void OnMenuSort4(UINT32);
  void OnMenuRefresh(UINT32);
  void OnMenuPaste(UINT32);
  void OnMenuPasteShortcut(UINT32);
  void OnMenuNewFolder(UINT32);
  void OnMenuNewShortcut(UINT32);
  void OnMenuNewWord(UINT32);
  void OnMenuNewExcel(UINT32);
  void OnMenuNewPowerPoint(UINT32);
  void OnMenuNewText(UINT32);
  void OnMenuChangeBackground(UINT32);

  // A new folder (type 3) or file in the desktop folder, shown at once in
  // the list; false when nothing was added.
  bool CreateNewItem(IFencesFrame* frame, IItemListCtrl* list, IItemListCtrlLogic* logic, const std::u16string& base,
                     UINT32 type, const std::u16string& extension);
  // An empty ".lnk" in the folder and the shell's new-shortcut wizard on it.
  static bool CreateNewShortcut(const std::u16string& folder);
  // The files of the clipboard; *cut when they were cut.
  static std::vector<std::u16string> ReadClipboardFiles(bool* cut);
  void PasteFiles();
  void PasteShortcuts();
  static bool CreateShortcutTo(const std::u16string& target, const std::u16string& folder);
  void Refresh();
  void RestoreDesktop();

  static constexpr int kMaxNameTries = 300;

 private:
  static DWORD WINAPI LoadThreadProc(LPVOID parameter);
  void OnKeyDown(ILXElement* sender, LXMessage* message);
  void UnInitial();
  HWND OwnerWindow();
  bool ShowTipIfPending();
  ATL::CComPtr<ILXPopupMenu> NewPopup();
  ATL::CComPtr<ILXMenuItem> AddMenuItem(ILXPopupMenu* menu, int row, bool enabled, bool separatorAfter, bool checked,
                                        const std::u16string* caption = nullptr);
  HRESULT OnMenuItemChosen(ILXElement* item);
  HRESULT OnMenuClosed(ILXElement* menu);
  NewMenu* LoadedNewMenu();
  void NewDocument(const char* report, const std::u16string& base, const std::u16string& extension);
  static void OnChangeBackgroundAllowed(void* context);

  FencesData* m_model = nullptr;
  // The contacts fence whose frame this screen made.
  MirrorContacts* m_contacts = nullptr;
  bool m_showDesk = true;
  EventBus::HandlerId m_switchEnd = EventBus::kNoHandler;
  EventBus::HandlerId m_switchBegin = EventBus::kNoHandler;
  EventBus::HandlerId m_workArea = EventBus::kNoHandler;
  std::unique_ptr<CMRChangeWatcher> m_watcher;
  HANDLE m_loadThread = nullptr;
  ATL::CComPtr<ILXFrame> m_desktopFrame;
  std::unique_ptr<CMirrorScreenLogic> m_logic;
  INT32 m_screenKey = 0;
  ATL::CComPtr<IItemListCtrl> m_desktopList;
  INT32 m_currentFenceId = -1;
  std::unique_ptr<NewMenu> m_newMenu;
  // The framework keeps no open menu alive.
  ATL::CComPtr<ILXPopupMenu> m_shownMenu;
  CLXEventListenerHelper<CMirrorScreen> m_menuEvents{this};
};
