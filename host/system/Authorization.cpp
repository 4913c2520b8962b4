/*
 * Supplies four authorization functions that hand out and free references but grant no right and
 * start no tool. Registration puts them under their framework names, and callers reach them
 * through that table.
 */
#include "host/system/Authorization.h"

#include "host/system/Gestalt.h"

namespace host::system {

// Carries no state; a reference only needs a distinct non-null address.
struct AuthorizationOpaqueRef {
    int unused = 0;
};

namespace {

int32_t Create(const AuthorizationRights*, const AuthorizationEnvironment*, AuthorizationFlags,
               AuthorizationRef* authorization)
{
    if (!authorization)
        return errAuthorizationInvalidRef;
    *authorization = new AuthorizationOpaqueRef;
    return errAuthorizationSuccess;
}

int32_t CopyRights(AuthorizationRef authorization, const AuthorizationRights*, const AuthorizationEnvironment*,
                   AuthorizationFlags, AuthorizationRights** authorizedRights)
{
    // Cleared on every path, so the caller has no rights set to free after a refusal.
    if (authorizedRights)
        *authorizedRights = nullptr;
    // A null reference is told apart from a refusal.
    return authorization ? errAuthorizationDenied : errAuthorizationInvalidRef;
}

int32_t ExecuteWithPrivileges(AuthorizationRef authorization, const char*, AuthorizationFlags, char* const*,
                              FILE** communicationsPipe)
{
    // Nothing is ever started.
    if (communicationsPipe)
        *communicationsPipe = nullptr;
    return authorization ? errAuthorizationDenied : errAuthorizationInvalidRef;
}

int32_t Free(AuthorizationRef authorization, AuthorizationFlags)
{
    if (!authorization)
        return errAuthorizationInvalidRef;
    // Ends the allocation made by Create, so each reference may be freed only once.
    delete authorization;
    return errAuthorizationSuccess;
}

} // namespace

void RegisterAuthorizationStandIns()
{
    const char* framework = "Security.framework";
        // The cast erases the signature, so each function must match its type in the header, to
        // which a caller must cast back.
        RegisterFrameworkFunction(framework, "AuthorizationCreate", reinterpret_cast<FrameworkFunction>(&Create));
        RegisterFrameworkFunction(framework, "AuthorizationCopyRights",
                                  reinterpret_cast<FrameworkFunction>(&CopyRights));
        RegisterFrameworkFunction(framework, "AuthorizationExecuteWithPrivileges",
                                  reinterpret_cast<FrameworkFunction>(&ExecuteWithPrivileges));
        RegisterFrameworkFunction(framework, "AuthorizationFree", reinterpret_cast<FrameworkFunction>(&Free));
}

} // namespace host::system
