/*
 * Answers questions other systems ask about a character and makes the small state changes tied to
 * them. Much of the input is shared state: the player slots, the character pool, the named type
 * table, and hooks or indices whose null or -1 start value switches their feature off. Layer
 * queries can change the character as well as return a mask, and may spread that mask over the
 * instances sharing its definition. Body holding works through a timer on the character, a
 * published state word and an optional hand-over to a vehicle. Null characters are accepted by the
 * functions that take one.
 */
#include "game/characters/CharacterQueries.h"

#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterHits.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterServices.h"
#include "game/characters/Players.h"
#include "game/levels/Terrain.h"
#include "game/actions/FixedActionIds.h"
#include "game/basics/GameAngles.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/chartypes/CharRecords.h"
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "gameapi/charsys/CharInst.h"
#include "game/characters/CharacterDeath.h"
#include "game/pickups/PickupsInstall.h"
#include "physics/Entity.h"
#include "physics/KineCharacterApi.h"

int16_t gNamedTypes[kNamedTypeCount];
namespace {
// Unset names are -1 until the type defaults fill them.
const bool gNamedTypesUnset = [] {
    // Plain zero initialisation would not do here, because 0 would pass the -1 test in IsNamed and
    // match type id 0. The loop therefore runs as a side effect of initialising the constant.
    for (int16_t& t : gNamedTypes)
        t = -1;
    return true;
}();
} // namespace
int32_t gWeaponBoostExtra = -1;
uint32_t gLayerHookWord = 0;
uint8_t (*gSpecialMoveLayer)(const CharacterInstance*) = nullptr;
int32_t gSinglePlayer = 1;
int32_t gBodyStateWord = 0;
int32_t (*gVehicleRiderUsesBodyStep)(const CharacterInstance*) = nullptr;
void (*gVehicleSetBodyHold)(CharacterInstance*, int32_t) = nullptr;

namespace {

constexpr uint32_t kHideableLayers = (1u << 7) | (1u << 8) | (1u << 13) | (1u << 14) | (1u << 15) | (1u << 16) |
                                     (1u << 17) | (1u << 18) | (1u << 19) | (1u << 20) | (1u << 26) | (1u << 27);
constexpr uint32_t kLayersHidden = 0x200u; // bit 9 of +4564
constexpr uint32_t kLayerMarker = 1u << 30;

// The -1 test keeps a character whose type id is itself -1 from matching a name that is still
// unset.
bool IsNamed(int32_t typeId, int32_t n) { return NamedType(n) != -1 && typeId == NamedType(n); }

// Shifting a 32-bit value by 32 or more is undefined, so a layer byte such as 255 yields no bit at
// all.
uint32_t LayerBit(uint8_t layer) { return layer < 32 ? 1u << layer : 0u; }

} // namespace

// Names count from 1: n = 1 reads entry 0 and n = 105 reads entry 104, while 0 or 106 gives -1.
int32_t NamedType(int32_t n) { return n >= 1 && n <= kNamedTypeCount ? gNamedTypes[n - 1] : -1; }

int32_t Player_GetIndex(const CharacterInstance* c)
{
    for (int32_t i = 0; i < kMaxPlayers; ++i)
        if (PlayerSlots[i] == c)
            return i;
    return -1;
}

CharacterInstance* Player_GetPartner(const CharacterInstance* c)
{
    if (!c)
        return nullptr;
    // Partners exist just between the first two slots, so 1 - i turns 0 into 1 and 1 into 0. A
    // character in a later slot has no partner.
    for (int32_t i = 0; i < 2; ++i) {
        if (PlayerSlots[i] != c)
            continue;
        CharacterInstance* other = PlayerSlots[1 - i];
        // An occupied partner slot still counts as no partner unless its character is player
        // controlled.
        return !other || (other->stateFlags & kCharPlayerControlled) ? other : nullptr;
    }
    return nullptr;
}

CharacterInstance* Character_SetGrounded(CharacterInstance* c, int32_t grounded)
{
    if (!c)
        return nullptr;
    // Bit 0x40 means not grounded. Setting it also stops vertical motion, while clearing it leaves
    // the velocity alone.
    if (!grounded) {
        c->flags4536 |= 0x40u;
        c->velocity[1] = 0.0f;
    } else {
        c->flags4536 &= ~0x40u;
    }
    return c;
}

