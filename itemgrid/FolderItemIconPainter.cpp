/*
 * Paints a folder picture with small member icons over it and keeps them in step with the folder's
 * content. Refresh rebuilds two views of the same image objects: m_members gives the drawing
 * order, m_memberMap finds an image by application id. The static callbacks receive the painter as
 * their user pointer and lead back to Refresh. A finished fetch arrives at OnBatchInfoFetched,
 * which reloads the shared image in place, so the drawing list needs no change.
 */
#include "itemgrid/FolderItemIconPainter.h"

#include <new>

#include "core/ConfigString.h"
#include "core/Log.h"
#include "frame/TextureContent.h"
#include "iconplace/iconplace.h"
#include "infohub/infohub.h"
#include "itemgrid/IconPathCheck.h"
#include "itemgrid/ItemType.h"
#include "itemgrid/ShellIconImage.h"
#include "sharedkit/FS.h"
#include "sharedkit/ZRBSTR.h"
#include "winapi/shell.h"

namespace {

constexpr DWORD kNearestDraw = 4;

// A text that the positions hand out, empty when they have none.
template <class Getter>
CZRStringW PositionText(Getter getter, UINT32 id) {
  CZRBSTR text;
  if (!getter(id, &text)) return CZRStringW();
  return text.ToString();
}

}  // namespace

// The registrations hand out this pointer, so the destructor has to withdraw the same pairs of
// function and pointer; otherwise a later change would call into a destroyed painter.
CFolderItemIconPainter::CFolderItemIconPainter() {
  m_shadow = FALSE;
  (void)OXRegisterAPAddAppCallback(&CFolderItemIconPainter::OnAppsAdded, this);
  (void)OXRegisterAPRemoveAppCallback(&CFolderItemIconPainter::OnAppsRemoved, this);
  (void)OXRegisterAPMoveAppCallback(&CFolderItemIconPainter::OnAppsMoved, this);
  (void)DLW_ODRegisterAppInstallCallback(&CFolderItemIconPainter::OnAppInstalled, this);
}

CFolderItemIconPainter::~CFolderItemIconPainter() {
  // The fetcher reports to this object and its report searches m_memberMap, so it goes before the
  // map is cleared.
  m_fetcher.reset();
  m_members.clear();
  m_memberMap.clear();
  (void)OXUnRegisterAPAddAppCallback(&CFolderItemIconPainter::OnAppsAdded, this);
  (void)OXUnRegisterAPRemoveAppCallback(&CFolderItemIconPainter::OnAppsRemoved, this);
  (void)OXUnRegisterAPMoveAppCallback(&CFolderItemIconPainter::OnAppsMoved, this);
  (void)DLW_ODUnRegisterAppInstallCallback(&CFolderItemIconPainter::OnAppInstalled, this);
}

void CFolderItemIconPainter::SetItemId(UINT32 id) {
  // The base comes first because Refresh works from m_itemId.
  CItemIconPainterBase::SetItemId(id);
  Refresh();
}

void CFolderItemIconPainter::Draw(HCANVAS canvas, const RECT* destination, BOOL mask, BOOL framed,
                                  UINT32 /*option*/) {
  CZRStringW file = FS::ConvertToPureFile(m_iconPath);
  // When the conversion yields nothing, the path is tried as it stands.
  if (file.IsEmpty()) file = m_iconPath;
  const CZRStringW fallback = Util::GetResPrefix() + kFolderPicture;
  if (NeedsDefaultPicture(m_iconPath, file, fallback)) {
    // Both the stored path and the local one change, since the load below reads the local one.
    SetIconPath(fallback);
    file = fallback;
  }
  // The plain path behind a file URL is what the picture is read from.
  if (!m_iconImage) m_iconImage = LoadImage(file);
  CItemIconPainterBase::Draw(canvas, destination, mask, framed, 0);
  // The members go on after the base has painted, or the folder picture would cover them. The test
  // guards the dereference of destination.
  if (canvas != nullptr && destination != nullptr) DrawMembers(canvas, *destination);
}

void CFolderItemIconPainter::ResetIcon() {
  CItemIconPainterBase::ResetIcon();
  m_members.clear();
}

void CFolderItemIconPainter::Refresh() {
  // Leaves before anything is cleared, so an id the positions don't know keeps the present
  // thumbnail.
  if (!OXIsExist(m_itemId)) return;
  m_members.clear();
  m_memberMap.clear();
  std::vector<uint32_t> missing;
  const DWORD count = OXGetAppCountInFolder(m_itemId);
  // A folder of nine gives its first four; an empty one leaves the thumbnail empty.
  for (DWORD i = 0; i < count && i < static_cast<DWORD>(kMaxMembers); ++i) {
    const UINT32 appId = OXGetAppIdInFolder(m_itemId, i);
    const ItemType kind = GetItemTypeFromId(appId);
    ATL::CComPtr<ILXImage> image;
    if (FAILED(Util::LX::CreateObject(uikit::clsid::Image, __uuidof(ILXImage), reinterpret_cast<void**>(&image))) ||
        !image) {
      LogWrite(u"file", __LINE__, u"func", 2, u"CFolderItemIconPainter", u"no image for member %u", appId);
      return;
    }
    if (kind == ItemType::App || kind == ItemType::BuiltInApp) {
      // The platform's own applications (the toolbox's) have their icons
      // with the positions like any other; only downloaded ones are fetched.
      bool found = false;
      (void)image->LoadFromFile(Icon16Of(appId, &found));
      if (!found && kind == ItemType::App) missing.push_back(appId);
    } else if (kind == ItemType::LocalProgram) {
      const CZRStringW path = PositionText(&OXGetNativeAppPath, appId);
      // The shell image goes into a pointer of its own, so a failure leaves the blank image in the
      // list and the member is still counted.
      ATL::CComPtr<ILXImage> shell;
      if (!path.IsEmpty() && CreateShellIconImage16(&shell, path) && shell) image = shell;
    }
    m_members.push_back(image);
    m_memberMap[appId] = image;
  }
  // Comes after the map is filled, so that a report finds its image however soon it arrives.
  FetchMissingIcons(missing);
  if (m_cell != nullptr) (void)m_cell->Redraw(0);
}

