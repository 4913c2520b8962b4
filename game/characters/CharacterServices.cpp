#include "game/characters/CharacterServices.h"

#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterQueries.h"
#include "game/characters/HitPoints.h"
#include "game/characters/CharacterDeath.h"
#include "game/characters/CharacterRelease.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterTempChange.h"
#include "game/characters/CharacterUpdate.h"
#include "game/characters/Players.h"

#include "game/chartypes/CharDefAnims.h"
#include "game/camera/GameCamera.h"
#include "game/chartypes/CharRecords.h"
#include "game/chartypes/CharTable.h"
#include "game/gizmos/DigCharacter.h"
#include "game/gizmos/GizmoBuildIt.h"
#include "game/gizmos/GizmoDoor.h"
#include "game/gizmos/GizmoMessages.h"
#include "game/gizmos/GizmoSecurityDoorTypes.h"
#include "game/gizmos/GrappleCharacter.h"
#include "game/hud/GameTimers.h"
#include "game/hud/WorldText.h"
#include "game/items/GizItem.h"
#include "game/items/ItemSlots.h"
#include "game/items/ItemUse.h"
#include "game/levels/GameWorld.h"
#include "game/levels/CharacterLightingApply.h"
#include "game/levels/LevelHelpers.h"
#include "game/levels/LevelLights.h"
#include "game/locomote/LocomoteCharacter.h"
#include "game/levels/ZoneVisibility.h"
#include "game/chartypes/CharCollection.h"
#include "game/levels/EffectSlots.h"
#include "game/sound/GameSfx.h"
#include "game/levels/GameSwitches.h"
#include "game/extras/Extras.h"
#include "game/controls/GamePads.h"
#include "game/basics/GameMaths.h"
#include "game/app/KuboGame.h"
#include "game/app/PlayModes.h"
#include "gameapi/ai/AIScriptRunner.h"
#include "gameapi/charsys/CharAttachmentInst.h"
#include "gameapi/charsys/CharMaterials.h"
#include "gameapi/charsys/CharInstance.h"
#include "gameapi/charsys/CharSysClasses.h"
#include "ry2api/ry3d/ryscenequery.h"

namespace {

// The character as the door test sees it: where the last door test left it
// and its current position,
// raised to the middle of its body, its push and who controls it.
DoorCrosser DoorView(const CharacterInstance* c)
{
    DoorCrosser k;
    k.character = const_cast<CharacterInstance*>(c);
    for (int32_t i = 0; i < 3; ++i) {
        k.lastPosition[i] = c->doorFromSet ? c->doorFrom[i] : c->position[i];
        k.position[i] = c->position[i];
        k.pushVelocity[i] = c->push[i];
    }
    k.raise = (c->capsuleBottom + c->capsuleTop) * c->scale * 0.5f;
    k.playerControlled = (c->stateFlags & kCharPlayerControlled) != 0;
    k.hasPlayerSlot = c->playerIndex >= 0;
    k.lockFacing = c->facingLock != 0;
    k.actionId = c->typeBlock.action.id;
    return k;
}

} // namespace

void Character_AddAttachmentFromDef(CharInst* inst, const CharAttachment* a)
{
    CharInst_AddAttachment(inst, CharAttachmentInst_CreateFromDef(inst, a));
}

// The item being put away comes back out; else the best one for the plain abilities.
void Character_SelectSwitchItem(CharacterInstance* c)
{
    CharItemArea* items = Character_ItemArea(c);
    ItemSlot* slot = items && items->puttingAway ? items->puttingAway : Character_FindBestItem(c, 0x1F, 0, 0x80, 0, 0);
    if (slot)
        Character_TakeOutItem(c, slot, 0, 1, 0);
}

int32_t Extras_RowIsOn(int32_t row) { return row >= 0 && row < gExtras.count && gExtras.list[row].on ? 1 : 0; }

// The pad of the player's character.
void Player_RumbleFrames(int32_t player, int32_t frames)
{
    const CharacterInstance* c = player >= 0 && player < kMaxPlayers ? PlayerSlots[player] : nullptr;
    if (c && c->typeBlock.control)
        GamePad_RumbleFrames(c->typeBlock.control->engineRecord, frames);
}