int32_t Character_IsBoosted(const CharacterInstance* c)
{
    if (gWeaponBoostExtra >= 0 && Extras_RowIsOn(gWeaponBoostExtra))
        return 1;
    return c && c->typeBlock.protectionTime > 0.0f ? 1 : 0;
}

float Sin16(uint32_t angle) { return Angle_Sin16(angle); }

void Characters_SetBodyFlag5()
{
    for (int32_t i = 0; i < gCharacterCount && gCharacterInstances; ++i)
        Character_SetBodyLayerBit(&gCharacterInstances[i], 5);
}

void Character_SetBodyLayerBit(CharacterInstance* c, int32_t bit)
{
    if (!c || !c->body || bit < 0 || bit > 15)
        return;
    // The mask field is 16 bits wide, hence the 0 to 15 limit. A bit that is already set returns
    // early, which spares the broad-phase refresh; otherwise the refresh follows the change, and
    // only for a body that is in a scene.
    const uint16_t b = static_cast<uint16_t>(1u << bit);
    if (c->body->ignoreLayers & b)
        return;
    c->body->ignoreLayers |= b;
    if (c->body->scene)
        Entity::RefreshBroadPhase(c->body);
}

void Character_SetDefinitionLayers(const CharacterInstance* c, uint32_t mask)
{
    if (!c)
        return;
    const CharDefinition* d = c->record ? c->record->definition : nullptr;
    if (!d) {
        if (c->animation.instance)
            c->animation.instance->layerMask = mask;
        return;
    }
    // Instances are matched by definition pointer, so different records sharing one definition all
    // change together.
    for (int32_t i = 0; gCharacterInstances && i < gCharacterCount; ++i) {
        const CharacterInstance& o = gCharacterInstances[i];
        if (o.animation.instance && o.record && o.record->definition == d)
            o.animation.instance->layerMask = mask;
    }
    if (c->animation.instance)
        c->animation.instance->layerMask = mask; // a character outside the pool
}

uint32_t Character_GetVisibleLayers(uint32_t mask, CharacterInstance* c)
{
    if (!c)
        return mask;
    const CharacterParams* p = c->entry ? c->entry->params : nullptr;
    if (gCharacterServices.layerHook && !IsNamed(c->typeId, 23) && !IsNamed(c->typeId, 24)) {
        const bool typeHides = (c->entry && c->entry->modelCharacter != 0xFFFF) || IsNamed(c->typeId, 9);
        const bool eligible = typeHides && c->typeBlock.layerOverride == 0.0f;
        // While the hook answers nonzero, the layers are stripped and remembered in hiddenLayers;
        // when it answers zero they are added back. With layerMask and mask both 0x183 and nothing
        // removed before, hide is 0x180 (bits 7 and 8) and the result is 0x40000003, the marker
        // being bit 30. The later restore ORs 0x180 back in.
        if (gCharacterServices.layerHook(gLayerHookWord)) {
            if (eligible) {
                const uint32_t hide = c->layerMask & kHideableLayers;
                c->removedLayers |= hide;
                c->hiddenLayers |= hide;
                mask &= ~hide;
                mask = (mask & ~c->removedLayers) | kLayerMarker;
                // The flag records which state was last pushed to the definition, so the pool walk
                // happens on a change of state and not on each query.
                if (!(c->flags4564 & kLayersHidden)) {
                    c->flags4564 |= kLayersHidden;
                    Character_SetDefinitionLayers(c, mask);
                }
            }
        } else if (eligible) {
            mask |= c->hiddenLayers;
            c->removedLayers |= kLayerMarker;
            if (c->flags4564 & kLayersHidden) {
                c->flags4564 &= ~kLayersHidden;
                Character_SetDefinitionLayers(c, mask);
            }
        }
    }
    const CharVariation* v = c->typeBlock.variation;
    if (v && ((v->named >> 8) & 0x2u) && p)
        mask &= ~LayerBit(p->capeLayer);
    const int16_t id = c->typeBlock.action.id;
    const bool riding = (c->riding & 1) != 0;
    const bool shuffle = FixedAction_Is(id, gFixedActions.wallShuffle);
    // This reduces to two cases: a wall shuffle hides the backpack layers whether riding or not,
    // and being taken over hides them only while riding.
    if (p && ((riding && (shuffle || FixedAction_Is(id, gFixedActions.beenTakenOver))) || (!riding && shuffle)))
        mask &= ~(LayerBit(p->backpackLayers[0]) | LayerBit(p->backpackLayers[1]));
    // Added last, so a special move can bring back a layer that a step above removed.
    if (Character_InSpecialMove(c) && gSpecialMoveLayer)
        mask |= gSpecialMoveLayer(c);
    return mask;
}

