/*
 * Answers the file search requests of the RPC channel from an index of file names held in memory.
 * The constructor hooks one handler per method into the channel; Start lets them answer, and an
 * engine request or IndexAgain fills the index by walking the drives. A search request posts back
 * the total of matches, while the two waited requests return parts of the same matches as
 * fixed-size records. Nothing is found until the service has been started and then indexed.
 * PlatformStarts ties this to the platform core, starting the service when its module is launched.
 */
#include "LocalSearchService.h"

#include "BrowserServer.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "orvixcore/orvixcore_sim.h"
#include "winapi/env.h"
#include "winapi/file.h"

namespace host {

namespace {

constexpr size_t kNameUnits = 260;
// A stand-in index stays small: the platform root is a test's or the demo's.
constexpr size_t kMaxIndexedFiles = 20000;
// A drive's root is depth 0, so folders down to 24 levels below it are still read.
constexpr int kMaxDepth = 24;
// More than any caller shows at once.
constexpr size_t kMaxCategoryRecords = 50;

// The text after the last dot decides, in lower case: "Song.MP3" gives "mp3" and 0, while
// "a.tar.gz" gives "gz", which is not in the table, and so 4. A name without a dot, or ending in
// one, is 4 as well.
uint32_t CategoryOf(const std::u16string& name) {
  static const std::map<std::u16string, uint32_t> kByExtension = {
      {u"mp3", 0}, {u"wav", 0}, {u"wma", 0}, {u"flac", 0}, {u"aac", 0}, {u"ogg", 0},  {u"mp4", 0},
      {u"avi", 0}, {u"mkv", 0}, {u"wmv", 0}, {u"mov", 0},  {u"rmvb", 0}, {u"flv", 0}, {u"txt", 1},
      {u"doc", 1}, {u"docx", 1}, {u"xls", 1}, {u"xlsx", 1}, {u"ppt", 1}, {u"pptx", 1}, {u"pdf", 1},
      {u"rtf", 1}, {u"wps", 1}, {u"md", 1},  {u"csv", 1},  {u"jpg", 2},  {u"jpeg", 2}, {u"png", 2},
      {u"gif", 2}, {u"bmp", 2}, {u"ico", 2}, {u"tif", 2},  {u"tiff", 2}, {u"webp", 2}, {u"exe", 3},
      {u"lnk", 3}, {u"bat", 3}, {u"com", 3}, {u"msi", 3}};
  const size_t dot = name.rfind(u'.');
  if (dot == std::u16string::npos) return 4;
  std::u16string extension = name.substr(dot + 1);
  for (char16_t& c : extension) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  auto it = kByExtension.find(extension);
  return it == kByExtension.end() ? 4 : it->second;
}

// Folds a to z only, so names that differ in the case of a non-ASCII letter stay different.
std::u16string FoldAscii(std::u16string text) {
  for (char16_t& c : text) {
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  }
  return text;
}

// Copies into a buffer that the caller has sized and zeroed. With terminate at most 259 of the 260
// units are written, so the last one stays zero and ends the text; without it all 260 may be
// filled.
void PutUnits(std::vector<BYTE>& out, size_t offset, const std::u16string& text, bool terminate) {
  const size_t units = std::min(text.size(), terminate ? kNameUnits - 1 : kNameUnits);
  std::memcpy(out.data() + offset, text.data(), units * 2);
}

// A missing field reads as an empty text here and as 0 in FieldU32, so a packet with too few
// fields is still answered.
std::u16string FieldText(const std::vector<packet::Bytes>& fields, size_t index) {
  return index < fields.size() ? packet::AsWideText(fields[index]) : std::u16string();
}

uint32_t FieldU32(const std::vector<packet::Bytes>& fields, size_t index) {
  return index < fields.size() ? packet::AsU32(fields[index]) : 0;
}

}  // namespace

// The handlers hold this object's address. The destructor takes them out of the channel again, so
// the channel must outlive the service.
LocalSearchService::LocalSearchService(HostRpcChannel& channel) : m_channel(channel) {
  m_channel.SetRequestHandler(u"InitEngine", [this](const ServiceRequest& r) { return OnInitEngine(r); });
  m_channel.SetRequestHandler(u"StartSearchFrom", [this](const ServiceRequest& r) { return OnStartSearch(r); });
  m_channel.SetRequestHandler(u"GetSearchStrFrom", [this](const ServiceRequest& r) { return OnGetSearchStr(r); });
  m_channel.SetRequestHandler(u"GetAllResult", [this](const ServiceRequest& r) { return OnGetAllResult(r); });
}

LocalSearchService::~LocalSearchService() {
  for (const char16_t* method : {u"InitEngine", u"StartSearchFrom", u"GetSearchStrFrom", u"GetAllResult"}) {
    m_channel.RemoveRequestHandler(method);
  }
}

// Does not index by itself: the index stays as it is until OnInitEngine or IndexAgain runs.
void LocalSearchService::Start() {
  m_running = true;
  ++m_starts;
}

void LocalSearchService::IndexAgain() {
  if (m_running) IndexDrives();
}

// The held list is emptied before anything is posted, so each reply goes out once. The delay used
// is the one set at release, not the one at search time.
void LocalSearchService::ReleaseReplies(bool reversed) {
  std::vector<std::pair<DWORD, std::vector<BYTE>>> held;
  held.swap(m_heldReplies);
  if (reversed) std::reverse(held.begin(), held.end());
  for (auto& [id, bytes] : held) m_channel.PostReply(id, std::move(bytes), m_replyDelayMs);
}

// Gives no answer even when it indexes; the progress shows only in the status events that
// IndexDrives sends.
std::optional<ServiceAnswer> LocalSearchService::OnInitEngine(const ServiceRequest&) {
  if (m_running) IndexDrives();
  return std::nullopt;
}

// Builds the index anew, which invalidates the Entry pointers that Matches returned before.
void LocalSearchService::IndexDrives() {
  m_index.clear();
  for (char16_t letter = u'A'; letter <= u'Z'; ++letter) {
    const std::u16string root = std::u16string(1, letter) + u":\\";
    if (GetDriveTypeW(root.c_str()) != DRIVE_FIXED) continue;
    char16_t fileSystem[MAX_PATH + 1] = {};
    if (!GetVolumeInformationW(root.c_str(), nullptr, 0, nullptr, nullptr, nullptr, fileSystem, MAX_PATH + 1)) {
      continue;
    }
    if (std::u16string(fileSystem).find(u"NTFS") == std::u16string::npos) continue;
    // The channel delivers on a later turn, so a client sees these events after the whole loop has
    // ended. With fixed NTFS drives C and D they are sent as (0, C), (1, C), (0, D), (1, D).
    m_channel.SendServiceEvent(u"InitStausEvent", packet::Build({packet::U32(0), packet::U32(letter)}));
    IndexFolder(root, 0);
    if (!m_holdAtZero) {
      m_channel.SendServiceEvent(u"InitStausEvent", packet::Build({packet::U32(1), packet::U32(letter)}));
    }
  }
}

void LocalSearchService::IndexFolder(const std::u16string& folder, int depth) {
  if (depth > kMaxDepth || m_index.size() >= kMaxIndexedFiles) return;
  // Only a drive's root already ends in a backslash: "D:\" stays as it is, and "D:\Music" becomes
  // "D:\Music\".
  const std::u16string base = folder.back() == u'\\' ? folder : folder + u'\\';
  WIN32_FIND_DATAW data{};
  HANDLE find = FindFirstFileW((base + u"*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return;
  // Subfolders wait until the find handle is closed, so the recursion holds one open handle at a
  // time however deep it goes.
  std::vector<std::u16string> folders;
  do {
    const std::u16string name = data.cFileName;
    if (name == u"." || name == u"..") continue;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      folders.push_back(base + name);
      continue;
    }
    if (m_index.size() >= kMaxIndexedFiles) break;
    Entry entry;
    entry.name = name;
    entry.folder = folder;
    entry.path = base + name;
    entry.category = CategoryOf(name);
    m_index.push_back(std::move(entry));
  } while (FindNextFileW(find, &data));
  FindClose(find);
  for (const std::u16string& child : folders) IndexFolder(child, depth + 1);
}

// Keeps the order of the index, which lets GetAllResult page through it with offsets. An empty
// text is found in every name and matches the whole index. The pointers are good until the index
// next changes.
std::vector<const LocalSearchService::Entry*> LocalSearchService::Matches(const std::u16string& text) const {
  const std::u16string needle = FoldAscii(text);
  std::vector<const Entry*> matches;
  for (const Entry& entry : m_index) {
    if (FoldAscii(entry.name).find(needle) != std::u16string::npos) matches.push_back(&entry);
  }
  return matches;
}

// Lays the records end to end in zeroed memory: the name at byte 0, the folder at 520, and the
// last 20 bytes left zero. The second record starts at 1060.
std::vector<BYTE> LocalSearchService::RecordList(const std::vector<const Entry*>& entries) const {
  std::vector<BYTE> records(entries.size() * kLocalSearchRecordSize, 0);
  for (size_t i = 0; i < entries.size(); ++i) {
    const Entry& entry = *entries[i];
    const size_t offset = i * kLocalSearchRecordSize;
    const bool unterminated = m_malformed == Malformed::NameWithoutTerminator;
    const std::u16string folder = entry.category == 3 ? entry.path : entry.folder;
    if (unterminated) {
      // The 260 padding units make even the shortest text fill its field to the last unit, leaving
      // no zero to stop at.
      PutUnits(records, offset, entry.name + std::u16string(kNameUnits, u'x'), false);
      PutUnits(records, offset + kNameUnits * 2, folder + std::u16string(kNameUnits, u'x'), false);
    } else {
      PutUnits(records, offset, entry.name, true);
      PutUnits(records, offset + kNameUnits * 2, folder, true);
    }
  }
  // Two records are 2120 bytes. NotWholeRecords makes them 2123 with a count that agrees, while
  // CountBeyondField keeps the 2120 bytes and announces 3180.
  if (m_malformed == Malformed::NotWholeRecords) records.insert(records.end(), {1, 2, 3});
  uint32_t count = static_cast<uint32_t>(records.size());
  if (m_malformed == Malformed::CountBeyondField) count += kLocalSearchRecordSize;
  std::vector<BYTE> field = packet::U32(count);
  field.insert(field.end(), records.begin(), records.end());
  return field;
}

std::optional<ServiceAnswer> LocalSearchService::Answer(std::vector<BYTE> bytes) const {
  if (m_withholdAnswers) return std::nullopt;
  return ServiceAnswer{std::move(bytes), m_answerDelayMs};
}

// Always returns no answer, since the request is a posted one: the result travels through
// PostReply under the request's id. The text is noted in m_searches even when no reply is wanted.
std::optional<ServiceAnswer> LocalSearchService::OnStartSearch(const ServiceRequest& request) {
  if (!m_running || !request.posted) return std::nullopt;
  const auto fields = packet::Fields(request.packet);
  if (!fields) return std::nullopt;
  const std::u16string text = FieldText(*fields, 0);
  m_searches.push_back(text);
  if (!request.wantsReply) return std::nullopt;
  // The total is counted now, so a reply that is held back keeps it even if the drives are indexed
  // again before its release.
  std::vector<BYTE> reply =
      packet::Build({packet::WideText(text), packet::U32(static_cast<uint32_t>(Matches(text).size()))});
  if (m_withholdReplies) {
    m_heldReplies.emplace_back(request.id, std::move(reply));
  } else {
    m_channel.PostReply(request.id, std::move(reply), m_replyDelayMs);
  }
  return std::nullopt;
}

// The limit counts entries of the wanted category only, so matches of other categories never use
// it up. The flag byte is 0 when the list is empty.
std::optional<ServiceAnswer> LocalSearchService::OnGetSearchStr(const ServiceRequest& request) {
  if (!m_running) return std::nullopt;
  const auto fields = packet::Fields(request.packet);
  if (!fields) return std::nullopt;
  const uint32_t category = FieldU32(*fields, 1);
  std::vector<const Entry*> chosen;
  for (const Entry* entry : Matches(FieldText(*fields, 0))) {
    if (entry->category == category && chosen.size() < kMaxCategoryRecords) chosen.push_back(entry);
  }
  return Answer(packet::Build({RecordList(chosen), packet::Byte(chosen.empty() ? 0 : 1)}));
}

std::optional<ServiceAnswer> LocalSearchService::OnGetAllResult(const ServiceRequest& request) {
  if (!m_running) return std::nullopt;
  const auto fields = packet::Fields(request.packet);
  if (!fields) return std::nullopt;
  const std::vector<const Entry*> matches = Matches(FieldText(*fields, 0));
  // Both values are cut to what exists: of 10 matches, offset 8 and count 5 give the last 2, and
  // offset 12 becomes 10 with a count of 0.
  const size_t offset = std::min<size_t>(FieldU32(*fields, 1), matches.size());
  const size_t count = std::min<size_t>(FieldU32(*fields, 2), matches.size() - offset);
  const std::vector<const Entry*> slice(matches.begin() + static_cast<std::ptrdiff_t>(offset),
                                        matches.begin() + static_cast<std::ptrdiff_t>(offset + count));
  return Answer(packet::Build({RecordList(slice)}));
}

namespace {

std::u16string Lower(std::u16string text) {
  for (char16_t& c : text) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  return text;
}

// The bin folder's module of the service, as the core is asked for it.
bool IsLocalSearchModule(const std::u16string& path) {
  char16_t bin[MAX_PATH] = {};
  // The call returns 0 when the variable is unset and the needed size when the buffer is too
  // small; either way no module matches.
  const DWORD length = GetEnvironmentVariableW(u"OrvixBinPath", bin, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return false;
  std::u16string expected(bin, length);
  if (expected.back() != u'\\') expected += u'\\';
  expected += u"findsvc.dll";
  return Lower(path) == Lower(expected);
}

}  // namespace

// The hook refers to the channel, the service and the browser server, so these must live until the
// destructor removes it.
PlatformStarts::PlatformStarts(HostRpcChannel& channel, LocalSearchService& localSearch, BrowserServer* browser) {
  sim::orvixcore::SetStartHook([&channel, &localSearch, browser](const sim::orvixcore::Start& start) {
    using Kind = sim::orvixcore::Start::Kind;
    // A service start fails with -1, so 0 is a success there; for an application 0 is the failure.
    const bool ok = start.kind == Kind::Service ? start.result != -1 : start.result != 0;
    if (ok && start.kind == Kind::Service && start.appId == kLocalSearchAppId && IsLocalSearchModule(start.text)) {
      localSearch.Start();
    }
    if (ok && browser && start.kind == Kind::Service && start.appId == kBrowserServerId &&
        IsBrowserServerModule(start.text)) {
      browser->Start();
    }
    // Sent after the service is running, and for failed starts too, with 0 in the started byte.
    channel.SendServiceEvent(u"AppRun", packet::Build({packet::U32(start.appId), packet::Byte(ok ? 1 : 0)}));
  });
}

PlatformStarts::~PlatformStarts() { sim::orvixcore::SetStartHook(nullptr); }

}  // namespace host
