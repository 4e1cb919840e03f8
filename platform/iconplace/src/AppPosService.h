// The one owner of the service's state: open or closed, the two texts, the
// account whose positions are loaded, the positions, the registrations.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Positions.h"
#include "iconplace/iconplace.h"
#include "iconplace/iconplace_sim.h"
#include "infohub/CallbackList.h"
#include "infohub/infohub.h"

namespace iconplace {

// The five registration lists.
struct Registrations {
  infohub::CallbackList<OXAPAddAppCallback> add;
  infohub::CallbackList<OXAPRemoveAppCallback> remove;
  infohub::CallbackList<OXAPMoveAppCallback> move;
  infohub::CallbackList<OXAPReloadCallback> reload;
  infohub::CallbackList<OXAPUpdateAppCallback> update;
};

class AppPosService {
 public:
  static AppPosService& Instance();

  void Open(std::u16string newFolderNameFormat, std::u16string toolboxName);
  [[nodiscard]] bool Close();
  bool IsOpen();
  // Closed, positions and registrations dropped, no calls recorded.
  void Reset();

  // Runs read on the positions while open; fallback while closed. read must
  // not call back into the service.
  template <class T, class Read>
  T Query(T fallback, Read read) {
    std::lock_guard guard(m_mutex);
    return m_open ? read(m_positions) : fallback;
  }
  // The name the service answers: the toolbox text for the system folder.
  bool NameOf(DWORD id, std::u16string* name);
  std::u16string NewFolderNameFormat();
  // The format with "%d" as the folder's number (id - 200001500) and "%%" as
  // "%"; nothing else in it is read.
  static std::u16string FolderName(const std::u16string& format, DWORD id);

  // Applies change to a copy of the positions; when it succeeds and the copy
  // differs, stores the copy, takes it over and delivers what the change
  // reported. False when closed, refused or not stored.
  using Change = std::function<bool(Positions&, std::vector<Notice>*)>;
  [[nodiscard]] bool Apply(const Change& change);
  // The same without callbacks (sim seeding), on the account's positions:
  // the loaded ones when the service is open for it, else the stored ones.
  // Without an account, the loaded account's or the current one's.
  [[nodiscard]] bool Seed(const std::function<bool(Positions&)>& change, std::optional<DWORD> account = {});
  // The loaded positions while open, else the current account's stored ones.
  Positions Current();
  // Delivers notices of no change (sim reload and update).
  void Deliver(const std::vector<Notice>& notices);

  std::vector<sim::iconplace::InitCall> InitCalls();
  size_t UnInitCount();

  Registrations& Callbacks() { return m_callbacks; }

 private:
  static void CALLBACK OnLoginStatusChanged(DWORD value, DWORD status, const LoginStatusRecord* record,
                                            void* context);
  void FollowAccount();

  std::mutex m_mutex;
  bool m_open = false;
  std::u16string m_newFolderNameFormat;
  std::u16string m_toolboxName;
  DWORD m_account = 0;
  Positions m_positions;
  std::vector<sim::iconplace::InitCall> m_initCalls;
  size_t m_unInitCount = 0;
  Registrations m_callbacks;
};

}  // namespace iconplace
