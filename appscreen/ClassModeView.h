// CClassModeView: the app screen's category mode. Five blocks (movie, game,
// read, life, other) stacked in a scrolling column, each a ClassContainer;
// applications go to the block of their class, in the order the account's
// "classify_view.json" keeps, and follow the services' changes.
//
// The file is saved every 30 s and at teardown whatever the login status,
// into the file of the account the lists were loaded for (the per-user data
// folder's without an account folder); never after a load that found no
// application or a file it could not read; a file that does not parse is
// moved aside first.
//
// UI thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "appscreen/AppClass.h"
#include "appscreen/ModeView.h"
#include "core/LXListeners.h"
#include "core/LXPlatformCallbacks.h"
#include "core/VBatchInfoFetcherSink.h"

class AppScreenItemMgr;
class CBatchInfoFetcher;
class ClassContainer;
class JointSelector;
struct ILXScrollView;

class CClassModeView : public CModeView, public VBatchInfoFetcherSink {
 public:
  static constexpr UINT kSaveTimer = 84;
  static constexpr UINT kSaveTimerMs = 30000;
  static constexpr const char16_t* kScrollViewName = u"ClassModeScrollView";

  enum class ChangeCommand { Add = 0, Remove = 1, Move = 2, Update = 3, Reload = 4 };

  CClassModeView();
  ~CClassModeView() override;

  bool IsBackgroundMenuAllowed() override;
  void PrepareBackgroundMenu(RightButtonMenu* menu) override;
  bool OnBackgroundMenuCommand(int command, POINT point) override;
  // The focus goes to the list that holds the focus item, else to the first
  // block that shows applications.
  void RelayControlOperation() override;
  void UpdateScrollBar(int hide) override;
  void SetActive(int active) override;

  bool Create(ILXFrame* parent, AppScreenItemMgr* mgr);

  void OnBatchInfoFetched(uint32_t appId) override;

  // The category of a class id: the first that matches, else other.
  AppClass* FindCategory(int classId);
  const std::vector<std::unique_ptr<AppClass>>& Categories() const { return m_categories; }
  ClassContainer* FindContainerUnderCursor();
  JointSelector* GetJointSelector() const { return m_jointSelector.get(); }
  ILXFrame* GetColumn() const { return m_column; }

  void LoadApps();
  void AddApps(const DWORD* ids, DWORD count);
  void RemoveApps(const DWORD* ids, DWORD count);
  void ApplyChangeCommand(ChangeCommand code);
  // true when the file was written.
  bool SaveClassifyView();
  void RefreshAll();
  // Before the element goes: the lists, whose cells the item manager still holds.
  void DestroyLists();

  // Where the next save would go; empty while saving is not allowed.
  const std::u16string& SavePath() const { return m_savePath; }

  static void CALLBACK OnAppsAdded(const DWORD* containers, DWORD containerCount, const DWORD* items,
                                   DWORD itemCount, DWORD beforeId, void* user);
  static void CALLBACK OnAppsRemoved(const DWORD* containers, DWORD containerCount, const DWORD* items,
                                     DWORD itemCount, void* user);
  static void CALLBACK OnReload(void* user);
  static void CALLBACK OnAppsUpdated(const DWORD* containers, DWORD containerCount, const DWORD* items,
                                     DWORD itemCount, void* user);
  static void CALLBACK OnAppInfoUpdated(DWORD appId, DWORD value, void* user);
  static void CALLBACK OnAppInstalled(DWORD appId, DWORD value, DWORD success, void* user);

 private:
  void BuildCategories();
  void LoadAllApps(const ItemIdVector& all);
  void LoadClassifyView(const ItemIdVector& all);
  // The file for an account (0: none), empty without any data folder.
  static std::u16string ClassifyViewPath(DWORD account);
  bool SortIntoCategories(const DWORD* ids, DWORD count);
  void UpdateCategoryVisibility();
  void RegisterCallbacks();
  void UnregisterCallbacks();
  void RequestAppInfo(UINT32 id);
  HRESULT OnTimer(UINT timerId);
  HRESULT Teardown(ILXElement* element);
  bool GetScrollView(ILXScrollView** out);

  ATL::CComPtr<ILXFrame> m_column;
  CLXElementDestroyListenerPtr<CClassModeView> m_destroy{this};
  CZRTimerCallbackPtr<CClassModeView> m_timer{this};
  std::vector<std::unique_ptr<AppClass>> m_categories;
  AppScreenItemMgr* m_itemMgr = nullptr;
  std::unique_ptr<JointSelector> m_jointSelector;
  std::unique_ptr<CBatchInfoFetcher> m_fetcher;
  bool m_callbacksRegistered = false;
  bool m_tornDown = false;
  // The file the lists were loaded for; empty: nothing is saved.
  std::u16string m_savePath;
  // The file there did not parse: it is kept beside before the first save.
  bool m_moveAsideBeforeSave = false;
};
