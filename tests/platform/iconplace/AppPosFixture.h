// What the application-position tests share: a platform root, a small set of
// positions, a recorder of the five callbacks, readers of the service's
// answers.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "iconplace/iconplace.h"
#include "iconplace/iconplace_sim.h"
#include "support/PlatformFixture.h"
#include "winapi/com.h"

namespace iconplace_test {

// Gives the application-position tests one known layout and the means to observe the service. A
// test opens the service through AppPosFixture, with the sample stored first or with positions of
// its own, and reads it back with PageIds, FolderIds and TextOf. Recorder registers static
// callbacks with its own address as user data and keeps what arrives as Call values, in order of
// arrival, for comparison with an expected list. Expected lists in the tests spell out the
// sample's ids and order, so a change to SampleLayout has to be carried into them.
inline constexpr DWORD kNone = OXAP_NONE;
inline constexpr DWORD kSystem = OXAP_SYSTEM_FOLDER;
inline constexpr DWORD kFolder = 200001501;
inline constexpr DWORD kA = 300000001;
inline constexpr DWORD kB = 300000002;
inline constexpr DWORD kC = 300000003;
inline constexpr DWORD kD = 300000004;
inline constexpr DWORD kE = 300000005;
inline constexpr DWORD kBuiltIn = 200000001;
inline constexpr DWORD kLocal = 200001601;
inline constexpr DWORD kUnknown = 300000999;

// pages: A B system-folder folder C local; system folder: built-in;
// folder "Games": D E. B and E carry the new mark.
inline sim::iconplace::Layout SampleLayout() {
  // The name stored for kSystem does not come back from OXGetName, which answers with the toolbox
  // text given to OXInitAppPos.
  sim::iconplace::Layout layout;
  // In id order, as the service lists them.
  layout.items = {
      {kBuiltIn, u"Store"},
      {kSystem, u"ignored"},
      {kFolder, u"Games"},
      {kLocal, u"Editor", u"", u"", u"C:\\Programs\\editor.exe"},
      {kA, u"Mail", u"C:\\Orvix\\Apps\\300000001\\mail48.png", u"C:\\Orvix\\Apps\\300000001\\mail16.png"},
      {kB, u"Maps", u"C:\\icons\\maps48.png", u"C:\\icons\\maps16.png", u"", true},
      {kC, u"Notes"},
      {kD, u"Chess"},
      {kE, u"Cards", u"", u"", u"", true},
  };
  // Each of the nine items has one place: six on the pages, the two folders among them, and three
  // inside the folders.
  layout.page = {kA, kB, kSystem, kFolder, kC, kLocal};
  layout.folders = {{kSystem, {kBuiltIn}}, {kFolder, {kD, kE}}};
  return layout;
}

// One callback as it arrived.
struct Call {
  // PrintTo indexes its names by these values, so both lists must keep the same order.
  enum class Kind { Add, Remove, Move, Update, Reload };
  Kind kind;
  std::vector<DWORD> containers = {};
  std::vector<DWORD> items = {};
  // kNone stands for the end of the container, and also fills the field for the kinds that carry
  // no position.
  DWORD before = kNone;
  // Takes part in the comparison below, so an expected Call must name the recorder that heard it.
  void* user = nullptr;
  bool operator==(const Call&) const = default;
};

// googletest finds this through the argument's namespace and uses it in failure messages. kNone
// prints as -1, which sets the pages apart from folder ids.
inline void PrintTo(const Call& call, std::ostream* out) {
  static const char* const kNames[] = {"add", "remove", "move", "update", "reload"};
  *out << kNames[static_cast<int>(call.kind)] << " containers{";
  for (DWORD id : call.containers) *out << " " << static_cast<int64_t>(id == kNone ? -1 : id);
  *out << " } items{";
  for (DWORD id : call.items) *out << " " << id;
  *out << " } before " << static_cast<int64_t>(call.before == kNone ? -1 : call.before);
}

// Hears all five callbacks with itself as the user data.
class Recorder {
 public:
  // Without this the service would keep the address of a dead object and call into it on the next
  // change.
  ~Recorder() { Unregister(); }

