// What the favorites tests share: a platform root with the user's Favorites
// folder, writers of internet shortcut files in their two encodings and of
// raw files, a callback that records what an importer reports, a compact
// description of a tree, and a look into the log.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/TextConv.h"
#include "favorites/FavoritesData.h"
#include "favorites/FavoritesNode.h"
#include "favorites/IFavoritesImportCallback.h"
#include "favorites/KtFetchIcon.h"
#include "imgmill/ximage.h"
#include "sharedkit/sharedkit_sim.h"
#include "support/PictureBytes.h"
#include "support/PlatformFixture.h"
#include "winapi/codepage.h"
#include "winapi/window.h"

namespace pandrel::test {

inline constexpr const char16_t* kFavoritesFolder = u"C:\\Users\\user\\Favorites";
// The favorites file of the test bed's user.
inline constexpr const char16_t* kFavoritesFile =
    u"C:\\Users\\user\\Documents\\Karvest Files\\Orvix\\All Users\\Navigate\\user_favorites.json";

inline bool LogHas(const std::u16string& text) {
  for (const auto& record : sim::sharedkit::LoggedRecords()) {
    if (record.text.find(text) != std::u16string::npos) return true;
  }
  return false;
}

inline std::string Gbk(const std::u16string& text) {
  const int n = WideCharToMultiByte(936, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(936, 0, text.data(), static_cast<int>(text.size()), bytes.data(), n, nullptr, nullptr);
  return bytes;
}

inline std::string Utf16LeWithBom(const std::u16string& text) {
  std::string bytes = "\xFF\xFE";
  for (char16_t c : text) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  return bytes;
}

enum class ShortcutEncoding { Ansi, Utf16 };

// Names a tree compactly: F<id>:<name> with + (open) or - and its children in
// brackets, L<id>:<name> for a link, U<id> for a node of unknown kind.
inline std::u16string Describe(const FavoritesNode* node) {
  if (node == nullptr) return u"(none)";
  std::u16string id;
  for (char c : std::to_string(node->id)) id += static_cast<char16_t>(c);
  switch (node->kind) {
    case FavoritesKind::Link:
      return u"L" + id + u":" + node->name;
    case FavoritesKind::Unknown:
      return u"U" + id;
    case FavoritesKind::Folder:
      break;
  }
  std::u16string text = u"F" + id + u":" + node->name + (node->expanded ? u"+" : u"-") + u"[";
  for (const FavoritesNode* child = node->firstChild; child; child = child->nextSibling) {
    if (child != node->firstChild) text += u" ";
    text += Describe(child);
  }
  return text + u"]";
}

// Every call of an importer, in order ("total 5", "progress 2", "node 1",
// "url 2", "icon 2"), the link records it handed over and the icons it asked
// for. IsCancelled answers true from its cancelFromCall-th call on.
class RecordingCallback : public IFavoritesImportCallback {
 public:
  struct IconRequest {
    std::u16string url;
    std::u16string iconFile;
    int32_t id;
  };

  void OnTotal(int32_t total) override { calls.push_back("total " + std::to_string(total)); }
  void OnProgress(int32_t done) override { calls.push_back("progress " + std::to_string(done)); }
  bool IsCancelled() override {
    ++cancelAsks;
    if (cancelFromCall > 0 && cancelAsks >= cancelFromCall) cancelled = true;
    return cancelled;
  }
  void AddUrl(int32_t id, std::unique_ptr<FavoritesLink> link) override {
    calls.push_back("url " + std::to_string(id));
    links.emplace_back(id, std::move(link));
  }
  void AddNode(int32_t id, FavoritesNode* node) override {
    calls.push_back("node " + std::to_string(id));
    nodes.emplace_back(id, node);
  }
  void RequestIcon(const std::u16string& url, const std::u16string& iconFile, int32_t id) override {
    calls.push_back("icon " + std::to_string(id));
    icons.push_back({url, iconFile, id});
  }

  std::vector<std::string> Only(const std::string& prefix) const {
    std::vector<std::string> picked;
    for (const std::string& call : calls) {
      if (call.rfind(prefix, 0) == 0) picked.push_back(call);
    }
    return picked;
  }
  const FavoritesLink* Link(int32_t id) const {
    for (const auto& [linkId, link] : links) {
      if (linkId == id) return link.get();
    }
    return nullptr;
  }

  std::vector<std::string> calls;
  std::vector<std::pair<int32_t, std::unique_ptr<FavoritesLink>>> links;
  std::vector<std::pair<int32_t, FavoritesNode*>> nodes;
  std::vector<IconRequest> icons;
  int cancelFromCall = 0;
  int cancelAsks = 0;
  bool cancelled = false;
};

// A small picture file's bytes, as a web server would send an icon.
inline std::string PngBytes() { return pandrel::test::PictureBytes(); }

// The icon fetcher's sink as the panel is: records the id and moves the
// queue on.
class PanelSink : public IKtFetchIconCallback {
 public:
  void OnFetchIcon(int32_t id) override {
    ids.push_back(id);
    if (onReport) onReport(id);
    if (fetcher && moveOn) fetcher->ProcessQueue();
  }
  KtFetchIcon* fetcher = nullptr;
  bool moveOn = true;
  std::function<void(int32_t)> onReport;
  std::vector<int32_t> ids;
};

// A message-only window of the UI thread that records the load messages.
class MessageRecorder {
 public:
  struct Message {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  };

  MessageRecorder() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &MessageRecorder::Proc;
    wc.lpszClassName = u"FavoritesTestRecorder";
    RegisterClassW(&wc);
    m_window = CreateWindowExW(0, u"FavoritesTestRecorder", u"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                               nullptr);
    SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  ~MessageRecorder() { DestroyWindow(m_window); }
  MessageRecorder(const MessageRecorder&) = delete;
  MessageRecorder& operator=(const MessageRecorder&) = delete;

  HWND Window() const { return m_window; }
  bool Has(UINT message) const {
    for (const Message& m : messages) {
      if (m.message == message) return true;
    }
    return false;
  }
  // "1025:0" for each message with its wParam.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const Message& m : messages) {
      names.push_back(std::to_string(m.message) + ":" + std::to_string(static_cast<INT_PTR>(m.wParam)));
    }
    return names;
  }

  std::vector<Message> messages;

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<MessageRecorder*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self != nullptr && message >= WM_USER + 1 && message <= WM_USER + 4) {
      self->messages.push_back({message, wParam, lParam});
      return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }

