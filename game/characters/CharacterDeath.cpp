#include "game/characters/CharacterDeath.h"
#include "game/characters/CharacterTempChange.h"

#include "game/actions/ActionIds.h"
#include "game/aiscript/AICharacterPass.h"
#include "game/actions/Bolts.h"
#include "game/camera/CharacterCamera.h"
#include "game/camera/GameCamera.h"
#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterCreate.h"
#include "game/characters/CharacterHits.h"
#include "game/spells/SpellCharacterLink.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterRelease.h"
#include "game/characters/CharacterSounds.h"
#include "game/characters/HitPoints.h"
#include "game/characters/Players.h"
#include "game/gizmos/GizmoObstacle.h"
#include "game/pickups/GizmoPickup.h"
#include "game/pickups/StudValues.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/characters/ActionBlock.h"
#include "game/actions/FixedActionIds.h"
#include "game/hud/Hints.h"
#include "game/items/GizItem.h"
#include "game/items/ItemTypes.h"
#include "game/items/ItemUse.h"
#include "game/characters/GroundProbe.h"
#include "game/app/PlayModes.h"
#include "game/vehicles/VehicleDamage.h"
#include "game/vehicles/VehicleManager.h"
#include "game/sound/GameSfx.h"
#include "game/characters/BreakUpPieces.h"
#include "game/levels/EffectSlots.h"

#include "gameapi/charsys/CharInstance.h"

#include <cstring>

int32_t gSkipDeathEffects = 0;
int32_t gResetCameraOnDeath = 0;
float gFightTimer = 0.0f;
int32_t gPlayerDeathCount[2] = {};

namespace {

// Whether a live character other than the one dying stands on the carrier.
bool OtherRider(const CharacterInstance* carrier, const CharacterInstance* dying)
{
    for (int32_t i = 0; i < gCharacterCount && gCharacterInstances; ++i) {
        const CharacterInstance& o = gCharacterInstances[i];
        if (&o != dying && o.typeBlock.standOn == carrier && (o.stateFlags & kCharInUse))
            return true;
    }
    return false;
}

constexpr uint8_t kDying = 3;
constexpr uint32_t kWeaponOutMemory = 1u << 21; // +3800 bit 21

// An item of the type is made at the ground below the point and sent home.
void DropItemBelow(int32_t itemType, const float* position)
{
    ItemType* type = ItemType_GetByIndex(gCurrentWorld, itemType);
    if (!type || !position)
        return;
    float at[3] = {position[0], position[1], position[2]};
    const float ground = Character_GetGroundHeight(nullptr, at, 0.2f, 0xFF);
    if (ground != kNoGroundHeight)
        at[1] = ground;
    if (GizItem* item = GizItem_CreateFromType(gCurrentWorld, type, 0, 1, at)) {
        GizItem::SetHomePosition(item, at);
        GizItem::ReturnHome(item);
    }
}

uint8_t LifeState(const CharacterInstance* c)
{
    return static_cast<uint8_t>(c->stateFlags >> 24);
}

void SetLifeState(CharacterInstance* c, uint8_t state)
{
    c->stateFlags = (c->stateFlags & 0x00FFFFFFu) | (static_cast<uint32_t>(state) << 24);
}

bool Live(const CharacterInstance* c)
{
    return c && (c->stateFlags & kCharStateMask) == kCharStateMask && LifeState(c) == 0;
}

// A new leader: another in-use active member, from the end for formations with flag 4.
void HandOverLeadership(CharacterFormation* f, CharacterInstance* dead)
{
    for (CharacterInstance*& m : f->members)
        if (m == dead || (m && (m->stateFlags & kCharStateMask) != kCharStateMask))
            m = nullptr;
    if (f->leader != dead)
        return;
    f->leader = nullptr;
    if (f->flags & 4) {
        for (int32_t i = 31; i >= 0 && !f->leader; --i)
            if (Live(f->members[i]))
                f->leader = f->members[i];
    } else {
        for (int32_t i = 0; i < 32 && !f->leader; ++i)
            if (Live(f->members[i]))
                f->leader = f->members[i];
    }
}

} // namespace

void Character_BreakIntoPieces(CharacterInstance* c, int32_t onlyLayer, int32_t skipLayer, int32_t partFlag,
                               float launch, int32_t, const uint16_t*, float)
{
    if (!c || !(c->stateFlags & kCharActive))
        return;
    if (c->entry && c->entry->params && (c->entry->params->traits & kTypeGhost))
        return;
    if (Character_TestStateBit20(c)) {
        Vehicles_EmitDamageBurstFor(gVehicleManager, c);
        GameSfx_Play(120, c->centre, 0u);
        return;
    }
    // The piece spawner adds a single layer's extra lift itself.
    Character_SpawnPieces(c, onlyLayer, skipLayer, partFlag ? 1 : 0, launch, 0, nullptr, 0.0f, 0);
}

