// The data centre's records and data as infohub answers them, and the web
// ticket.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "infohub/DataCenterStore.h"
#include "infohub/infohub.h"
#include "infohub/infohub_sim.h"

namespace {

class DataCenterTest : public ::testing::Test {
 protected:
  void SetUp() override { sim::infohub::Reset(); }
  void TearDown() override { sim::infohub::Reset(); }
};

TEST_F(DataCenterTest, TheRecordLayout) {
  // 34 three-byte characters: the nickname field holds 99 bytes and a
  // terminator, so 33 whole characters stay and none is cut in half.
  std::string nickname;
  for (int i = 0; i < 34; ++i) nickname += "名";
  sim::infohub::SetUserInfo({10001, nickname, 0x0203, "second"});
  std::vector<BYTE> record(DATACENTER_USERINFO_SIZE, 0xEE);
  ASSERT_TRUE(DataCenterQueryUserInfo(10001, record.data()));
  DWORD account = 0;
  std::memcpy(&account, record.data(), 4);
  EXPECT_EQ(account, 10001u);
  const std::string stored(reinterpret_cast<const char*>(record.data() + 6));
  EXPECT_EQ(stored.size(), 99u);
  EXPECT_EQ(stored, nickname.substr(0, 99));
  uint16_t face = 0;
  std::memcpy(&face, record.data() + 106, 2);
  EXPECT_EQ(face, 0x0203);
  EXPECT_STREQ(reinterpret_cast<const char*>(record.data() + 132), "second");
  EXPECT_EQ(record[2027], 0);  // the whole record is filled

  std::vector<BYTE> untouched(DATACENTER_USERINFO_SIZE, 0xEE);
  EXPECT_FALSE(DataCenterQueryUserInfo(10002, untouched.data()));
  EXPECT_EQ(untouched[0], 0xEE);
  EXPECT_FALSE(DataCenterQueryUserInfo(10001, nullptr));
}

TEST_F(DataCenterTest, TheRecordByteForByteWithFieldsWithoutTerminator) {
  sim::infohub::UserInfo info;
  info.account = 0x01020304;
  info.faceNumber = 7;
  info.rawNickname = std::vector<uint8_t>(120, 'N');  // cut to its 100 bytes
  info.rawSecondName = std::vector<uint8_t>(64, 'S');
  sim::infohub::SetUserInfo(info);
  std::vector<BYTE> expected(DATACENTER_USERINFO_SIZE, 0);
  expected[0] = 0x04;
  expected[1] = 0x03;
  expected[2] = 0x02;
  expected[3] = 0x01;
  std::fill(expected.begin() + 6, expected.begin() + 106, 'N');
  expected[106] = 7;
  std::fill(expected.begin() + 132, expected.begin() + 196, 'S');
  std::vector<BYTE> record(DATACENTER_USERINFO_SIZE + 4, 0xEE);
  ASSERT_TRUE(DataCenterQueryUserInfo(info.account, record.data()));
  EXPECT_EQ(expected, std::vector<BYTE>(record.begin(), record.begin() + DATACENTER_USERINFO_SIZE));
  EXPECT_EQ(std::vector<BYTE>(4, 0xEE), std::vector<BYTE>(record.end() - 4, record.end())) << "nothing past the record";
  // A short raw field keeps the zeros after it.
  info.rawNickname = std::vector<uint8_t>{'a', 0, 'b'};
  info.rawSecondName.reset();
  info.secondName = "x";
  sim::infohub::SetUserInfo(info);
  ASSERT_TRUE(DataCenterQueryUserInfo(info.account, record.data()));
  EXPECT_EQ('a', record[6]);
  EXPECT_EQ(0, record[7]);
  EXPECT_EQ('b', record[8]);
  EXPECT_EQ(0, record[9]);
  EXPECT_STREQ("x", reinterpret_cast<const char*>(record.data() + 132));
}

TEST_F(DataCenterTest, CustomHeadsAndAccountData) {
  BYTE* data = reinterpret_cast<BYTE*>(1);
  DWORD length = 7;
  EXPECT_FALSE(DataCenterGetCustomHead(10001, &data, &length));
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(length, 0u);

  sim::infohub::SetAccountData(10001, DATACENTER_KIND_CUSTOM_HEAD, {9, 8, 7});
  ASSERT_TRUE(DataCenterGetCustomHead(10001, &data, &length));
  EXPECT_EQ(std::vector<BYTE>(data, data + length), (std::vector<BYTE>{9, 8, 7}));
  delete[] data;

  // An empty block is data that is there, but no picture.
  sim::infohub::SetAccountData(10002, DATACENTER_KIND_CUSTOM_HEAD, {});
  EXPECT_TRUE(infohub::internal::HasAccountData(10002, DATACENTER_KIND_CUSTOM_HEAD));
  EXPECT_FALSE(DataCenterGetCustomHead(10002, &data, &length));
  sim::infohub::RemoveAccountData(10002, DATACENTER_KIND_CUSTOM_HEAD);
  EXPECT_FALSE(infohub::internal::HasAccountData(10002, DATACENTER_KIND_CUSTOM_HEAD));
}

TEST_F(DataCenterTest, TheWebTicketGoesOnlyIntoABufferThatHoldsIt) {
  EXPECT_EQ(GetSTWebTicketEngine(nullptr, 0), 0);
  sim::infohub::SetWebTicket({0xde, 0xad, 0xbe, 0xef});
  EXPECT_EQ(GetSTWebTicketEngine(nullptr, 0), 4);
  BYTE small[2] = {0, 0};
  EXPECT_EQ(GetSTWebTicketEngine(small, 2), 4);
  EXPECT_EQ(small[0], 0);
  BYTE whole[5] = {};
  EXPECT_EQ(GetSTWebTicketEngine(whole, 5), 4);
  EXPECT_EQ(whole[3], 0xef);
  sim::infohub::Reset();
  EXPECT_EQ(GetSTWebTicketEngine(nullptr, 0), 0);
}

}  // namespace
