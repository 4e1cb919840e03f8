// The local search requests' bytes, the reply records and their conversion.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "HostRpcChannel.h"
#include "core/ExportedApi.h"
#include "core/SingletonRegistry.h"
#include "search/LocalSearchMgr.h"
#include "support/PlatformFixture.h"

namespace fs = std::filesystem;

namespace {

using host::packet::Build;
using host::packet::Bytes;
using host::packet::U32;
using host::packet::WideText;

// A record of the service with these texts (each cut to 260 units).
LocalSearchRecord MakeRecord(const std::u16string& name, const std::u16string& folder) {
  // The name begins at byte 0 and the folder at byte 520, which is 260 units of two bytes. At most
  // 259 units are copied, so the last unit of each field is never overwritten by text.
  LocalSearchRecord record;
  std::memcpy(record.bytes.data(), name.data(), std::min<size_t>(name.size(), 259) * 2);
  std::memcpy(record.bytes.data() + 520, folder.data(), std::min<size_t>(folder.size(), 259) * 2);
  return record;
}

// Makes a list field: a four-byte count, then that many filler bytes. RecordListOf(1060) is thus
// 1064 bytes long; the contents don't matter, only the lengths do.
Bytes RecordListOf(size_t bytes) {
  Bytes field = U32(static_cast<uint32_t>(bytes));
  for (size_t i = 0; i < bytes; ++i) field.push_back(static_cast<BYTE>(i % 7 == 0 ? 'a' : 0));
  return field;
}

// Here the channel has no search service behind it. A reply comes from a handler the test sets or
// from PostReply, which lets a test choose its exact bytes.
class LocalSearchWireTest : public pandrel::test::PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    SingletonRegistry::Shutdown();
    ODStartupService(&m_channel);
  }
  void TearDown() override {
    SingletonRegistry::Shutdown();
    // The channel is a member and is destroyed only after TearDown, so the core is detached from
    // it while it still exists.
    ODStopService();
    PlatformFixture::TearDown();
  }
  static LocalSearchMgr* Mgr() { return Singlton<LocalSearchMgr>::Instance(); }
  // Searches from the back, so the newest request of that name wins. The match is copied into
  // m_last because the list is local; the returned reference therefore changes with the next
  // successful call. A name that was never sent gives an empty record.
  const host::RpcRecord& Last(const std::u16string& method) {
    static host::RpcRecord none;
    const auto records = m_channel.Records();
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
      if (it->name == method) {
        m_last = *it;
        return m_last;
      }
    }
    return none;
  }

  host::HostRpcChannel m_channel;
  host::RpcRecord m_last;
};

TEST_F(LocalSearchWireTest, EachRequestsBytes) {
  // Only the two calls that read records out of their reply get a handler. The other two must
  // succeed without an answer.
  m_channel.SetRequestHandler(u"GetSearchStrFrom", [](const host::ServiceRequest&) {
    // The answer is an empty list followed by a one-byte field of 1, which has to come out as the
    // flag checked below.
    return std::optional<host::ServiceAnswer>(host::ServiceAnswer{Build({RecordListOf(0), host::packet::Byte(1)})});
  });
  m_channel.SetRequestHandler(u"GetAllResult", [](const host::ServiceRequest&) {
    return std::optional<host::ServiceAnswer>(host::ServiceAnswer{Build({RecordListOf(0)})});
  });
  LocalSearchMgr* mgr = Mgr();
  std::vector<LocalSearchRecord> records;
  bool flag = false;
  ASSERT_EQ(mgr->InitEngine([](void*, int, int) {}, nullptr), S_OK);
  ASSERT_EQ(mgr->StartSearchFrom(u"ab", [](void*, LPCWSTR, int) {}, nullptr, 1), S_OK);
  ASSERT_EQ(mgr->GetSearchStrFrom(u"ab", 3, records, &flag), S_OK);
  EXPECT_TRUE(flag);
  ASSERT_EQ(mgr->GetAllResult(u"", 40, 40, records), S_OK);
  struct Row {
    std::u16string method;
    Bytes packet;
  };
  const Row rows[] = {
      {u"InitEngine", Build({})},
      {u"StartSearchFrom", Build({WideText(u"ab"), U32(1)})},
      {u"GetSearchStrFrom", Build({WideText(u"ab"), U32(3)})},
      // An empty text is its terminator alone.
      {u"GetAllResult", Build({WideText(u""), U32(40), U32(40)})},
  };
  // Each packet is compared whole, so a field that is added, dropped or reordered shows up, as
  // does a changed length.
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.method.begin(), row.method.end()));
    const host::RpcRecord& record = Last(row.method);
    EXPECT_EQ(record.packet, row.packet);
    EXPECT_EQ(record.target, 0xFFFFFFFEu);
  }
  // The sum is 26 bytes, with the 2 for the lone terminator. Counting by hand checks the size
  // independently of Build, which made the expected packets above.
  EXPECT_EQ(Last(u"GetAllResult").packet.size(), 4u + 2 + 4 + 4 + 4 + 4 + 4);
  // The posted search waits for its reply under its id in the second map.
  EXPECT_EQ(m_channel.RpcReplyCallbackMap2()->Callbacks().size(), 1u);
  // This is read while the search's callback is still waiting, so a pending reply must not keep a
  // channel object alive.
  EXPECT_EQ(m_channel.LiveObjects(), 0);
}

