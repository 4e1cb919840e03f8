// Tokens and the access check of winapi/security.h.
#include "winapi/security.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "handles.h"
#include "winapi/dispatch.h"
#include "winapi/error.h"
#include "winapi/file.h"
#include "winapi/security_sim.h"
#include "winapi/thread.h"

namespace {

// Simulates the Windows calls for tokens, SIDs, ACLs and security descriptors, leading up to
// AccessCheck, which works out rights from the access-allowed entries of a DACL. A caller builds
// SIDs, appends entries to an ACL and hangs it on a descriptor, then calls ImpersonateSelf and
// OpenThreadToken, because AccessCheck refuses a token that is not an impersonation token. The
// administrator flag is shared by the whole process, while impersonation belongs to the calling
// thread. Descriptors hold pointers to the caller's SIDs and ACL, so those must live as long as
// the descriptor is used.
std::atomic<bool> g_administrator{true};
// Set by ImpersonateSelf and cleared by RevertToSelf; being thread_local, one thread's
// impersonation gives no token to another.
thread_local bool t_impersonating = false;

struct Token final : winapi::detail::KernelObject {
  bool impersonation = false;
  // Copied from g_administrator when the token is made, so a later SetUserIsAdministrator affects
  // new tokens and leaves this one as it was.
  bool administrator = false;
};

HANDLE NewToken(bool impersonation) {
  auto token = std::make_shared<Token>();
  token->impersonation = impersonation;
  token->administrator = g_administrator.load();
  return winapi::detail::InsertHandle(token);
}

// Sets the last error and hands back FALSE, so a failed check can leave its function in one return
// statement.
BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// A SID as the builders lay it out; the bytes it takes.
size_t SidBytes(const SID* sid) { return 8 + 4u * sid->SubAuthorityCount; }

// Matches a revision 1 SID whose sub-authorities equal subs in number, value and order. The
// identifier authority is six bytes, highest first, so a small authority such as 5 is stored as
// 0,0,0,0,0,5 and the first five must be zero.
bool SidIs(const SID* sid, BYTE authority, std::initializer_list<DWORD> subs) {
  if (!sid || sid->Revision != 1 || sid->SubAuthorityCount != subs.size()) return false;
  for (int i = 0; i < 5; ++i) {
    if (sid->IdentifierAuthority.Value[i] != 0) return false;
  }
  if (sid->IdentifierAuthority.Value[5] != authority) return false;
  size_t i = 0;
  for (DWORD sub : subs) {
    if (sid->SubAuthority[i++] != sub) return false;
  }
  return true;
}

// A token counts as a member of Everyone (S-1-1-0) and Users (S-1-5-32-545) whoever the user is;
// Administrators (S-1-5-32-544) also needs the flag taken when the token was made.
bool TokenHolds(const Token& token, const SID* sid) {
  if (SidIs(sid, 1, {SECURITY_WORLD_RID})) return true;
  if (SidIs(sid, 5, {SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_USERS})) return true;
  return token.administrator && SidIs(sid, 5, {SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS});
}

// The constant exists for the side effect of its initialiser, which registers a handler that makes
// the user an administrator again.
[[maybe_unused]] const bool g_resetRegistered = [] {
  winapi::internal::AddResetHandler([] { g_administrator = true; });
  return true;
}();

}  // namespace

BOOL WINAPI ImpersonateSelf(SECURITY_IMPERSONATION_LEVEL level) {
  if (level < SecurityAnonymous || level > SecurityDelegation) return Fail(ERROR_INVALID_PARAMETER);
  t_impersonating = true;
  return TRUE;
}

BOOL WINAPI RevertToSelf() {
  t_impersonating = false;
  return TRUE;
}

BOOL WINAPI OpenThreadToken(HANDLE thread, DWORD, BOOL, HANDLE* token) {
  if (!token) return Fail(ERROR_INVALID_PARAMETER);
  *token = nullptr;
  // The impersonation flag can be read for the calling thread alone, so a handle to another thread
  // is refused.
  if (thread != GetCurrentThread()) return Fail(ERROR_INVALID_HANDLE);
  if (!t_impersonating) return Fail(ERROR_NO_TOKEN);
  *token = NewToken(true);
  return TRUE;
}

