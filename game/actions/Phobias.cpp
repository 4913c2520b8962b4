/*
 * Puts a character into a fear action while something it fears is close, and takes it out again.
 * Phobia_GatherSources scans the character pool into gPhobiaLists; Phobia_Update and Phobia_IsSafe
 * read those lists, so the scan has to come first and be repeated as characters move.
 * Phobia_Update looks for a cause in the terrain volume, then among the gathered sources, and
 * starts, keeps or ends the action accordingly. The cause is stored in the action's bytes[0] and
 * steers the choice of animation, which in turn decides whether Phobia_Move moves the character.
 * Phobias_ResolveIds must have filled the ids before any of this.
 */
#include "game/actions/Phobias.h"

#include "game/actions/ActionTypes.h"
#include "game/actions/SpecialMoves.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterRelease.h"
#include "game/sound/GameSfx.h"
#include "game/chartypes/CharRecords.h"
#include "game/levels/Terrain.h"
#include "game/characters/ActionBlock.h"
#include "game/characters/AnimationNames.h"
#include "game/items/ItemSlots.h"
#include "game/extras/Extras.h"
#include "game/hud/Hints.h"
#include "game/actions/FixedActionIds.h"
#include "game/basics/GameAngles.h"
#include "game/basics/GameMaths.h"
#include "ry2api/rycore/rystring.h"

#include <cmath>
#include <strings.h>
#include <initializer_list>

uint8_t gPhobiaFourthBit = 0;
PhobiaLists gPhobiaLists;
PhobiaIds gPhobiaIds;
PhobiaServices gPhobiaServices;