TEST_F(LocalSearchWireTest, WithoutAChannelNothingIsSent) {
  // The core loses its channel before the manager's first call. TearDown stops the service once
  // more, so a second stop has to be harmless.
  ODStopService();
  std::vector<LocalSearchRecord> records;
  EXPECT_EQ(Mgr()->InitEngine([](void*, int, int) {}, nullptr), E_FAIL);
  EXPECT_EQ(Mgr()->StartSearchFrom(u"ab", nullptr, nullptr, 1), E_FAIL);
  EXPECT_EQ(Mgr()->GetSearchStrFrom(u"ab", 3, records, nullptr), E_FAIL);
  EXPECT_EQ(Mgr()->GetAllResult(u"ab", 0, 40, records), E_FAIL);
  EXPECT_TRUE(m_channel.Records().empty());
}

// A record takes 1060 bytes, and a list gives as many as fit completely: 2120 bytes make two, 2119
// make one and 1059 none. The count in front is not believed beyond the bytes that really follow.
TEST_F(LocalSearchWireTest, RecordListsGiveTheirWholeRecordsOnly) {
  struct Row {
    const char* what;
    Bytes field;
    size_t records;
  };
  Bytes beyond = RecordListOf(1060);
  // Only the four count bytes are replaced, so 1060 real bytes remain. Taken at its word, 5000
  // would mean four records and a read past the field; limited to what is there, it gives one.
  std::memcpy(beyond.data(), U32(5000).data(), 4);  // claims more than follows
  Bytes negative = RecordListOf(1060);
  // As a signed number this is -1 and must give no record. Read as unsigned and then limited to
  // the field, it would wrongly give one.
  std::memcpy(negative.data(), U32(0xFFFFFFFF).data(), 4);
  const Row rows[] = {
      {"2120 bytes", RecordListOf(2120), 2},
      {"2119 bytes", RecordListOf(2119), 1},
      {"1059 bytes", RecordListOf(1059), 0},
      {"no bytes", RecordListOf(0), 0},
      {"a count beyond the field", beyond, 1},
      {"a negative count", negative, 0},
      {"shorter than five bytes", Bytes{1, 0, 0, 0}, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // The handler refers to the current row, so it must not be used after the loop; it is removed
    // right below.
    m_channel.SetRequestHandler(u"GetAllResult", [&](const host::ServiceRequest&) {
      return std::optional<host::ServiceAnswer>(host::ServiceAnswer{Build({row.field})});
    });
    // A fresh list for each row makes the size come from this reply alone.
    std::vector<LocalSearchRecord> records;
    // A malformed list is not an error: the call succeeds and brings fewer records or none.
    ASSERT_EQ(Mgr()->GetAllResult(u"x", 0, 40, records), S_OK);
    EXPECT_EQ(records.size(), row.records);
  }
  // No reply at all: E_FAIL after the whole wait.
  m_channel.RemoveRequestHandler(u"GetAllResult");
  std::vector<LocalSearchRecord> records;
  EXPECT_EQ(Mgr()->GetAllResult(u"x", 0, 40, records), E_FAIL);
}

// With the program label the folder field already is the full path. Other labels join folder and
// name, without doubling the backslash of "C:\". With no label, a folder that ends in a backslash
// and the name, in either case, counts as the full path; "C:\Docsa.txt" lacks that backslash
// before "a.txt" and is joined.
TEST_F(LocalSearchWireTest, ConvertRecordMakesThePath) {
  struct Row {
    std::u16string name;
    std::u16string folder;
    std::u16string label;
    std::u16string path;
  };
  const Row rows[] = {
      {u"anything", u"C:\\Tools\\x.exe", u"程序", u"C:\\Tools\\x.exe"},
      {u"a.txt", u"C:\\Docs", u"文档", u"C:\\Docs\\a.txt"},
      {u"a.txt", u"C:\\", u"文档", u"C:\\a.txt"},
      {u"a.txt", u"", u"", u"\\a.txt"},
      // A page of all results: a program's record holds its full path.
      {u"x.exe", u"C:\\Tools\\x.exe", u"", u"C:\\Tools\\x.exe"},
      {u"X.EXE", u"C:\\Tools\\x.exe", u"", u"C:\\Tools\\x.exe"},
      {u"a.txt", u"C:\\Docs", u"", u"C:\\Docs\\a.txt"},
      {u"a.txt", u"C:\\Docsa.txt", u"", u"C:\\Docsa.txt\\a.txt"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.path.begin(), row.path.end()));
    LocalSearchResult entry;
    EXPECT_TRUE(LocalSearchMgr::ConvertRecord(MakeRecord(row.name, row.folder), entry, row.label.c_str()));
    EXPECT_EQ(entry.path, CZRStringW(row.path));
    // The name is kept as it came: "X.EXE" stays in capitals although the path has "x.exe".
    EXPECT_EQ(entry.name, CZRStringW(row.name));
    EXPECT_EQ(entry.category, CZRStringW(row.label));
  }
  std::vector<LocalSearchRecord> ten(10, MakeRecord(u"n", u"C:\\f")), two(2, MakeRecord(u"n", u"C:\\f"));
  std::vector<LocalSearchResult> entries;
  // The limit of 3 applies to each call, and results are appended: ten records add three, then two
  // records add two more, which makes five.
  LocalSearchMgr::ConvertResults(ten, 3, entries, u"");
  EXPECT_EQ(entries.size(), 3u);
  LocalSearchMgr::ConvertResults(two, 3, entries, u"");
  EXPECT_EQ(entries.size(), 5u);
}