BOOL WINAPI OpenProcessToken(HANDLE process, DWORD, HANDLE* token) {
  if (!token) return Fail(ERROR_INVALID_PARAMETER);
  *token = nullptr;
  if (process != GetCurrentProcess()) return Fail(ERROR_INVALID_HANDLE);
  *token = NewToken(false);
  return TRUE;
}

// Builds the SID in one zeroed block that the caller releases with FreeSid. Arguments past count
// are ignored: with count 2 the block takes 8 + 4 * 2 = 16 bytes and sub2 to sub7 go nowhere.
BOOL WINAPI AllocateAndInitializeSid(PSID_IDENTIFIER_AUTHORITY authority, BYTE count, DWORD sub0, DWORD sub1,
                                     DWORD sub2, DWORD sub3, DWORD sub4, DWORD sub5, DWORD sub6, DWORD sub7,
                                     PSID* sid) {
  if (!authority || !sid || count == 0 || count > 8) return Fail(ERROR_INVALID_PARAMETER);
  auto* made = static_cast<SID*>(std::calloc(1, 8 + 4u * count));
  if (!made) return Fail(ERROR_NOT_ENOUGH_MEMORY);
  made->Revision = 1;
  made->SubAuthorityCount = count;
  made->IdentifierAuthority = *authority;
  const DWORD subs[8] = {sub0, sub1, sub2, sub3, sub4, sub5, sub6, sub7};
  std::memcpy(made->SubAuthority, subs, 4u * count);
  *sid = made;
  return TRUE;
}

PVOID WINAPI FreeSid(PSID sid) {
  std::free(sid);
  return nullptr;
}

BOOL WINAPI IsValidSid(PSID sid) {
  const auto* s = static_cast<const SID*>(sid);
  return s && s->Revision == 1 && s->SubAuthorityCount <= 15;
}

// Gives 0 for a SID that IsValidSid rejects, without setting the last error.
DWORD WINAPI GetLengthSid(PSID sid) {
  return IsValidSid(sid) ? static_cast<DWORD>(SidBytes(static_cast<const SID*>(sid))) : 0;
}

BOOL WINAPI EqualSid(PSID a, PSID b) {
  if (!IsValidSid(a) || !IsValidSid(b)) return FALSE;
  const size_t length = SidBytes(static_cast<const SID*>(a));
  // The lengths are compared first, so memcmp reads no further than either SID reaches.
  return length == SidBytes(static_cast<const SID*>(b)) && std::memcmp(a, b, length) == 0;
}

BOOL WINAPI InitializeAcl(PACL acl, DWORD length, DWORD revision) {
  if (!acl || length < sizeof(ACL) || length > 0xFFFF || revision != ACL_REVISION) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  std::memset(acl, 0, sizeof(ACL));
  acl->AclRevision = static_cast<BYTE>(revision);
  // Rounded down to a multiple of four, so 30 becomes 28. The check above caps length at 0xFFFF,
  // so the result fits a WORD.
  acl->AclSize = static_cast<WORD>(length & ~3u);
  return TRUE;
}

// The end of the ACL's entries, or null when they do not fit its size.
static BYTE* AceEnd(PACL acl) {
  BYTE* cursor = reinterpret_cast<BYTE*>(acl) + sizeof(ACL);
  BYTE* end = reinterpret_cast<BYTE*>(acl) + acl->AclSize;
  for (WORD i = 0; i < acl->AceCount; ++i) {
    // An entry must have room for its header before AceSize is read. The size must then cover at
    // least that header, since a zero would leave the cursor where it is, and must end within
    // AclSize.
    if (cursor + sizeof(ACE_HEADER) > end) return nullptr;
    const WORD size = reinterpret_cast<ACE_HEADER*>(cursor)->AceSize;
    if (size < sizeof(ACE_HEADER) || cursor + size > end) return nullptr;
    cursor += size;
  }
  return cursor;
}

