#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "DesktopEntryRule.h"
#include "OXSysInfo/SHChangeWatcher.h"
#include "SpecialItems.h"
#include "winapi/file.h"
#include "winapi/text.h"

namespace {

constexpr uint32_t kFolderMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE | IN_ATTRIB;
constexpr uint32_t kRecycleMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE;
// How often the special items' switches are looked at, and how long a move
// out waits for its move in.
constexpr int kPollMs = 100;
constexpr int kPairMs = 10;

std::u16string Folder(int csidl) {
  WCHAR path[MAX_PATH] = {};
  if (!SHGetSpecialFolderPathW(nullptr, path, csidl, FALSE)) return {};
  std::u16string text = path;
  while (!text.empty() && text.back() == u'\\') text.pop_back();
  return text;
}

bool IsShortcutName(const std::u16string& name) {
  if (name.size() < 4) return false;
  std::u16string tail = name.substr(name.size() - 4);
  for (char16_t& c : tail) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  return tail == u".lnk" || tail == u".url";
}

// The name the desktop reader gives the item.
std::u16string DisplayName(const std::u16string& name) {
  return IsShortcutName(name) ? name.substr(0, name.size() - 4) : name;
}

struct PendingMove {
  std::u16string name;
  std::u16string path;
  bool folder;
};

}  // namespace

struct SHChangeWatcher::Impl {
  explicit Impl(SHChangeWatcher* owner) : owner(owner) {}
  SHChangeWatcher* owner;
  int inotifyFd = -1;
  int stopFd = -1;
  std::thread thread;
  std::map<int, std::u16string> desktops;  // watch -> Windows folder
  // The names each folder holds (name -> folder?): a move onto a name that
  // exists replaces it, which the shell reports as its deletion first.
  std::map<int, std::map<std::u16string, bool>> names;
  int recycleWatch = -1;
  std::vector<bool> shown;
  std::map<uint32_t, PendingMove> moves;  // cookie -> moved out

  // The reader's rule: what it leaves out is never reported.
  static bool Fits(const std::u16string& name, const std::u16string& path) {
    return oxsysinfo::internal::FitsDesktopEntry(DisplayName(name), path);
  }

  void Item(bool folder, bool created, const std::u16string& name, const std::u16string& path) {
    if (!Fits(name, path)) return;
    SHChangeItem record{DisplayName(name), path, {}, {}};
    SHChangeItem* item = &record;
    if (created) {
      folder ? owner->OnFolderCreated(item) : owner->OnFileCreated(item);
    } else {
      folder ? owner->OnFolderDeleted(item) : owner->OnFileDeleted(item);
    }
  }

  void FlushMoves() {
    for (auto& [cookie, move] : moves) Item(move.folder, false, move.name, move.path);
    moves.clear();
  }

  void Special() {
    for (size_t i = 0; i < std::size(kSpecials); ++i) {
      const bool now = Shown(kSpecials[i]);
      if (now == shown[i]) continue;
      shown[i] = now;
      const std::u16string path = std::u16string(u"::") + kSpecials[i].classId;
      INT32 state = now ? 0 : 1;
      owner->OnSpecialItemChanged(path.c_str(), &state);
    }
  }

