/*
 * Builds a small window over the simulated desktop with one row of item cells, each put into a
 * different state, so that one PNG of the screen shows them all. Show registers the cell class,
 * makes the window, fills the simulated services with counts, icons and folder members, and then
 * adds the cells from left to right through AddCell. WritePicture is meant to follow a successful
 * Show, and the destructor takes everything down again. The icon, window and picture helpers are
 * free functions that need no row.
 */
#include "CellRow.h"

#include <cstdio>
#include <string>
#include <system_error>

#include "core/ComModule.h"
#include "core/LXElementCreate.h"
#include "iconplace/iconplace_sim.h"
#include "infohub/infohub_sim.h"
#include "itemgrid/ItemType.h"
#include "notifybridge/notifybridge_sim.h"
#include "sharedkit/ZRBSTR.h"
#include "sharedkit/ZRData.h"
#include "uikit/LXUtil.h"
#include "uikit/uikit_render_sim.h"
#include "winapi/com_sim.h"
#include "winapi/dispatch_sim.h"
#include "winapi/shellicon_sim.h"
#include "winapi/sysmetrics.h"

namespace fs = std::filesystem;

namespace tour {

namespace {

constexpr LONG kCellWidth = 82;
constexpr LONG kCellHeight = 86;
constexpr LONG kGap = 8;
constexpr LONG kPadding = 16;
// Only sizes the window, so it must equal the number of cells Show adds: 7 applications, 1 folder,
// 1 local program and 4 special states make 13. The window is then 2 * 16 + 13 * 82 + 12 * 8 =
// 1194 wide.
constexpr int kCellCount = 13;
constexpr UINT32 kFolder = 200001540;
constexpr UINT32 kLocalProgram = 200001660;
// The glow's brightest frame is its fourth tick.
constexpr uint64_t kGlowAtBrightestMs = 4 * 300;

// Widens char by char without decoding, which is right only for ASCII such as the ids and icon
// file names passed here.
std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// A data object with a single key. A non-null text wins and the number is then ignored; the result
// is null when the object cannot be created.
ATL::CComPtr<IZRData> Data(const char16_t* key, DWORD number, const char16_t* text) {
  ATL::CComPtr<IZRData> data;
  if (!Util::Data::CreateZRData(&data) || !data) return data;
  if (text != nullptr) {
    (void)data->SetString(key, text);
  } else {
    (void)data->SetDword(key, number);
  }
  return data;
}

}  // namespace

DemoCellRow::DemoCellRow(const sim::PlatformRoot& platform, fs::path fixtures)
    : m_platform(platform), m_fixtures(std::move(fixtures)) {}

// Takes down in reverse order: cells, their window, then the class registration. Each part is
// checked, so this also clears up after a Show that stopped halfway; a cookie of 0 means nothing
// was registered.
DemoCellRow::~DemoCellRow() {
  for (auto& cell : m_cells) (void)cell->Destroy();
  m_cells.clear();
  if (m_window) (void)m_window->Destroy();
  m_window.Release();
  if (m_cookie != 0) sim::com::RevokeClassObject(m_cookie);
}

// Copies a fixture icon onto the simulated disk and returns its Windows path: id 200002101 with
// mail48.png gives C:\Orvix\Apps\200002101\mail48.png. The path is returned even when the copy
// fails, which only leaves a log line.
std::u16string InstallDemoIcon(const sim::PlatformRoot& platform, const fs::path& fixtures, UINT32 id,
                               const char* file) {
  const std::u16string windows = u"C:\\Orvix\\Apps\\" + Wide(std::to_string(id)) + u"\\" + Wide(file);
  const fs::path target = platform.HostPath(windows);
  std::error_code ec;
  fs::create_directories(target.parent_path(), ec);
  // Reuses ec, so a directory that could not be made shows up here as a failed copy.
  fs::copy_file(fixtures / "apps" / "icons" / file, target, fs::copy_options::overwrite_existing, ec);
  if (ec) std::fprintf(stderr, "pandrel-tour: no demo icon %s\n", file);
  return windows;
}

std::u16string DemoCellRow::InstallIcon(UINT32 id, const char* file) {
  return InstallDemoIcon(m_platform, m_fixtures, id, file);
}

// Needs the window from Show. On failure it returns null and the row keeps its length, so no gap
// is left.
ATL::CComPtr<IOrvixItem> DemoCellRow::AddCell(UINT32 id, UINT32 type, const char16_t* caption, const char16_t* icon) {
  // A cell as the item managers make one: from the platform core, without a
  // parent, then placed.
  ATL::CComPtr<IOrvixItem> cell;
  if (!Util::QueryPlatformService(CLSID_OrvixItem, __uuidof(IOrvixItem), reinterpret_cast<void**>(&cell)) || !cell ||
      FAILED(cell->Create(nullptr, 0))) {
    return nullptr;
  }
  (void)cell->put_Id(id);
  (void)cell->put_Type(type);
  (void)cell->put_Caption(CZRBSTR(caption));
  (void)cell->put_PlaceMode(2);
  // The folder passes no icon, as its thumbnail comes from its members.
  if (icon != nullptr) (void)cell->put_IconPath(CZRBSTR(icon));
  // Read before the cell is appended, so it is the cell's own place: the third cell has index 2
  // and stands at x = 16 + 2 * 90 = 196.
  const LONG index = static_cast<LONG>(m_cells.size());
  (void)m_window->AddChild(cell, 0);
  (void)cell->SetPosition(kPadding + index * (kCellWidth + kGap), kPadding);
  m_cells.push_back(cell);
  return cell;
}

// Returns false at the first cell that cannot be made and leaves the rest to the destructor. Call
// it once per object: a second call would overwrite the cookie and place its cells behind the
// first ones.
bool DemoCellRow::Show() {
  ATL::CComPtr<IClassFactory> factory;
  if (FAILED(DllGetClassObject(CLSID_OrvixItem, __uuidof(IClassFactory), reinterpret_cast<void**>(&factory)))) {
    return false;
  }
  m_cookie = sim::com::RegisterClassObject(CLSID_OrvixItem, factory);
  // Below the screen's own card, over the wallpaper.
  m_window = MakePlateWindow(2 * kPadding + kCellCount * kCellWidth + (kCellCount - 1) * kGap,
                             2 * kPadding + kCellHeight, 120);
  if (!m_window) return false;

  constexpr UINT32 kApp = static_cast<UINT32>(ItemType::App);
  const struct {
    UINT32 id;
    const char16_t* name;
    const char* icon;
  } apps[] = {{200002101, u"邮件", "mail48.png"},      {200002102, u"音乐", "music48.png"},
              {200002103, u"新闻", "news48.png"},      {200002104, u"地图", "maps48.png"},
              {200002105, u"象棋", "chess48.png"},     {200002106, u"日历", "calendar48.png"},
              {200002107, u"天气", "weather48.png"}};
  // Unread counts and the downloaded state come through the cells' logic.
  sim::notifybridge::SetUnreadCount(apps[0].id, 5);
  sim::notifybridge::SetUnreadCount(apps[1].id, 120);
  sim::infohub::SetAppDownloaded(apps[4].id, true);
  // Keeps the order of apps, so row[3] is the cell of apps[3].
  std::vector<ATL::CComPtr<IOrvixItem>> row;
  for (const auto& app : apps) {
    row.push_back(AddCell(app.id, kApp, app.name, InstallIcon(app.id, app.icon).c_str()));
    if (!row.back()) return false;
  }
  (void)row[2]->SetNotify(2, nullptr);
  (void)row[3]->SetNotify(3, nullptr);
  (void)row[5]->SetNotify(6, nullptr);
  (void)row[6]->SetNotify(7, Data(u"strNotifyGrade", 0, u"V5"));

  // A folder of four applications whose 16-pixel icons make its thumbnail.
  const struct {
    UINT32 id;
    const char* icon;
  } members[] = {{200002111, "cards16.png"}, {200002112, "go16.png"}, {200002113, "chess16.png"},
                 {200002114, "photos16.png"}};
  // The folder and its members are in place before the folder's cell is created below.
  sim::iconplace::SetFolder(kFolder, {});
  for (const auto& member : members) {
    sim::iconplace::Item item;
    item.id = member.id;
    item.name = u"游戏";
    item.icon16 = InstallIcon(member.id, member.icon);
    (void)sim::iconplace::AddItem(item, kFolder);
  }
  if (!AddCell(kFolder, static_cast<UINT32>(ItemType::Folder), u"游戏", nullptr)) return false;

  // A local program: the shell's icon of its file.
  const std::u16string notes = u"C:\\Users\\user\\Desktop\\notes.txt";
  std::error_code ec;
  fs::create_directories(m_platform.HostPath(notes).parent_path(), ec);
  { std::FILE* file = std::fopen(m_platform.HostPath(notes).c_str(), "wb"); if (file) std::fclose(file); }
  sim::shellicons::SetFileTypeIcon(u".txt", 0xFF2E86DE);
  // The icon path here is the program's own file, not a picture.
  if (!AddCell(kLocalProgram, static_cast<UINT32>(ItemType::LocalProgram), u"notes.txt", notes.c_str())) {
    return false;
  }

  // A download at 40 %, a lit glow, a cut cell and a selected one.
  ATL::CComPtr<IOrvixItem> downloading = AddCell(200002121, kApp, u"相册", InstallIcon(200002121, "photos48.png").c_str());
  ATL::CComPtr<IOrvixItem> lit = AddCell(200002122, kApp, u"新应用", InstallIcon(200002122, "video48.png").c_str());
  ATL::CComPtr<IOrvixItem> cut = AddCell(200002123, kApp, u"翻译", InstallIcon(200002123, "translate48.png").c_str());
  ATL::CComPtr<IOrvixItem> selected =
      AddCell(200002124, kApp, u"计算器", InstallIcon(200002124, "calculator48.png").c_str());
  if (!downloading || !lit || !cut || !selected) return false;
  (void)downloading->put_Progress(40);
  (void)lit->put_Highlight(1);
  (void)cut->put_Cut(1);
  (void)selected->put_Selected(1);
  // Runs the simulated clock 1200 ms on, counted from the highlight set just above; advancing
  // earlier would miss the glow's fourth tick.
  sim::winapi::AdvanceAndRun(kGlowAtBrightestMs);
  return true;
}

bool DemoCellRow::WritePicture(const fs::path& file) const { return WriteScreenPicture(file); }

// Centres the window horizontally, bottomGap above the screen's lower edge, and shows it topmost.
// On a 1920 x 1080 screen the row's 1194 x 118 window with a gap of 120 gets left 363 and top 842.
// Null on failure; the caller has to Destroy the window.
ATL::CComPtr<ILXFloatingWnd> MakePlateWindow(LONG width, LONG height, LONG bottomGap) {
  ATL::CComPtr<ILXFloatingWnd> window;
  if (FAILED(Util::LX::CreateObject(uikit::clsid::FloatingWnd, __uuidof(ILXFloatingWnd),
                                    reinterpret_cast<void**>(&window))) ||
      !window || FAILED(window->Create(nullptr, 0))) {
    return nullptr;
  }
  const LONG left = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
  const LONG top = GetSystemMetrics(SM_CYSCREEN) - height - bottomGap;
  (void)window->SetRect(RECT{left, top, left + width, top + height});
  ATL::CComPtr<ILXColorFill> plate;
  // Without the fill the window is still shown and returned, only with no plate behind its cells.
  if (SUCCEEDED(Util::LX::CreateObject(uikit::clsid::ColorFill, __uuidof(ILXColorFill),
                                       reinterpret_cast<void**>(&plate)))) {
    (void)plate->SetColor(0x70101820);
    (void)window->SetBackground(plate);
  }
  (void)window->SetTopMost(TRUE);
  (void)window->ShowFloating(TRUE, TRUE);
  return window;
}

bool WriteScreenPicture(const fs::path& file) {
  if (!sim::uikit::WriteScreenPng(file)) {
    std::fprintf(stderr, "pandrel-tour: could not write %s\n", file.filename().string().c_str());
    return false;
  }
  std::printf("pandrel-tour: wrote %s\n", file.filename().string().c_str());
  return true;
}

}  // namespace tour