namespace {
// The four creatures behind the phobia volumes, in row order 13, 14, 15, 12.
constexpr PhobiaName kFourNames[] = {
    {"Spider", "spiders", 13}, {"Snake", "snakes", 14}, {"Rat", "rats", 15}, {"Bat", "bats", 12}, {nullptr, nullptr, -1}};
// Holds just the end marker, so a lookup stops at once and returns 0.
constexpr PhobiaName kNoNames[] = {{nullptr, nullptr, -1}};
const PhobiaName* gIndex = nullptr;

PhobiaServices& S() { return gPhobiaServices; }
CharActionBlock& Action(CharacterInstance* c) { return c->typeBlock.action; }
// An unresolved id and a character without an action are both -1; without the first test they
// would count as a match.
bool In(const CharacterInstance* c, int16_t id) { return id != -1 && c->typeBlock.action.id == id; }
int16_t PhobiaId() { return gSpecialMoveActions.phobia; }
int16_t Phobia2Id() { return gSpecialMoveActions.phobia2; }

// A row outside the table gives 0, which matches no mask, so callers needn't check the range.
uint8_t RowBit(int32_t row) { return row >= 0 && row < kLayerCount ? gLayers[row].phobiaBits : 0; }

struct Fear {
    uint8_t fear = 0, source = 0;
    float radius = 0.0f;
    int16_t sound = -1;
};
// The type's "phobia" bits are what it fears, its "phobia_area" bits what it
// frightens others with; its "sfx_phobia" sample is the scared sound. No
// keyword gives a fear radius, so a source keeps the floor of 0.75.
constexpr int32_t kScaredSoundSlot = 16;
constexpr uint32_t kSurfacePhobiaKill = 0x80000;
Fear FearOf(const CharacterInstance* c)
{
    Fear f;
    const CharacterParams* p = c && c->entry ? c->entry->params : nullptr;
    if (!p)
        return f;
    f.fear = p->phobia;
    f.source = p->phobiaArea;
    // 0xFFFF marks an empty sample slot; the sound then stays -1 and Phobia_Update plays nothing.
    if (p->sounds && p->sounds[kScaredSoundSlot] != 0xFFFF)
        f.sound = static_cast<int16_t>(p->sounds[kScaredSoundSlot]);
    return f;
}
bool OnPhobiaKillGround(const CharacterInstance* c)
{
    return c->surface < kTerrainCount && (gTerrain[c->surface].flags & kSurfacePhobiaKill) != 0;
}

bool IsPlayer(const CharacterInstance* c) { return c->playerIndex >= 0; }
bool CheatImmune(const CharacterInstance* c) { return IsPlayer(c) && Extras_IsOn("CHEAT_IMMUNETOPHOBIA"); }
void SelectAntiFearItem(CharacterInstance* c) { Character_SelectBestItem(c, kAntiFearAbility, 0, 0, 0, 0, 1); }
// The item-ability and second ability masks.
bool AntiFear(const CharacterInstance* c)
{
    CharacterInstance* m = const_cast<CharacterInstance*>(c);
    return ((Character_GetAbilityMask(m) | Character_GetAltAbilityMask(m)) & kAntiFearAbility) != 0;
}
bool BuilderPlay() { return gBuilderMode == 1; }

// The phobia bit of the volume the character stands in when it fears it; 0 otherwise.
uint32_t TerrainCause(const CharacterInstance* c, const Fear& f)
{
    // No character record keeps a phobia-immune ability byte: only the cheat and builder play make one fearless.
    if (BuilderPlay() || CheatImmune(c))
        return 0;
    if (c->terrain >= kLayerCount)
        return 0;
    const uint8_t p = RowBit(c->terrain);
    // A character that is itself a source of this phobia is not frightened by its volume, even if
    // its fear mask has the bit.
    if (!p || (f.source & p) || !(f.fear & p))
        return 0;
    return p;
}

float Dist2(const float* a, const float* b)
{
    const float d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    return d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
}

// Chooses by the terrain row first, then lets the stored cause override it while a phobia action
// runs. A character frightened by a spider that walks into the row 14 volume therefore keeps the
// spider animations. Row 15 has no animation of its own, and -1 tells SetAnim to leave the current
// one.
int32_t PickAnim(CharacterInstance* c)
{
    const PhobiaIds& ids = gPhobiaIds;
    if (!c->onGround)
        return ids.animFall;
    const bool moving = c->typeBlock.control && c->typeBlock.control->stickMagnitude > 0.0f;
    int32_t anim = -1;
    switch (c->terrain) {
    case 13: anim = moving ? ids.animWalk : ids.animIdle; break;
    case 14: anim = ids.animIdle2; break;
    case 12: anim = moving ? ids.animWalk3 : ids.animIdle3; break;
    default: break;
    }
    if (In(c, PhobiaId()) || In(c, Phobia2Id())) {
        const uint8_t stored = Action(c).bytes[0];
        if (stored & RowBit(13))
            anim = moving ? ids.animWalk : ids.animIdle;
        else if (stored & RowBit(14))
            anim = ids.animIdle2;
        else if (stored & RowBit(12))
            anim = moving ? ids.animWalk3 : ids.animIdle3;
    }
    return anim;
}

void SetAnim(CharacterInstance* c)
{
    const int32_t anim = PickAnim(c);
    if (anim != -1)
        Action(c).animation = static_cast<int16_t>(anim);
}
} // namespace

void PhobiaNames_SetIndex(int32_t index)
{
    gIndex = index == 1 ? kFourNames : kNoNames;
    // Copied once at this call, whereas TypeTable_IdByName reads gLayers at each lookup; the
    // layers need their phobia bits before this runs.
    gPhobiaFourthBit = index == 1 ? RowBit(kFourNames[3].row) : 0;
}

// Returns the phobia bits of the named creature's row, not the row number. An unknown name, a null
// name or an index not yet set gives 0, the empty mask.
uint32_t TypeTable_IdByName(const char* name)
{
    if (!name || !gIndex)
        return 0;
    for (const PhobiaName* n = gIndex; n->name; ++n)
        if (RyStrICmp(n->name, name) == 0)
            return n->row < 0 ? 0u : RowBit(n->row);
    return 0;
}