BOOL WINAPI AddAccessAllowedAce(PACL acl, DWORD revision, DWORD accessMask, PSID sid) {
  if (!acl || revision != ACL_REVISION || acl->AclRevision != ACL_REVISION) return Fail(ERROR_INVALID_ACL);
  if (!IsValidSid(sid)) return Fail(ERROR_INVALID_SID);
  BYTE* cursor = AceEnd(acl);
  if (!cursor) return Fail(ERROR_INVALID_ACL);
  const size_t sidBytes = SidBytes(static_cast<const SID*>(sid));
  // SidStart is the first DWORD of the SID itself, so the entry is counted up to that field and
  // the whole SID is added. Two sub-authorities give 8 + 16 = 24 bytes, which exactly fills a
  // 32-byte ACL after its 8-byte header.
  const size_t aceBytes = offsetof(ACCESS_ALLOWED_ACE, SidStart) + sidBytes;
  if (cursor + aceBytes > reinterpret_cast<BYTE*>(acl) + acl->AclSize) return Fail(ERROR_ALLOTTED_SPACE_EXCEEDED);
  ACCESS_ALLOWED_ACE ace{};
  ace.Header.AceType = ACCESS_ALLOWED_ACE_TYPE;
  ace.Header.AceSize = static_cast<WORD>(aceBytes);
  ace.Mask = accessMask;
  std::memcpy(cursor, &ace, offsetof(ACCESS_ALLOWED_ACE, SidStart));
  std::memcpy(cursor + offsetof(ACCESS_ALLOWED_ACE, SidStart), sid, sidBytes);
  // Counted once the entry is complete; AceEnd uses this count to find where the next entry goes.
  ++acl->AceCount;
  return TRUE;
}

BOOL WINAPI InitializeSecurityDescriptor(PSECURITY_DESCRIPTOR descriptor, DWORD revision) {
  if (!descriptor || revision != SECURITY_DESCRIPTOR_REVISION) return Fail(ERROR_INVALID_PARAMETER);
  std::memset(descriptor, 0, sizeof(SECURITY_DESCRIPTOR));
  static_cast<SECURITY_DESCRIPTOR*>(descriptor)->Revision = SECURITY_DESCRIPTOR_REVISION;
  return TRUE;
}

BOOL WINAPI SetSecurityDescriptorDacl(PSECURITY_DESCRIPTOR descriptor, BOOL present, PACL dacl, BOOL) {
  auto* sd = static_cast<SECURITY_DESCRIPTOR*>(descriptor);
  if (!sd || sd->Revision != SECURITY_DESCRIPTOR_REVISION) return Fail(ERROR_INVALID_SECURITY_DESCR);
  // The descriptor keeps the caller's pointer, not a copy. A null dacl with present set turns on
  // the control bit but stores no list, which AccessCheck treats like having no DACL; an ACL
  // without entries is different and grants nothing.
  sd->Dacl = present ? dacl : nullptr;
  sd->Control = static_cast<WORD>(present ? (sd->Control | SE_DACL_PRESENT) : (sd->Control & ~SE_DACL_PRESENT));
  return TRUE;
}

BOOL WINAPI SetSecurityDescriptorOwner(PSECURITY_DESCRIPTOR descriptor, PSID owner, BOOL) {
  auto* sd = static_cast<SECURITY_DESCRIPTOR*>(descriptor);
  if (!sd || sd->Revision != SECURITY_DESCRIPTOR_REVISION) return Fail(ERROR_INVALID_SECURITY_DESCR);
  sd->Owner = owner;
  return TRUE;
}

BOOL WINAPI SetSecurityDescriptorGroup(PSECURITY_DESCRIPTOR descriptor, PSID group, BOOL) {
  auto* sd = static_cast<SECURITY_DESCRIPTOR*>(descriptor);
  if (!sd || sd->Revision != SECURITY_DESCRIPTOR_REVISION) return Fail(ERROR_INVALID_SECURITY_DESCR);
  sd->Group = group;
  return TRUE;
}

// A missing owner, group or DACL is accepted, but one that is there must pass its own check. The
// last error is left alone, so AccessCheck supplies it.
BOOL WINAPI IsValidSecurityDescriptor(PSECURITY_DESCRIPTOR descriptor) {
  auto* sd = static_cast<SECURITY_DESCRIPTOR*>(descriptor);
  if (!sd || sd->Revision != SECURITY_DESCRIPTOR_REVISION) return FALSE;
  if (sd->Owner && !IsValidSid(sd->Owner)) return FALSE;
  if (sd->Group && !IsValidSid(sd->Group)) return FALSE;
  if (sd->Dacl && (sd->Dacl->AclRevision != ACL_REVISION || !AceEnd(sd->Dacl))) return FALSE;
  return TRUE;
}

