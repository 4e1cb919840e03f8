// ShellExecuteW and ShellExecuteExW answered from the script and recorded,
// CreateProcessW recorded and never run, the process handles that must be
// closed, and the system cursors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FsTestRoot.h"
#include "winapi/cursor.h"
#include "winapi/cursor_sim.h"
#include "winapi/dispatch_sim.h"
#include "winapi/shellexec.h"
#include "winapi/shellexec_sim.h"
#include "winapi/error.h"
#include "winapi/shell.h"
#include "winapi/shellinfo.h"
#include "winapi/thread.h"
#include "winapi/window.h"

namespace {

// Scripted results, recorded calls and the current cursor live outside the fixture, so they are
// reset after each test, before the base class tears down its root.
class ShellExecuteTest : public fstest::FsTestRoot {
 protected:
  void TearDown() override {
    sim::winapi::Reset();
    FsTestRoot::TearDown();
  }
};

TEST_F(ShellExecuteTest, ShellExecuteAnswersFromTheScriptCaseBlindAndRecordsEveryCall) {
  // The scripted paths differ in case from the ones asked for below: C:\Docs\a.xyz must also
  // answer for c:\docs\A.XYZ.
  sim::shellexec::SetResult(u"C:\\Docs\\a.xyz", SE_ERR_NOASSOC);
  sim::shellexec::SetResult(u"c:\\locked.txt", SE_ERR_ACCESSDENIED);
  struct Row {
    const char16_t* file;
    INT_PTR expected;
  };
  // A file with no scripted result gets 42; ShellExecuteW reports success by a value above 32. An
  // empty file name gives SE_ERR_FNF without being scripted.
  const std::vector<Row> rows = {
      {u"http://site.example/", 42}, {u"c:\\docs\\A.XYZ", SE_ERR_NOASSOC},
      {u"C:\\LOCKED.txt", SE_ERR_ACCESSDENIED}, {u"", SE_ERR_FNF}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << fstest::Utf8(row.file));
    // The returned HINSTANCE is no real module handle but a number, so it is cast back to an
    // integer to be compared.
    EXPECT_EQ(reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, u"open", row.file, u"/p", u"C:\\", SW_SHOWNORMAL)),
              row.expected);
  }
  // A null file is answered like an empty one.
  EXPECT_EQ(reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, nullptr, nullptr, nullptr, nullptr, 0)), SE_ERR_FNF);
  const auto calls = sim::shellexec::Calls();
  // Four rows and the null call make five: calls that fail are recorded too, in the order they
  // were made.
  ASSERT_EQ(calls.size(), 5u);
  EXPECT_FALSE(calls[0].ex);
  EXPECT_EQ(calls[0].verb, u"open");
  EXPECT_EQ(calls[0].file, u"http://site.example/");
  EXPECT_EQ(calls[0].parameters, u"/p");
  EXPECT_EQ(calls[0].directory, u"C:\\");
  EXPECT_EQ(calls[0].show, SW_SHOWNORMAL);
  EXPECT_EQ(calls[1].result, SE_ERR_NOASSOC);
}

