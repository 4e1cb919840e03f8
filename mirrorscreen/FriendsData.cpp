/*
 * Keeps a fence of chat shortcuts for the signed-in account: .lnk files in the account's folder, a
 * record for each listed file, and the record ids handed to the frame's list. Init, or a later
 * sign-in, loads the folder when it exists; otherwise the recent contacts go into m_pending, and
 * service callbacks retry those whose shortcut could not be made yet. m_items holds the records by
 * id, m_ids their order of arrival. Place, fold and visibility are kept in info.ini beside the
 * shortcuts. Detach has to run while the service bindings still exist, since it takes the
 * callbacks back.
 */
#include "mirrorscreen/FriendsData.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>

#include "core/LXElementCreate.h"
#include "core/Log.h"
#include "core/OrvixEngineWrapper.h"
#include "core/PathUtil.h"
#include "core/ReplaceFile.h"
#include "core/SingletonRegistry.h"
#include "core/TeaCipher.h"
#include "core/TextConv.h"
#include "frame/HeadImage.h"
#include "frame/OrvixDatacenterWrapper.h"
#include "itemgrid/IItemListCtrlLogic.h"
#include "mirrorscreen/ContactIcon.h"
#include "mirrorscreen/ContactNames.h"
#include "mirrorscreen/FencesData.h"
#include "mirrorscreen/FriendsFrame.h"
#include "mirrorscreen/FriendsItemMgr.h"
#include "mirrorscreen/MRIni.h"
#include "mirrorscreen/OrvixStatusWrapper.h"
#include "rootlib/RootLib.h"
#include "sharedkit/ComputerID.h"
#include "sharedkit/FS.h"
#include "sharedkit/ZREncode.h"
#include "sharedkit/ZRStringBundle.h"
#include "uikit/LXObjects.h"
#include "winapi/com.h"
#include "winapi/error.h"
#include "winapi/file.h"
#include "winapi/ini.h"
#include "winapi/registry.h"
#include "winapi/shell.h"
#include "winapi/shellexec.h"
#include "winapi/shelllink.h"
#include "winapi/sysmetrics.h"

namespace {

constexpr LPCWSTR kTitle = u"常用联系人";
constexpr LPCWSTR kSection = u"MirrorScreen";
// Begins with a backslash, so GetPELOLauncherPath strips one from the folder before joining the
// two.
constexpr LPCWSTR kLauncher = u"\\Bin\\PELOScLauncher.exe";
constexpr LPCWSTR kKeySetting = u"platform:PELO_QUICKLAUNCH_KEY";

void FriendsLog(LPCWSTR format, ...) {
  va_list args;
  va_start(args, format);
  LogWriteV(u"file", 0, u"func", 2, u"FriendsData", format, args);
  va_end(args);
}

// An empty path is how ContactFolder says that there is no account, and it counts as missing. A
// denied read counts as present, because the system found something to deny.
bool Exists(const std::u16string& path) {
  if (path.empty()) return false;
  if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
  return GetLastError() == ERROR_ACCESS_DENIED;
}

// Widens byte by byte, which is right for ASCII text alone; the callers here pass decimal numbers.
std::u16string Ascii(const std::string& text) { return std::u16string(text.begin(), text.end()); }

int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}


// A folder of the registry that the launcher path can be built on: a drive
// root or a network share, not one relative to wherever the process stands.
bool IsAbsoluteFolder(const std::u16string& folder) {
  if (folder.size() >= 3 && folder[1] == u':' && (folder[2] == u'\\' || folder[2] == u'/')) return true;
  return folder.size() >= 3 && folder[0] == u'\\' && folder[1] == u'\\';
}

// Set by GetInstance; the destructor clears it when it points to the object being destroyed.
FriendsData* g_instance = nullptr;

// The services' bindings go in the destroy stage, so the callbacks are
// taken back in the uninit stage, while the bindings are still there.
void UninitProcessContacts() {
  if (g_instance != nullptr) g_instance->Detach();
}

void DestroyProcessContacts() {
  // The destructor clears the pointer.
  delete g_instance;
}

}  // namespace

// ---- the messenger

std::optional<std::u16string> ReadPELOInstallDir(LPCWSTR valueName) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Karvest\\PELO2009", 0, KEY_READ, &key) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  char16_t buffer[260] = {};
  DWORD type = 0;
  DWORD bytes = sizeof(buffer);
  // A value that does not fit in the 260 characters makes the query fail, and the folder then
  // counts as not found.
  const LSTATUS rc = RegQueryValueExW(key, valueName, nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &bytes);
  RegCloseKey(key);
  // A REG_EXPAND_SZ value is taken as it stands, so one that begins with a variable fails the
  // absolute-folder test further down.
  if (rc != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return std::nullopt;
  // The value need not be terminated within the buffer.
  const size_t chars = std::min<size_t>(bytes / sizeof(char16_t), 260);
  std::u16string folder(buffer, chars);
  // Cuts at the first null, so a stored terminator does not become part of the folder.
  folder.resize(std::char_traits<char16_t>::length(folder.c_str()));
  if (folder.empty() || !IsAbsoluteFolder(folder)) return std::nullopt;
  while (folder.size() > 3 && (folder.back() == u'\\' || folder.back() == u'/')) folder.pop_back();
  // The limit is tested with the launcher's part added, so that the full launcher path fits too.
  if (folder.size() + std::char_traits<char16_t>::length(kLauncher) > ContactNames::kMaxPath) return std::nullopt;
  return folder;
}