int32_t Character_CheckSurfaceKill(CharacterInstance* c, int32_t surfaceType, const float* contact)
{
    if (!c || gBuilderMode == 1 || surfaceType < 0 || surfaceType >= kTerrainCount)
        return 0;
    const uint32_t f = gTerrain[surfaceType].flags;
    const bool outsideSafe = false; // the level gives no safe volume: every place is inside it
    const uint32_t classFlags = c->entry ? c->entry->kindFlags : 0;
    const bool ghost = (c->sideFlags & 0x20000u) != 0;
    const bool isPlayer = (c->stateFlags & kCharPlayerControlled) != 0;
    // Bit 0x1 kills unconditionally and 0x20 spares a character with a mover. Bit 0x4000 spares
    // kind flag 0x10 and side flag 0x20000. Bit 0x8000 kills non-players on touch, but a player
    // only when the contact's y is above 0, so a null contact spares the player.
    bool kills = (f & 0x1u) || ((f & 0x20u) && !c->mover) || outsideSafe ||
                 ((f & 0x4000u) && !(classFlags & 0x10u) && !ghost) ||
                 ((f & 0x8000u) && (!isPlayer || (contact && contact[1] > 0.0f)));
    const CharacterParams* p = c->entry ? c->entry->params : nullptr;
    // Protection depends on the character's own terrain value, not on surfaceType, and cancels
    // every reason found above.
    if (c->terrain == 6 && p && (p->flags & kParamsHazardProtection))
        kills = false;
    if (!kills)
        return 0;
    if (Character_IsPlayerControlled(c) && gSinglePlayer)
        Pickups_SpillStuds(c, 1);
    // Flag 0x2000 turns the death into a respawn. Otherwise a controller dies first, then the
    // character, unless the controller is in the mind control action. The result is 1 on both
    // routes.
    if (c->flags4564 & 0x2000u) {
        Character_RespawnAtSafePosition(c);
    } else {
        CharacterInstance* ctl = c->typeBlock.controller;
        if (ctl && !FixedAction_Is(ctl->typeBlock.action.id, gFixedActions.mindControl))
            Character_Killed(ctl, 3, nullptr, 0, 1, 0.0f, 0);
        Character_Killed(c, 3, nullptr, 0, 1, 0.0f, 0);
    }
    return 1;
}

int32_t Characters_StartUpStep() { return 0; }

void Character_HoldBody(CharacterInstance* c)
{
    if (!c)
        return;
    // When the vehicle takes over, the hold timer is left as it was and the body is not woken
    // here.
    if ((c->stateFlags & 0x100000u) && gVehicleRiderUsesBodyStep && gVehicleRiderUsesBodyStep(c)) {
        if (gVehicleSetBodyHold)
            gVehicleSetBodyHold(c, 0);
        gBodyStateWord = 8;
        return;
    }
    float& timer = c->holdTimer;
    if (FixedAction_Is(c->typeBlock.action.id, gFixedActions.holdBody)) {
        timer = 1.0f;
    } else if (timer <= 0.0f) {
        return;
    } else if (timer <= 1.0f) {
        // At 1 or below the hold lasts as long as the body stays awake: an awake body sets the
        // timer back to 1, and a sleeping one ends the hold. A timer above 1 skips this test and
        // the body is woken regardless.
        if (!PhysicsBody_IsAwake(c->body)) {
            timer = 0.0f;
            gBodyStateWord = 0;
            return;
        }
        timer = 1.0f;
    }
    PhysicsBody_SetAwake(c->body, 1);
    gBodyStateWord = 2;
}

