// The hits' action ids, the dead pass's table and the character's pad rumble.

#include "game/actions/ActionTypes.h"
#include "game/actions/Bolts.h"
#include "game/builder/BuilderSurface.h"
#include "game/camera/CharacterCamera.h"
#include "game/camera/GameCamera.h"
#include "game/aiscript/AICharacterPass.h"
#include "game/aiscript/AISpawners.h"
#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterContacts.h"
#include "game/characters/CharacterDead.h"
#include "game/characters/CharacterDeath.h"
#include "game/characters/CharacterHits.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterTempChange.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/chartypes/CharRecords.h"
#include "game/chartypes/CharText.h"
#include "game/items/GizItem.h"
#include "game/items/ItemSlots.h"
#include "game/items/ItemTypes.h"
#include "game/pickups/GizmoPickup.h"
#include "game/pickups/StudValues.h"
#include "game/items/ItemUse.h"
#include "game/levels/GameWorld.h"
#include "game/characters/BreakUpPieces.h"
#include "game/levels/EffectSlots.h"
#include "game/controls/GamePads.h"
#include "game/characters/GroundProbe.h"
#include "game/basics/GameRandom.h"
#include "game/sound/GameSfx.h"

// Connects the hit code to the loaded action table and to the pads. Action names are looked up
// once and their ids kept in the shared gHitActions and gContactActions, while a rumble goes
// straight through to the character's pad record. The defaults come back by value, so changing the
// returned table leaves other copies alone.
CharacterDeadServices CharacterDeadServices_Defaults() { return CharacterDeadServices{}; }

// Must run after the action table is loaded, since the ids come from lookups by name. Calling it
// again overwrites the same fields, so a changed table needs another call before the ids match it.
void HitActionIds_Load()
{
    HitActionIds& h = gHitActions;
    // Ids are narrowed to 16 bits: -1 stays -1, but an id above 32767 would not survive the cast.
    h.takeHit = static_cast<int16_t>(ActionType_FindByName("TakeHit"));
    h.stunned = static_cast<int16_t>(ActionType_FindByName("Stunned"));
    h.hold = static_cast<int16_t>(ActionType_FindByName("Hold"));
    h.block = static_cast<int16_t>(ActionType_FindByName("Block"));
    h.dieAir = static_cast<int16_t>(ActionType_FindByName("DieAir"));
    h.dieGround = static_cast<int16_t>(ActionType_FindByName("DieGround"));
    h.activate = static_cast<int16_t>(ActionType_FindByName("Activate"));
    h.ballooning = static_cast<int16_t>(ActionType_FindByName("Ballooning"));
    h.grabThrow = static_cast<int16_t>(ActionType_FindByName("GrabThrow"));
    h.landLunge = static_cast<int16_t>(ActionType_FindByName("LandLunge"));
    h.landSlam = static_cast<int16_t>(ActionType_FindByName("LandSlam"));
    h.landJump = static_cast<int16_t>(ActionType_FindByName("LandJump"));
    h.punch = static_cast<int16_t>(ActionType_FindByName("Punch"));
    h.combo = static_cast<int16_t>(ActionType_FindByName("Combo"));
    h.gizItem = static_cast<int16_t>(ActionType_FindByName("GizItem"));
    h.buildIt = static_cast<int16_t>(ActionType_FindByName("BuildIt"));
    h.alterEgo = static_cast<int16_t>(ActionType_FindByName("AlterEgo"));
    h.magicPushed = static_cast<int16_t>(ActionType_FindByName("MagicPushed"));
    // Only flatten and punch of the contact table are set here; its other fields keep their
    // values.
    gContactActions.flatten = static_cast<int16_t>(ActionType_FindByName("Flatten"));
    // Reuses the id found above, so it has to stay after the Punch lookup; both tables then agree.
    gContactActions.punch = h.punch;
}

void Character_RumbleStrength(CharacterInstance* c, float strength)
{
    // The tests run left to right, so each pointer is checked before the next is read through it.
    if (c && c->typeBlock.control && c->typeBlock.control->engineRecord)
        GamePad_RumbleStrength(c->typeBlock.control->engineRecord, strength);
}