std::u16string GetPELOLauncherPath() {
  // Registry value names ignore case, so this reads the same value as the query in
  // OpenPELOMainPanel.
  const std::optional<std::u16string> folder = ReadPELOInstallDir(u"install");
  if (!folder) return u"";
  std::u16string path = *folder;
  if (path.back() == u'\\' || path.back() == u'/') path.pop_back();
  return path + kLauncher;
}

BOOL IsPELOInstalled() {
  const std::u16string launcher = GetPELOLauncherPath();
  return Exists(launcher) ? 1 : 0;
}

void OpenPELOMainPanel() {
  orvix_engine_wrapper* engine = orvix_engine_wrapper::Instance();
  DWORD account = 0;
  auto current = engine->Entry<orvix_engine_wrapper::CurrentAccountFn>(orvix_engine_wrapper::kCurrentAccount);
  auto status = engine->Entry<orvix_engine_wrapper::LoginStatusFn>(orvix_engine_wrapper::kLoginStatus);
  // The account stays 0 unless the login status is 2. With 0 the running messenger is passed over,
  // and the program starts without a login argument.
  if (current && status && status() == 2) account = current();
  auto takes = engine->Entry<orvix_engine_wrapper::MessengerTakesCommandFn>(orvix_engine_wrapper::kMessengerTakesCommand);
  // A messenger that takes commands shows its own panel, and the return keeps a second program
  // from being started.
  if (account != 0 && takes && takes(account)) {
    auto send = engine->Entry<orvix_engine_wrapper::MessengerCommandFn>(orvix_engine_wrapper::kMessengerCommand);
    const std::string parameter = "uin=" + std::to_string(account);
    if (send) send(account, "OnShowMainPanel", parameter.c_str());
    return;
  }
  const std::optional<std::u16string> folder = ReadPELOInstallDir(u"Install");
  if (!folder) return;
  std::u16string program = *folder;
  // A folder that is a drive root still ends in a slash, so the separator is added where it is
  // absent.
  program += (program.back() == u'\\' || program.back() == u'/') ? u"Bin\\PELO.exe" : u"\\Bin\\PELO.exe";
  const std::u16string parameters = account != 0 ? u"/SSOLogin:" + Ascii(std::to_string(account)) : u"";
  ShellExecuteW(nullptr, u"Open", program.c_str(), parameters.empty() ? nullptr : parameters.c_str(), nullptr, 1);
}

