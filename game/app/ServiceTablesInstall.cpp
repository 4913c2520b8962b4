// The gameplay units' service tables pointed at the game's own routines at
// start-up. Entries already set stay.

#include "game/app/ServiceTablesInstall.h"

#include "game/actions/ActionAsks.h"
#include "game/actions/Minecarts.h"
#include "game/app/GameDrawing.h"
#include "gameapi/editor/EdStream.h"

void MinecartServices_Install()
{
    MinecartServices& s = gMinecartServices;
    if (!s.rumble)
        s.rumble = ActionAsk_Rumble;
}

void ServiceTables_Install()
{
    MinecartServices_Install();
    // Editor streams name specials; the world's things are the game's to look up.
    if (!gSpecialResolver.findGlobal)
        gSpecialResolver.findGlobal = Game_FindThingByName;
}
