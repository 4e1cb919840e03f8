// The data centre's store (account records, account data such as the custom
// head picture, the recent contacts, the privacy flag) and the web ticket.
#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

#include "Modules.h"
#include "infohub/DataCenterStore.h"
#include "infohub/infohub.h"
#include "infohub/infohub_sim.h"

namespace infohub {

namespace {

// Keeps account records, data blocks, contacts, the privacy flag and the web ticket in one state
// under one mutex, and lays a user out as a flat byte record on request. The sim setters replace
// whole values, and the readers hand out copies. The functions in `internal` lock for themselves,
// and the C entries for user records and head pictures go through them without holding the mutex,
// which is not recursive. The nickname fills bytes 6 to 105, so the face number follows it
// directly at 106.
constexpr size_t kNicknameOffset = 6;
constexpr size_t kNicknameBytes = 100;
constexpr size_t kFaceOffset = 106;
constexpr size_t kSecondNameOffset = 132;
constexpr size_t kSecondNameBytes = 64;

struct DataCenterState {
  std::mutex mutex;
  std::map<DWORD, sim::infohub::UserInfo> users;
  std::map<std::pair<DWORD, DWORD>, std::vector<BYTE>> data;
  std::vector<DWORD> contacts;
  std::optional<DWORD> contactsCount;
  bool privacy = false;
  std::vector<BYTE> ticket;
};

DataCenterState& State() {
  static DataCenterState state;
  return state;
}

// Copies a UTF-8 text into a zero-terminated field, cut before a character
// that would not fit whole.
void PutText(BYTE* field, size_t size, const std::string& text) {
  // One byte is kept for the terminator, so `size` must be at least 1.
  size_t length = std::min(text.size(), size - 1);
  // Steps back while the first byte left out is a UTF-8 continuation byte. With size 100 and 98
  // ASCII letters followed by a three-byte character, length starts at 99, drops to 98 where the
  // character begins, and the zero lands at byte 98. A text that fits whole has length equal to
  // its size and is not touched.
  while (length > 0 && length < text.size() && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) {
    --length;
  }
  std::memcpy(field, text.data(), length);
  field[length] = 0;
}

void PutField(BYTE* field, size_t size, const std::string& text, const std::optional<std::vector<uint8_t>>& raw) {
  if (!raw) {
    PutText(field, size, text);
    return;
  }
  // Adds no terminator. A shorter block is followed by zeros only because QueryUserInfo cleared
  // the record first, while one that fills the field leaves no zero in it.
  std::memcpy(field, raw->data(), std::min(raw->size(), size));
}

}  // namespace

void ResetDataCenter() {
  auto& state = State();
  std::lock_guard guard(state.mutex);
  state.users.clear();
  state.data.clear();
  state.contacts.clear();
  state.contactsCount.reset();
  state.privacy = false;
  state.ticket.clear();
}

namespace internal {

bool QueryUserInfo(DWORD account, void* record) {
  if (!record) return false;
  auto& state = State();
  std::lock_guard guard(state.mutex);
  auto it = state.users.find(account);
  if (it == state.users.end()) return false;
  auto* bytes = static_cast<BYTE*>(record);
  // Cleared only once the account is found, so a failed query leaves the caller's buffer
  // untouched. It must come before the fields, which do not cover the gaps between them.
  std::memset(bytes, 0, DATACENTER_USERINFO_SIZE);
  std::memcpy(bytes, &it->second.account, sizeof(DWORD));
  PutField(bytes + kNicknameOffset, kNicknameBytes, it->second.nickname, it->second.rawNickname);
  std::memcpy(bytes + kFaceOffset, &it->second.faceNumber, sizeof(uint16_t));
  PutField(bytes + kSecondNameOffset, kSecondNameBytes, it->second.secondName, it->second.rawSecondName);
  return true;
}

// An empty block counts as data here, although DataCenterGetCustomHead answers FALSE for one.
bool HasAccountData(DWORD account, DWORD kind) {
  std::lock_guard guard(State().mutex);
  return State().data.count({account, kind}) > 0;
}

bool AccountData(DWORD account, DWORD kind, std::vector<BYTE>& bytes) {
  std::lock_guard guard(State().mutex);
  auto it = State().data.find({account, kind});
  if (it == State().data.end()) return false;
  bytes = it->second;
  return true;
}

std::vector<DWORD> Contacts() {
  std::lock_guard guard(State().mutex);
  return State().contacts;
}

std::optional<DWORD> ContactsCountWord() {
  std::lock_guard guard(State().mutex);
  return State().contactsCount;
}

bool PrivacyFlag() {
  std::lock_guard guard(State().mutex);
  return State().privacy;
}

void SetPrivacyFlag(bool flag) {
  std::lock_guard guard(State().mutex);
  State().privacy = flag;
}

}  // namespace internal

}  // namespace infohub