uint32_t PhobiaMask_Adjust(const CharacterInstance* c, uint32_t mask)
{
    // No character record keeps a protective-object field, so the mask stands.
    (void)c;
    return mask;
}

void Phobias_ResolveIds()
{
    auto anim = [](const char* name) {
        for (int32_t i = 0; i < kAnimationNameCount; ++i)
            if (const char* n = AnimationNames_Name(i); n && strcasecmp(n, name) == 0)
                return i;
        // A name that isn't found becomes -1, which In and SetAnim both treat as nothing to match
        // or set.
        return -1;
    };
    PhobiaIds& ids = gPhobiaIds;
    ids.inPot = static_cast<int16_t>(ActionType_FindByName("InPot"));
    ids.alterEgo = static_cast<int16_t>(ActionType_FindByName("AlterEgo"));
    ids.animIdle = anim("phobia_idle");
    ids.animWalk = anim("phobia_walk");
    ids.animIdle2 = anim("phobia_idle2");
    ids.animIdle3 = anim("phobia_idle3");
    ids.animWalk3 = anim("phobia_walk3");
    ids.animFall = anim("fall");
}

void Phobia_GatherSources()
{
    PhobiaLists& l = gPhobiaLists;
    // Both lists are rebuilt from nothing; characters beyond a list's capacity are left out in
    // pool order.
    l.circleCount = l.sourceCount = 0;
    for (int32_t i = 0; gCharacterInstances && i < gCharacterCount; ++i) {
        CharacterInstance* c = &gCharacterInstances[i];
        // Both low state bits must be set for a character to count, and one in the InPot action
        // neither protects nor frightens.
        if ((c->stateFlags & 3u) != 3u || In(c, gPhobiaIds.inPot))
            continue;
        if (AntiFear(c) && l.circleCount < kPhobiaCircles)
            l.circles[l.circleCount++] = {c->position[0], c->position[1], c->position[2], 1.0f, 1.0f};
        const Fear f = FearOf(c);
        if (!f.source || l.sourceCount >= kPhobiaSources || std::isnan(f.radius))
            continue;
        // With the radius at 0 the floor applies, so the stored square is 0.5625.
        const float r = f.radius >= 0.75f ? f.radius : 0.75f;
        l.sources[l.sourceCount++] = {c->bottomPoint[0], c->bottomPoint[1], c->bottomPoint[2], r, r * r, f.source, c};
    }
}

// Tells whether the position lies in the circle around a character with the anti-fear ability.
// Height is ignored and the edge is outside: with radius 1, offsets of 0.6 and 0.7 give 0.85 and
// are safe, while 1 and 0 are not.
int32_t Phobia_IsSafe(const float* position, CharacterInstance* c)
{
    if (!position || !c)
        return 0;
    if (CheatImmune(c))
        return 1;
    const PhobiaLists& l = gPhobiaLists;
    for (int32_t i = 0; i < l.circleCount; ++i) {
        const float dx = position[0] - l.circles[i].x, dz = position[2] - l.circles[i].z;
        if (!(dx * dx + dz * dz < l.circles[i].radiusSquared))
            continue;
        // Safe here, but a killing phobia ground is worth a hint.
        if (TerrainCause(c, FearOf(c)) && OnPhobiaKillGround(c))
            Hint_MarkSeen(S().phobiaHint);
        return 1;
    }
    return 0;
}