// The key is kept in the string bundle as 32 hex digits. A wrong length or a character that is no
// hex digit gives no key, and GenerateShortcut then makes no shortcut.
std::optional<std::array<uint8_t, 16>> QuickLaunchCipherKey() {
  const std::u16string text = ZRStringBundle_LoadStringW(kKeySetting);
  if (text.size() != 32) return std::nullopt;
  std::array<uint8_t, 16> key{};
  for (size_t i = 0; i < 16; ++i) {
    const int high = HexDigit(text[2 * i]);
    const int low = HexDigit(text[2 * i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    // Two digits make one byte: 1F gives 1 * 16 + 15 = 31.
    key[i] = static_cast<uint8_t>(high * 16 + low);
  }
  return key;
}

std::array<uint8_t, 16> ComputerIdentifier() {
  std::array<uint8_t, 16> out{};
  (void)CComputerIDGenerator::GenerateEx(out.data());
  return out;
}

// ---- the object

FriendsData* FriendsData::GetInstance() {
  // The first call creates the object and registers both shutdown steps with it: Detach in the
  // uninit stage, deletion in the destroy stage.
  if (g_instance == nullptr) {
    g_instance = new FriendsData();
    SingletonRegistry::Instance()->Add({0, &UninitProcessContacts, &DestroyProcessContacts});
  }
  return g_instance;
}

// Null before the first GetInstance call and after destruction, so a caller can ask without
// creating the object.
FriendsData* FriendsData::InstanceIfCreated() { return g_instance; }

FriendsData::FriendsData(std::function<UINT32()> nextId)
    : m_nextId(std::move(nextId)), m_pItemMgr(std::make_unique<CFriendsItemMgr>(this)) {
  // An empty id source falls back to FencesData, which is looked up when an id is needed and not
  // in this constructor.
  if (!m_nextId) m_nextId = [] { return FencesData::GetInstance()->NewItemId(); };
  m_strTitle = kTitle;
  auto addStatus = orvix_status_wrapper::Instance()->Entry<orvix_status_wrapper::AddStatusCallbackFn>(
      orvix_status_wrapper::kAddStatusCallback);
  // The context pointer is how the static handlers find this object, so the registrations must be
  // taken back before it is destroyed. A service entry that cannot be found is passed over.
  if (addStatus) addStatus(&FriendsData::OnStatus, this);
  orvix_datacenter_wrapper* centre = orvix_datacenter_wrapper::Instance();
  typedef void (*AddUserInfoFn)(orvix_datacenter_wrapper::UserInfoCallback, void*);
  typedef void (*AddContactsFn)(orvix_datacenter_wrapper::ContactsCallback, void*);
  if (auto add = centre->Entry<AddUserInfoFn>(orvix_datacenter_wrapper::kAddUserInfoCallback)) {
    add(&FriendsData::OnUserInfo, this);
  }
  if (auto add = centre->Entry<AddContactsFn>(orvix_datacenter_wrapper::kAddContactsCallback)) {
    add(&FriendsData::OnContacts, this);
  }
}

FriendsData::~FriendsData() {
  // Drops the frame first: its list was given a plain pointer to the item manager, which is reset
  // further down.
  Detach();
  m_ids.clear();
  m_items.clear();
  m_pending.clear();
  m_pItemMgr.reset();
  if (g_instance == this) g_instance = nullptr;
}

// Runs in the uninit stage and again from the destructor. The frame and the timer are dealt with
// on both runs, while m_detached limits the callback removal to one.
void FriendsData::Detach() {
  ReleaseFrame();
  // The timer's context is this object.
  EraseTimerCallback(&FriendsData::OnRecentContactsTimer, kRecentContactsTimer);
  m_timerArmed = false;
  if (m_detached) return;
  m_detached = true;
  // InstanceIfCreated keeps shutdown from creating a service wrapper just to remove a callback
  // from it.
  if (auto* status = orvix_status_wrapper::InstanceIfCreated()) {
    if (auto remove = status->Entry<orvix_status_wrapper::RemoveStatusCallbackFn>(
            orvix_status_wrapper::kRemoveStatusCallback)) {
      remove(&FriendsData::OnStatus);
    }
  }
  if (auto* centre = orvix_datacenter_wrapper::InstanceIfCreated()) {
    typedef void (*RemoveUserInfoFn)(orvix_datacenter_wrapper::UserInfoCallback);
    typedef void (*RemoveContactsFn)(orvix_datacenter_wrapper::ContactsCallback, void*);
    if (auto remove = centre->Entry<RemoveUserInfoFn>(orvix_datacenter_wrapper::kRemoveUserInfoCallback)) {
      remove(&FriendsData::OnUserInfo);
    }
    if (auto remove = centre->Entry<RemoveContactsFn>(orvix_datacenter_wrapper::kRemoveContactsCallback)) {
      remove(&FriendsData::OnContacts, this);
    }
  }
}

void FriendsData::OnStatus(DWORD first, DWORD status, DWORD third, void* context) {
  if (context != nullptr) static_cast<FriendsData*>(context)->LoginStatusChanged(first, status, third);
}
void FriendsData::OnUserInfo(DWORD, DWORD, void* context) {
  if (context != nullptr) static_cast<FriendsData*>(context)->OnBasicInfoChanged();
}
void FriendsData::OnContacts(DWORD value, void* context) {
  if (context != nullptr) static_cast<FriendsData*>(context)->OnContactDataChanged(value);
}
void FriendsData::OnRecentContactsTimer(UINT id, void* context) {
  if (id != kRecentContactsTimer || context == nullptr) return;
  // SetInterval sets up a repeating timer; erasing it on the first tick makes it a single delay
  // before the load.
  EraseTimerCallback(&FriendsData::OnRecentContactsTimer, kRecentContactsTimer);
  auto* self = static_cast<FriendsData*>(context);
  self->m_timerArmed = false;
  (void)self->LoadRecentContacts();
}

// The result ends in a backslash, so callers append a file name directly. Empty means no account
// or no data directory, and nothing may be read or written then. The account's directory is joined
// without a separator and has to bring its own.
std::u16string FriendsData::ContactFolder() {
  const UINT32 account = orvix_status_wrapper::Instance()->QueryStatusA();
  // Without an account there is no folder of ours to touch.
  if (account == 0) return u"";
  const std::string dir = PathUtil::GetAccountDataDirA(account);
  if (dir.empty()) return u"";
  return Utf8ToWide(dir) + u"RecentContact\\";
}

std::u16string FriendsData::StateFilePath() {
  const std::u16string folder = ContactFolder();
  return folder.empty() ? u"" : folder + u"info.ini";
}

// Init and LoginStatusChanged use this to choose: an existing folder is loaded, a missing one
// means starting from the recent contacts.
bool FriendsData::ContactFolderExists() { return Exists(ContactFolder()); }

// Encrypts a record of 28 bytes and returns it as text for the shortcut's arguments. The record
// holds four fixed bytes, the contact at 4, the account at 8 and the computer identifier from 12
// to 27. Empty when there is no cipher key.
std::u16string FriendsData::EncodeQuickLaunchKey(uint32_t contact) {
  const std::optional<std::array<uint8_t, 16>> key = QuickLaunchCipherKey();
  if (!key) return u"";
  uint8_t record[28] = {1, 1, 0, 0};
  const uint32_t account = orvix_status_wrapper::Instance()->QueryStatusA();
  for (int i = 0; i < 4; ++i) {
    // Low byte first: contact 10001, hex 2711, is stored as 11 27 00 00.
    record[4 + i] = static_cast<uint8_t>(contact >> (8 * i));
    record[8 + i] = static_cast<uint8_t>(account >> (8 * i));
  }
  const std::array<uint8_t, 16> computer = ComputerIdentifier();
  std::memcpy(record + 12, computer.data(), 16);
  uint8_t out[46] = {};
  size_t length = 0;
  TeaPacketEncryptEx(record, sizeof(record), key->data(), out, &length);
  // The cipher reports how much it wrote, and the encoding covers that part of out alone.
  return std::u16string(Util::Encode::Encode16(out, length).GetString());
}

// The result is 1 on each path out, so it tells a caller nothing about the contacts. m_bLoaded
// does: while it is 0, dropped files are refused.
int FriendsData::Init(ILXElement* parent, FencesData* model) {
  FriendsLog(u"Init Start");
  m_pModel = model;
  m_bCanShortcutSession = IsPELOInstalled();
  FriendsLog(u"m_bCanShortcutSession=%d", m_bCanShortcutSession);
  // CreateFrame places the new frame by m_rcWindow, so the default has to be there first.
  SetDefaultRect();
  m_strTitle = kTitle;
  m_nFenceId = kFenceId;
  if (parent != nullptr) CreateFrame(parent);
  // Stored after CreateFrame, because the ReleaseFrame inside it clears m_pParent when an older
  // frame goes.
  m_pParent = parent;
  if (!m_bCanShortcutSession) {
    m_bLoaded = 0;
    return 1;
  }
  const UINT32 status = orvix_status_wrapper::Instance()->QueryStatusB();
  // Without a sign-in the fence stays empty for now; LoginStatusChanged does the loading later.
  if (status != orvix_status_wrapper::kLoggedIn) {
    FriendsLog(u"Not Login. LoginStatus=%d", static_cast<int>(status));
    m_bLoaded = 0;
    return 1;
  }
  if (ContactFolderExists()) {
    FriendsLog(u"Load Local Data");
    LoadFenceState();
    ApplyStateToFrame();
    (void)LoadLocalData();
  } else {
    (void)LoadRecentContacts();
  }
  m_bLoaded = 1;
  return 1;
}

void FriendsData::LoginStatusChanged(DWORD, DWORD status, DWORD) {
  if (status != orvix_status_wrapper::kLoggedIn) return;
  FriendsLog(u"LoginStatusChanged. newStatus=%d", static_cast<int>(status));
  // Asked again, since the messenger may have been installed or removed after Init.
  m_bCanShortcutSession = IsPELOInstalled();
  if (!m_bCanShortcutSession) return;
  if (m_pContactsFrame != nullptr) {
    m_pContactsFrame->HideStateButtons();
    m_pContactsFrame->ShowSignedIn();
  }
  // Set before the timer fires, so files can be dropped on the fence during the delay.
  m_bLoaded = 1;
  if (ContactFolderExists()) {
    LoadFenceState();
    ApplyStateToFrame();
    (void)LoadLocalData();
    return;
  }
  // With no folder yet, OnRecentContactsTimer fetches the recent contacts after the delay.
  m_timerArmed = SetInterval(kRecentContactsDelayMs, &FriendsData::OnRecentContactsTimer, this,
                             kRecentContactsTimer) != FALSE;
}

void FriendsData::LoadFenceState() {
  // SetDefaultRect resets place, visibility and tip but not the fold flag, so a fold read before a
  // bad rectangle is kept.
  if (!LoadState()) SetDefaultRect();
  m_strTitle = kTitle;
  m_nFenceId = kFenceId;
}

void FriendsData::ApplyStateToFrame() {
  if (!m_pFrame) return;
  (void)m_pFrame->SetRect(m_rcWindow);
  // Fold and hide act on a flag that departs from the default; otherwise the frame is left as it
  // is, neither unfolded nor shown.
  if (m_bFold) m_pFrame->Fold(TRUE);
  if (!m_bShowWindow) (void)m_pFrame->SetHidden(TRUE);
}

void FriendsData::CreateFrame(ILXElement* parent) {
  if (parent == nullptr) return;
  // The older frame is destroyed before its replacement is made, so two frames do not work on the
  // same state at once.
  ReleaseFrame();
  // The new element reports its layout's size, which the frame would store.
  const RECT place = m_rcWindow;
  FriendsFrame* made = nullptr;
  ATL::CComPtr<IFencesFrame> frame = CreateFriendsFrame(parent, this, m_pModel, &made);
  if (!frame) {
    FriendsLog(u"CreateFrame failed");
    return;
  }
  (void)frame->SetRect(place);
  SetFrame(frame);
  // Stored after SetFrame, which clears this pointer so that it cannot go on naming an older
  // frame.
  m_pContactsFrame = made;
}

void FriendsData::ReleaseFrame() {
  if (!m_pFrame) return;
  ATL::CComPtr<IFencesFrame> frame;
  // The member is emptied before Destroy, so code that runs during the destruction finds no frame
  // here, while the local reference keeps the object alive until the function ends.
  frame.Attach(m_pFrame.Detach());
  m_pContactsFrame = nullptr;
  m_pParent = nullptr;
  (void)frame->Destroy();
}

bool FriendsData::TakesDroppedFiles() const {
  return m_bLoaded != 0 && orvix_status_wrapper::Instance()->QueryStatusB() == orvix_status_wrapper::kLoggedIn;
}

// False also when the frame is hidden at the moment although m_bShowWindow is set; out counts on
// true alone.
bool FriendsData::GetShownRect(RECT* out) {
  if (!m_pFrame || !m_bShowWindow || out == nullptr) return false;
  BOOL hidden = FALSE;
  if (FAILED(m_pFrame->GetHidden(&hidden)) || hidden) return false;
  return SUCCEEDED(m_pFrame->GetScreenRect(out));
}

void FriendsData::RestoreDefault() {
  SetDefaultRect();
  if (!m_pFrame) return;
  (void)m_pFrame->SetRect(m_rcWindow);
  (void)m_pFrame->SetTitleHidden(FALSE);
}

// Asks the data service for its raw block of recent contacts and parses it, with kMaxPending as
// the limit. On failure m_pending keeps what it held.
bool FriendsData::FillPending() {
  auto query = orvix_datacenter_wrapper::Instance()->Entry<BOOL (*)(void*)>(orvix_datacenter_wrapper::kContacts);
  if (!query) return false;
  std::vector<uint8_t> buffer(ContactNames::kRecentContactsBytes, 0);
  if (!query(buffer.data())) return false;
  m_pending = ContactNames::RecentContacts(buffer.data(), buffer.size(), kMaxPending);
  return true;
}

void FriendsData::WorkPending() {
  // Goes from the back, so erasing an entry does not shift those still to be visited: with three
  // entries, removing index 2 leaves 0 and 1 in place. The index is tested again because the list
  // may have been shortened during an earlier GenerateShortcut.
  for (size_t i = m_pending.size(); i-- > 0;) {
    if (i < m_pending.size() && GenerateShortcut(m_pending[i])) m_pending.erase(m_pending.begin() + i);
  }
}

int FriendsData::LoadRecentContacts() {
  m_bCanShortcutSession = IsPELOInstalled();
  if (!m_bCanShortcutSession) return 0;
  LoadFenceState();
  m_pending.clear();
  if (!FillPending()) return 0;
  WorkPending();
  // Contacts still pending wait for OnBasicInfoChanged or OnContactDataChanged, which show the
  // whole list once the last one is done.
  if (m_pending.empty()) ShowLoadedContacts();
  return 1;
}

// Saves the contact's head image to a temporary file, has that converted and returns the path of
// the icon. Empty means that a step failed. The icon file then belongs to the caller, which
// deletes it when no shortcut comes to use it.
std::u16string FriendsData::MakeIcon(uint32_t contact) {
  ATL::CComPtr<ILXImage> image;
  // What counts is the image: a call that reports failure but leaves one is accepted.
  if (!CreateHeadImage(contact, &image) && !image) return u"";
  if (!image) return u"";
  ATL::CComPtr<IUnknown> content;
  if (FAILED(image->GetPictureTexture(&content)) || !content) return u"";
  ATL::CComPtr<ITextureContent> texture;
  if (FAILED(content->QueryInterface(__uuidof(ITextureContent), reinterpret_cast<void**>(&texture))) || !texture) {
    return u"";
  }
  const std::string tempDir = GetProductTempDir();
  // Without the folder the picture would land at a drive's root.
  if (tempDir.empty()) return u"";
  // One fixed name serves all contacts in turn, so the file must be converted and deleted before
  // the next contact is worked on.
  const std::u16string temporary = Utf8ToWide(tempDir) + u"\\TempHead.png";
  if (!SaveTextureAsBmp(texture->Texture(), temporary.c_str())) return u"";
  std::u16string icon;
  if (FAILED(ConvertPic2Ico(temporary.c_str(), &icon))) icon.clear();
  (void)FS::DeleteFileW(temporary.c_str());
  return icon;
}

// Writes the contact's .lnk file and adds it to the fence. 1 means that the contact is finished,
// also when its shortcut was there already, and WorkPending then drops it; 0 lets WorkPending keep
// it for another try.
int FriendsData::GenerateShortcut(uint32_t contact) {
  UserInfoRecord record;
  if (!DataCenter_GetUserInfo(contact, &record)) {
    FriendsLog(u"GenerateShortcut,DataCenterQueryUserInfo failed");
    return 0;
  }
  // The key is made before the folder is created, so without one nothing is left on disk.
  const std::u16string key = EncodeQuickLaunchKey(contact);
  if (key.empty()) {
    FriendsLog(u"GenerateShortcut,no quick-launch key set");
    return 0;
  }
  const std::u16string folder = ContactFolder();
  if (folder.empty()) return 0;
  if (!Exists(folder)) (void)Util::CreateDirectoryUtf8(WideToUtf8(folder).c_str());
  const std::u16string name = ContactNames::ContactFileName(record, contact, folder.size());
  // An empty name would give a file called just .lnk, so the work stops here.
  if (name.empty()) return 0;
  const std::u16string path = folder + name + u".lnk";
  // An existing shortcut is kept, and gets no icon of its own either.
  if (Exists(path)) return 1;

  ATL::CComPtr<IShellLinkW> link;
  // COM must be initialized on the calling thread; otherwise this fails and the contact counts as
  // not done.
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(&link))) ||
      !link) {
    return 0;
  }
  (void)link->SetPath(GetPELOLauncherPath().c_str());
  const std::u16string icon = MakeIcon(contact);
  if (icon.empty()) {
    // A missing icon does not stop the work: the shortcut is saved without one.
    FriendsLog(u"GenerateShortcut,ConvertPic2Ico failed");
  } else {
    (void)link->SetIconLocation(icon.c_str(), 0);
  }
  // The account stands in the arguments in plain digits, the contact inside the encoded key alone.
  const std::u16string arguments =
      u"/uin:" + Ascii(std::to_string(orvix_status_wrapper::Instance()->QueryStatusA())) + u" /quicklunch:" + key;
  (void)link->SetArguments(arguments.c_str());
  (void)link->SetDescription(u"PELO Shortcut Chat");
  ATL::CComPtr<IPersistFile> file;
  if (FAILED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) || !file ||
      FAILED(file->Save(path.c_str(), TRUE))) {
    FriendsLog(u"GenerateShortcut,pPersitFile Save failed");
    // No shortcut names the icon, and the next try makes its own.
    if (!icon.empty()) (void)FS::DeleteFileW(icon.c_str());
    return 0;
  }
  // The record follows the saved file, so a failed save leaves no id without a shortcut.
  const UINT32 id = AddRecord(name, path, kDesktopItemKnown);
  // Without a frame or a parent the id waits in m_ids, and ShowIds hands it over later.
  if (m_pFrame && m_pParent != nullptr) {
    if (IItemListCtrlLogic* logic = m_pFrame->GetItemListLogic()) logic->InsertItemIds({id}, static_cast<UINT32>(-1), false);
    if (m_pContactsFrame != nullptr) m_pContactsFrame->UpdateDragTip();
    if (m_ids.size() > kMaxPending) HideDragTip();
  }
  return 1;
}

