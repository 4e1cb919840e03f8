// Shortcut files as the shell's stand-in keeps them: any bytes as one ".lnk"
// file. A load that succeeds hands out every field cut to the caller's buffer
// and terminated, and what it saves loads back unchanged from then on.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzRoot.h"
#include "winapi/com.h"
#include "winapi/shelllink.h"

namespace {

struct Fields {
  std::u16string path, arguments, folder, description, icon;
  int iconIndex = 0, show = 0;
  WORD hotkey = 0;
  bool operator==(const Fields&) const = default;
};

// A small buffer must still come back terminated within its size.
void CheckCut(const WCHAR* text, int cch) {
  for (int i = 0; i < cch; ++i) {
    if (text[i] == 0) return;
  }
  std::abort();
}

Fields Read(IShellLinkW* link) {
  Fields fields;
  WCHAR small[5];
  WCHAR text[MAX_PATH];
  auto take = [&](auto getter, std::u16string& out) {
    getter(small, 5);
    CheckCut(small, 5);
    text[0] = 0;
    getter(text, MAX_PATH);
    CheckCut(text, MAX_PATH);
    out = text;
  };
  take([&](WCHAR* b, int n) { link->GetPath(b, n, nullptr, 0); }, fields.path);
  take([&](WCHAR* b, int n) { link->GetArguments(b, n); }, fields.arguments);
  take([&](WCHAR* b, int n) { link->GetWorkingDirectory(b, n); }, fields.folder);
  take([&](WCHAR* b, int n) { link->GetDescription(b, n); }, fields.description);
  take([&](WCHAR* b, int n) { link->GetIconLocation(b, n, &fields.iconIndex); }, fields.icon);
  link->GetShowCmd(&fields.show);
  link->GetHotkey(&fields.hotkey);
  return fields;
}

struct Link {
  IShellLinkW* link = nullptr;
  IPersistFile* file = nullptr;
  Link() {
    if (CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                         reinterpret_cast<void**>(&link)) != S_OK ||
        link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)) != S_OK) {
      std::abort();
    }
  }
  ~Link() {
    file->Release();
    link->Release();
  }
  Link(const Link&) = delete;
  Link& operator=(const Link&) = delete;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!pandrel::fuzz::WriteFile(pandrel::fuzz::HostPath(u"C:\\fuzz\\in.lnk"), data, size)) return 0;
  Link first;
  if (first.file->Load(u"C:\\fuzz\\in.lnk", STGM_READ) != S_OK) return 0;
  (void)Read(first.link);

  // A value's line breaks become blanks on the first save; after that the
  // file is stable.
  if (first.file->Save(u"C:\\fuzz\\once.lnk", FALSE) != S_OK) std::abort();
  Link second;
  if (second.file->Load(u"C:\\fuzz\\once.lnk", STGM_READ) != S_OK) std::abort();
  const Fields once = Read(second.link);
  if (second.file->Save(u"C:\\fuzz\\twice.lnk", FALSE) != S_OK) std::abort();
  Link third;
  if (third.file->Load(u"C:\\fuzz\\twice.lnk", STGM_READ) != S_OK) std::abort();
  if (!(Read(third.link) == once)) std::abort();
  return 0;
}
