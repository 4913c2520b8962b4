// The gameplay units' service tables pointed at the game's own routines at
// start-up, and the cloak's and the social actions' questions answered from
// the character records. Entries already set stay.

#include "game/app/ServiceTablesInstall.h"

#include "game/actions/ActionAsks.h"
#include "game/actions/Minecarts.h"
#include "game/app/GameDrawing.h"
#include "game/characters/CharacterAnimFrames.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/Cloak.h"
#include "game/characters/Players.h"
#include "game/characters/SocialActions.h"
#include "game/gizmos/GizmoUse.h"
#include "gameapi/editor/EdStream.h"

namespace {

constexpr uint32_t kGreeterFlag = 0x1000; // of the sixth flag word
bool AnimCurrent(const CharacterInstance* c, int32_t anim) { return anim >= 0 && ActionAsk_CurrentAnim(c) == anim; }

} // namespace

bool Cloak_AnimCurrent(CharacterInstance* c, int32_t anim) { return AnimCurrent(c, anim); }

bool Cloak_InFlaggedZone(CharacterInstance* c) { return Character_InFlaggedZone(c); }

void MinecartServices_Install()
{
    MinecartServices& s = gMinecartServices;
    if (!s.rumble)
        s.rumble = ActionAsk_Rumble;
}

int32_t Social_BreakoutState(CharacterInstance* c) { return Character_GetBreakoutState(c, nullptr); }

bool Social_NotUsingGizmo(const CharacterInstance* c)
{
    return Character_NotUsingGizmo(const_cast<CharacterInstance*>(c)) != 0;
}

void ServiceTables_Install()
{
    MinecartServices_Install();
    // Editor streams name specials; the world's things are the game's to look up.
    if (!gSpecialResolver.findGlobal)
        gSpecialResolver.findGlobal = Game_FindThingByName;
}
