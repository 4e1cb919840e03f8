// FriendsData: the model of the contacts fence and the only owner of its
// files, the per-account folder "RecentContact\" with one shell shortcut per
// contact and the fence's state file "info.ini". Contacts come from the data
// centre's recent-contact list; each shortcut starts the messenger's launcher
// with the signed-in account and an enciphered contact key, and shows the
// contact's head picture as its icon.
//
// UI thread only: the status and data-centre callbacks and the timer arrive
// there.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "atl/atlbase.h"
#include "mirrorscreen/DesktopItemInfo.h"
#include "mirrorscreen/IFencesFrame.h"
#include "mirrorscreen/MirrorContacts.h"
#include "winapi/types.h"

// The messenger's install folder from the registry value ("install" or
// "Install"): terminated, absolute, and leaving room for what is appended;
// nullopt otherwise.
std::optional<std::u16string> ReadPELOInstallDir(LPCWSTR valueName);
// Install folder + "\Bin\PELOScLauncher.exe", empty without a usable folder.
std::u16string GetPELOLauncherPath();
// The folder's launcher exists (a file denied to us counts as there).
BOOL IsPELOInstalled();
// The messenger button: the running messenger shows its panel, else the
// messenger is started, signing in the engine's account when there is one.
void OpenPELOMainPanel();

// The key under which contact keys are enciphered, from the string-bundle
// setting "platform:PELO_QUICKLAUNCH_KEY" (32 hexadecimal digits); nullopt
// without a well-formed one.
std::optional<std::array<uint8_t, 16>> QuickLaunchCipherKey();
// This computer's 16-byte identifier, the same on every call.
std::array<uint8_t, 16> ComputerIdentifier();

class CFriendsItemMgr;
class FriendsFrame;

class FriendsData : public MirrorContacts {
 public:
  static constexpr INT32 kFenceId = 200;
  static constexpr size_t kMaxPending = 8;
  static constexpr UINT kRecentContactsTimer = 1;
  static constexpr UINT kRecentContactsDelayMs = 5000;

  // The process's one object; it goes with the library's managers.
  static FriendsData* GetInstance();
  // The process's object when it has been made, else null.
  static FriendsData* InstanceIfCreated();

  // nextId: where contact ids come from (the mirror model's counter by
  // default).
  explicit FriendsData(std::function<UINT32()> nextId = nullptr);
  ~FriendsData() override;
  // Takes back the frame, the timer and the services' callbacks; the
  // destructor does it too. The library's teardown calls it first.
  void Detach();
  FriendsData(const FriendsData&) = delete;
  FriendsData& operator=(const FriendsData&) = delete;

  // Run once by the mirror screen: the frame under parent, then the
  // contacts by the messenger's state.
  int Init(ILXElement* parent, FencesData* model = nullptr) override;
  // The frame under parent with the fence's rectangle, fold, title and id;
  // nothing for a null parent.
  void CreateFrame(ILXElement* parent);
  // The screen goes: the frame is destroyed (its state saved) and let go.
  void ReleaseFrame() override;
  void LoginStatusChanged(DWORD first, DWORD status, DWORD third);
  int LoadRecentContacts();
  // 1 when the contact's shortcut exists afterwards (made now or kept).
  int GenerateShortcut(uint32_t contact);
  int LoadLocalData();
  int AddShortcutFile(const std::u16string& path);
  int RemoveContact(UINT32 id);
  // A file dropped from another program becomes a new contact: copied into
  // the contacts folder under its own name, while the contacts are loaded
  // and the messenger is signed in. 1 when it was taken.
  int TakeDroppedFile(const std::u16string& source);
  // Dropped files go to the contacts: loaded and signed in.
  bool TakesDroppedFiles() const;
  void OnBasicInfoChanged();
  void OnContactDataChanged(uint32_t contact);

  const DesktopItemInfo* GetItem(UINT32 id) const;
  // A dropped contact has been opened: no longer new (in memory only).
  void MarkOpened(UINT32 id);
  // The contacts grid's item manager.
  CFriendsItemMgr* ItemMgr() const { return m_pItemMgr.get(); }
  const std::vector<UINT32>& Ids() const { return m_ids; }
  const std::vector<uint32_t>& Pending() const { return m_pending; }

  int LoadState();
  void SaveState();
  void SetDefaultRect();
  // --- what the screen's menu asks of the contacts fence
  bool IsShowWindow() override { return m_bShowWindow != 0; }
  void SetShowWindow(bool show) override;
  void SetHideTitle(bool hide) override;
  bool GetShownRect(RECT* out) override;
  void RestoreDefault() override;
  void SetFoldFlag(BOOL fold);
  // Switches the drag tip off for good.
  void HideDragTip();
  INT32 GetIntField() const { return m_bLoaded; }

  const RECT& Rect() const { return m_rcWindow; }
  void SetRect(const RECT& rect) { m_rcWindow = rect; }
  BOOL ShowTips() const { return m_bShowTips; }
  BOOL Folded() const { return m_bFold; }
  BOOL TitleHidden() const { return m_bHideTitle; }
  BOOL CanShortcutSession() const { return m_bCanShortcutSession; }

  // A frame made elsewhere (tests, the contacts frame's creation): its list
  // logic gets the contacts item manager.
  void SetFrame(IFencesFrame* frame);
  IFencesFrame* Frame() const { return m_pFrame; }
  FriendsFrame* ContactsFrame() const { return m_pContactsFrame; }

  // The contacts folder (ends in "\"), and "info.ini" in it; empty without
  // an account folder.
  static std::u16string ContactFolder();
  static std::u16string StateFilePath();
  static bool ContactFolderExists();
  // The 80 hexadecimal digits of the enciphered contact key; empty without
  // a cipher key.
  static std::u16string EncodeQuickLaunchKey(uint32_t contact);

 private:
  static void OnStatus(DWORD first, DWORD status, DWORD third, void* context);
  static void OnUserInfo(DWORD first, DWORD second, void* context);
  static void OnContacts(DWORD value, void* context);
  static void OnRecentContactsTimer(UINT id, void* context);

  void LoadFenceState();
  void ApplyStateToFrame();
  void ShowLoadedContacts();
  void ShowIds(bool locate);
  bool FillPending();
  void WorkPending();
  UINT32 AddRecord(const std::u16string& name, const std::u16string& path, INT32 state);
  // The icon file of the contact's head picture; empty when none is made.
  std::u16string MakeIcon(uint32_t contact);

  std::function<UINT32()> m_nextId;
  std::unique_ptr<CFriendsItemMgr> m_pItemMgr;
  ILXElement* m_pParent = nullptr;
  // The mirror model the frame works with (null: the process's).
  FencesData* m_pModel = nullptr;
  ATL::CComPtr<IFencesFrame> m_pFrame;
  // The same frame when it is the contacts frame (its tips and buttons).
  FriendsFrame* m_pContactsFrame = nullptr;
  RECT m_rcWindow{};
  BOOL m_bShowTips = 1;
  BOOL m_bShowWindow = 1;
  BOOL m_bFold = 0;
  BOOL m_bHideTitle = 0;
  std::u16string m_strTitle;
  INT32 m_nFenceId = kFenceId;
  std::vector<UINT32> m_ids;
  std::map<UINT32, DesktopItemInfo> m_items;
  BOOL m_bCanShortcutSession = 0;
  std::vector<uint32_t> m_pending;
  INT32 m_bLoaded = 0;
  bool m_timerArmed = false;
  bool m_detached = false;
};
