// CMirrorScreen: the control of screen 1. It builds the screen from its
// layout, puts the big grid and the fences into "DesktopFrame", starts the
// change worker, the change watcher and the first read, and tears them down
// so that no thread touches the model after its destructor.
#pragma once

#include <memory>

#include "atl/atlcom.h"
#include "core/ComModule.h"
#include "core/EventBus.h"
#include "core/LXCustomControl.h"
#include "itemgrid/IItemListCtrl.h"

class CMirrorScreenLogic;
class CMRChangeWatcher;
class FencesData;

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

 private:
  static DWORD WINAPI LoadThreadProc(LPVOID parameter);
  void OnKeyDown(ILXElement* sender, LXMessage* message);
  void UnInitial();

  FencesData* m_model = nullptr;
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
};
