#include "game/actions/ActionSteps.h"

#include "game/actions/Bolts.h"
#include "game/characters/CharEffects.h"
#include "game/levels/GameWorld.h"
#include "game/actions/GameBoltLinks.h"
#include "game/basics/PermBuffer.h"

void Bolts_Step() { Bolts_Update(gCurrentWorld); }
// The last step of the world update: what is seen and heard of the characters' actions.
void CharActions_Step() { Characters_UpdateEffects(); }
void BoltSys_Init()
{
    static BoltTypeTable table;
    table.links = Game_BoltTypeLinks();
    BoltTypes_Load("BoltTypes.txt", &table, PermBuffer_Cursor(), PermBuffer_End());
}