// Works in two stages: find the cause, then act on whether a phobia action is already running.
// Nothing happens until both phobia actions have ids.
void Phobia_Update(CharacterInstance* c)
{
    if (!c || PhobiaId() == -1 || Phobia2Id() == -1)
        return;
    const Fear f = FearOf(c);
    uint32_t fear = PhobiaMask_Adjust(c, f.fear);
    uint32_t cause = TerrainCause(c, f);
    // Terrain takes precedence; the sources are searched only when the volume gives no cause.
    if (!cause) {
        PhobiaLists& l = gPhobiaLists;
        for (int32_t i = 0; i < l.sourceCount; ++i) {
            PhobiaSource& s = l.sources[i];
            CharacterInstance* source = s.character;
            // A creature never fears its own kind.
            if (s.mask & f.source) {
                // This also rules out the sources later in the list, while earlier ones have
                // already been tested.
                fear = 0;
                if (source)
                    source->flags4548 &= ~kCharFrightening;
            } else if (!(fear & s.mask)) {
                if (source)
                    source->flags4548 &= ~kCharFrightening;
            } else if (Dist2(c->centre, &s.x) < s.radiusSquared && s.y - c->topPoint[1] < 0.1f) {
                // Reached when the source's bottom point is within its radius of the character's
                // centre and less than 0.1 above its top point. At the 0.75 radius, a distance of
                // 0.7 passes, as 0.49 is below 0.5625.
                if (source)
                    source->flags4548 |= kCharFrightening;
                // The first source that matches decides the cause; the rest aren't looked at.
                cause = s.mask;
                break;
            }
        }
    }
    CharActionBlock& a = Action(c);
    if (!In(c, PhobiaId()) && !In(c, Phobia2Id())) {
        const FixedActionIds& ids = gFixedActions;
        // The id is checked against -1 before the type lookup, and an action type with flag 0x8000
        // can't be interrupted by fear.
        if (!cause || (a.id != -1 && (ActionType_Get(a.id)->flags & 0x8000u)))
            return;
        for (int16_t id : {ids.doomed, ids.teleport, ids.bigJump, ids.slide, ids.floatAction, gPhobiaIds.alterEgo})
            if (In(c, id))
                return;
        // A character with the ability switches to its item instead of starting the action; the
        // scared sound below follows in both cases.
        if (AntiFear(c)) {
            SelectAntiFearItem(c);
        } else {
            if (Phobia_IsSafe(c->position, c))
                return;
            // The game layer's optional start hook is installed by nothing.
            Character_DetachFromGizmos(c, 0);
            Character_SetAction(&a, PhobiaId());
            // Has to be stored before SetAnim, since PickAnim reads it once the phobia action is
            // set.
            a.bytes[0] = static_cast<uint8_t>(cause);
            SetAnim(c);
        }
        if (f.sound != -1)
            GameSfx_PlaySoundDefault(f.sound, c->centre, 0);
        return;
    }
    // Time is added up only in the second phobia action.
    if (In(c, Phobia2Id()))
        a.value += Game_FrameTime;
    if (AntiFear(c)) {
        Character_SetAction(&a, -1);
        SelectAntiFearItem(c);
        return;
    }
    if (!cause || Phobia_IsSafe(c->position, c)) {
        // The game layer's optional end hook is installed by nothing.
        Character_SetAction(&a, -1);
        return;
    }
    // Picked again on every update, because the stick, the ground contact and the terrain may have
    // changed.
    SetAnim(c);
}

void Phobia_PickAnim(CharacterInstance* c)
{
    if (c)
        SetAnim(c);
}

uint32_t Phobia_ActionMove(CharacterInstance* c, uint16_t, GamePadState*, float, float*)
{
    return Phobia_Move(c) ? 1u : 0u;
}

// Returns 0 and leaves the desired velocity alone when the character stands still in animIdle2,
// otherwise 1 after setting it along the facing direction.
int32_t Phobia_Move(CharacterInstance* c)
{
    if (!c)
        return 0;
    const int32_t anim = Action(c).animation;
    if (anim == gPhobiaIds.animIdle2)
        return 0;
    const float speed = Phobia_MoveSpeed(c, anim);
    c->desiredVelocity[0] = Angle_Sin16(c->facingYaw) * speed;
    c->desiredVelocity[1] = 0.0f;
    // 16384 is a quarter of the 65536 steps in a full turn, so this sine is the cosine of the yaw:
    // a yaw of 0 moves the character along z only.
    c->desiredVelocity[2] = Angle_Sin16(c->facingYaw + 16384u) * speed;
    return 1;
}
