// CFolderItemIconPainter: a folder's icon. The folder picture (the cell's
// icon path, else the default folder picture) without a shadow, and over it,
// on every paint, a thumbnail of the folder's first four applications: their
// 16-pixel icons two by two at (7, 9), (27, 9), (7, 29) and (27, 29) of the
// destination, in folder order.
//
// An application without its 16-pixel icon file shows the default
// application picture and is handed to a batch fetcher (made on first
// need); when the fetcher reports it, its picture is read again and shows at
// the next paint. A local program shows its shell icon. The thumbnail is
// rebuilt when the item id is set, when an application-position change
// names this folder among the containers that changed, and after every
// successful installation.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "atl/atlbase.h"
#include "core/BatchInfoFetcher.h"
#include "core/VBatchInfoFetcherSink.h"
#include "itemgrid/ItemIconPainterBase.h"

class CFolderItemIconPainter : public CItemIconPainterBase, public VBatchInfoFetcherSink {
 public:
  static constexpr const char16_t* kFolderPicture = u"Controls\\Item\\folder.png";
  static constexpr int kMaxMembers = 4;
  static constexpr int kMemberSide = 16;
  static constexpr int kMemberStep = 20;
  static constexpr POINT kFirstMember{7, 9};

  // Registers the add, remove and move callbacks of the application
  // positions and the install callback of the data-logic service.
  CFolderItemIconPainter();
  // The fetcher goes first, then the members, then the four registrations.
  ~CFolderItemIconPainter() override;

  void SetItemId(UINT32 id) override;
  void Draw(HCANVAS canvas, const RECT* destination, BOOL mask, BOOL framed, UINT32 option) override;
  // Also forgets the thumbnail's images (the member map stays).
  void ResetIcon() override;

  // Rebuilds the thumbnail of a folder the positions know.
  void Refresh();
  // The member's picture read again.
  void OnBatchInfoFetched(uint32_t appId) override;

  size_t MemberCount() const { return m_members.size(); }
  CBatchInfoFetcher* Fetcher() const { return m_fetcher.get(); }

 private:
  static void CALLBACK OnAppsAdded(const DWORD* containerIds, DWORD containerCount, const DWORD* itemIds,
                                   DWORD itemCount, DWORD insertedBeforeId, void* user);
  static void CALLBACK OnAppsRemoved(const DWORD* containerIds, DWORD containerCount, const DWORD* itemIds,
                                     DWORD itemCount, void* user);
  static void CALLBACK OnAppsMoved(const DWORD* containerIds, DWORD containerCount, const DWORD* itemIds,
                                   DWORD itemCount, DWORD movedBeforeId, void* user);
  static void CALLBACK OnAppInstalled(DWORD appId, DWORD value, DWORD success, void* context);
  // Rebuilds when the folder is among the containers.
  void OnPositionsChanged(const DWORD* containerIds, DWORD containerCount);

  void FetchMissingIcons(const std::vector<uint32_t>& appIds);
  void DrawMembers(HCANVAS canvas, const RECT& destination);
  // The application's 16-pixel icon file, else the default picture.
  static CZRStringW Icon16Of(UINT32 appId, bool* found);

  std::vector<ATL::CComPtr<ILXImage>> m_members;
  std::map<UINT32, ATL::CComPtr<ILXImage>> m_memberMap;
  std::unique_ptr<CBatchInfoFetcher> m_fetcher;
};