TEST_F(ShellExecuteTest, ShellExecuteExTakesTheIdListAndHandsOutAProcessHandleToClose) {
  std::filesystem::create_directories(Host(u"C:\\Windows"));
  PIDLIST_ABSOLUTE list = nullptr;
  ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_WINDOWS, &list), S_OK);

  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  // SEE_MASK_IDLIST makes lpIDList the target in place of lpFile, and SEE_MASK_NOCLOSEPROCESS asks
  // for a process handle, which the caller must then close.
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_IDLIST;
  info.lpIDList = list;
  info.nShow = SW_SHOWNORMAL;
  ASSERT_TRUE(ShellExecuteExW(&info));
  EXPECT_EQ(reinterpret_cast<INT_PTR>(info.hInstApp), 42);
  ASSERT_NE(info.hProcess, nullptr);
  // The count follows the handle: 1 while the caller holds it and 0 after CloseHandle, so a caller
  // that forgets to close it can be found out.
  EXPECT_EQ(sim::shellexec::OpenProcessHandles(), 1u);
  EXPECT_TRUE(CloseHandle(info.hProcess));
  EXPECT_EQ(sim::shellexec::OpenProcessHandles(), 0u);
  const auto calls = sim::shellexec::Calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_TRUE(calls[0].ex);
  EXPECT_TRUE(calls[0].hasIdList);
  EXPECT_EQ(calls[0].idListPath, u"C:\\Windows");
  // The caller owns the ID list, and it must stay valid until ShellExecuteExW has returned.
  CoTaskMemFree(list);

  struct Row {
    INT_PTR answer;
    DWORD error;
  };
  // Each SE_ERR answer comes back unchanged in hInstApp, while GetLastError gives the matching
  // Windows error code.
  for (const Row& row : {Row{SE_ERR_NOASSOC, ERROR_NO_ASSOCIATION}, Row{SE_ERR_ACCESSDENIED, ERROR_ACCESS_DENIED},
                         Row{SE_ERR_FNF, ERROR_FILE_NOT_FOUND}}) {
    SCOPED_TRACE(row.answer);
    // The default answers for files without a result of their own, such as C:\x.doc here.
    sim::shellexec::SetDefaultResult(row.answer);
    SHELLEXECUTEINFOW failing{};
    failing.cbSize = sizeof failing;
    failing.fMask = SEE_MASK_NOCLOSEPROCESS;
    failing.lpFile = u"C:\\x.doc";
    EXPECT_FALSE(ShellExecuteExW(&failing));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(row.error));
    EXPECT_EQ(reinterpret_cast<INT_PTR>(failing.hInstApp), row.answer);
    // A failed call hands out no process handle even though the mask asks for one, so there is
    // nothing to close.
    EXPECT_EQ(failing.hProcess, nullptr);
  }
  SHELLEXECUTEINFOW small{};
  // A cbSize that does not fit the structure is refused as a bad parameter. The loop left
  // ERROR_FILE_NOT_FOUND as the last error, so the check below cannot pass on an old value.
  small.cbSize = 60;
  small.lpFile = u"C:\\x.doc";
  EXPECT_FALSE(ShellExecuteExW(&small));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(ShellExecuteTest, CreateProcessIsRecordedNeverRunAndItsHandlesAreTheCallers) {
  // Held in a string of its own because CreateProcessW takes a writable command line, not a
  // constant one. The later comparison also relies on it being unchanged after the call.
  std::u16string command = u"\"C:\\Windows\\System32\\rundll32.exe\" shell32.dll,OpenAs_RunDLL C:\\a b.xyz";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  // wShowWindow counts only with this flag; the record shows it as showGiven.
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION process{};
  ASSERT_TRUE(CreateProcessW(u"C:\\Windows\\System32\\rundll32.exe", command.data(), nullptr, nullptr, FALSE, 0,
                             nullptr, u"C:\\", &startup, &process));
  // One handle for the process and one for its main thread. Both belong to the caller, and closing
  // just one would leave the count at 1.
  EXPECT_EQ(sim::shellexec::OpenProcessHandles(), 2u);
  EXPECT_TRUE(CloseHandle(process.hThread));
  EXPECT_TRUE(CloseHandle(process.hProcess));
  EXPECT_EQ(sim::shellexec::OpenProcessHandles(), 0u);
  const auto starts = sim::shellexec::ProcessStarts();
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].application, u"C:\\Windows\\System32\\rundll32.exe");
  EXPECT_EQ(starts[0].commandLine, command);
  EXPECT_EQ(starts[0].directory, u"C:\\");
  EXPECT_TRUE(starts[0].showGiven);
  EXPECT_EQ(starts[0].show, SW_SHOWNORMAL);

  // Refused requests: the first names neither an application nor a command line, the second has
  // nowhere to put the handles. The count stays at 1 because neither is recorded.
  EXPECT_FALSE(CreateProcessW(nullptr, nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process));
  EXPECT_FALSE(CreateProcessW(u"C:\\a.exe", nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, nullptr));
  EXPECT_EQ(sim::shellexec::ProcessStarts().size(), 1u);
}

TEST_F(ShellExecuteTest, TheSystemCursorsHaveFixedHandlesAndSetCursorAnswersTheOldOne) {
  EXPECT_EQ(sim::cursor::CurrentName(), u"arrow");
  const HCURSOR wait = LoadCursorW(nullptr, IDC_WAIT);
  ASSERT_NE(wait, nullptr);
  // Loading the same system cursor twice gives the same handle, so handles can be compared
  // directly.
  EXPECT_EQ(LoadCursorW(nullptr, IDC_WAIT), wait);
  EXPECT_EQ(sim::cursor::Name(wait), u"wait");
  EXPECT_EQ(sim::cursor::Name(LoadCursorW(nullptr, IDC_HAND)), u"hand");
  // An id that is no system cursor gives null, and so does a system id asked of a module instead
  // of the null instance.
  EXPECT_EQ(LoadCursorW(nullptr, PANDREL_CURSOR_ID(1)), nullptr);
  EXPECT_EQ(LoadCursorW(reinterpret_cast<HINSTANCE>(0x400000), IDC_WAIT), nullptr);

  // SetCursor returns the cursor it replaces: the arrow here, then wait when the old one is put
  // back.
  const HCURSOR old = SetCursor(wait);
  EXPECT_EQ(sim::cursor::Name(old), u"arrow");
  EXPECT_EQ(GetCursor(), wait);
  EXPECT_EQ(SetCursor(old), wait);
  EXPECT_EQ(sim::cursor::CurrentName(), u"arrow");
  // Moves away from the arrow first, so that Reset has something to undo.
  SetCursor(wait);
  sim::winapi::Reset();
  EXPECT_EQ(sim::cursor::CurrentName(), u"arrow");
}

}  // namespace
