// The language the game runs in, from the build, the system or the settings.
#include "platform/shell/LanguageSetting.h"

#include "platform/shell/CMacGame.h"

#include "Pellum/Win32Registry.h"
#include "platform/foundation/system/SystemInfo.h"

namespace {

constexpr uint16_t kJapanRegion = 14;

} // namespace

CString ReadLanguageSetting(CMacGame& game)
{
    if (CVersionInfo(1).region == kJapanRegion)
        return CString("11");
    if (game.GetIntProperty(FourCharCodeOf("bloc")) != 0)
        return game.GetPreferredLanguage(true);
    const char* key = game.GetStringProperty(FourCharCodeOf("regk"));
    DWORD language = 0;
    if (!key || !RegQueryDWORD(HKEY_CURRENT_USER, key, "Language", &language))
        return CString("0");
    CString text;
    text.Format("%d", int(SInt32(language)));
    return text;
}