void Character_HoldBodyFor(CharacterInstance* c, float seconds)
{
    if (!c)
        return;
    // The longer hold wins: with 3 seconds left, a request for 2 changes nothing.
    if (c->holdTimer < seconds)
        c->holdTimer = seconds;
    // The body is woken before the hold step, which would otherwise drop a timer of 1 or less on
    // finding it asleep.
    PhysicsBody_SetAwake(c->body, 1);
    Character_HoldBody(c);
}

void Character_SetAirborne(CharacterInstance* c, float seconds) { Character_HoldBodyFor(c, seconds); }

bool Game_InFlyingVehicleArea()
{
    constexpr uint32_t kAreaFlyingVehicles = 1u << 19;
    if (!gVehicleAreaFlag || !gAreas || gCurrentAreaIndex < 0 || gCurrentAreaIndex >= gAreaCount)
        return false;
    return (gAreas[gCurrentAreaIndex].flags & kAreaFlyingVehicles) != 0;
}

namespace {

constexpr float kNoHoverOverride = 1.0e9f;
constexpr uint32_t kNotPushedApart = 1u << 5; // +3800


// 1 inside the sum of the radii, falling to 0 at three times it.
float Closeness(const CharacterInstance* a, const CharacterInstance* b)
{
    // Works on squared distances, so no root is needed and the fall-off is linear in the square.
    // With radii summing to 2, r2 is 4 and the outer limit 36; a squared distance of 20 gives 1 -
    // 16/32 = 0.5. Zero radii give 0 without dividing.
    const float r = a->halfWidth + b->halfWidth;
    float d2 = 0.0f;
    for (int32_t i = 0; i < 3; ++i)
        d2 += (a->position[i] - b->position[i]) * (a->position[i] - b->position[i]);
    const float r2 = r * r;
    if (d2 < r2)
        return 1.0f;
    if (d2 < 9.0f * r2)
        return 1.0f - (d2 - r2) / (9.0f * r2 - r2);
    return 0.0f;
}

} // namespace

float Character_GetHoverHeight(const CharacterInstance* c, float* shift)
{
    if (shift)
        *shift = 0.0f;
    if (!c)
        return 0.0f;
    const float h = c->liftOverride == kNoHoverOverride ? c->hoverHeight : c->liftOverride;
    const CharacterInstance* first = PlayerSlots[0];
    const CharacterInstance* second = PlayerSlots[1];
    // Both slots must be filled, and the flag on either focused character cancels the push for
    // both players.
    const bool apart = Game_InFlyingVehicleArea() && first && second &&
                       !(PlayerFocus1 && (PlayerFocus1->typeBlock.flags3800 & kNotPushedApart)) &&
                       !(PlayerFocus2 && (PlayerFocus2->typeBlock.flags3800 & kNotPushedApart));
    if (!apart || (c != first && c != second))
        return h;
    const float s = 0.6f * (first->halfHeight + second->halfHeight) * Closeness(first, second);
    if (c == first) {
        if (shift)
            *shift = s;
        return h + s;
    }
    if (shift)
        *shift = -s;
    // The result is the larger of h - s and s, which keeps the lower character from sinking too
    // far. With s = 1.2, a height of 5 gives 3.8, but a height of 2 gives 1.2 instead of 0.8. The
    // reported shift stays -1.2 in both cases.
    float lowered = h - s;
    if (s > lowered)
        lowered += s - lowered;
    return lowered;
}

float Character_GetReferenceSpeed(const CharacterInstance* c)
{
    constexpr int32_t kReferenceAnimation = 248;
    if (!c)
        return 0.0f;
    const float z = c->record ? CharDef_GetAnimZSpeed(c->record, kReferenceAnimation) : 0.0f;
    if (z > 0.0f)
        return z;
    const CharacterParams* p = c->entry ? c->entry->params : nullptr;
    return p ? p->runSpeed * (2.0f / 3.0f) : 0.0f;
}

int32_t Character_IsUsingObject(const CharacterInstance* character, int32_t objectIndex)
{
    // Without this test an action id of -1 would equal the unset use-object id and count as using
    // the object.
    if (gFixedActions.useObject == -1 || !character)
        return 0;
    const CharActionBlock& action = character->typeBlock.action;
    return action.id == gFixedActions.useObject &&
                   static_cast<int16_t>(action.usedObject) == static_cast<int16_t>(objectIndex)
               ? 1
               : 0;
}