extern "C" {

BOOL DataCenterQueryUserInfo(DWORD account, void* record) {
  return infohub::internal::QueryUserInfo(account, record) ? TRUE : FALSE;
}

// The outputs that are given are cleared before the checks, so a failure leaves null and 0. On
// TRUE the array comes from new[] and belongs to the caller.
BOOL DataCenterGetCustomHead(DWORD account, BYTE** data, DWORD* length) {
  if (data) *data = nullptr;
  if (length) *length = 0;
  if (!data || !length) return FALSE;
  std::vector<BYTE> bytes;
  if (!infohub::internal::AccountData(account, DATACENTER_KIND_CUSTOM_HEAD, bytes) || bytes.empty()) return FALSE;
  *data = new BYTE[bytes.size()];
  std::memcpy(*data, bytes.data(), bytes.size());
  *length = static_cast<DWORD>(bytes.size());
  return TRUE;
}

// Answers the full size whether or not it copied, so a null buffer asks for the size. With a
// 40-byte ticket and a length of 16 nothing is written and the answer is 40; callers must compare
// the answer with their length before they use the bytes. No ticket gives 0.
int GetSTWebTicketEngine(BYTE* buffer, int length) {
  std::lock_guard guard(infohub::State().mutex);
  const auto& ticket = infohub::State().ticket;
  const int size = static_cast<int>(ticket.size());
  // The bytes only into a buffer that holds them all.
  if (buffer && length >= size && size > 0) std::memcpy(buffer, ticket.data(), ticket.size());
  return size;
}

}  // extern "C"

namespace sim::infohub {

using ::infohub::State;

void SetUserInfo(const UserInfo& info) {
  std::lock_guard guard(State().mutex);
  // Replaces the whole record, so a raw field set earlier is gone unless `info` carries it again.
  State().users[info.account] = info;
}

void RemoveUserInfo(DWORD account) {
  std::lock_guard guard(State().mutex);
  State().users.erase(account);
}

void SetAccountData(DWORD account, DWORD kind, std::vector<uint8_t> bytes) {
  std::lock_guard guard(State().mutex);
  State().data[{account, kind}] = std::move(bytes);
}

void RemoveAccountData(DWORD account, DWORD kind) {
  std::lock_guard guard(State().mutex);
  State().data.erase({account, kind});
}

void SetContacts(std::vector<DWORD> accounts) {
  std::lock_guard guard(State().mutex);
  // Kept at full length and in the order given; nothing is cut or checked here.
  State().contacts = std::move(accounts);
}

void SetContactsCountWord(std::optional<DWORD> count) {
  std::lock_guard guard(State().mutex);
  State().contactsCount = count;
}

// No lock here, since the function it calls takes the mutex itself.
void SetPrivacyFlag(bool flag) { ::infohub::internal::SetPrivacyFlag(flag); }
bool PrivacyFlag() { return ::infohub::internal::PrivacyFlag(); }

void SetWebTicket(std::vector<uint8_t> ticket) {
  std::lock_guard guard(State().mutex);
  State().ticket = std::move(ticket);
}

}  // namespace sim::infohub
