#include "game/actions/ActionAsks.h"
#include "game/actions/ActionSteps.h"

#include "game/actions/ActionTypes.h"
#include "game/characters/HitSteps.h"
#include "game/actions/CharActionHitSteps.h"
#include "game/characters/Riders.h"
#include "game/actions/SpecialMoves.h"
#include "game/characters/AttackTargets.h"
#include "game/aiscript/AIGameTables.h"
#include "game/camera/CharacterCamera.h"
#include "game/characters/AreaPush.h"
#include "game/characters/Players.h"
#include "game/camera/GameCamera.h"
#include "game/characters/CharacterBody.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/characters/CharacterDeath.h"
#include "game/characters/CharacterDraw.h"
#include "game/characters/CharacterHits.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterQueries.h"
#include "game/characters/CharacterRelease.h"
#include "game/characters/CharacterServices.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/characters/CharacterSounds.h"
#include "game/characters/HitPoints.h"
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/items/GizItem.h"
#include "game/items/ItemSlot.h"
#include "game/items/ItemSlots.h"
#include "game/items/ItemTypes.h"
#include "game/items/ItemUse.h"
#include "game/pickups/GizmoPickup.h"
#include "game/pickups/StudValues.h"
#include "game/characters/CharacterCombat.h"
#include "game/basics/GameRandom.h"
#include "gameapi/kine/CollisionQueries.h"
#include "game/basics/GameAngles.h"
#include "game/chartypes/CharText.h"
#include "game/characters/MeleeContact.h"
#include "game/app/GameRules.h"
#include "game/basics/PermBuffer.h"
#include "game/actions/Targets.h"
#include "gameapi/sound/SfxSampleTable.h"
#include "gameapi/sound/SoundInterface.h"

namespace {

void SetHandler(int16_t id, ActionHandler handler)
{
    if (gActionTypes && id >= 0 && id < gActionTypeCount)
        gActionTypes[id].handler = handler;
}

int32_t FindAction(const char* name) { return CharAnim_FindActionByName(name); }

} // namespace

// The permanent load's special-move step: the action ids and handlers, the
// game's defaults for the moves' neighbours, then "chars\specialmoves.txt".
void SpecialMoves_Configure()
{
    SpecialMoveActions_Bind();
    const SpecialMoveActionIds& a = gSpecialMoveActions;
    SetHandler(a.attacker, SpecialMove_AttackerHandler);
    SetHandler(a.victim, SpecialMove_VictimHandler);
    SetHandler(kActionStunned, CharAction_StunnedMove);
    gSpecialMoveFallAnim = FindAction("fall");


    // The neighbours' hooks into the moves.
    if (!gSpecialMoveLayer)
        gSpecialMoveLayer = [](const CharacterInstance* c) { return static_cast<uint8_t>(SpecialMove_AddExtraLayers(c, 0)); };

    SpecialMoves_Load("chars\\specialmoves.txt", PermBuffer_Cursor(), *PermBuffer_End(), nullptr);
}

// A sight ray between the two characters' middles that hits something not of the target.
int32_t SpecialMove_LineBlocked(CharacterInstance* c, CharacterInstance* t)
{
    const float from[3] = {c->position[0], (c->boxMin[1] + c->boxMax[1]) * 0.5f, c->position[2]};
    const float to[3] = {t->position[0], (t->boxMin[1] + t->boxMax[1]) * 0.5f, t->position[2]};
    float hit[3];
    intptr_t object = -1;
    if (!Target_CastSightRay(from, to, hit, &object))
        return 0;
    return !Target_IsWithinRadius(t, hit, to, reinterpret_cast<intptr_t>(t->body), object, t->scaledRadius);
}

// The melee search with the combat settings' two values: range mode 13 with the action button.
CharacterInstance* SpecialMove_MeleeTarget(CharacterInstance* c, int32_t actionPressed)
{
    AttackTargetResult found;
    Character_FindAttackTarget(c, gCombatSettings.tuningFloats[0], gCombatSettings.tuningFloats[1], 0,
                               c->attackMode == 5, &found, actionPressed ? 13u : 1u);
    return found.character;
}

int32_t SpecialMove_PoolSlot(const CharacterInstance* c)
{
    const uintptr_t at = reinterpret_cast<uintptr_t>(c), first = reinterpret_cast<uintptr_t>(gCharacterInstances);
    if (!gCharacterInstances || at < first || (at - first) % sizeof(CharacterInstance))
        return -1;
    const uintptr_t index = (at - first) / sizeof(CharacterInstance);
    return index < uintptr_t(gCharacterCount) ? int32_t(index) : -1;
}

float SpecialMove_AnimZSpeed(const CharacterInstance* c, int32_t a) { return CharDef_GetAnimZSpeed(c->record, a); }

float SpecialMove_AnimKeyFrame(const CharacterInstance* c, int32_t a, int32_t key)
{
    return CharDef_GetAnimKeyFrame(c->record, a, key);
}

int32_t SpecialMove_AnimGameData(const CharacterInstance* c, int32_t a, int8_t* locator)
{
    const GameAnimData* data = CharDef_GetAnimGameData(c->record, a);
    if (!data)
        return int32_t(0);
    *locator = data->punchStreakLocator == 255 ? int8_t(-1) : static_cast<int8_t>(data->punchStreakLocator);
    return int32_t(1);
}