int16_t gRevivableCharacterIds[2] = {-1, -1};

namespace {
// The list entry's class flags: the explosive category (byte 19 bit 2) and the vehicle one (byte 17 bit 5).
constexpr uint32_t kExplosiveCategory = 1u << 26;
constexpr uint32_t kVehicleCategory = 1u << 13;
} // namespace

namespace {

// Whether the death brings the character back: a revivable type in a level
// with revival; else one its creature spawner placed, unless a player killed
// a rewarding one (the player is paid instead), or one with a placement
// object. The spawner's item is dropped either way.
bool MarkedForRevival(CharacterInstance* c, CharacterInstance* attacker)
{
    const LevelRecord* level = gCurrentWorld ? gCurrentWorld->level : nullptr;
    if (level && (level->flags2 & 0x2))
        return c->typeId >= 0 && (c->typeId == gRevivableCharacterIds[0] || c->typeId == gRevivableCharacterIds[1]);
    const auto* spawner = dynamic_cast<const GizmoObstacle*>(c->placingGizmo);
    if (!spawner || spawner->kind != 10)
        return false;
    bool revive = false;
    if (spawner->kind10Bytes[2]) {
        const bool byPlayer = attacker && (attacker == PlayerSlots[0] || attacker == PlayerSlots[1]);
        // The killer is paid its studs at the creature's top.
        if (byPlayer)
            Pickups_SpawnValue(10000, 0, 0, c->topPoint, nullptr, attacker->playerIndex, 1.0f, kPickupNoGround, nullptr,
                               0, 0);
        revive = !byPlayer;
    }
    if (c->placementObject)
        revive = true;
    if (spawner->itemTypeId >= 0)
        DropItemBelow(spawner->itemTypeId, c->safePosition);
    return revive;
}

} // namespace