  void Handle(const inotify_event& event) {
    if (event.mask & IN_Q_OVERFLOW) {
      FlushMoves();
      owner->OnFolderUpdated(0);
      return;
    }
    if (event.wd == recycleWatch) {
      owner->OnRecycleBinChanged();
      return;
    }
    auto folderIt = desktops.find(event.wd);
    if (folderIt == desktops.end() || event.len == 0) return;
    const std::u16string name = std::filesystem::path(event.name).u16string();
    const std::u16string path = folderIt->second + u"\\" + name;
    const bool folder = (event.mask & IN_ISDIR) != 0;
    auto& held = names[event.wd];
    if (event.mask & (IN_MOVED_TO | IN_CREATE)) {
      auto replaced = held.find(name);
      if (replaced != held.end() && (event.mask & IN_MOVED_TO)) Item(replaced->second, false, name, path);
      held[name] = folder;
    } else if (event.mask & (IN_MOVED_FROM | IN_DELETE)) {
      held.erase(name);
    }
    if (event.mask & IN_MOVED_FROM) {
      moves[event.cookie] = PendingMove{name, path, folder};
    } else if (event.mask & IN_MOVED_TO) {
      auto from = moves.find(event.cookie);
      if (from == moves.end()) {
        Item(folder, true, name, path);
        return;
      }
      const PendingMove old = from->second;
      moves.erase(from);
      const bool oldFits = Fits(old.name, old.path);
      const bool newFits = Fits(name, path);
      // A rename across the rule is the item leaving or entering the desktop.
      if (!oldFits || !newFits) {
        if (oldFits) Item(old.folder, false, old.name, old.path);
        if (newFits) Item(folder, true, name, path);
        return;
      }
      SHChangeItem record{DisplayName(old.name), old.path, DisplayName(name), path};
      SHChangeItem* item = &record;
      folder ? owner->OnFolderRenamed(item) : owner->OnFileRenamed(item);
    } else if (event.mask & IN_CREATE) {
      Item(folder, true, name, path);
    } else if (event.mask & IN_DELETE) {
      Item(folder, false, name, path);
    } else if ((event.mask & (IN_CLOSE_WRITE | IN_ATTRIB)) && Fits(name, path)) {
      SHChangeItem record{DisplayName(name), path, {}, {}};
      SHChangeItem* item = &record;
      owner->OnItemChanged(&item);
    }
  }

  void Run() {
    owner->OnMonitorStarted();
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
      pollfd fds[2] = {{stopFd, POLLIN, 0}, {inotifyFd, POLLIN, 0}};
      const int ready = poll(fds, 2, moves.empty() ? kPollMs : kPairMs);
      if (ready < 0 && errno != EINTR) return;
      if (fds[0].revents & POLLIN) return;
      if (ready <= 0 || !(fds[1].revents & POLLIN)) {
        FlushMoves();
        Special();
        continue;
      }
      const ssize_t n = read(inotifyFd, buffer, sizeof(buffer));
      if (n <= 0) continue;
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        Handle(*event);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
  }

  void Close() {
    if (inotifyFd >= 0) close(inotifyFd);
    if (stopFd >= 0) close(stopFd);
    inotifyFd = stopFd = -1;
    desktops.clear();
    names.clear();
    recycleWatch = -1;
    moves.clear();
  }
};

SHChangeWatcher::SHChangeWatcher() : m_impl(std::make_unique<Impl>(this)) {}

SHChangeWatcher::~SHChangeWatcher() { StopMoniter(); }

BOOL SHChangeWatcher::StartMoniter() {
  Impl& impl = *m_impl;
  if (impl.thread.joinable()) return TRUE;
  impl.inotifyFd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  impl.stopFd = eventfd(0, EFD_CLOEXEC);
  if (impl.inotifyFd < 0 || impl.stopFd < 0) {
    impl.Close();
    return FALSE;
  }
  auto watch = [&](const std::u16string& folder, uint32_t mask) {
    const auto host = folder.empty() ? std::nullopt : winapi::internal::ToHostPath(folder);
    return host ? inotify_add_watch(impl.inotifyFd, host->c_str(), mask | IN_ONLYDIR) : -1;
  };
  const std::u16string user = Folder(CSIDL_DESKTOP);
  for (const std::u16string& folder : {user, Folder(CSIDL_COMMON_DESKTOPDIRECTORY)}) {
    const int wd = watch(folder, kFolderMask);
    if (wd < 0) continue;
    impl.desktops[wd] = folder;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(*winapi::internal::ToHostPath(folder), error)) {
      impl.names[wd][entry.path().filename().u16string()] = entry.is_directory(error);
    }
  }
  if (impl.desktops.empty()) {
    impl.Close();
    return FALSE;
  }
  if (!user.empty()) {
    // Every Windows drive has it; the watcher sees it from the start.
    const std::u16string recycle = user.substr(0, 1) + u":\\$Recycle.Bin";
    (void)CreateDirectoryW(recycle.c_str(), nullptr);
    impl.recycleWatch = watch(recycle, kRecycleMask);
  }
  impl.shown.clear();
  for (const Special& special : kSpecials) impl.shown.push_back(Shown(special));
  impl.thread = std::thread([&impl] { impl.Run(); });
  return TRUE;
}

void SHChangeWatcher::StopMoniter() {
  Impl& impl = *m_impl;
  if (impl.thread.joinable()) {
    const uint64_t one = 1;
    (void)!write(impl.stopFd, &one, sizeof(one));
    impl.thread.join();
  }
  impl.Close();
}
