#include "game/actions/ActionSteps.h"

#include "game/actions/Bolts.h"
#include "game/levels/GameWorld.h"
#include "game/support/GameBoltLinks.h"
#include "game/support/PermBuffer.h"
#include "platform/foundation/system/Pending.h"

void Bolts_Step() { Bolts_Update(gCurrentWorld); }
void TakeOver_Step() { PENDING("TakeOver_Step"); }
void TakeOver_Reset() { PENDING("TakeOver_Reset"); }
void CharActions_Step() { PENDING("CharActions_Step"); }
void BoltSys_Init()
{
    static BoltTypeTable table;
    table.links = Game_BoltTypeLinks();
    gBoltTypeServices.torpedoDefaults = Game_TorpedoDefaults;
    BoltTypes_Load("BoltTypes.txt", &table, PermBuffer_Cursor(), PermBuffer_End());
}
// A magic effect is kept on the character it hit; the effects keep no tables here.
void MagicEffects_ResetTables() {}
void TakeOver_SetupDisplay(struct WorldInfo*) { PENDING("TakeOver_SetupDisplay"); }
