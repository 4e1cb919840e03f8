/*
 * Loads favorites into one of two data sets, keeps the other as a backup, and saves the shown tree
 * as JSON and the panel size in an ini file. Import picks the set to fill and runs an importer,
 * which calls back into AddNode, AddUrl and the progress methods; Finish then turns the result
 * into a state, and the end message is posted last. The two sets change roles by pointer, so
 * nothing is copied. SetLoaderRecorded has to bracket a load, because the backup pointer is not
 * atomic and the UI-side methods rely on that flag to stay away.
 */
#include "favorites/FavoritesMgr.h"

#include <json-c/json.h>

#include <algorithm>
#include <climits>
#include <exception>
#include <string>

#include "core/Log.h"
#include "core/TextConv.h"
#include "favorites/FavoritesFile.h"
#include "winapi/error.h"
#include "winapi/ini.h"
#include "winapi/thread.h"
#include "winapi/wcrt.h"

namespace {

constexpr const char16_t* kTag = u"FavoritesMgr";
constexpr const char16_t* kFrameSection = u"OrvixFavoritesManager";
constexpr const char16_t* kFrameKey = u"FrameSize";

#define MGR_LOG(func, ...) LogWrite(u"FavoritesMgr.cpp", __LINE__, func, 3, kTag, __VA_ARGS__)

constexpr FavoritesWording kWordings[] = {
    {u"正在读取书签...", u"取消读取"},
    {u"正在同步书签...", u"取消同步"},
    {u"正在导入书签...", u"取消导入"},
};

json_object* NewText(const std::u16string& text) {
  const std::string utf8 = WideToUtf8(text);
  return json_object_new_string_len(utf8.data(), static_cast<int>(utf8.size()));
}

// The file object of a node and its subtree; the recursion is as deep as the
// tree, which the importers bound.
json_object* WriteNode(const FavoritesNode& node, const FavoritesData& data, int64_t* highest) {
  *highest = std::max<int64_t>(*highest, node.id);
  json_object* object = json_object_new_object();
  switch (node.kind) {
    case FavoritesKind::Folder: {
      json_object_object_add(object, "fd", NewText(node.name));
      json_object_object_add(object, "Expanded", json_object_new_int(node.expanded != 0 ? 1 : 0));
      for (const FavoritesNode* child = node.firstChild; child != nullptr; child = child->nextSibling) {
        // The child's id is its key and the parent object takes ownership of it, so releasing the
        // outermost value frees the whole tree. An open root 0 holding link 5 becomes
        // {"fd":...,"Expanded":1,"5":{"nm":...,"uri":...,"icon":...}}.
        json_object_object_add(object, std::to_string(child->id).c_str(), WriteNode(*child, data, highest));
      }
      break;
    }
    case FavoritesKind::Link: {
      const FavoritesLink* link = data.FindLink(node.id);
      json_object_object_add(object, "nm", NewText(node.name));
      // A link node without a record is still written, with an empty address.
      json_object_object_add(object, "uri", NewText(link ? link->url : std::u16string()));
      json_object_object_add(object, "icon", NewText(node.icon));
      break;
    }
    case FavoritesKind::Unknown:
      break;
  }
  return object;
}

}  // namespace

const FavoritesWording* FavoritesLoadingWording(WPARAM index) {
  return index < std::size(kWordings) ? &kWordings[index] : nullptr;
}

// Members are built in declaration order, so m_paths is ready before the two importers that take
// their paths from it.
FavoritesMgr::FavoritesMgr(IKtAsyncFuncInterface* iconRequests)
    : m_browserImportor(this, m_paths.IconFolder()),
      m_fileImportor(this, m_paths.FavoritesFile(), m_paths.FavoritesBackupFile()),
      m_iconRequests(iconRequests) {}

FavoritesMgr::~FavoritesMgr() = default;

// Readers of m_current see either the old or the new set. m_spare is a plain pointer, so other
// threads must not read it during a swap.
void FavoritesMgr::SwapData() { m_spare = m_current.exchange(m_spare); }

