/*
 * Drives the simulated access check with a token that either belongs to the Administrators group
 * or does not, as a switch says. The helper builds a descriptor whose single entry grants access
 * to one SID and asks whether a token may read. The test runs it first with an impersonation token
 * taken from the thread, then with the process token. Thread impersonation and the administrator
 * switch are shared state, so each pass must revert the thread, and the test ends by resetting the
 * simulation.
 */
#include "winapi/security.h"

#include <gtest/gtest.h>

#include "winapi/dispatch_sim.h"
#include "winapi/error.h"
#include "winapi/security_sim.h"
#include "winapi/thread.h"

namespace {

// Whether a descriptor granting mask 3 to the SID lets the token read.
BOOL Check(HANDLE token, PSID sid, DWORD* error) {
  SECURITY_DESCRIPTOR descriptor{};
  BYTE aclBuffer[64] = {};
  auto* acl = reinterpret_cast<PACL>(aclBuffer);
  EXPECT_TRUE(InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION));
  // Room for exactly one entry: 8 bytes of ACL header, 8 of entry header and mask, then the SID. A
  // 16-byte SID makes 32 of the 64 buffer bytes, which is why a second add must fail.
  EXPECT_TRUE(InitializeAcl(acl, 16 + GetLengthSid(sid), ACL_REVISION));
  EXPECT_TRUE(AddAccessAllowedAce(acl, ACL_REVISION, 3, sid));
  EXPECT_FALSE(AddAccessAllowedAce(acl, ACL_REVISION, 3, sid));  // the ACL is full
  EXPECT_TRUE(SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE));
  EXPECT_TRUE(SetSecurityDescriptorOwner(&descriptor, sid, FALSE));
  EXPECT_TRUE(IsValidSecurityDescriptor(&descriptor));
  // Generic read maps to 1, write to 2, execute to 0 and all to 3. The check asks for 1, already a
  // specific right that the granted mask 3 covers.
  GENERIC_MAPPING mapping{1, 2, 0, 3};
  BYTE privileges[20] = {};
  DWORD length = sizeof privileges, granted = 0;
  BOOL status = FALSE;
  if (!AccessCheck(&descriptor, token, 1, &mapping, reinterpret_cast<PPRIVILEGE_SET>(privileges), &length, &granted,
                   &status)) {
    *error = GetLastError();
    // -1 is neither TRUE nor FALSE, so callers can tell a check that failed from one that ran and
    // denied access.
    return -1;
  }
  return status;
}

TEST(SecurityTest, TheAccessCheckFindsTheAdministratorsGroupAsTheSwitchSays) {
  SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  PSID admins = nullptr;
  ASSERT_TRUE(AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0,
                                       0, &admins));
  // 8 fixed bytes plus two subauthorities of 4 bytes each.
  EXPECT_EQ(GetLengthSid(admins), 16u);
  struct Row {
    bool administrator;
    BOOL status;
  };
  for (const Row& row : {Row{true, TRUE}, Row{false, FALSE}}) {
    SCOPED_TRACE(row.administrator);
    sim::winapi::SetUserIsAdministrator(row.administrator);
    HANDLE token = nullptr;
    // Without impersonation the thread has no token of its own. In the second pass this holds only
    // because the first one reverted.
    EXPECT_FALSE(OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_TOKEN));
    ASSERT_TRUE(ImpersonateSelf(SecurityImpersonation));
    ASSERT_TRUE(OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token));
    DWORD error = 0;
    EXPECT_EQ(Check(token, admins, &error), row.status);
    // The opened handle outlives the revert and is closed separately.
    EXPECT_TRUE(RevertToSelf());
    CloseHandle(token);
    // A process token is primary: the check refuses it.
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
    EXPECT_EQ(Check(token, admins, &error), -1);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_NO_IMPERSONATION_TOKEN));
    CloseHandle(token);
  }
  FreeSid(admins);
  // The last pass left the switch off, so the check below shows that Reset turns it on again.
  sim::winapi::Reset();
  EXPECT_TRUE(sim::winapi::UserIsAdministrator());
}

}  // namespace
