// The navigation screen's files under the kill harness: the local copy of
// the navigation data ("navigate_local.json") and the shortcut files the
// shell helpers write and read, each killed at any moment while written,
// hold their old or their new content.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "atl/atlbase.h"
#include "core/ReplaceFile.h"
#include "core/SingletonRegistry.h"
#include "core/TextConv.h"
#include "navigate/NavData.h"
#include "navigate/NavigateMgr.h"
#include "navigate/ShellUtil.h"
#include "support/KillHarness.h"
#include "support/PlatformFixture.h"

namespace {

using pandrel::test::KillSafePayload;
using pandrel::test::KillSafeRead;

class NavigateFilesKillSafeTest : public pandrel::test::PlatformFixture {
 protected:
  void TearDown() override {
    // The manager lives as long as the process unless it is shut down, so this keeps one test's
    // data out of the next and ends it before the platform goes.
    SingletonRegistry::Shutdown();
    PlatformFixture::TearDown();
  }
};

// Large enough that a write takes a while, so kills land inside it.
constexpr size_t kNamePayload = 2048;
constexpr int kSites = 24;

// Sites and one category whose names all carry the generation.
NavData DataOf(uint32_t generation) {
  // Puts the generation into the version and into every name, so a file mixed from two writes
  // gives itself away. Ids 1 to 12 become sites and 13 to 24 links of the one category, which
  // exercises both lists.
  NavData data;
  data.version = static_cast<int32_t>(generation);
  const CZRStringW name(Utf8ToWide(KillSafePayload(generation, kNamePayload).c_str()));
  std::vector<uint32_t> links;
  for (uint32_t id = 1; id <= kSites; ++id) {
    NavIconSite site;
    site.id = id;
    site.name = name;
    site.url = CZRStringW(u"http://site.example.test/");
    site.bigt = CZRStringW(u"1");
    data.records.push_back(site);
    if (id <= kSites / 2) {
      data.siteIds.push_back(id);
    } else {
      links.push_back(id);
    }
  }
  data.categories.push_back(links);
  data.captions.push_back(CZRStringW(u"新闻"));
  return data;
}

TEST_F(NavigateFilesKillSafeTest, TheLocalCopyHoldsTheOldOrTheNewData) {
  pandrel::test::KillSafeStore store;
  store.name = "navigation local copy";
  // Creates the manager and makes sure it has a path for its local copy before any write; without
  // one the reads would have nothing to judge.
  store.prepare = [] { ASSERT_FALSE(Singlton<NavigateMgr>::Instance()->LocalFile().IsEmpty()); };
  store.write = [](uint32_t generation) {
    const NavData data = DataOf(generation);
    Singlton<NavigateMgr>::Instance()->SetData(0, &data);
  };
  store.read = []() -> KillSafeRead {
    std::vector<BYTE> bytes;
    const std::u16string file(Singlton<NavigateMgr>::Instance()->LocalFile().GetString());
    // The cap of 16u << 20 is 16 MiB, far more than this data takes up.
    if (!ReadFilePrefix(file, 16u << 20, bytes)) return KillSafeRead::Damaged("the local copy cannot be read");
    NavData data;
    if (ReadNavData(std::string(bytes.begin(), bytes.end()), data, u"test").result != NavReadResult::Ok) {
      return KillSafeRead::Damaged("the local copy does not read as navigation data");
    }
    // Text that parses can still have lost entries, so the counts are compared as well. This also
    // has to come before front(), which is undefined on an empty list.
    if (data.records.size() != kSites || data.categories.size() != 1) {
      return KillSafeRead::Damaged("the local copy lost sites or links");
    }
    // The first name sets the generation that all the others must match; whether it is an old or a
    // new one is left to the harness.
    const KillSafeRead first = KillSafeRead::Payload(WideToUtf8(data.records.front().name.GetString()), kNamePayload);
    for (const NavIconSite& site : data.records) {
      const KillSafeRead read = KillSafeRead::Payload(WideToUtf8(site.name.GetString()), kNamePayload);
      if (read.generation != first.generation) return KillSafeRead::Damaged("the sites are of two generations");
    }
    // The version is compared only if the first name yielded a generation. If it did not, the
    // result returned below carries that outcome.
    if (first.generation && data.version != static_cast<int32_t>(*first.generation)) {
      return KillSafeRead::Damaged("the version is of another generation");
    }
    return first;
  };
  pandrel::test::ExpectKillSafe(store);
}

constexpr LPCWSTR kShortcut = u"C:\\Users\\user\\Desktop\\site.lnk";
// The arguments a shortcut keeps, below the shell's limit.
constexpr size_t kArgumentPayload = 1000;

TEST_F(NavigateFilesKillSafeTest, AShortcutFileHoldsTheOldOrTheNewLink) {
  pandrel::test::KillSafeStore store;
  store.name = "shortcut file";
  // Each write builds a new link with the same target and folder, so the arguments alone tell
  // which generation the file holds.
  store.write = [](uint32_t generation) {
    CComPtr<IShellLinkW> link;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&link)))) {
      return;
    }
    link->SetPath(u"C:\\Windows\\notepad.exe");
    // The converted text is a temporary that lives until the end of this statement, long enough
    // for the call that takes its pointer.
    link->SetArguments(Utf8ToWide(KillSafePayload(generation, kArgumentPayload).c_str()).c_str());
    link->SetWorkingDirectory(u"C:\\Windows");
    CComPtr<IPersistFile> file;
    if (FAILED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) return;
    (void)file->Save(kShortcut, TRUE);
  };
  store.read = []() -> KillSafeRead {
    ShellUtil shell;
    // Reading goes through ShellUtil while writing uses the shell interfaces directly, so the file
    // has to make sense to both. A shortcut that does not load counts as damaged, not as missing.
    if (FAILED(shell.LoadLink(kShortcut))) return KillSafeRead::Damaged("the shortcut does not load");
    // The 64 extra characters leave room for the terminator and let arguments that are too long
    // show up as such, not cut to the expected length.
    std::vector<WCHAR> arguments(kArgumentPayload + 64);
    if (FAILED(shell.GetArguments(arguments.data(), static_cast<int>(arguments.size())))) {
      return KillSafeRead::Damaged("the shortcut has no arguments");
    }
    return KillSafeRead::Payload(WideToUtf8(arguments.data()), kArgumentPayload);
  };
  pandrel::test::ExpectKillSafe(store);
}

}  // namespace
