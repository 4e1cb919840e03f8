// Shortcuts through IShellLinkW and IPersistFile on CLSID_ShellLink: saved
// and loaded in the text format, resolved against the disk, and refused when
// the file is missing or no shortcut.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FsTestRoot.h"
#include "atl/atlbase.h"
#include "winapi/dispatch_sim.h"
#include "winapi/shelllink.h"
#include "winapi/window.h"

namespace {

// Drives link objects through the COM interfaces a client would use and compares the results with
// the disk. A shortcut is filled in on one object, saved through that object's IPersistFile, then
// loaded into a second object, so the values read back have gone through the file. The second test
// feeds Load files of varying content, then asks an object that was given no path.
class ShellLinkTest : public fstest::FsTestRoot {
 protected:
  // The simulated platform is reset while the test root still stands; the base class takes its
  // turn last.
  void TearDown() override {
    sim::winapi::Reset();
    FsTestRoot::TearDown();
  }
  static CComPtr<IShellLinkW> NewLink() {
    CComPtr<IShellLinkW> link;
    // ASSERT macros return void and can't be used in a function with a result, so a failure here
    // is recorded and the pointer is returned as it is.
    EXPECT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                               reinterpret_cast<void**>(&link)),
              S_OK);
    return link;
  }
  static CComPtr<IPersistFile> FileOf(IShellLinkW* link) {
    CComPtr<IPersistFile> file;
    // QueryInterface hands over a reference, which the CComPtr owns. A temporary result lives to
    // the end of the full expression, long enough for a chained Save or Load.
    EXPECT_EQ(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)), S_OK);
    return file;
  }
  static std::u16string Path(IShellLinkW* link) {
    // Zero-filled, so a link without a path yields an empty string even if GetPath writes nothing.
    WCHAR text[MAX_PATH] = {};
    link->GetPath(text, MAX_PATH, nullptr, SLGP_UNCPRIORITY);
    return text;
  }
};

TEST_F(ShellLinkTest, ASavedShortcutLoadsWithEveryFieldAndResolvesWhileItsTargetExists) {
  WriteHost(Host(u"C:\\Apps\\tool.exe"), "MZ");
  std::filesystem::create_directories(Host(u"C:\\Users"));
  CComPtr<IShellLinkW> link = NewLink();
  ASSERT_TRUE(link);
  ASSERT_EQ(link->SetPath(u"C:\\Apps\\tool.exe"), S_OK);
  link->SetArguments(u"/x \"quoted\"");
  link->SetWorkingDirectory(u"C:\\Apps");
  link->SetShowCmd(SW_SHOWMAXIMIZED);
  // The line break is deliberate: the description comes back below with a space in its place.
  link->SetDescription(u"工具\nsecond line");
  link->SetIconLocation(u"C:\\Apps\\tool.exe", 2);
  ASSERT_EQ(FileOf(link)->Save(u"C:\\Users\\tool.lnk", TRUE), S_OK);
  // Twelve characters are the ten of "[Shortcut]" plus CR and LF.
  EXPECT_EQ(ReadHost(Host(u"C:\\Users\\tool.lnk")).substr(0, 12), "[Shortcut]\r\n");

  CComPtr<IShellLinkW> loaded = NewLink();
  ASSERT_EQ(FileOf(loaded)->Load(u"C:\\Users\\tool.lnk", STGM_READ), S_OK);
  EXPECT_EQ(loaded->Resolve(nullptr, SLR_NO_UI | SLR_ANY_MATCH), S_OK);
  EXPECT_EQ(Path(loaded), u"C:\\Apps\\tool.exe");
  // One buffer serves several getters, so each must terminate its own text: the folder's 7
  // characters overwrite the 11 of the arguments.
  WCHAR text[MAX_PATH] = {};
  loaded->GetArguments(text, MAX_PATH);
  EXPECT_EQ(std::u16string(text), u"/x \"quoted\"");
  loaded->GetWorkingDirectory(text, MAX_PATH);
  EXPECT_EQ(std::u16string(text), u"C:\\Apps");
  loaded->GetDescription(text, MAX_PATH);
  EXPECT_EQ(std::u16string(text), u"工具 second line");
  int index = 0;
  loaded->GetIconLocation(text, MAX_PATH, &index);
  EXPECT_EQ(std::u16string(text), u"C:\\Apps\\tool.exe");
  EXPECT_EQ(index, 2);
  int show = 0;
  loaded->GetShowCmd(&show);
  EXPECT_EQ(show, SW_SHOWMAXIMIZED);

  // The list is the caller's to free, and is released after the second link has been filled from
  // it.
  PIDLIST_ABSOLUTE list = nullptr;
  ASSERT_EQ(loaded->GetIDList(&list), S_OK);
  CComPtr<IShellLinkW> fromList = NewLink();
  EXPECT_EQ(fromList->SetIDList(list), S_OK);
  EXPECT_EQ(Path(fromList), u"C:\\Apps\\tool.exe");
  CoTaskMemFree(list);

  // Cut to the buffer and terminated.
  WCHAR small[5] = {u'x', u'x', u'x', u'x', u'x'};
  // Five elements leave room for four characters and the terminator, and the x fill means the
  // terminator must come from the call.
  EXPECT_EQ(loaded->GetPath(small, 5, nullptr, 0), S_OK);
  EXPECT_EQ(std::u16string(small), u"C:\\A");

  std::filesystem::remove(Host(u"C:\\Apps\\tool.exe"));
  // S_FALSE passes SUCCEEDED, so a lost target shows up only when the exact code is compared.
  EXPECT_EQ(loaded->Resolve(nullptr, SLR_NO_UI | SLR_ANY_MATCH), S_FALSE);
}

TEST_F(ShellLinkTest, FilesThatAreNoShortcutsAreRefused) {
  // A Target line is present here, yet without the section header the file is refused.
  WriteHost(Host(u"C:\\plain.txt"), "hello\r\nTarget=C:\\x.exe\r\n");
  WriteHost(Host(u"C:\\empty.lnk"), "");
  WriteHost(Host(u"C:\\bom.lnk"), "\xEF\xBB\xBF[Shortcut]\nTarget=C:\\y.exe\n");
  struct Row {
    const char16_t* path;
    HRESULT expected;
  };
  const std::vector<Row> rows = {{u"C:\\missing.lnk", STG_E_FILENOTFOUND},
                                 {u"C:\\plain.txt", E_FAIL},
                                 {u"C:\\empty.lnk", E_FAIL},
                                 {u"C:\\bom.lnk", S_OK}};
  for (const Row& row : rows) {
    SCOPED_TRACE(fstest::Utf8(row.path));
    CComPtr<IShellLinkW> link = NewLink();
    EXPECT_EQ(FileOf(link)->Load(row.path, STGM_READ), row.expected);
  }
  CComPtr<IShellLinkW> empty = NewLink();
  EXPECT_EQ(empty->Resolve(nullptr, SLR_NO_UI), E_FAIL);
  // Starts as a non-null value so that the null below must have been written by the call.
  PIDLIST_ABSOLUTE list = reinterpret_cast<PIDLIST_ABSOLUTE>(1);
  EXPECT_EQ(empty->GetIDList(&list), S_FALSE);
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(Path(empty), u"");
}

}  // namespace