void FavoritesMgr::Import(HANDLE cancelEvent, HWND window, LPARAM context, FavoritesSource source) {
  FavoritesData* current = m_current.load();
  const FavoritesState before = current->State();
  // A loaded set A is kept: the spare B is emptied and shown in its place, and A becomes the
  // backup. Without loaded data the shown set is reused and the existing backup is left alone.
  if (current->Root() != nullptr && IsLoaded(before)) {
    m_spare->Clear();
    SwapData();
    // The outgoing set is marked as read from the file even if it came from the browser, and
    // UseBackup brings it back with that state.
    m_spare->SetState(FavoritesState::FromFile);
  } else {
    current->Clear();
  }
  current = m_current.load();
  m_window = window;
  m_context = context;
  m_cancelEvent = cancelEvent;
  // This must be set before the importer starts, because IsCancelled answers true while it is
  // false.
  m_running = true;
  // The panel waits for the end message on every way out, an error's too.
  struct EndOfLoad {
    FavoritesMgr* mgr;
    // The object lives outside the try block, so this runs after Finish or the catch handler has
    // settled the state that the window will read.
    ~EndOfLoad() {
      mgr->m_running = false;
      mgr->Post(kFavoritesLoadEndMsg, 0);
    }
  } end{this};

  try {
    FavoritesWordingIndex wording = FavoritesWordingIndex::ReadFile;
    if (source == FavoritesSource::Browser) {
      // The state was taken before the swap, since the set now being filled is empty in either
      // case.
      wording = IsLoaded(before) ? FavoritesWordingIndex::Sync : FavoritesWordingIndex::Import;
    }
    Post(kFavoritesLoadStartMsg, static_cast<WPARAM>(wording));
    // This has to follow the clearing above, because Clear refuses a set that is loading.
    current->SetState(FavoritesState::Loading);
    int32_t linkCount = 0;
    FavoritesImportor& importor = source == FavoritesSource::Browser
                                      ? static_cast<FavoritesImportor&>(m_browserImportor)
                                      : static_cast<FavoritesImportor&>(m_fileImportor);
    const ImportResult result = importor.Import(&current->RootSlot(), &m_counter, &linkCount);
    Finish(result, source);
  } catch (const std::exception& error) {
    const std::u16string what = Utf8ToWide(error.what());
    MGR_LOG(u"FavoritesMgr::Import", u"the import failed, its data are dropped: %s", what.c_str());
    // Leaving Loading comes first; otherwise Clear would refuse and the half-built tree would
    // stay.
    current->SetState(FavoritesState::Empty);
    current->Clear();
    m_counter = 0;
  }
}

void FavoritesMgr::Finish(ImportResult result, FavoritesSource source) {
  const bool browser = source == FavoritesSource::Browser;
  FavoritesState state = FavoritesState::Empty;
  if (IsCancelled() || result == ImportResult::Nothing) {
    state = browser ? FavoritesState::BrowserEmpty : FavoritesState::Empty;
  } else if (result == ImportResult::Read) {
    state = browser ? FavoritesState::FromBrowser : FavoritesState::FromFile;
  } else {
    state = browser ? FavoritesState::BrowserMissing : FavoritesState::Empty;
  }
  m_current.load()->SetState(state);
  // Asking again also catches a cancel that came after the state was chosen. Clear needs the state
  // set above to be other than Loading, and then replaces it with Empty, so a cancelled browser
  // import does not end as BrowserEmpty.
  if (IsCancelled()) {
    m_current.load()->Clear();
    m_counter = 0;
  }
}

void FavoritesMgr::Post(UINT message, WPARAM wParam) const {
  if (m_window != nullptr) PostMessageW(m_window, message, wParam, m_context);
}

void FavoritesMgr::OnTotal(int32_t total) {
  // Going through INT_PTR keeps the sign, so a total of -1 is still -1 when the receiver casts it
  // back.
  Post(kFavoritesLoadTotalMsg, static_cast<WPARAM>(static_cast<INT_PTR>(total)));
}

void FavoritesMgr::OnProgress(int32_t done) {
  Post(kFavoritesLoadProgressMsg, static_cast<WPARAM>(static_cast<INT_PTR>(done)));
}

