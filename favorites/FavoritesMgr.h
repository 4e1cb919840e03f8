// The user's favorites while the favorites panel exists: the shown data and
// the backup (the data shown before the last import), the favorites file and
// the panel-size file. It is the callback through which the importers
// deliver nodes, and it runs the import on the panel's loader thread.
//
// Threads: Import and the callback run on the loader thread, which alone
// writes the data while the state is Loading. Everything else is for the UI
// thread, which reads the data only after the load-ended message (and, like
// the panel, refuses tree actions while GetState answers Loading). GetState
// may be called at any time.
//
// Messages posted to the loader's window, lParam the context value:
//   kFavoritesLoadStartMsg    wParam: index of the wording pair (FavoritesLoadingWording)
//   kFavoritesLoadTotalMsg    wParam: the total
//   kFavoritesLoadProgressMsg wParam: nodes done
//   kFavoritesLoadEndMsg      wParam 0; posted on every way out of Import
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "favorites/FavoritesData.h"
#include "favorites/FavoritesPaths.h"
#include "favorites/IEImportor.h"
#include "favorites/IFavoritesImportCallback.h"
#include "favorites/IKtAsyncFuncInterface.h"
#include "favorites/JsonImportor.h"
#include "core/LXListeners.h"
#include "winapi/window.h"

inline constexpr UINT kFavoritesLoadStartMsg = WM_USER + 1;
inline constexpr UINT kFavoritesLoadTotalMsg = WM_USER + 2;
inline constexpr UINT kFavoritesLoadProgressMsg = WM_USER + 3;
inline constexpr UINT kFavoritesLoadEndMsg = WM_USER + 4;

// The status text and the cancel button's text shown while loading.
struct FavoritesWording {
  const char16_t* status;
  const char16_t* cancel;
};
enum class FavoritesWordingIndex : WPARAM { ReadFile = 0, Sync = 1, Import = 2 };
// The pair of a start message's wParam; null for any other value.
const FavoritesWording* FavoritesLoadingWording(WPARAM index);

enum class FavoritesSource { File, Browser };

class TreeViewModel;
class TreeModelItem;
struct ILXTreeView;

class FavoritesMgr : public IFavoritesImportCallback {
 public:
  // iconRequests: the icon fetcher's request side (may be null).
  explicit FavoritesMgr(IKtAsyncFuncInterface* iconRequests);
  ~FavoritesMgr() override;
  FavoritesMgr(const FavoritesMgr&) = delete;
  FavoritesMgr& operator=(const FavoritesMgr&) = delete;

  // Loader thread. cancelEvent: a manual-reset event the panel sets to stop
  // the import (may be null); window: where the load messages go (may be null).
  void Import(HANDLE cancelEvent, HWND window, LPARAM context, FavoritesSource source);

  // IFavoritesImportCallback, on the loader thread.
  void OnTotal(int32_t total) override;
  void OnProgress(int32_t done) override;
  bool IsCancelled() override;
  void AddUrl(int32_t id, std::unique_ptr<FavoritesLink> link) override;
  void AddNode(int32_t id, FavoritesNode* node) override;
  void RequestIcon(const std::u16string& url, const std::u16string& iconFile, int32_t id) override;

  // Writes the shown tree to the favorites file (nothing without a root),
  // keeping the previous file, when it was readable, as its backup. A failed
  // write is logged and the old file stands.
  void SaveFavorites();
  void SaveFrameSize(int width, int height);
  // The stored panel size: 250 x 400 without one, 0 x 0 when the value is not
  // two integers.
  void LoadFrameSize(int* width, int* height) const;

  FavoritesState GetState() const { return m_current.load()->State(); }
  // True when the backup has a root and loaded successfully (false while a
  // loader is recorded).
  bool HasBackup() const;
  // Swaps the shown data and the backup, with their states.
  void UseBackup();
  // The link record of id; null while loading or when id has none.
  const FavoritesLink* GetLink(int32_t id) const;

  // The panel records its loader here from its start to the handling of its
  // end message; meanwhile GetLink, HasBackup, UpdateRowIcon and the tree's
  // handlers refuse, since the loader swaps and clears the data.
  void SetLoaderRecorded(bool recorded) { m_loaderRecorded = recorded; }
  bool IsBusy() const { return m_loaderRecorded || GetState() == FavoritesState::Loading; }

  // The tree (FavoritesMgrTree.cpp), UI thread. FillTree makes one item and
  // one row element per node under the root and opens the folders whose
  // flag is set; ReadExpandedFromView copies the view's open state back.
  void FillTree(ILXTreeView* view, TreeViewModel* model);
  void ReadExpandedFromView(ILXTreeView* view, TreeViewModel* model);
  void SetHoverGroup(int32_t id) { m_hoverGroup = id; }
  int32_t HoverGroup() const { return m_hoverGroup; }
  int32_t HoverGroupEnd() const { return m_hoverGroupEnd; }
  // The end is the last visible row of the group: down the last children of
  // open folders; -1 without a group or for an id the data does not hold.
  void UpdateHoverGroupEnd();
  bool IsHoverGroupEnd(int32_t id) const { return id == m_hoverGroupEnd; }
  // Puts the link's cached icon into its row when the file decodes.
  void UpdateRowIcon(TreeViewModel* model, int32_t id);
  static TreeModelItem* NodeItemFromEvent(IUnknown* event);
  HRESULT OnTreeEvent(DWORD eventId, ILXElement* sender, IUnknown* event);
  // The row element of a node: icon (child 0) and name (child 1).
  CComPtr<ILXFrame> CreateRowElement(const FavoritesNode& node) const;

  const FavoritesData& Current() const { return *m_current.load(); }
  const FavoritesData& Backup() const { return *m_spare; }
  int32_t Counter() const { return m_counter; }
  const FavoritesPaths& Paths() const { return m_paths; }

 private:
  void Post(UINT message, WPARAM wParam) const;
  // Decides the state from the import's result and drops a cancelled load.
  void Finish(ImportResult result, FavoritesSource source);
  void SwapData();

  // The two data live as long as the manager; an import swaps which is shown
  // while the UI thread may be asking for the state.
  std::unique_ptr<FavoritesData> m_first = std::make_unique<FavoritesData>();
  std::unique_ptr<FavoritesData> m_second = std::make_unique<FavoritesData>();
  std::atomic<FavoritesData*> m_current{m_first.get()};
  FavoritesData* m_spare = m_second.get();
  HWND m_window = nullptr;
  LPARAM m_context = 0;
  HANDLE m_cancelEvent = nullptr;
  int32_t m_counter = 0;
  std::atomic<bool> m_running{false};
  FavoritesPaths m_paths;
  IEImportor m_browserImportor;
  JsonImportor m_fileImportor;
  IKtAsyncFuncInterface* m_iconRequests;
  std::atomic<bool> m_loaderRecorded{false};
  int32_t m_hoverGroup = -1;
  int32_t m_hoverGroupEnd = -1;
  CLXEventListenerPtr<FavoritesMgr> m_treeEvents{this};
};