TEST_F(LocalSearchWireTest, TheSearchReplyCarriesItsCount) {
  // The callback is passed as a plain function and so cannot capture; the list has to be static.
  // It is cleared because it would survive a repeated run of the test.
  static std::vector<std::pair<std::u16string, int>> replies;
  replies.clear();
  // A string cannot be built from a null pointer, so a missing text is noted as "<null>", which
  // also sets it apart from an empty one.
  auto note = [](void*, LPCWSTR text, int count) { replies.emplace_back(text ? text : u"<null>", count); };
  const Bytes replyPackets[] = {
      Build({WideText(u"ab"), U32(12)}),
      Build({U32(7)}),  // one field: it is the count, and there is no text
      Build({WideText(u"ab"), host::packet::Byte(3)}),  // a count of another length is 0
  };
  for (const Bytes& packet : replyPackets) {
    DWORD id = 0;
    // The call hands out the id of its request, and the reply must be posted under that id to
    // reach the callback.
    ASSERT_EQ(Mgr()->StartSearchFrom(u"ab", note, nullptr, 1, 0xFFFFFFFF, &id), S_OK);
    m_channel.PostReply(id, packet);
    // The reply is handled before the next search starts, which keeps the replies in table order.
    RunUntilIdle();
  }
  EXPECT_EQ(replies, (std::vector<std::pair<std::u16string, int>>{{u"ab", 12}, {u"<null>", 7}, {u"ab", 0}}));
  // Each reply used up its waiting callback, so none is left behind.
  EXPECT_TRUE(m_channel.RpcReplyCallbackMap2()->Callbacks().empty());
}

TEST_F(LocalSearchWireTest, FileDetailsAreReadOnce) {
  const fs::path file = HostPath(u"C:\\Docs\\a.txt");
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << "12345";
  LocalSearchResult entry;
  entry.path = u"C:\\Docs\\a.txt";
  LocalSearchResult::LoadFileDetails(entry);
  EXPECT_EQ(entry.detailsLoaded, 1);
  EXPECT_EQ(entry.sizeLow, 5u);
  EXPECT_NE(entry.timeHigh, 0u);
  // The file grows to nine bytes, yet the second load must still report five: once detailsLoaded
  // is set, the disk is not asked again.
  std::ofstream(file, std::ios::binary | std::ios::app) << "6789";
  LocalSearchResult::LoadFileDetails(entry);
  EXPECT_EQ(entry.sizeLow, 5u);

  LocalSearchResult missing;
  missing.path = u"C:\\Docs\\none.txt";
  LocalSearchResult::LoadFileDetails(missing);
  // A file that isn't there is marked as loaded too, with size and time left at zero.
  EXPECT_EQ(missing.detailsLoaded, 1);
  EXPECT_EQ(missing.sizeLow, 0u);
  EXPECT_EQ(missing.timeHigh, 0u);
}

}  // namespace