int32_t Character_Killed(CharacterInstance* c, int32_t, CharacterInstance* attacker, int32_t pieces, int32_t piecesFlag,
                         float launch, int32_t retainItems)
{
    // The one-shot switches last for this death only.
    const int32_t skipEffects = gSkipDeathEffects;
    const int32_t resetCamera = gResetCameraOnDeath;
    gSkipDeathEffects = 0;
    gResetCameraOnDeath = 0;
    Bolts_ClearTarget(c);
    // The body breaks into pieces when asked, with its pair partner.
    if (pieces) {
        Character_BreakIntoPieces(c, -1, -1, piecesFlag, launch, 0, nullptr, 0.0f);
        if (c->pairPartner)
            Character_BreakIntoPieces(c->pairPartner, -1, -1, piecesFlag, launch, 0, nullptr, 0.0f);
    }
    c->flags4564 &= ~0x8u;
    // A colour change running ends with the death: the model shows its own layers again.
    if (c->typeBlock.layerOverride > 0.0f || c->colourChangeTime > 0.0f) {
        c->addedLayers = c->hiddenLayers;
        c->removedLayers = 0;
        c->typeBlock.layerOverride = 0.0f;
        CharInst_Reset(c->animation.instance);
    }
    c->handThing = 0;
    const bool player = c->playerIndex >= 0;
    // A player's death counts; a pending temporary character change ends.
    if (player) {
        ++gPlayerDeathCount[0];
        ++gPlayerDeathCount[1];
    }
    Character_EndTempChange(c, 2);
    // The death's sound, rumble and blasts, unless this death skips them.
    if (!skipEffects) {
        if (!FixedAction_Is(c->typeBlock.action.id, gFixedActions.doomed))
            Character_PlayDeathSfx(c);
        if (player)
            Character_RumbleStrength(c, 1.0f);
        // An explosive type blows up; a vehicle's blasts fly on with half
        // its speed. No type of this game moves as a wheeled robot, whose
        // blasts would be another pair.
        if (c->entry && (c->entry->kindFlags & kExplosiveCategory)) {
            static const char* const kBlasts[] = {"ExplodeOrange_2A", "ExplodeOrange_2B", "ExplodeOrange_2C"};
            const float half[3] = {c->velocity[0] * 0.5f, c->velocity[1] * 0.5f, c->velocity[2] * 0.5f};
            const bool vehicle = (c->entry->kindFlags & kVehicleCategory) != 0;
            for (const char* name : kBlasts) {
                if (vehicle)
                    Effect_EmitBurst(Effect_FindParticleType(name), c->centre, 1, half);
                else
                    Effect_Spawn(Effect_FindParticleType(name), c->centre, 0);
            }
        }
    }
    // Whether it is marked for revival.
    const bool revive = MarkedForRevival(c, attacker);
    // Motion stops.
    if (FixedAction_Is(c->typeBlock.action.id, gFixedActions.doomed))
        Character_SetAction(&c->typeBlock.action, -1);
    if (c->entry && (c->entry->kindFlags & kVehicleCategory)) {
        for (float& v : c->velocity)
            v *= 0.5f;
        if (!player && Character_TestStateBit20(c))
            Hint_MarkSeen(52);
    } else {
        c->velocity[0] = 0.0f;
        c->velocity[2] = 0.0f;
    }
    // A computer-driven character drops what it carries.
    if (!player && !retainItems) {
        Character_DropItemsOnHit(c, 3);
        Character_ClearItems(c);
    }
    // Dying, with every point gone.
    SetLifeState(c, kDying);
    Character_LoseHitPoints(c, c->hitPoints);
    c->hitPoints = 0;
    // Whether the weapon was out is remembered across the death, outside free play.
    if (!gPlayState.freePlay) {
        if (FixedAction_Is(c->typeBlock.action.id, gFixedActions.weaponOut))
            c->typeBlock.flags3800 |= kWeaponOutMemory;
        else if (FixedAction_Is(c->typeBlock.action.id, gFixedActions.weaponIn))
            c->typeBlock.flags3800 &= ~kWeaponOutMemory;
    }
    // It lets go of the gizmos and its action's state; the camera resets when asked.
    Character_DetachFromGizmos(c, 0);
    Character_ResetActionState(c);
    c->flags4544 &= ~0x80000u;
    // The camera the character is seen through.
    if (resetCamera)
        if (GameCamera* camera = GameCam_ForCharacter(c))
            GameCam_Reset(camera);
    // A player's studs burst one by one; it goes back to its respawn point.
    if (player) {
        if (c->studContainer) {
            for (int32_t i = 0; i < c->studContainer->studs; ++i)
                Effect_EmitBurst(Effect_FindParticleType("PhotonExplode"), c->centre, 30, nullptr);
            c->studContainer->studs = 0;
        }
        const CharacterInstance* carrier = (c->sideFlags & kCharInert) ? nullptr : c->typeBlock.standOn;
        if (carrier && OtherRider(carrier, c))
            carrier = nullptr;
        std::memcpy(c->position, carrier ? carrier->position : c->typeBlock.respawnPoint, sizeof c->position);
        std::memcpy(c->previousPosition, c->position, sizeof c->position);
        std::memcpy(c->savedPosition, c->position, sizeof c->position);
    }
    // The fade of the dead-character pass.
    c->fadeTime = 0.0f;
    c->deathTimer = 0.0f;
    c->typeBlock.preRotation[0] = 0;
    // Its scripts hear of the death.
    AIGame_CharacterMessage(c, "BeenKilled");
    // The formation loses the member and perhaps its leader.
    if (c->formation)
        HandOverLeadership(c->formation, c);
    // It targets nothing and nothing is engaged; a player's fight lingers a while.
    c->ai.previousNearest = nullptr;
    c->ai.nearest = nullptr;
    c->ai.nearestDistance = 1.0e9f;
    c->ai.nextTarget = nullptr;
    c->ai.nextTargetDistance = 1.0e9f;
    c->hostilityMask = 0;
    c->engagedMask = 0;
    if (player && c->ai.target)
        gFightTimer = 2.5f;
    c->ai.target = nullptr;
    // The game's own death hook: nothing in the game installs one, so none is called.
    // Others let go of it; a magic push on it ends.
    if (CharacterInstance* all = gCharacterInstances)
        for (int32_t i = 0; i < gCharacterCount; ++i) {
            CharacterInstance& o = all[i];
            if (&o == c)
                continue;
            if ((o.stateFlags & kCharStateMask) == kCharStateMask && o.typeBlock.action.id == kActionMagicPush &&
                o.magicPushTarget == c)
                Character_EndSpellAction(SpellCharacter_Find(&o));
            if (o.typeBlock.action.target == c)
                o.typeBlock.action.target = nullptr;
            if (o.magicPushTarget == c)
                o.magicPushTarget = nullptr;
        }
    // A character that comes back waits a second in the dead pass, with a fresh body.
    if (revive && !player) {
        c->deadTime = 1.0f;
        Character_CreatePhysicsBody(c);
        c->ai.aiState = 1;
        c->ai.delayTimer = 1.0f;
    }
    // A computer-driven character's stud container goes. The game keeps no player trail emitters in its
    // vehicle areas, so a player's death there has none to release.
    if (!player && c->studContainer)
        c->studContainer = nullptr;
    return 1;
}

int32_t Character_KillUnlessProtected(CharacterInstance* c, int32_t kind, CharacterInstance* attacker, int32_t force,
                                      int32_t pieces, int32_t piecesFlag, float launch)
{
    if (!c || LifeState(c) != 0)
        return 0;
    if (force)
        c->protectionTimer = 0.0f;
    else if (c->protectionTimer > 0.0f)
        return 0;
    if (c->playerIndex >= 0)
        if (GameCamera* camera = GameCam_ForCharacter(c))
            GameCam_JoltSmall(camera);
    return Character_Killed(c, kind, attacker, pieces, piecesFlag, launch, 0);
}
