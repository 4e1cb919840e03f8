// CTrayMenu: the addin (mask 0x100) that gives the tray icon its menu and
// its new-message behaviour. Each time the menu is about to open it makes
// sure the menu holds its thirteen entries in four groups, the login group
// chosen by the login status; it carries out the chosen command (event 107
// first); while the push centre reports unread messages it keeps a
// new-message state on the icon, and while that state is on top, resting
// the cursor on the icon shows the message card and a click opens the
// message centre.
//
// UI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/EventBus.h"
#include "frame/IOrvixAddin.h"
#include "notify/NotifyInfoListPad.h"
#include "winapi/types.h"

class CTrayMenu : public IOrvixAddin {
 public:
  // The menu's entries, in the order of their item ids.
  enum class Entry : uint8_t {
    Help,
    Feedback,
    Blog,
    Web,
    ConfigCenter,
    Market,
    MessageCenter,
    MessengerPanel,
    ShowScreens,
    Reonline,
    Login,
    Switch,
    Exit,
  };
  static constexpr size_t kEntryCount = 13;

  struct EntryRow {
    Entry entry;
    LPCWSTR key;   // the string-bundle key of its text
    LPCWSTR icon;  // below the skin folder, or null
    int group;
    int order;
    bool always;   // in the menu whatever the login status
  };
  static const std::array<EntryRow, kEntryCount> kEntries;

  static constexpr DWORD kMessageCentreAppId = 200000002;
  static constexpr DWORD kAppStoreAppId = 200000006;
  static constexpr LONG kAnchorHalf = 40;

  CTrayMenu();
  ~CTrayMenu() override;

  bool Create() override;
  bool Init() override;
  bool Uninit() override;

  // Event handlers (each answers true, the hover false when it shows nothing).
  bool OnCommand(int itemId);
  bool BuildMenu();
  bool OnTrayIconHover(int x, int y);
  bool HideCard();
  bool OnTrayIconClick(int stateId);
  static void OnPushCommand(DWORD word0, DWORD word1, DWORD word2, DWORD word3, void* context);
  void UpdateUnreadIcon();

  // For tests.
  [[nodiscard]] int ItemId(Entry entry) const { return m_itemIds[static_cast<size_t>(entry)]; }
  [[nodiscard]] int UnreadStateId() const { return m_unreadStateId; }
  NotifyInfoListPad& Card() { return m_card; }

  // The messenger's program below its install folder ("Install" of
  // HKLM\SOFTWARE\Karvest\PELO2009): empty when the value is empty or the
  // path would pass MAX_PATH.
  static std::u16string MessengerPath(const std::u16string& install);

 private:
  void AddEntry(Entry entry);
  void RemoveEntry(Entry entry);
  void OpenAddress(LPCWSTR key);
  void OpenMessageCenter();
  void SwitchAccount();
  void OpenMessengerPanel();

  EventBus::HandlerId m_commandHandler = EventBus::kNoHandler;
  EventBus::HandlerId m_buildHandler = EventBus::kNoHandler;
  EventBus::HandlerId m_hoverHandler = EventBus::kNoHandler;
  EventBus::HandlerId m_leaveHandler = EventBus::kNoHandler;
  std::array<int, kEntryCount> m_itemIds;
  int m_unreadStateId = -1;
  EventBus::HandlerId m_clickHandler = EventBus::kNoHandler;
  NotifyInfoListPad m_card;
};
