#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Administrator authorisation. This system has no way for a program to ask
// the user for administrator rights: the stand-ins registered under
// "Security.framework" create and free references, refuse every right as a
// refusing user would, and never run a tool.
namespace host::system {

struct AuthorizationOpaqueRef;
using AuthorizationRef = AuthorizationOpaqueRef*;
using AuthorizationFlags = uint32_t;

struct AuthorizationItem {
    const char* name;
    size_t valueLength;
    void* value;
    uint32_t flags;
};
struct AuthorizationItemSet {
    uint32_t count;
    AuthorizationItem* items;
};
using AuthorizationRights = AuthorizationItemSet;
using AuthorizationEnvironment = AuthorizationItemSet;

constexpr AuthorizationFlags kAuthorizationFlagDefaults = 0;
constexpr AuthorizationFlags kAuthorizationFlagInteractionAllowed = 1;
constexpr AuthorizationFlags kAuthorizationFlagExtendRights = 2;
constexpr AuthorizationFlags kAuthorizationFlagDestroyRights = 8;
constexpr AuthorizationFlags kAuthorizationFlagPreAuthorize = 16;

constexpr int32_t errAuthorizationSuccess = 0;
constexpr int32_t errAuthorizationInvalidRef = -60002;
constexpr int32_t errAuthorizationDenied = -60005;

using AuthorizationCreateFn = int32_t (*)(const AuthorizationRights* rights, const AuthorizationEnvironment* environment,
                                          AuthorizationFlags flags, AuthorizationRef* authorization);
using AuthorizationCopyRightsFn = int32_t (*)(AuthorizationRef authorization, const AuthorizationRights* rights,
                                              const AuthorizationEnvironment* environment, AuthorizationFlags flags,
                                              AuthorizationRights** authorizedRights);
using AuthorizationExecuteWithPrivilegesFn = int32_t (*)(AuthorizationRef authorization, const char* toolPath,
                                                         AuthorizationFlags options, char* const* arguments,
                                                         FILE** communicationsPipe);
using AuthorizationFreeFn = int32_t (*)(AuthorizationRef authorization, AuthorizationFlags flags);

// Registers the stand-ins, replacing what is registered under
// "Security.framework" (tests register their own and put these back).
void RegisterAuthorizationStandIns();

} // namespace host::system
