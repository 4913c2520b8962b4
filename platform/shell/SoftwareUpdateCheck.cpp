// The software-update check: the time stamp of the last check.
#include "platform/shell/SoftwareUpdateCheck.h"

#include "platform/shell/CMacGame.h"

#include "Pellum/Win32Registry.h"
#include "platform/foundation/network/NetworkAddresses.h"
#include "platform/foundation/settings/Registry.h"

#include <ctime>

namespace {

// Seconds from 1 January 1904 to 1 January 1970.
constexpr SInt64 kSeconds1904To1970 = 2082844800;

// The local time as seconds since 1 January 1904.
UInt32 LocalSecondsSince1904()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return UInt32(SInt64(now) + SInt64(local.tm_gmtoff) + kSeconds1904To1970);
}

} // namespace

OSStatus RunSoftwareUpdateCheck(CMacGame& game, bool forced)
{
    if (game.GetIntProperty(FourCharCodeOf("upda")) == 0)
        return noErr;
    const char* key = game.GetStringProperty(FourCharCodeOf("regk"));
    if (!key)
        key = "";
    bool canCheck = false;
    RegQueryBool(HKEY_CURRENT_USER, key, "SoftwareUpdatedCanCheck", &canCheck);
    if (forced || (canCheck && IsNetworkAvailable(1)))
        RegWriteDWORD(HKEY_CURRENT_USER, key, "SoftwareUpdatedLastChecked", LocalSecondsSince1904());
    RegSaveAndCloseAll();
    return noErr;
}