  // The service holds this object's address from here on, so the recorder must not be copied or
  // moved while registered.
  void Register() {
    EXPECT_TRUE(OXRegisterAPAddAppCallback(OnAdd, this));
    EXPECT_TRUE(OXRegisterAPRemoveAppCallback(OnRemove, this));
    EXPECT_TRUE(OXRegisterAPMoveAppCallback(OnMove, this));
    EXPECT_TRUE(OXRegisterAPReloadCallback(OnReload, this));
    EXPECT_TRUE(OXRegisterAPUpdateAppCallback(OnUpdate, this));
  }
  // The answers are ignored, since a recorder may have registered for one kind only, for none, or
  // be unregistered already.
  void Unregister() {
    OXUnRegisterAPAddAppCallback(OnAdd, this);
    OXUnRegisterAPRemoveAppCallback(OnRemove, this);
    OXUnRegisterAPMoveAppCallback(OnMove, this);
    OXUnRegisterAPReloadCallback(OnReload, this);
    OXUnRegisterAPUpdateAppCallback(OnUpdate, this);
  }

  std::vector<Call> calls;

  static void CALLBACK OnAdd(const DWORD* containers, DWORD containerCount, const DWORD* items, DWORD itemCount,
                             DWORD before, void* user) {
    Record(Call::Kind::Add, containers, containerCount, items, itemCount, before, user);
  }
  // This callback has no position argument; kNone matches the default in Call, so expected rows
  // can leave the field out.
  static void CALLBACK OnRemove(const DWORD* containers, DWORD containerCount, const DWORD* items,
                                DWORD itemCount, void* user) {
    Record(Call::Kind::Remove, containers, containerCount, items, itemCount, kNone, user);
  }
  static void CALLBACK OnMove(const DWORD* containers, DWORD containerCount, const DWORD* items, DWORD itemCount,
                              DWORD before, void* user) {
    Record(Call::Kind::Move, containers, containerCount, items, itemCount, before, user);
  }
  static void CALLBACK OnUpdate(const DWORD* containers, DWORD containerCount, const DWORD* items,
                                DWORD itemCount, void* user) {
    Record(Call::Kind::Update, containers, containerCount, items, itemCount, kNone, user);
  }
  static void CALLBACK OnReload(void* user) { Record(Call::Kind::Reload, nullptr, 0, nullptr, 0, kNone, user); }

 private:
  static void Record(Call::Kind kind, const DWORD* containers, DWORD containerCount, const DWORD* items,
                     DWORD itemCount, DWORD before, void* user) {
    // The ids are copied out of the arrays during the callback. A null array, as OnReload passes,
    // leaves its vector empty.
    Call call{kind, {}, {}, before, user};
    if (containers) call.containers.assign(containers, containers + containerCount);
    if (items) call.items.assign(items, items + itemCount);
    static_cast<Recorder*>(user)->calls.push_back(std::move(call));
  }
};

inline std::vector<DWORD> PageIds() {
  std::vector<DWORD> ids;
  for (DWORD i = 0; i < OXGetAppCountInPage(); ++i) ids.push_back(OXGetAppIdInPage(i));
  return ids;
}

// A folder that has been removed counts zero applications and gives an empty list.
inline std::vector<DWORD> FolderIds(DWORD folder) {
  std::vector<DWORD> ids;
  for (DWORD i = 0; i < OXGetAppCountInFolder(folder); ++i) ids.push_back(OXGetAppIdInFolder(folder, i));
  return ids;
}

// A text the service answers, or nothing when it answers FALSE.
inline std::optional<std::u16string> TextOf(BOOL(getter)(DWORD, BSTR*), DWORD id) {
  // Starts as an invalid, non-null pointer, so the check below proves that a refusing getter sets
  // the output to null itself. It must not be read before the getter succeeds.
  BSTR text = reinterpret_cast<BSTR>(1);
  if (!getter(id, &text)) {
    EXPECT_EQ(text, nullptr);
    return std::nullopt;
  }
  // The length comes from the BSTR itself, and the caller owns the string, so it is freed once
  // copied.
  std::u16string value(text, SysStringLen(text));
  SysFreeString(text);
  return value;
}

class AppPosFixture : public pandrel::test::PlatformFixture {
 protected:
  static constexpr const char16_t* kFormat = u"新建文件夹%d";
  static constexpr const char16_t* kToolbox = u"工具箱";

  // Seeds the sample for the current account and opens the service.
  void OpenWithSample() {
    // A fatal failure here leaves only this helper: the service stays closed and the calling test
    // runs on.
    ASSERT_TRUE(sim::iconplace::SetLayout(SampleLayout()));
    Open();
  }
  void Open(const char16_t* format = kFormat, const char16_t* toolbox = kToolbox) {
    BSTR formatText = SysAllocString(format);
    BSTR toolboxText = SysAllocString(toolbox);
    EXPECT_TRUE(OXInitAppPos(formatText, toolboxText));
    SysFreeString(formatText);
    SysFreeString(toolboxText);
  }
};

}  // namespace iconplace_test