void WINAPI MapGenericMask(DWORD* accessMask, PGENERIC_MAPPING mapping) {
  if (!accessMask || !mapping) return;
  DWORD mask = *accessMask;
  // Each generic bit that is set adds the rights the mapping gives for it; specific rights already
  // in the mask stay, and the generic bits are removed at the end.
  if (mask & GENERIC_READ) mask |= mapping->GenericRead;
  if (mask & GENERIC_WRITE) mask |= mapping->GenericWrite;
  if (mask & GENERIC_EXECUTE) mask |= mapping->GenericExecute;
  if (mask & GENERIC_ALL) mask |= mapping->GenericAll;
  *accessMask = mask & ~(GENERIC_READ | GENERIC_WRITE | GENERIC_EXECUTE | GENERIC_ALL);
}

// The return value says whether the check could run, accessStatus whether access was given, so a
// denial still returns TRUE. A request for 0x3 against a matching entry that allows 0x1 reports
// 0x1 as granted and is denied, because the status needs the full request.
BOOL WINAPI AccessCheck(PSECURITY_DESCRIPTOR descriptor, HANDLE clientToken, DWORD desiredAccess,
                        PGENERIC_MAPPING mapping, PPRIVILEGE_SET privileges, DWORD* privilegesLength,
                        DWORD* grantedAccess, BOOL* accessStatus) {
  if (!grantedAccess || !accessStatus || !privilegesLength || !mapping) return Fail(ERROR_INVALID_PARAMETER);
  auto token = winapi::detail::LookupHandleAs<Token>(clientToken);
  if (!token) return Fail(ERROR_INVALID_HANDLE);
  if (!token->impersonation) return Fail(ERROR_NO_IMPERSONATION_TOKEN);
  if (!IsValidSecurityDescriptor(descriptor)) return Fail(ERROR_INVALID_SECURITY_DESCR);
  // A missing or short buffer is answered with the size needed, so the caller can allocate it and
  // call again.
  if (!privileges || *privilegesLength < sizeof(PRIVILEGE_SET)) {
    *privilegesLength = sizeof(PRIVILEGE_SET);
    return Fail(ERROR_INSUFFICIENT_BUFFER);
  }
  std::memset(privileges, 0, sizeof(PRIVILEGE_SET));
  DWORD desired = desiredAccess;
  MapGenericMask(&desired, mapping);
  DWORD granted = 0;
  auto* sd = static_cast<SECURITY_DESCRIPTOR*>(descriptor);
  if (!(sd->Control & SE_DACL_PRESENT) || !sd->Dacl) {
    granted = desired;  // no DACL: everything is allowed
  } else {
    BYTE* cursor = reinterpret_cast<BYTE*>(sd->Dacl) + sizeof(ACL);
    // IsValidSecurityDescriptor has already run AceEnd over this list, so the loop steps by
    // AceSize without checking the sizes again.
    for (WORD i = 0; i < sd->Dacl->AceCount; ++i) {
      const auto* header = reinterpret_cast<const ACE_HEADER*>(cursor);
      if (header->AceType == ACCESS_ALLOWED_ACE_TYPE) {
        ACCESS_ALLOWED_ACE ace{};
        std::memcpy(&ace, cursor, offsetof(ACCESS_ALLOWED_ACE, SidStart));
        const auto* sid = reinterpret_cast<const SID*>(cursor + offsetof(ACCESS_ALLOWED_ACE, SidStart));
        if (TokenHolds(*token, sid)) granted |= ace.Mask;
      }
      cursor += header->AceSize;
    }
    // Rights the caller did not ask for are dropped, so granted equals desired exactly when
    // nothing requested is missing.
    granted &= desired;
  }
  *grantedAccess = granted;
  *accessStatus = desired != 0 && granted == desired ? TRUE : FALSE;
  if (!*accessStatus) SetLastError(ERROR_ACCESS_DENIED);
  return TRUE;
}

namespace sim::winapi {

void SetUserIsAdministrator(bool administrator) { g_administrator = administrator; }
bool UserIsAdministrator() { return g_administrator; }

}  // namespace sim::winapi