// Files the item under a new id in both m_items and m_ids. Paths are not compared, so adding the
// same path twice gives two items; LoadLocalData avoids that by reading the folder just once.
UINT32 FriendsData::AddRecord(const std::u16string& name, const std::u16string& path, INT32 state) {
  DesktopItemInfo info;
  info.id = m_nextId();
  info.type = static_cast<UINT32>(DesktopItemType::Contact);
  info.name = name;
  info.wsFullPath = path;
  info.state = state;
  m_items[info.id] = info;
  m_ids.push_back(info.id);
  return info.id;
}

void FriendsData::ShowIds(bool locate) {
  if (m_ids.empty() || !m_pFrame) return;
  // The full id list is handed over each time, including ids that the list was given before.
  if (IItemListCtrlLogic* logic = m_pFrame->GetItemListLogic()) logic->InsertItemIds(m_ids, static_cast<UINT32>(-1), locate);
  // With more than kMaxPending contacts the drag tip is no longer needed, and hiding it is saved
  // too.
  if (m_ids.size() > kMaxPending) HideDragTip();
}

void FriendsData::ShowLoadedContacts() { ShowIds(false); }

int FriendsData::LoadLocalData() {
  // Items already in memory are shown again without reading the folder, which would give each file
  // a second record.
  if (!m_items.empty()) {
    ShowIds(false);
    FriendsLog(u"LoadLocalData,m_ids.size()=%d", static_cast<int>(m_ids.size()));
    return 1;
  }
  const std::u16string folder = ContactFolder();
  if (!folder.empty()) {
    WIN32_FIND_DATAW found{};
    HANDLE find = FindFirstFileW((folder + u"*.*").c_str(), &found);
    if (find != INVALID_HANDLE_VALUE) {
      do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        const std::u16string file = found.cFileName;
        // The length test comes first because size() - 4 would wrap on a shorter name. Anna.lnk is
        // listed as Anna.
        if (file.size() < 4 || file.compare(file.size() - 4, 4, u".lnk") != 0) continue;
        (void)AddRecord(file.substr(0, file.size() - 4), folder + file, kDesktopItemKnown);
      } while (FindNextFileW(find, &found));
      FindClose(find);
    }
  }
  ShowIds(false);
  m_bLoaded = 1;
  return 1;
}