  HWND m_window = nullptr;
};

class FavoritesFixture : public PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    sim::sharedkit::ClearLog();
    std::filesystem::create_directories(HostPath(kFavoritesFolder));
  }

  // Writes bytes to a file at a Windows path, creating its folders.
  void WriteFile(const std::u16string& windowsPath, const std::string& bytes) {
    const std::filesystem::path host = HostPath(windowsPath);
    std::filesystem::create_directories(host.parent_path());
    std::ofstream(host, std::ios::binary) << bytes;
  }
  std::string ReadFile(const std::u16string& windowsPath) {
    std::ifstream in(HostPath(windowsPath), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool Exists(const std::u16string& windowsPath) { return std::filesystem::exists(HostPath(windowsPath)); }
  // The host path of a path below the Favorites folder, also one that is too
  // long for a Windows path.
  std::filesystem::path FavoritesHost(const std::u16string& relative) {
    std::filesystem::path host = HostPath(kFavoritesFolder);
    size_t start = 0;
    while (start <= relative.size()) {
      size_t end = relative.find(u'\\', start);
      if (end == std::u16string::npos) end = relative.size();
      if (end > start) host /= WideToUtf8(relative.substr(start, end - start));
      start = end + 1;
    }
    return host;
  }
  void MakeFolder(const std::u16string& relative) { std::filesystem::create_directories(FavoritesHost(relative)); }

  // A shortcut file below the Favorites folder; `body` is its INI text.
  void WriteShortcut(const std::u16string& relative, const std::u16string& body,
                     ShortcutEncoding encoding = ShortcutEncoding::Ansi) {
    const std::filesystem::path host = FavoritesHost(relative);
    std::filesystem::create_directories(host.parent_path());
    std::ofstream(host, std::ios::binary) << (encoding == ShortcutEncoding::Ansi ? Gbk(body) : Utf16LeWithBom(body));
  }
  void WriteLink(const std::u16string& relative, const std::u16string& url) {
    WriteShortcut(relative, u"[InternetShortcut]\r\nURL=" + url + u"\r\n");
  }
};

}  // namespace pandrel::test
