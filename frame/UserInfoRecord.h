// The account record that the data centre fills (data-centre entry 13,
// infohub's DataCenterQueryUserInfo): 2,028 bytes, zero-filled by every
// caller before the query.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

struct UserInfoRecord {
  uint32_t account;       // the key of the account's data
  uint8_t reserved0[2];
  char nickname[100];     // UTF-8, zero-terminated
  uint16_t faceNumber;    // default head picture, counted from 0
  uint8_t reserved1[24];
  char secondName[64];    // UTF-8, zero-terminated
  uint8_t rest[1832];

  UserInfoRecord() { std::memset(this, 0, sizeof(*this)); }

  // The texts, never read past their fields.
  std::string Nickname() const { return std::string(nickname, strnlen(nickname, sizeof(nickname))); }
  std::string SecondName() const { return std::string(secondName, strnlen(secondName, sizeof(secondName))); }
};
static_assert(sizeof(UserInfoRecord) == 2028, "the data centre's record is 2,028 bytes");
static_assert(offsetof(UserInfoRecord, nickname) == 6 && offsetof(UserInfoRecord, faceNumber) == 106 &&
                  offsetof(UserInfoRecord, secondName) == 132,
              "the data centre's record layout");
