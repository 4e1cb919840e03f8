// Opening files through the shell with its fallbacks (shortcut, Open With),
// the Office icon holders of older systems, and launching under the wait
// cursor.
#include "navigate/ShellOpen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "atl/atlbase.h"
#include "navigate/ShellUtil.h"
#include "support/PlatformFixture.h"
#include "winapi/cursor.h"
#include "winapi/cursor_sim.h"
#include "winapi/desktop_sim.h"
#include "winapi/registry.h"
#include "winapi/shellexec_sim.h"
#include "winapi/window.h"

namespace {

using sim::shellexec::Calls;
using sim::shellexec::ProcessStarts;

class ShellOpenTest : public pandrel::test::PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    sim::shellexec::Reset();
  }
  // Only major and minor are set. The other fields keep the defaults of the struct, so a test can
  // depend on these two numbers alone.
  void UseWindows(DWORD major, DWORD minor) {
    sim::desktop::WindowsVersion version;
    version.major = major;
    version.minor = minor;
    sim::desktop::SetWindowsVersion(version);
  }
  // The parent folders are made first because an ofstream does not create them. The stream is a
  // temporary that closes at the end of its statement, so the file is complete on return; binary
  // mode keeps the bytes as given.
  void WriteFile(const std::u16string& windowsPath, const std::string& bytes) {
    const auto path = HostPath(windowsPath);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // A shortcut file in the shell's format.
  void WriteShortcut(const std::u16string& path, const std::u16string& target, const std::u16string& arguments,
                     const std::u16string& folder) {
    CComPtr<IShellLinkW> link;
    // An ASSERT in this helper leaves only the helper. The calling test runs on without the
    // shortcut, and its own checks then fail as well.
    ASSERT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                               reinterpret_cast<void**>(&link)),
              S_OK);
    link->SetPath(target.c_str());
    link->SetArguments(arguments.c_str());
    link->SetWorkingDirectory(folder.c_str());
    CComPtr<IPersistFile> file;
    // Saving belongs to IPersistFile, not to IShellLinkW, so the same link object is asked for its
    // second interface after the fields are set.
    ASSERT_EQ(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)), S_OK);
    std::filesystem::create_directories(HostPath(path).parent_path());
    ASSERT_EQ(file->Save(path.c_str(), TRUE), S_OK);
  }
  // Writes the default value of the key. The size is in bytes and includes the terminator:
  // "Word.Application.11" has 19 characters, so (19 + 1) * 2 = 40 bytes.
  static void SetClassesRoot(const std::u16string& key, const std::u16string& value) {
    ASSERT_EQ(RegSetValueW(HKEY_CLASSES_ROOT, key.c_str(), REG_SZ, value.c_str(),
                           static_cast<DWORD>((value.size() + 1) * sizeof(char16_t))),
              ERROR_SUCCESS);
  }
  // Lays the trail from the program name to the class id and from there to the command line under
  // LocalServer32. Calling it again replaces the command, which the table of Office rows relies
  // on.
  void RegisterWord(const std::u16string& command) {
    SetClassesRoot(u"Word.Application\\CLSID", u"{000209FF-0000-0000-C000-000000000046}");
    SetClassesRoot(u"Word.Application\\CurVer", u"Word.Application.11");
    SetClassesRoot(u"CLSID\\{000209FF-0000-0000-C000-000000000046}\\LocalServer32", command);
  }
};

TEST_F(ShellOpenTest, TheVersionCodesFollowTheSystem) {
  struct Row {
    DWORD major, minor;
    int32_t code;
  };
  // The codes are not in version order: 5.1 gives 3 but 5.2 gives 2. Code 10 is also the answer
  // for versions without a code of their own, older ones included, as 4.0 and 5.3 show.
  for (const Row& row : {Row{5, 0, 1}, Row{5, 1, 3}, Row{5, 2, 2}, Row{6, 0, 4}, Row{6, 1, 10}, Row{10, 0, 10},
                         Row{4, 0, 10}, Row{5, 3, 10}}) {
    SCOPED_TRACE(testing::Message() << row.major << "." << row.minor);
    UseWindows(row.major, row.minor);
    EXPECT_EQ(GetWindowsVersion(), row.code);
  }
}

