/*
 * Finds the system's activity function by name in its framework, but only on Mac OS X outside the
 * Classic environment.
 */
#include "platform/foundation/threads/SystemActivity.h"

#include "platform/foundation/system/SystemInfo.h"
#include "platform/foundation/threads/PumpEvents.h"

namespace {

FrameworkFunctionPtr LookUpSystemActivity()
{
    return GetFrameworkFunctionIfAvailable(CString("CoreServices.framework"), CString("UpdateSystemActivity"));
}

} // namespace

bool CanUpdateSystemActivity()
{
    if (IsMacOSX() && !IsInClassicEnvironment())
        return LookUpSystemActivity() != nullptr;
    // The older power manager's selector count cannot be asked here.
    return false;
}

UpdateSystemActivityProc GetUpdateSystemActivity()
{
    // The pointer is cast only after the same lookup has given a non-null result.
    if (!CanUpdateSystemActivity())
        return nullptr;
    return reinterpret_cast<UpdateSystemActivityProc>(LookUpSystemActivity());
}