// New user info may be what GenerateShortcut lacked before, so the whole pending list is tried
// again.
void FriendsData::OnBasicInfoChanged() {
  if (!IsPELOInstalled() || m_pending.empty()) return;
  WorkPending();
  if (m_pending.empty()) ShowLoadedContacts();
}

void FriendsData::OnContactDataChanged(uint32_t contact) {
  if (!IsPELOInstalled()) return;
  // An empty pending list is filled anew first, so a contact that became recent after the first
  // load gets its shortcut too.
  if (m_pending.empty() && !FillPending()) return;
  auto it = std::find(m_pending.begin(), m_pending.end(), contact);
  if (it != m_pending.end()) {
    // Taken off whatever the outcome, unlike in WorkPending, which keeps a contact that failed.
    m_pending.erase(it);
    (void)GenerateShortcut(contact);
  }
  if (m_pending.empty()) ShowLoadedContacts();
}

int FriendsData::AddShortcutFile(const std::u16string& path) {
  WIN32_FIND_DATAW found{};
  // The find call checks that the file exists and also gives its name without the folder.
  HANDLE find = FindFirstFileW(path.c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return 0;
  FindClose(find);
  std::u16string name = found.cFileName;
  if (name.size() >= 4 && name.compare(name.size() - 4, 4, u".lnk") == 0) name.resize(name.size() - 4);
  (void)AddRecord(name, path, kDesktopItemNew);
  ShowIds(true);
  return 1;
}

// Copies the file into the contact folder and lists it; the source stays where it is. 0 when
// signed out, when the name is refused or when a file of that name is there already, which is left
// untouched.
int FriendsData::TakeDroppedFile(const std::u16string& source) {
  if (!m_bLoaded || orvix_status_wrapper::Instance()->QueryStatusB() != orvix_status_wrapper::kLoggedIn) return 0;
  const std::u16string folder = ContactFolder();
  // The length test also keeps the subtraction in the next step from wrapping.
  if (folder.empty() || folder.size() >= ContactNames::kMaxPath) return 0;
  // The name comes from another program: one plain component, or nothing.
  const std::optional<std::u16string> name =
      ContactNames::DroppedFileName(source, ContactNames::kMaxPath - folder.size());
  if (!name) {
    FriendsLog(u"TakeDroppedFile, refused name");
    return 0;
  }
  const std::u16string target = folder + *name;
  if (Exists(target)) return 0;
  if (!Exists(folder)) (void)Util::CreateDirectoryUtf8(WideToUtf8(folder).c_str());
  // TRUE makes the copy fail, and not overwrite, if the target has appeared since the test above.
  if (!CopyFileW(source.c_str(), target.c_str(), TRUE)) return 0;
  if (!AddShortcutFile(target)) return 0;
  HideDragTip();
  return 1;
}

// Deletes the shortcut file and takes the id from the list and from m_ids. The record itself stays
// in m_items, so a pointer from GetItem remains valid. An unknown id gives 1 as well.
int FriendsData::RemoveContact(UINT32 id) {
  auto it = m_items.find(id);
  if (it != m_items.end()) {
    (void)FS::DeleteFileW(it->second.wsFullPath.c_str());
    if (m_pFrame) {
      if (IItemListCtrlLogic* logic = m_pFrame->GetItemListLogic()) logic->RemoveItemIds({id}, true);
    }
    m_ids.erase(std::remove(m_ids.begin(), m_ids.end(), id), m_ids.end());
  }
  return 1;
}

void FriendsData::SetFrame(IFencesFrame* frame) {
  m_pContactsFrame = nullptr;
  m_pFrame = frame;
  if (!m_pFrame) return;
  // The manager goes in before the loaders insert ids, since it is what the list is given to work
  // on those ids with.
  if (IItemListCtrlLogic* logic = m_pFrame->GetItemListLogic()) logic->SetItemMgr(m_pItemMgr.get());
  m_pFrame->SetTitle(m_strTitle.c_str());
  m_pFrame->SetFenceId(kFenceId);
  (void)m_pFrame->SetTitleHidden(m_bHideTitle);
  if (m_bFold) m_pFrame->Fold(TRUE);
}

// Ends the new state that AddShortcutFile gives a dropped file; an unknown id is ignored.
void FriendsData::MarkOpened(UINT32 id) {
  auto it = m_items.find(id);
  if (it != m_items.end()) it->second.state = kDesktopItemKnown;
}

// The pointer leads into m_items, so it must not be kept beyond this object's life. Null for an
// unknown id.
const DesktopItemInfo* FriendsData::GetItem(UINT32 id) const {
  auto it = m_items.find(id);
  return it == m_items.end() ? nullptr : &it->second;
}

// ---- "info.ini"

int FriendsData::LoadState() {
  // Title hiding comes from MRIni and not from info.ini, so it is read even when there is no
  // account or no file.
  m_bHideTitle = MRIni::GetInt(MRIni::kIsHideTitle, 0) != 0 ? 1 : 0;
  if (orvix_status_wrapper::Instance()->QueryStatusA() == 0) return 0;
  const std::u16string path = StateFilePath();
  if (!ContactFolderExists() || !Exists(path)) return 0;
  auto read = [&](LPCWSTR key) -> std::optional<int32_t> {
    char16_t text[64] = {};
    // A missing key reads as 0 through the default text, so value_or covers only text that is no
    // number: ShowTips=abc gives 1, an absent ShowTips gives 0.
    GetPrivateProfileStringW(kSection, key, u"0", text, 64, path.c_str());
    const std::optional<int32_t> value = ContactNames::ParseIniInt(text);
    if (!value) LogWrite(u"file", 0, u"func", 3, u"FriendsData", u"info.ini: %s is not a number", key);
    return value;
  };
  m_bFold = read(u"FoldFlag").value_or(0) == 1 ? 1 : 0;
  const std::optional<int32_t> left = read(u"WinLeft"), top = read(u"WinTop"), right = read(u"WinRight"),
                               bottom = read(u"WinBottom");
  // With the four keys missing, the edges read as 0, 0, 0, 0 and fail the test on right and left,
  // so LoadFenceState takes the default place.
  if (!left || !top || !right || !bottom || *left < 0 || *top < 0 || *right < 0 || *bottom < 0 ||
      *right <= *left || *bottom <= *top) {
    return 0;
  }
  // Written after the four edges have passed, so a bad file leaves no half-read rectangle.
  m_rcWindow = RECT{*left, *top, *right, *bottom};
  m_bShowTips = read(u"ShowTips").value_or(1) != 0 ? 1 : 0;
  m_bShowWindow = read(u"ShowWindow").value_or(1) != 0 ? 1 : 0;
  return 1;
}

// Writes info.ini anew from the members, so a key that is not put here is lost on the next save. A
// new setting has to be added both here and in LoadState. Without an account nothing is written.
void FriendsData::SaveState() {
  if (orvix_status_wrapper::Instance()->QueryStatusA() == 0) return;
  const std::u16string folder = ContactFolder();
  if (folder.empty()) return;
  if (!Exists(folder)) (void)Util::CreateDirectoryUtf8(WideToUtf8(folder).c_str());
  // The section name must stay equal to kSection, which LoadState reads by.
  std::string text = "[MirrorScreen]\r\n";
  auto put = [&](const char* key, long value) { text += std::string(key) + "=" + std::to_string(value) + "\r\n"; };
  put("WinLeft", m_rcWindow.left);
  put("WinTop", m_rcWindow.top);
  put("WinRight", m_rcWindow.right);
  put("WinBottom", m_rcWindow.bottom);
  put("FoldFlag", m_bFold);
  put("ShowTips", m_bShowTips ? 1 : 0);
  put("ShowWindow", m_bShowWindow ? 1 : 0);
  // The whole file at once: a kill leaves the old state or the new.
  if (!WriteFileReplacing(folder + u"info.ini", text.data(), text.size())) {
    FriendsLog(u"SaveState failed");
  }
}

void FriendsData::SetDefaultRect() {
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  // A work area from 0, 0 to 1920, 1040 gives 1570, 180, 1870, 540: a box 300 wide and 360 high,
  // 50 from the right edge.
  m_rcWindow = RECT{work.right - 350, work.top + 180, work.right - 50, work.top + 540};
  m_bShowWindow = 1;
  m_bShowTips = 1;
}

// Without a frame the flag keeps its old value, though the state is still saved.
void FriendsData::SetShowWindow(bool show) {
  if (m_pFrame) {
    (void)m_pFrame->SetHidden(show ? FALSE : TRUE);
    m_bShowWindow = show ? 1 : 0;
  }
  SaveState();
}

// No save follows, because info.ini does not hold this flag.
void FriendsData::SetHideTitle(bool hide) {
  m_bHideTitle = hide ? 1 : 0;
  if (m_pFrame) (void)m_pFrame->SetTitleHidden(m_bHideTitle);
}

// The value is stored as it comes, and LoadState takes 1 alone as folded, so pass TRUE and not
// another nonzero number.
void FriendsData::SetFoldFlag(BOOL fold) {
  m_bFold = fold;
  SaveState();
}

void FriendsData::HideDragTip() {
  // The file is written on the change from shown to hidden alone, so repeated calls cost no write;
  // the frame is told either way.
  if (m_bShowTips) {
    m_bShowTips = 0;
    SaveState();
  }
  if (m_pContactsFrame != nullptr) m_pContactsFrame->UpdateDragTip();
}
