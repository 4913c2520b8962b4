/*
 * Creates, queries, uses and frees one authorisation through functions looked up by name at each
 * call. Find returns a typed pointer, and a null one makes the method return kFunctionMissingErr.
 * Create stores the handle that the other methods pass on, so it comes first.
 */
#include "platform/foundation/services/CCCFNetwork.h"

#include "host/system/Gestalt.h"
#include "platform/foundation/system/SystemInfo.h"

namespace hs = host::system;

namespace {

template <typename Function>
Function Find(const char* name)
{
    if (!hs::HasFramework("Security.framework"))
        hs::RegisterAuthorizationStandIns();
    // The cast checks nothing: Function must be the type that belongs to the name.
    return reinterpret_cast<Function>(GetFrameworkFunction(CString("Security.framework"), CString(name)));
}

} // namespace

CCCFNetwork::CCCFNetwork() = default;

CCCFNetwork::~CCCFNetwork() = default;

OSStatus CCCFNetwork::Create(const AuthorizationRights* rights, const AuthorizationEnvironment* environment,
                             AuthorizationFlags flags)
{
    auto create = Find<hs::AuthorizationCreateFn>("AuthorizationCreate");
    // The handle goes straight into the member, so free an earlier authorisation before calling
    // this again.
    return create ? create(rights, environment, flags, &fAuthorization) : kFunctionMissingErr;
}

OSStatus CCCFNetwork::CopyRights(const AuthorizationRights* rights, const AuthorizationEnvironment* environment,
                                 AuthorizationFlags flags, AuthorizationRights** authorizedRights)
{
    auto copy = Find<hs::AuthorizationCopyRightsFn>("AuthorizationCopyRights");
    return copy ? copy(fAuthorization, rights, environment, flags, authorizedRights) : kFunctionMissingErr;
}

OSStatus CCCFNetwork::ExecuteWithPrivileges(const char* toolPath, AuthorizationFlags options, char* const* arguments,
                                            FILE** communicationsPipe)
{
    auto execute = Find<hs::AuthorizationExecuteWithPrivilegesFn>("AuthorizationExecuteWithPrivileges");
    return execute ? execute(fAuthorization, toolPath, options, arguments, communicationsPipe) : kFunctionMissingErr;
}

OSStatus CCCFNetwork::Free(AuthorizationFlags flags)
{
    auto release = Find<hs::AuthorizationFreeFn>("AuthorizationFree");
    if (!release)
        return kFunctionMissingErr;
    const OSStatus status = release(fAuthorization, flags);
    // A failed release keeps the handle, so Free can be called again.
    if (status == 0)
        fAuthorization = nullptr;
    return status;
}