// The class id path names a shell item, not a file. The code replaces it with the program name and
// hands verb, parameters and folder on unchanged.
TEST_F(ShellOpenTest, TheInternetExplorerItemStartsIexploreWithTheGivenParametersAndFolder) {
  EXPECT_TRUE(ShellOpenFile(u"open", u"::{871C5380-42A0-1069-A2EA-08002B30309D}", u"http://a.example/", u"C:\\"));
  const auto calls = Calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].verb, u"open");
  EXPECT_EQ(calls[0].file, u"iexplore.exe");
  EXPECT_EQ(calls[0].parameters, u"http://a.example/");
  EXPECT_EQ(calls[0].directory, u"C:\\");
  EXPECT_EQ(calls[0].show, SW_SHOWNORMAL);
}

// Walks the chain of attempts: the file itself, then the target of a shortcut, then the Open With
// dialog. Each row scripts the answer to the first attempt and counts how far the chain went.
TEST_F(ShellOpenTest, TheFallbacksFollowTheShellsAnswerAndTheSystem) {
  WriteFile(u"C:\\Apps\\tool.exe", "MZ");
  WriteShortcut(u"C:\\Menu\\tool.lnk", u"C:\\Apps\\tool.exe", u"/x", u"C:\\Apps");
  WriteFile(u"C:\\Docs\\plain.xyz", "data");
  struct Row {
    const char* name;
    // Minor comes before major in the rows: "1, 6" means version 6.1 and "1, 5" means 5.1.
    DWORD minor;  // of version 6 or 5
    DWORD major;
    std::u16string file;
    // ShellExecuteW reports success with a value above 32, so 42 is a start, while 2 (not found),
    // 5 (access denied) and 31 (no association) are failures.
    INT_PTR answer;
    bool expected;
    size_t shellCalls;  // ShellExecuteW and ShellExecuteExW
    size_t processStarts;
  };
  // The same answer can end differently. Answer 5 for plain.xyz is taken as started on 6.1, with
  // one call and no process; on 5.1 it goes on to Open With, with one call and one process. Answer
  // 2 ends the chain at once with false.
  const std::vector<Row> rows = {
      {"started", 1, 6, u"C:\\Docs\\plain.xyz", 42, true, 1, 0},
      {"access denied on Windows 7 counts as started", 1, 6, u"C:\\Docs\\plain.xyz", 5, true, 1, 0},
      {"access denied on XP, a working shortcut", 1, 5, u"C:\\Menu\\tool.lnk", 5, true, 2, 0},
      {"no association, a working shortcut", 1, 6, u"C:\\Menu\\tool.lnk", 31, true, 2, 0},
      {"no association on XP, no shortcut: Open With", 1, 5, u"C:\\Docs\\plain.xyz", 31, true, 1, 1},
      {"access denied on XP, no shortcut: Open With", 1, 5, u"C:\\Docs\\plain.xyz", 5, true, 1, 1},
      {"file not found", 1, 6, u"C:\\Docs\\gone.xyz", 2, false, 1, 0},
      {"a name with a quotation mark gets no Open With", 1, 6, u"C:\\Docs\\a\" /evil.xyz", 31, false, 1, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Clears the counts and the earlier answers. plain.xyz is scripted as 42 in one row and 5 in
    // the next, so the reset has to come before SetResult.
    sim::shellexec::Reset();
    UseWindows(row.major, row.minor);
    sim::shellexec::SetResult(row.file, row.answer);
    EXPECT_EQ(ShellOpenFile(u"open", row.file.c_str(), nullptr, nullptr), row.expected);
    const auto calls = Calls();
    ASSERT_EQ(calls.size(), row.shellCalls);
    ASSERT_EQ(ProcessStarts().size(), row.processStarts);
    // SEE_MASK_NOCLOSEPROCESS hands the process handle to the caller, who must close it. A count
    // of zero shows that no fallback leaves one open.
    EXPECT_EQ(sim::shellexec::OpenProcessHandles(), 0u);
    // The second call is for what the shortcut points to, with the arguments and the folder stored
    // in it, since the caller passed null for both.
    if (row.shellCalls == 2) {
      EXPECT_TRUE(calls[1].ex);
      // With SEE_MASK_IDLIST the shell takes the target from an item list, so the path behind that
      // list is checked as well as the file field.
      EXPECT_EQ(calls[1].mask, SEE_MASK_NOCLOSEPROCESS | SEE_MASK_IDLIST);
      EXPECT_EQ(calls[1].file, u"C:\\Apps\\tool.exe");
      EXPECT_EQ(calls[1].idListPath, u"C:\\Apps\\tool.exe");
      EXPECT_EQ(calls[1].parameters, u"/x");
      EXPECT_EQ(calls[1].directory, u"C:\\Apps");
    }
    if (row.processStarts == 1) {
      const auto start = ProcessStarts()[0];
      EXPECT_EQ(start.application, u"C:\\Windows\\System32\\rundll32.exe");
      // The file is put in quotation marks so that a path with spaces stays one argument. A mark
      // inside the name would end it early and let the rest through as further text, which is why
      // the row with a" /evil.xyz expects no process.
      EXPECT_EQ(start.commandLine,
                u"\"C:\\Windows\\System32\\rundll32.exe\" shell32, OpenAs_RunDLL \"" + row.file + u"\"");
    }
  }
}

// Both shell attempts fail here: the shortcut is answered with 31 and its target with 2. The true
// result therefore comes from the one Open With process.
TEST_F(ShellOpenTest, AShortcutWhoseTargetTheShellRefusesEndsInOpenWith) {
  WriteShortcut(u"C:\\Menu\\broken.lnk", u"C:\\Apps\\gone.exe", u"", u"");
  sim::shellexec::SetResult(u"C:\\Menu\\broken.lnk", 31);
  sim::shellexec::SetResult(u"C:\\Apps\\gone.exe", 2);
  EXPECT_TRUE(ShellOpenFile(u"open", u"C:\\Menu\\broken.lnk", nullptr, nullptr));
  ASSERT_EQ(Calls().size(), 2u);
  ASSERT_EQ(ProcessStarts().size(), 1u);
  EXPECT_EQ(sim::shellexec::OpenProcessHandles(), 0u);
}

TEST_F(ShellOpenTest, OfficeProgramsAreReadFromTheLocalServerLine) {
  struct Row {
    const char* name;
    std::u16string command;
    std::u16string program, arguments;
  };
  // The line is split behind ".exe" and both parts come back in lower case without quotation
  // marks. Without ".exe" there is no place to split: the program stays empty, the whole line
  // lands in the arguments, and the function still returns true.
  const std::vector<Row> rows = {
      {"quoted with a switch", u"\"C:\\Program Files\\Office\\WINWORD.EXE\" /automation",
       u"c:\\program files\\office\\winword.exe", u"/automation"},
      {"plain", u"C:\\Office\\WINWORD.EXE", u"c:\\office\\winword.exe", u""},
      {"no .exe", u"C:\\Office\\Word /Automation", u"", u"c:\\office\\word /automation"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    RegisterWord(row.command);
    // Both strings start as "x" so that an empty result proves the function cleared them.
    std::u16string program = u"x", arguments = u"x";
    EXPECT_TRUE(ShellUtil::GetOfficeAppPath(u"Word", program, arguments));
    EXPECT_EQ(program, row.program);
    EXPECT_EQ(arguments, row.arguments);
  }
  // The registry still holds the command of the last row, the one without ".exe", and the next
  // check depends on that.
  std::u16string program, arguments;
  // Without a program the icon holder names none.
  EXPECT_FALSE(ShellUtil::GetAssociatedExe(u"C:\\Office\\wordicon.exe", program, arguments));
  EXPECT_FALSE(ShellUtil::GetOfficeAppPath(u"Excel", program, arguments));
  // With a usable command back in place, the same icon holder that gave false above now gives
  // true.
  RegisterWord(rows[0].command);
  EXPECT_TRUE(ShellUtil::GetAssociatedExe(u"C:\\Office\\wordicon.exe", program, arguments));
  // The match is on the exact lower-case file name behind a folder: capitals, a bare name and a
  // different icon file each give false although Word is registered.
  EXPECT_FALSE(ShellUtil::GetAssociatedExe(u"C:\\Office\\WORDICON.EXE", program, arguments));
  EXPECT_FALSE(ShellUtil::GetAssociatedExe(u"wordicon.exe", program, arguments));
  EXPECT_FALSE(ShellUtil::GetAssociatedExe(u"C:\\Office\\xlicons.exe", program, arguments));
}

TEST_F(ShellOpenTest, LaunchingShowsTheWaitCursorAndPutsTheOldOneBackOnEveryPath) {
  // wordicon.exe is written but gone.exe is not, and that difference is what the row with the
  // missing target tests.
  WriteFile(u"C:\\Office\\wordicon.exe", "MZ");
  WriteShortcut(u"C:\\Menu\\word.lnk", u"C:\\Office\\wordicon.exe", u"/n", u"C:\\Docs");
  WriteShortcut(u"C:\\Menu\\quoted.lnk", u"C:\\Office\\wordicon.exe", u"\"C:\\a.doc\"", u"C:\\Docs");
  WriteShortcut(u"C:\\Menu\\gone.lnk", u"C:\\Office\\gone.exe", u"/n", u"C:\\Docs");
  RegisterWord(u"\"C:\\Program Files\\Office\\WINWORD.EXE\" /automation");
  struct Row {
    const char* name;
    DWORD major, minor;
    std::u16string path, arguments;
    std::u16string shellFile, shellParameters, shellFolder;
  };
  // On 5.1 word.lnk is followed to wordicon.exe and from there to the registered Word. The
  // arguments are the shortcut's "/n", not the "/automation" of the registry line. On 6.1 the
  // shortcut goes out unopened, with the caller's "/x" and no folder.
  const std::vector<Row> rows = {
      {"XP: a shortcut to an icon holder starts Office", 5, 1, u"C:\\Menu\\word.lnk", u"",
       u"c:\\program files\\office\\winword.exe", u"/n", u"C:\\Docs"},
      {"XP: quoted shortcut arguments are dropped", 5, 1, u"C:\\Menu\\quoted.lnk", u"",
       u"c:\\program files\\office\\winword.exe", u"", u"C:\\Docs"},
      {"2000: a missing target launches the shortcut", 5, 0, u"C:\\Menu\\gone.lnk", u"/x", u"C:\\Menu\\gone.lnk",
       u"/x", u""},
      {"Windows 7: the shortcut goes to the shell as it is", 6, 1, u"C:\\Menu\\word.LNK", u"/x",
       u"C:\\Menu\\word.LNK", u"/x", u""},
      {"arguments beginning with a quote are dropped", 6, 1, u"C:\\Apps\\tool.exe", u"\"C:\\evil\" /x",
       u"C:\\Apps\\tool.exe", u"", u""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    sim::shellexec::Reset();
    UseWindows(row.major, row.minor);
    // A hand is neither the wait cursor nor the arrow, so finding it afterwards proves that the
    // old cursor came back and not some default.
    const HCURSOR hand = LoadCursorW(nullptr, IDC_HAND);
    SetCursor(hand);
    EXPECT_TRUE(LaunchLocalApp(u"open", row.path.c_str(), row.arguments.c_str(), nullptr));
    EXPECT_EQ(GetCursor(), hand);
    const auto calls = Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(sim::cursor::Name(calls[0].cursor), u"wait");
    EXPECT_EQ(calls[0].file, row.shellFile);
    EXPECT_EQ(calls[0].parameters, row.shellParameters);
    EXPECT_EQ(calls[0].directory, row.shellFolder);
  }
  // A failure puts the cursor back as well.
  sim::shellexec::SetDefaultResult(2);
  SetCursor(LoadCursorW(nullptr, IDC_ARROW));
  // The null verb, arguments and folder are accepted too; the false comes from the scripted answer
  // 2.
  EXPECT_FALSE(LaunchLocalApp(nullptr, u"C:\\Apps\\tool.exe", nullptr, nullptr));
  EXPECT_EQ(sim::cursor::CurrentName(), u"arrow");
}

}  // namespace