int32_t FramePhases_Current() { return gFramePhases.started == 1 ? int32_t(gFramePhases.phase3) : -1; }

// Without the level's visibility table every zone counts as seen.
int32_t Zone_IsInView(int16_t zone) { return !ZoneVisibilityTable || ZoneVisibility_IsVisible(zone) ? 1 : 0; }

CharInst* Character_NewCharInst(CharDefinition* d, CharacterInstance* owner)
{
    CharInst* inst = new CharInst;
    CharInst_Init(inst, d, nullptr, owner);
    return inst;
}

void Character_FreeCharInst(CharInst* inst)
{
    CharInst_Release(inst);
    delete inst;
}

// The first override copies the instance's own tables; the mapping's slot then takes the donor's materials.
void Character_TakeMaterial(CharInst* inst, const CharDefinition* own, const CharMaterialMapping* m)
{
    constexpr int32_t kSlots = 16;
    if (!inst || !m || m->material < 0 || m->material >= kSlots)
        return;
    if (!inst->materialOverride) {
        auto** first = static_cast<RYMTL**>(::operator new(kSlots * sizeof(RYMTL*)));
        auto** second = static_cast<RYMTL**>(::operator new(kSlots * sizeof(RYMTL*)));
        CharDefinition* d = const_cast<CharDefinition*>(own);
        CharDef_EnsureMaterialTables(d);
        for (int32_t i = 0; i < kSlots; ++i) {
            first[i] = d ? d->replacementTable[i] : nullptr;
            second[i] = d ? d->replacementTable2[i] : nullptr;
        }
        inst->materialTable = first;
        inst->materialTable2 = second;
        inst->materialCount = inst->materialCount2 = kSlots;
        inst->materialOverride = 1;
    }
    static_cast<RYMTL**>(inst->materialTable)[m->material] = m->replacement;
    static_cast<RYMTL**>(inst->materialTable2)[m->material] = m->replacement2;
}

// The instance takes the visible layers before it is posed; its triggers
// may change them, and the caller keeps what they leave.
uint32_t Character_PoseInstance(CharacterInstance* c, const float* world, float (*locators)[16], uint32_t layers)
{
    CharInst* inst = c->animation.instance;
    if (!inst)
        return layers;
    inst->layerMask = layers;
    CharInst_PoseAt(inst, world, locators, int32_t(layers));
    return inst->layerMask;
}

int32_t Character_CanCrossDoors(const CharacterInstance* c)
{
    const DoorCrosser k = DoorView(c);
    return Character_MayUseDoors(&k);
}

// A door that refuses the character puts it back where it was and pushes it away.
void Character_TestDoorNetwork(CharacterInstance* c)
{
    GizmoDoorManager* doors = GizmoDoor_Manager(gCurrentWorld);
    if (!doors)
        return;
    DoorCrosser k = DoorView(c);
    Character_CheckDoors(doors, &k);
    if (k.putBack)
        Character_SetPosition(c, k.lastPosition);
    c->push[0] = k.pushVelocity[0];
    c->push[2] = k.pushVelocity[2];
}

// The script of the given name, started in its own start state.
void Character_AssignScript(CharacterInstance* c, const char* script)
{
    AIScript_Assign(gCurrentWorld ? gCurrentWorld->aiData : nullptr, nullptr, c->ai.creature.scriptInstance, nullptr,
                    script, nullptr, 0, nullptr, nullptr);
}

// The item is taken out and held; it is not a default item.
void Character_GiveItemOfType(CharacterInstance* c, void* type)
{
    ItemType* t = static_cast<ItemType*>(type);
    GizItem* item = t ? GizItem_CreateFromType(gCurrentWorld, t, 0, 0, nullptr) : nullptr;
    if (item)
        Character_AddItem(c, item, 1, 1, 0, t->lifetime, 1);
}

CharacterServices CharacterServices_Defaults()
{
    CharacterServices s;
    // The game installs no start point for the level change: the first camera
    // target starts the next level where the level start places it.
    s.levelChangeStartPoint = nullptr;
    return s;
}

CharacterServices gCharacterServices = CharacterServices_Defaults();