bool FavoritesMgr::IsCancelled() {
  if (!m_running) return true;
  // The zero timeout polls without blocking. Clearing m_running makes the answer stick for the
  // rest of this import, even if the event is reset.
  if (m_cancelEvent != nullptr && WaitForSingleObject(m_cancelEvent, 0) == WAIT_OBJECT_0) {
    m_running = false;
    return true;
  }
  return false;
}

void FavoritesMgr::AddUrl(int32_t id, std::unique_ptr<FavoritesLink> link) {
  if (!m_current.load()->AddLink(id, std::move(link))) {
    MGR_LOG(u"FavoritesMgr::AddUrl", u"a second link record for id %d is dropped", id);
  }
}

void FavoritesMgr::AddNode(int32_t id, FavoritesNode* node) {
  if (!m_current.load()->AddNode(id, node)) {
    MGR_LOG(u"FavoritesMgr::AddNode", u"a second node for id %d is not recorded", id);
  }
}

void FavoritesMgr::RequestIcon(const std::u16string& url, const std::u16string& iconFile, int32_t id) {
  if (m_iconRequests != nullptr) m_iconRequests->AddRequest(url, iconFile, id);
}

void FavoritesMgr::SaveFavorites() {
  const FavoritesNode* root = m_current.load()->Root();
  if (root == nullptr) return;
  int64_t highest = 0;
  json_object* tree = WriteNode(*root, *m_current.load(), &highest);
  // The counter stays above every id, whatever the data went through.
  const int64_t counter = std::min<int64_t>(std::max<int64_t>(m_counter, highest + 1), INT32_MAX);
  json_object* file = json_object_new_array();
  json_object_array_add(file, json_object_new_int(static_cast<int32_t>(counter)));
  json_object_array_add(file, tree);
  // Texts are UTF-8; a file without this mark is read in the ANSI code page.
  json_object_array_add(file, json_object_new_string("utf-8"));
  const char* text = json_object_to_json_string_ext(file, JSON_C_TO_STRING_PLAIN);
  // The text belongs to the JSON object, so it is copied before the release below.
  const std::string bytes = text ? text : "";
  json_object_put(file);
  auto readable = [](const std::string& previous) {
    json_object* parsed = JsonImportor::ParseFavorites(previous);
    if (parsed == nullptr) return false;
    json_object_put(parsed);
    return true;
  };
  if (bytes.empty() ||
      !FavoritesFile::WriteReplacing(m_paths.FavoritesFile(), bytes, m_paths.FavoritesBackupFile(), readable)) {
    MGR_LOG(u"FavoritesMgr::SaveFavorites", u"the favorites were not saved: %s", m_paths.FavoritesFile().c_str());
  }
}

void FavoritesMgr::SaveFrameSize(int width, int height) {
  char16_t value[64] = {};
  swprintf(value, 64, u"%d,%d", width, height);
  if (!WritePrivateProfileStringW(kFrameSection, kFrameKey, value, m_paths.FrameSizeFile().c_str())) {
    MGR_LOG(u"FavoritesMgr::SaveFrameSize", u"the panel size was not saved (error %lu): %s",
            static_cast<unsigned long>(GetLastError()), m_paths.FrameSizeFile().c_str());
  }
}

void FavoritesMgr::LoadFrameSize(int* width, int* height) const {
  char16_t value[512] = {};
  GetPrivateProfileStringW(kFrameSection, kFrameKey, u"250,400", value, 512, m_paths.FrameSizeFile().c_str());
  int w = 0;
  int h = 0;
  // A value such as "300" fills w alone and yields 1, so both are reset rather than returning half
  // a size. Negative numbers are passed on as they are.
  if (swscanf(value, u"%d,%d", &w, &h) != 2) {
    w = 0;
    h = 0;
  }
  *width = w;
  *height = h;
}

bool FavoritesMgr::HasBackup() const {
  // The flag is tested before m_spare is touched, since a running loader may be swapping or
  // clearing it.
  if (m_loaderRecorded) return false;
  return m_spare->Root() != nullptr && IsLoaded(m_spare->State());
}

// A second call undoes the first.
void FavoritesMgr::UseBackup() { SwapData(); }

const FavoritesLink* FavoritesMgr::GetLink(int32_t id) const {
  if (IsBusy()) return nullptr;
  return m_current.load()->FindLink(id);
}
