#include "platform/foundation/services/CCCFNetwork.h"

#include <gtest/gtest.h>

namespace hs = host::system;

TEST(CCCFNetwork, TheAuthorisationIsMadeAndFreedButEveryRightIsRefusedAndNothingRuns)
{
    hs::RegisterAuthorizationStandIns();
    CCCFNetwork authorization;
    ASSERT_EQ(authorization.Create(nullptr, nullptr, hs::kAuthorizationFlagDefaults), 0);
    EXPECT_NE(authorization.GetAuthorization(), nullptr);

    static char tool[] = "/bin/chmod";
    // The length leaves out the terminator: the array has 11 bytes, and 10 are passed.
    hs::AuthorizationItem right = {"system.privilege.admin", sizeof tool - 1, tool, 0};
    hs::AuthorizationRights rights = {1, &right};
    // Starts out non-null, so the check for null below shows that the refused call cleared it.
    hs::AuthorizationRights* granted = reinterpret_cast<hs::AuthorizationRights*>(&right);
    EXPECT_EQ(authorization.CopyRights(&rights, nullptr, 0x13, &granted), hs::errAuthorizationDenied);
    EXPECT_EQ(granted, nullptr);

    char word[] = "-R";
    char* arguments[] = {word, nullptr};
    // Non-null at first for the same reason: a refused run must leave no pipe behind.
    FILE* pipe = stdout;
    EXPECT_EQ(authorization.ExecuteWithPrivileges(tool, 0, arguments, &pipe), hs::errAuthorizationDenied);
    EXPECT_EQ(pipe, nullptr);

    EXPECT_EQ(authorization.Free(hs::kAuthorizationFlagDestroyRights), 0);
    EXPECT_EQ(authorization.GetAuthorization(), nullptr);
    // Without an authorisation nothing is granted either.
    EXPECT_EQ(authorization.CopyRights(&rights, nullptr, 0x13, nullptr), hs::errAuthorizationInvalidRef);
}
