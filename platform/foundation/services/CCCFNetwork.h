#pragma once

#include "host/cf/MacTypes.h"
#include "host/system/Authorization.h"

// One administrator authorisation and a tool run under it. Each call finds
// its function in "Security.framework" when it is made; the owner frees the
// authorisation (Free) before deleting the object.
class CCCFNetwork {
public:
    using AuthorizationRef = host::system::AuthorizationRef;
    using AuthorizationRights = host::system::AuthorizationRights;
    using AuthorizationEnvironment = host::system::AuthorizationEnvironment;
    using AuthorizationFlags = host::system::AuthorizationFlags;

    // The status when the framework or the function cannot be found.
    static constexpr OSStatus kFunctionMissingErr = -4960;

    CCCFNetwork();
    virtual ~CCCFNetwork();
    CCCFNetwork(const CCCFNetwork&) = delete;
    CCCFNetwork& operator=(const CCCFNetwork&) = delete;

    OSStatus Create(const AuthorizationRights* rights, const AuthorizationEnvironment* environment,
                    AuthorizationFlags flags);
    OSStatus CopyRights(const AuthorizationRights* rights, const AuthorizationEnvironment* environment,
                        AuthorizationFlags flags, AuthorizationRights** authorizedRights);
    // The arguments are handed over as they are, one word each: never put
    // together into a command line.
    OSStatus ExecuteWithPrivileges(const char* toolPath, AuthorizationFlags options, char* const* arguments,
                                   FILE** communicationsPipe);
    OSStatus Free(AuthorizationFlags flags);

    AuthorizationRef GetAuthorization() const { return fAuthorization; }

private:
    AuthorizationRef fAuthorization = nullptr;
};