void CFolderItemIconPainter::FetchMissingIcons(const std::vector<uint32_t>& appIds) {
  // The thumbnail shows 16-pixel icons: every fetch asks for those.
  if (!m_fetcher) {
    m_fetcher.reset(new (std::nothrow) CBatchInfoFetcher(this));
    // Without a fetcher the default pictures stay, and the next Refresh tries again to make one.
    if (!m_fetcher) return;
  }
  m_fetcher->FetchApps(appIds, CBatchInfoFetcher::kFetchIcon16);
}

void CFolderItemIconPainter::OnBatchInfoFetched(uint32_t appId) {
  auto found = m_memberMap.find(appId);
  // A report can concern an application that has left the folder since the fetch began; it is
  // dropped.
  if (found == m_memberMap.end() || !found->second) return;
  bool exists = false;
  (void)found->second->LoadFromFile(Icon16Of(appId, &exists));
}

// Hands back a path to load in both cases, so found is what tells the application's own icon from
// the default; Refresh picks the fetches by it.
CZRStringW CFolderItemIconPainter::Icon16Of(UINT32 appId, bool* found) {
  const CZRStringW path = PositionText(&OXGetIcon16, appId);
  *found = !path.IsEmpty() && PathFileExistsW(path);
  return *found ? path : Util::GetResPrefix() + kDefaultAppPicture;
}

void CFolderItemIconPainter::DrawMembers(HCANVAS canvas, const RECT& destination) {
  const int n = static_cast<int>(m_members.size());
  // Rounds up: three members need two rows, and the second ends at index 3.
  const int rows = (n + 1) / 2;
  LONG y = kFirstMember.y;
  for (int row = 0; row < rows; ++row) {
    LONG x = kFirstMember.x;
    for (int column = 0; column < 2; ++column) {
      const int index = row * 2 + column;
      if (index >= n) return;
      ATL::CComPtr<IUnknown> content;
      if (!m_members[index] || FAILED(m_members[index]->GetPictureTexture(&content)) || !content) continue;
      if (HTEXTURE texture = TextureOfContent(content)) {
        // With the destination's corner at (100, 50), the fourth of four drawn members fills (127,
        // 79) to (143, 95).
        const RECT at{destination.left + x, destination.top + y, destination.left + x + kMemberSide,
                      destination.top + y + kMemberSide};
        (void)DrawTexture(canvas, &at, texture, kNearestDraw);
        // Advances only after a drawn member, so one without a picture leaves no gap in its row.
        x += kMemberStep;
      }
    }
    y += kMemberStep;
  }
}

// The common filter of the add, remove and move callbacks. It stops at the first match, so a
// folder listed twice is rebuilt once.
void CFolderItemIconPainter::OnPositionsChanged(const DWORD* containerIds, DWORD containerCount) {
  if (containerIds == nullptr || containerCount < 1) return;
  for (DWORD i = 0; i < containerCount; ++i) {
    if (containerIds[i] == m_itemId) {
      Refresh();
      return;
    }
  }
}

void CALLBACK CFolderItemIconPainter::OnAppsAdded(const DWORD* containerIds, DWORD containerCount,
                                                  const DWORD* /*itemIds*/, DWORD /*itemCount*/,
                                                  DWORD /*insertedBeforeId*/, void* user) {
  if (user != nullptr) static_cast<CFolderItemIconPainter*>(user)->OnPositionsChanged(containerIds, containerCount);
}

void CALLBACK CFolderItemIconPainter::OnAppsRemoved(const DWORD* containerIds, DWORD containerCount,
                                                    const DWORD* /*itemIds*/, DWORD /*itemCount*/, void* user) {
  if (user != nullptr) static_cast<CFolderItemIconPainter*>(user)->OnPositionsChanged(containerIds, containerCount);
}

void CALLBACK CFolderItemIconPainter::OnAppsMoved(const DWORD* containerIds, DWORD containerCount,
                                                  const DWORD* /*itemIds*/, DWORD /*itemCount*/,
                                                  DWORD /*movedBeforeId*/, void* user) {
  if (user != nullptr) static_cast<CFolderItemIconPainter*>(user)->OnPositionsChanged(containerIds, containerCount);
}

void CALLBACK CFolderItemIconPainter::OnAppInstalled(DWORD /*appId*/, DWORD /*value*/, DWORD success, void* context) {
  // Only the low byte of success decides: 1 refreshes, 0x100 doesn't. The application's id isn't
  // compared with the members.
  if (context != nullptr && (success & 0xFF) != 0) static_cast<CFolderItemIconPainter*>(context)->Refresh();
}