int32_t SpecialMove_BlendingElsewhere(const CharacterInstance* c, int32_t a, int32_t b)
{
    const CharAnimController& k = c->animation;
    return int32_t(CharAnim_IsBlending(nullptr, &k, k.source, k.target) && k.target != a && k.target != b);
}

// A move that has no speed of its own steers at the type's walking speed.
float SpecialMove_DefaultMoveSpeed(const CharacterInstance* c)
{
    return c->entry && c->entry->params ? c->entry->params->walkSpeed : 0.0f;
}

// The item the character holds (its type id, -1 none) and the held items' ability mask.
uint32_t SpecialMove_ItemAbilityMask(const CharacterInstance* c)
{
    return uint32_t(Character_GetAbilityMask(const_cast<CharacterInstance*>(c)));
}

int32_t SpecialMove_Deactivate(CharacterInstance* c, float time, CharacterInstance*)
{
    return Character_StartDeactivated(c, time);
}

void SpecialMove_DetachFromGizmos(CharacterInstance* c) { Character_DetachFromGizmos(c, 0); }

void SpecialMove_DropItem(CharacterInstance* v, const float velocity[3])
{
    if (ItemSlot* held = Character_GetHeldItem(v))
        Character_DropItem(v, held, 1, velocity);
}

void SpecialMove_CameraJolt(CharacterInstance* c) { GameCam_JoltSmall(GameCam_ForCharacter(c)); }

void SpecialMove_CameraBlend(CharacterInstance*) { GameCam_StartBlend(nullptr, 0.5f, 0.0f, 0); }

// At once, or as the base the controller blends into.
void SpecialMove_PlayAnim(CharacterInstance* c, int32_t action, int32_t now)
{
    if (now)
        CharAnim_SetNow(&c->animation, action);
    else
        c->animation.next = static_cast<int16_t>(action);
}

// The current area's boss character is a boss.
int32_t SpecialMove_IsBoss(const CharacterInstance* c)
{
    const AreaRecord* area = gCurrentWorld ? gCurrentWorld->area : nullptr;
    return int32_t(area && area->bossChar >= 0 && c->typeId == area->bossChar);
}

int32_t SpecialMove_HeldItem(const CharacterInstance* c)
{
    const ItemSlot* held = Character_GetHeldItem(const_cast<CharacterInstance*>(c));
    const ItemType* type = held && held->item ? held->item->type : nullptr;
    return type ? int32_t(type->typeId) : -1;
}

// The side-view camera zone the character's player camera stands in.
int32_t SpecialMove_InSideView(const CharacterInstance* c) { return int32_t(Character_InFlaggedZone(c)); }

// Types that keep their facing, and the untargetable types a target search passes over.
int32_t SpecialMove_KeepsFacing(const CharacterInstance* c)
{
    return int32_t(CharText_HasFlag(c->entry, "wall_shuffle_face_wall"));
}

// A victim that pushes players away shoves every player within its radius.
void SpecialMove_PushAway(CharacterInstance* v)
{
    Characters_ApplyAreaEffect(v->position, v->scaledRadius, nullptr, nullptr, nullptr, nullptr, 0, 1.0f,
                               kAreaPushIndexedOnly);
}

int32_t SpecialMove_Untargetable(const CharacterInstance* c)
{
    return int32_t(CharText_HasFlag(c->entry, "untargetable") && !CharText_HasFlag(c->entry, "always_targetable"));
}

// No room beside a held victim: a ray from its collision locator to a point
// 2.5 sizes away, the direction cycling ahead, left and right of the
// attacker's facing on each call; a hit clears the area in front of
// characters and refuses, unless either of the pair is exempt (state bit 20).
int32_t SpecialMove_RoomBlocked(CharacterInstance* a, CharacterInstance* v)
{
    static uint32_t turn = 0;
    const int32_t locator = SpecialMove_GetVictimLocator(v->specialMove.move);
    if (locator < 0 || locator >= 64)
        return int32_t(0);
    static const uint16_t kTurns[3] = {0, 0x4000, 0xC000};
    const uint16_t yaw = static_cast<uint16_t>(a->yaw + kTurns[turn++ % 3u]);
    const float* from = &v->typeBlock.locators[locator][12];
    const float reach = 2.5f * v->scaledRadius;
    float d[3] = {Angle_Sin16(yaw) * reach, 0.0f, Angle_Cos16(yaw) * reach};
    const float front[3] = {from[0] + d[0], from[1], from[2] + d[2]};
    if (!Collision_CastRay(from, d, 0.0f, 1.0f, 0, 0xFF5Fu, 0xFFFFu))
        return int32_t(0);
    Characters_ApplyAreaEffect(front, 10.0f, nullptr, nullptr, nullptr, nullptr, 0, 1.0f, 0);
    constexpr uint32_t kExempt = 1u << 20;
    return int32_t(!((a->stateFlags | v->stateFlags) & kExempt));
}

int32_t SpecialMove_AnimFrame(const CharacterInstance* c, float* frame)
{
    auto* controller = const_cast<CharAnimController*>(&c->animation);
    const float* f = CharAnim_GetFramePtr(controller, c->specialMove.anim, 1, 1);
    if (f)
        *frame = *f;
    return int32_t(f != nullptr);
}

