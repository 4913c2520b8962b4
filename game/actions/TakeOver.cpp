/*
 * Lets a player-controlled character jump onto another character, ride it with its own pad and get
 * off again, and keeps a list of taken mounts that outlives the level. TakeOver_Update drives it
 * per character: it searches for a mount, runs the timed jump, links the pair through
 * Character_SwapControl, then holds the rider on top until the exit button leads to
 * TakeOver_Release. The pair is tied by partner pointers on both characters, which must be empty
 * before a new link is made. TakeOver_Link enters the mount in gKeptTakeOvers, TakeOver_Step
 * refreshes the entries, and KeptTakeOvers_Restore finds, remakes or removes mounts once the
 * current level has been set. The tag range and mode for a level or area are chosen here too.
 */
#include "game/actions/TakeOver.h"
#include "game/actions/SuperCarry.h"
#include "game/characters/SuperCarrying.h"
#include "game/builder/BuilderModes.h"

#include "game/aiscript/AICharacterPass.h"
#include "game/characters/ControlSwap.h"
#include "game/actions/Transformations.h"
#include "game/characters/CharacterQueries.h"
#include "game/vehicles/VehicleRequests.h"
#include "game/characters/CharacterRelease.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/characters/ActionBlock.h"
#include "game/basics/GameMaths.h"
#include "game/controls/GamePads.h"
#include "game/actions/WandLight.h"

#include <algorithm>
#include <cmath>

#include "game/actions/ActionIds.h"
#include "game/actions/ActionSteps.h"
#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterCreate.h"
#include "game/characters/CharacterDeath.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/actions/ActionTypes.h"
#include "game/actions/CharAction.h"
#include "game/actions/CharFacing.h"
#include "game/items/ItemSlots.h"
#include "game/actions/SpecialMoves.h"
#include "game/camera/GameCamera.h"
#include "game/characters/ActionRules.h"
#include "game/app/GameRules.h"
#include "game/actions/Jumping.h"
#include "game/characters/CharacterJumpStarts.h"
#include "game/characters/CharDefaultActions.h"
#include "gameapi/ai/AILevelData.h"
#include "game/characters/CharacterServices.h"
#include "game/characters/CharacterSounds.h"
#include "game/spells/SpellCharacterLink.h"
#include "game/spells/SpellCharacters.h"

#include <cstdio>
#include <cstring>

TagSettings gTagSettings;
int32_t gTagWideSearch = 0;
TakeOverState gTakeOver;
KeptTakeOverList gKeptTakeOvers;

namespace {

constexpr uint32_t kTypeFlagDontMove = 1u << 7; // "dontmove", flag word A
constexpr int32_t kKilledByLevelChange = 6;

CharacterInstance* CreateMount(int16_t type, const float* position, uint16_t yaw, const char*)
{
    return Character_Create(uint32_t(type), position, yaw, nullptr);
}
void KillMount(CharacterInstance* c) { Character_Killed(c, kKilledByLevelChange, nullptr, 0, 0, 0.0f, 0); }


// A character without an entry or parameters is not refused here; only the type flag refuses.
bool NeverKept(const CharacterInstance* c)
{
    const CharacterParams* p = c->entry ? c->entry->params : nullptr;
    return p && (p->flagWords[kFlagWordA] & kTypeFlagDontMove);
}

const LevelRecord* CurrentLevel() { return gCurrentWorld ? gCurrentWorld->level : nullptr; }

// The test is on the address alone: the pointer must fall inside the first gCharacterCount
// elements of the pool. State flags are not consulted.
bool Live(const CharacterInstance* c)
{
    if (!c || !gCharacterInstances)
        return false;
    return c >= gCharacterInstances && c < gCharacterInstances + gCharacterCount;
}

// Returns the first match in pool order, or null when there is no pool or nobody carries that
// placement byte.
CharacterInstance* FindPlaced(uint8_t placement)
{
    for (int32_t i = 0; gCharacterInstances && i < gCharacterCount; ++i)
        if (gCharacterInstances[i].placementByte == placement)
            return &gCharacterInstances[i];
    return nullptr;
}

void Place(CharacterInstance* c, const float* position, uint16_t yaw) { Character_PlaceAt(c, position, yaw, 0); }

} // namespace


void Tag_Configure(int32_t mode, float distance, uint32_t flags)
{
    gTagSettings.mode = mode;
    gTagSettings.distance = distance;
    gTagSettings.flags = flags;
    gTagSettings.lastTagger = nullptr;
}

// The cases are ordered by priority: the area flag beats the wide search, which beats the level's
// short distance. An any-character area inside a short-distance level therefore gets mode 3 and
// 1.75, not 1.0. A null world still honours gTagWideSearch and otherwise gets the 7.5 default.
void TakeOver_SetupDisplay(WorldInfo* world)
{
    const AreaRecord* area = world ? world->area : nullptr;
    const LevelRecord* level = world ? world->level : nullptr;
    if (area && (area->flags & kAreaAnyCharacterTag))
        Tag_Configure(3, 1.75f, 0x1E);
    else if (gTagWideSearch)
        Tag_Configure(2, 0.0f, 0x0C);
    else if (level && (level->flags2 & kLevel2ShortTagDistance))
        Tag_Configure(2, 1.0f, 0x0E);
    else
        Tag_Configure(2, 7.5f, 0x0E);
}

void TakeOver_Reset()
{
    // The level's potion changes and tag trails start afresh with it.
    TransformRecords_Reset();
    TransformRecords_ResetTrails();
    // TakeOver_Release does nothing while this is set, so a lock carried into the next level would
    // keep riders on their mounts.
    gTakeOver.releaseLock = 0;
    gTagRequest = TagRequest{};
    gTagSettings.lastTagger = nullptr;
}

// The index is narrowed to one byte to fit the records. Having no level, or a negative index,
// gives kKeptNone, so that value works as "no level" in the comparisons below.
uint8_t KeptTakeOvers_LevelId()
{
    const LevelRecord* level = CurrentLevel();
    return level && level->index >= 0 ? uint8_t(level->index) : kKeptNone;
}

// Records a mount once. Every bit of kKeptControlBits must be set on it, and a full list or a
// level that forbids keeping drops the request silently. Position, yaw and hit points are not
// filled here; the next snapshot does that.
void KeptTakeOvers_Add(CharacterInstance* c)
{
    if (!c || NeverKept(c) || (c->controlFlags & kKeptControlBits) != kKeptControlBits)
        return;
    const LevelRecord* level = CurrentLevel();
    KeptTakeOverList& list = gKeptTakeOvers;
    if ((level && (level->flags & kLevelNoKeptTakeOvers)) || list.count >= kKeptTakeOverCapacity)
        return;
    // Taking the same mount again keeps its existing record, and with it the original home level.
    for (int32_t i = 0; i < list.count; ++i)
        if (list.records[i].character == c)
            return;
    KeptTakeOver& r = list.records[list.count++];
    r = KeptTakeOver{};
    r.character = c;
    std::snprintf(r.name, sizeof r.name, "%s", c->typeName ? c->typeName : "");
    r.type = c->typeId;
    r.placement = c->placementByte;
    // Both levels start equal. Only currentLevel is moved later, by the snapshot and the restore;
    // homeLevel stays where the mount was first taken.
    r.homeLevel = r.currentLevel = KeptTakeOvers_LevelId();
}

void KeptTakeOvers_Clear() { gKeptTakeOvers = KeptTakeOverList{}; }

// Clears the pointers over the whole array but leaves the count and the recorded data, so a
// restore can still find or remake the mounts.
void KeptTakeOvers_ForgetCharacters()
{
    for (KeptTakeOver& r : gKeptTakeOvers.records)
        r.character = nullptr;
}

// Copies the state of each kept mount into its record. When a character has gone, its pointer is
// cleared and the last copied values stay, which is what a later restore works from.
void KeptTakeOvers_Snapshot()
{
    const uint8_t level = KeptTakeOvers_LevelId();
    for (int32_t i = 0; i < gKeptTakeOvers.count; ++i) {
        KeptTakeOver& r = gKeptTakeOvers.records[i];
        if (!Live(r.character))
            r.character = nullptr;
        CharacterInstance* c = r.character;
        if (!c)
            continue;
        // The safe position is recorded, not the current one, so a mount caught in mid-air or
        // falling is put back where safePosition points.
        std::memcpy(r.position, c->safePosition, sizeof r.position);
        r.yaw = c->yaw;
        // A rider's slot is remembered only for a type the save progress' character mask has unlocked; the
        // save progress keeps no such mask, so no rider is remembered.
        r.riderSlot = kKeptNone;
        // A mount at zero hit points is recorded at its maximum, so it does not come back dead: 0
        // of 4 is stored as 4, while 3 of 4 stays 3. With a maximum of zero, the zero is kept.
        r.hitPoints = c->hitPoints == 0 && c->maxHitPoints ? c->maxHitPoints : uint8_t(c->hitPoints);
        r.currentLevel = level;
    }
}

// Brings the kept mounts in line with the level now current, so gCurrentWorld's level must be set
// first. Take a run-time mount with home and current level 1: on entering level 2 its pointer is
// cleared, neither level matches and nothing is made. On returning to level 1 both match, it has
// no placement, and it is created again at its recorded position.
void KeptTakeOvers_Restore(int32_t levelChanged)
{
    const uint8_t here = KeptTakeOvers_LevelId();
    for (int32_t i = 0; i < gKeptTakeOvers.count; ++i) {
        KeptTakeOver& r = gKeptTakeOvers.records[i];
        // A link never outlives the level it was made in.
        if (levelChanged || r.currentLevel != here || !Live(r.character))
            r.character = nullptr;
        if (r.riderSlot != kKeptNone)
            r.currentLevel = here; // the mount followed its rider
        const uint16_t yaw = uint16_t(r.yaw);
        if (r.homeLevel == here) {
            if (!r.character) {
                // A mount made at run time has nothing in the level to find, so it is created, and
                // only if it was last here. One placed by the level is looked up by its placement
                // byte instead.
                if (r.placement == kKeptNone) {
                    if (r.currentLevel == here)
                        r.character = CreateMount(r.type, r.position, yaw, r.name);
                } else {
                    r.character = FindPlaced(r.placement);
                    // The record stays in the list although its character was not found, so a
                    // later restore can try again.
                    if (!r.character)
                        continue;
                }
            }
            if (r.character && r.currentLevel != here) {
                // It was ridden away: only the level it went to holds it.
                KillMount(r.character);
                r.character = nullptr;
                // Skipping on leaves the record intact with its currentLevel, so the mount can
                // still be made in the level it was taken to.
                continue;
            }
        } else if (r.currentLevel == here && !r.character) {
            // A mount from another level that was last here has no placed character to look up, so
            // it is created whatever its placement byte says.
            r.character = CreateMount(r.type, r.position, yaw, r.name);
        }
        CharacterInstance* mount = r.character;
        if (!mount || r.currentLevel != here)
            continue;
        mount->hitPoints = int8_t(r.hitPoints);
        CharacterInstance* rider =
            r.riderSlot < kMaxPlayers && r.riderSlot != kKeptNone ? PlayerSlots[r.riderSlot] : nullptr;
        // Without a rider the mount returns to its recorded spot. The test against the mount
        // itself matters because a player slot can hold the mount, and a character must not be
        // linked to itself.
        if (!rider || rider == mount) {
            Place(mount, r.position, yaw);
            continue;
        }
        // The body reset, state bits and placement come before the link, because TakeOver_Link
        // returns without doing anything when either character is not active.
        Character_ResetPhysicsBody(mount, 1);
        mount->stateFlags |= 0x3;
        Place(mount, rider->position, rider->yaw);
        TakeOver_Link(rider, mount, 0);
    }
}


namespace {

constexpr uint32_t kActionFlagDying = 1u << 15;
constexpr uint32_t kTypeExtraToggle = 1u << 31;     // flag word A
constexpr uint32_t kTypeAlwaysCheckAnims = 1u << 20; // flag word D
constexpr uint32_t kTypeCannotRelease = 1u << 13;   // flag word E
constexpr uint32_t kStateFlying = 1u << 25;         // of the state flags: in a flying vehicle
constexpr uint32_t kInputHighlight = 0x2;           // of the input state word: a mount in reach
constexpr uint32_t kTypeNeedsPaddling = 1u << 25;   // flag word C
constexpr uint64_t kAbilityPaddle = 0x4000;

// Every bit of kCharStateMask must be set; having only some of them counts as inactive. Null is
// inactive too.
bool Active(const CharacterInstance* c) { return c && (c->stateFlags & kCharStateMask) == kCharStateMask; }
// The index is bounded at both ends, so a character that passes has a valid index into
// PlayerSlots.
bool HasSlot(const CharacterInstance* c) { return c->playerIndex >= 0 && c->playerIndex < kMaxPlayers; }
// Missing parameters read as a word of zero, so each flag test built on this answers false for
// such a character.
uint32_t TypeWord(const CharacterInstance* c, int32_t word)
{
    const CharacterParams* p = c->entry ? c->entry->params : nullptr;
    return p ? p->flagWords[word] : 0;
}
// Either the trait or bit 6 of flag word A is enough. Without parameters a character cannot be
// taken.
bool CanBeTakenOver(const CharacterInstance* c)
{
    const CharacterParams* p = c->entry ? c->entry->params : nullptr;
    return p && ((p->traits & kTypeCanTakeOver) || (p->flagWords[kFlagWordA] & (1u << 6)));
}
bool BuckRider(const CharacterInstance* c) { return TypeWord(c, kFlagWordB) & (1u << 29); }
bool CannotTakeOver(const CharacterInstance* c) { return TypeWord(c, kFlagWordE) & (1u << 12); }
// "flying_vehicle": the kind's vehicle bit alone is every vehicle's.
bool FlyingVehicle(const CharacterInstance* c)
{
    const CharacterParams* p = c->entry ? c->entry->params : nullptr;
    return p && (p->traits & kTypeFlyingVehicle);
}
// A negative action id means no action is running and gives no flags.
uint32_t ActionFlags(const CharacterInstance* c)
{
    const ActionType* t = c->typeBlock.action.id >= 0 ? ActionType_Get(c->typeBlock.action.id) : nullptr;
    return t ? t->flags : 0;
}
// Attached as a rider to a host (the rider attachment).
CharacterInstance* Host(const CharacterInstance* c)
{
    // Both ends must agree: this character in mode 2 and its partner in mode 1. A half-made
    // attachment yields null.
    return c->attachment.mode == 2 && c->attachment.partner && c->attachment.partner->attachment.mode == 1
               ? c->attachment.partner
               : nullptr;
}
void Blend(CharacterInstance* c, float seconds)
{
    ControlSwap_BlendCamera(c, seconds);
}
void Script(CharacterInstance* c, const char* state)
{
    AIGame_CharacterMessage(c, state);
}
void RumbleFrames(CharacterInstance* c, int32_t frames)
{
    if (c->typeBlock.control && c->typeBlock.control->engineRecord)
        GamePad_RumbleFrames(c->typeBlock.control->engineRecord, frames);
}
// A body height that is not set counts as 1.0, so mount points and overlap tests never work with a
// zero height.
float Height(const CharacterInstance* c) { return c->bodyHeight > 0.0f ? c->bodyHeight : 1.0f; }

// The jump onto a mount rises by the mount's height, or by the rider's jump
// height when that is higher and the rider's animation is an arcing one.
float ArcHeight(const CharacterInstance* r, const CharacterInstance* m)
{
    const float h = Height(m);
    const CharacterParams* p = r->entry ? r->entry->params : nullptr;
    CharAnimInfo info;
    // The rider's jump height counts only if its current animation can be looked up and is marked
    // as arcing. For a mount 1.2 high and a jump height of 1.8 the arc is 1.8; without the arc
    // mark it stays 1.2.
    if (!p || !r->record || !CharDef_GetAnimInfo(r->record->definition, r->animation.current, &info) || !info.jumpArc)
        return h;
    return std::max(h, p->jumpHeight);
}
const LevelRecord* Level() { return gCurrentWorld ? gCurrentWorld->level : nullptr; }

// The level's own eject locators: the AI locators of that name, only in an
// area where any character may be tagged.
int32_t LevelEjectLocator(int32_t i, float out[3])
{
    const WorldInfo* w = gCurrentWorld;
    if (!w || !w->aiData || !w->area || !(w->area->flags & kAreaAnyCharacterTag))
        return 0;
    char name[24];
    std::snprintf(name, sizeof name, "ejectLocator%d", int(i));
    AIConvexLocator* locator = AILevelData_FindLocator(w->aiData, name);
    if (!locator)
        return 0;
    // The output is written only on success, so callers must check the result before using the
    // point.
    locator->GetPosition(out);
    return 1;
}

// Eject locators 0 to 2: the nearest to the rider takes the first two players.
void EjectToLocator(const CharacterInstance* r)
{
    if (!r)
        return;
    float best[3] = {};
    float bestDistance = 0.0f;
    bool found = false;
    for (int32_t i = 0; i < 3; ++i) {
        float point[3];
        if (!LevelEjectLocator(i, point))
            continue;
        const float dx = point[0] - r->position[0], dy = point[1] - r->position[1], dz = point[2] - r->position[2];
        // The squared distance is enough for ranking, so no root is taken.
        const float d = dx * dx + dy * dy + dz * dz;
        if (!found || d < bestDistance) {
            found = true;
            bestDistance = d;
            std::memcpy(best, point, sizeof best);
        }
    }
    if (!found)
        return;
    // The players in the first two slots are moved to the same point, whether or not they took
    // part in the ride. If no locator was found, the function has already returned and nobody
    // moves.
    for (int32_t slot = 0; slot < 2; ++slot)
        if (CharacterInstance* p = PlayerSlots[slot]) {
            // At the end of a release the rider may already have its hop speed. It is cleared so
            // the player does not fly off from the locator.
            std::memset(p->velocity, 0, sizeof p->velocity);
            Character_SetPosition(p, best);
        }
}

// The rider stays on: the mount (or its host) is turning or fixed by its type.
bool RiderStays(const CharacterInstance* x)
{
    const int16_t action = x->typeBlock.action.id;
    // These two actions keep the rider on regardless of the type: turning, and floating in
    // sub-state 2.
    if (action == kActionTurn || (action == kActionFloat && x->typeBlock.action.subState == 2))
        return true;
    const LevelRecord* level = Level();
    // The type flag holds the rider unless the level's flag lifts it, or unless the mount is both
    // ridden and attached to a partner.
    if ((TypeWord(x, kFlagWordE) & kTypeCannotRelease) && !(level && (level->flags2 & kLevel2NoTagFromMount))) {
        const bool chained = TakeOver_Partner(const_cast<CharacterInstance*>(x)) && x->attachment.partner;
        // The game gives no exit-block rule of its own: only an unchained mount keeps its rider.
        if (!chained)
            return true;
    }
    return false;
}

} // namespace

bool TakeOver_CanBeTakenOver(const CharacterInstance* c) { return c && CanBeTakenOver(c); }

// The point is the mount's position raised by its height: a mount at y 2.0 with height 1.5 gives
// 3.5, and with no height set 3.0.
void TakeOver_GetMountPoint(const CharacterInstance* m, float out[3])
{
    out[0] = m->position[0];
    out[1] = m->position[1] + Height(m);
    out[2] = m->position[2];
}

// Needs the partner pointer to be set, since the mount is found through it. Without a mount only
// the centre point is refreshed. A given position replaces the mount point, but the yaw still
// comes from the mount.
void TakeOver_PlaceRider(CharacterInstance* r, const float* position)
{
    CharacterInstance* m = r ? TakeOver_Partner(r) : nullptr;
    if (m) {
        float point[3];
        if (position)
            std::memcpy(point, position, sizeof point);
        else
            TakeOver_GetMountPoint(m, point);
        Character_SetPosition(r, point);
        r->pitch = r->roll = 0;
        r->yaw = m->yaw;
        // targetYaw is set along with yaw so the rider does not turn back towards an older
        // heading.
        if (!Character_YawLocked(r))
            r->targetYaw = m->yaw;
    }
    if (r)
        Character_UpdateCentrePoint(r);
}

// Throws the rider straight up so that it clears the top of the mount by about 0.1. Sideways speed
// is removed first.
void TakeOver_EjectHop(CharacterInstance* r, CharacterInstance* m)
{
    if (!r || !m)
        return;
    Character_StartModeAction(r, 0, -1);
    r->ejectedFrom = m;
    r->velocity[0] = r->velocity[2] = 0.0f;
    r->horizontalSpeed = 0.0f;
    r->takeOverState |= kTakeOverAvailable; // no tag this frame
    // The exit press is wiped from the pad, which is the rider's again by now, so the same press
    // is not acted on twice.
    if (GamePadState* pad = r->typeBlock.control) {
        pad->words[1] = 0;
        pad->requested = 0;
    }
    float clearance = m->position[1] + Height(m);
    if (BuckRider(m) && m->typeBlock.action.id == kActionBuck)
        clearance += gGameConfig.buckClearance;
    const float gravity = r->entry && r->entry->params ? r->entry->params->airGravity : -5.0f;
    // This is v squared = 2gh, with gravity negative. A rider placed on the mount point has only
    // the extra 0.1 to climb: 0.1 * -9.8 * -2 = 1.96, so it starts at 1.4. A rider already more
    // than 0.1 above the clearance gives a negative value, which becomes zero speed before the
    // root is taken.
    const float rise = (clearance - r->position[1] + 0.1f) * gravity * -2.0f;
    r->velocity[1] = rise > 0.0f ? std::sqrt(rise) : 0.0f;
    Character_SetAirborne(r, 1.0f);
}

// Binds the rider without Character_SwapControl, so control is not exchanged. TakeOver_Release
// matches this by skipping its swap for a character with riderType set.
int32_t TakeOver_LinkImmediate(CharacterInstance* r, CharacterInstance* m, int32_t blend)
{
    Character_ResetActionState(r);
    TakeOver_BindRider(r, m);
    if (blend)
        Blend(r, 0.5f);
    RumbleFrames(m, 2);
    GameCam_Jolt(GameCam_Get(0), 0.1f, 0, nullptr);
    return 1;
}

void TakeOver_Link(CharacterInstance* r, CharacterInstance* m, int32_t blend)
{
    // Repeated here although TakeOver_StartJump checks too: the jump takes time, and either
    // character may have become inactive or linked meanwhile.
    if (!Active(r) || !Active(m) || TakeOver_Partner(r) || TakeOver_Partner(m) || r == m)
        return;
    if (r->riderType) {
        TakeOver_LinkImmediate(r, m, blend);
        return;
    }
    KeptTakeOvers_Add(m);
    // No listener of take-overs is given: a swap is not reported further.
    Character_SwapControl(r, m, 1, blend, 1);
    // While this runs down, TakeOver_Update ignores the exit button, so a rider cannot get off in
    // the first moments.
    r->takeOverDelay = kTakeOverDelay;
}

void TakeOver_Begin(CharacterInstance* r, CharacterInstance* m, int32_t blend, int32_t immediate)
{
    // With a jump the blend argument is not used, because the landing links with a blend of 1. A
    // negative kActionGetIn means there is no jump action, and the pair is linked at once.
    if (!immediate && kActionGetIn >= 0)
        TakeOver_StartJump(r, m);
    else
        TakeOver_Link(r, m, blend);
}

void TakeOver_StartJump(CharacterInstance* r, CharacterInstance* m)
{
    if (!Active(r) || !Active(m) || TakeOver_Partner(r) || TakeOver_Partner(m))
        return;
    // Only one character may be in the air towards a mount. A second one that starts later is
    // turned away, otherwise both would try to link on landing.
    for (int32_t i = 0; gCharacterInstances && i < gCharacterCount; ++i) {
        const CharacterInstance& o = gCharacterInstances[i];
        if (Active(&o) && o.typeBlock.action.id == kActionGetIn && o.typeBlock.action.target == m)
            return;
    }
    // The rider lets go of what it holds before it jumps.
    Character_DropCarriedItem(r);
    if (SpecialMove_Of(r))
        SpecialMove_EndPair(r);
    Jump_StopLightBeam(r);
    Character_SetAction(&r->typeBlock.action, kActionGetIn);
    CharActionBlock& a = r->typeBlock.action;
    // The rider's own jump when it has one, timed by its definition; else a short fall.
    const int16_t jump = Character_JumpAnim(r);
    const CharacterParams* p = r->entry ? r->entry->params : nullptr;
    // The jump ends 0.1 before the animation's own time, so a jumpTime of 0.6 gives 0.5. Requiring
    // more than 0.1 keeps the duration above zero, and TakeOver_Update divides by it.
    if (jump >= 0 && TakeOver_HasAnim(r, jump) && p && p->jumpTime > 0.1f) {
        a.animation = jump;
        CharAnim_SetNow(&r->animation, jump);
        a.value = p->jumpTime - 0.1f;
    } else {
        a.animation = int16_t(CharAnim_FindActionByName("fall"));
        a.value = kTakeOverJumpTime;
    }
    a.timer = 0.0f;
    a.target = m;
    // The start point and yaw are stored because the rider moves every frame; the path is always
    // worked out from these, not from its current place.
    std::memcpy(a.point, r->position, sizeof a.point);
    a.angles[0] = r->yaw;
    // The jump's own sound, as any jump of the character makes.
    Character_PlayJumpSfx(r, 0);
}

// Ends a ride from either end: ch may be the rider or the mount. With a position the rider is sent
// towards it, otherwise it hops off. A character with no partner only gets the eject locator step.
void TakeOver_Release(CharacterInstance* ch, const float* position)
{
    if (!ch || gTakeOver.releaseLock)
        return;
    Character_ClearAttachedState(ch);
    CharacterInstance* p = TakeOver_Partner(ch);
    if (p) {
        // A mount riding a host: the host's take-over goes first, its controller comes back onto the mount.
        CharacterInstance* relink = nullptr;
        CharacterInstance* host = FlyingVehicle(p) ? Host(p) : nullptr;
        if (host && TakeOver_Partner(host)) {
            // The host's controller is remembered only when the mount is not chained, and is
            // linked to the freed mount at the end.
            if (!TakeOver_IsChained(p))
                relink = TakeOver_Partner(host);
            TakeOver_Release(host, position);
        }
        // Who rode whom: a mind-control link has its controller as the rider.
        const bool mindControl = ch->typeBlock.action.id == kActionMindControl || ch->mindController;
        // Tested in order: a character in the mind-control action is the rider, one marked
        // mindController is the mount, one in the been-taken-over action is the rider, and
        // anything else is the mount. TakeOver_Update passes the rider, so ch is chosen there; a
        // player slot usually holds the mount, so its partner is chosen.
        CharacterInstance* r = ch->typeBlock.action.id == kActionMindControl ? ch
                               : ch->mindController                          ? p
                               : ch->typeBlock.action.id == kActionBeenTakenOver ? ch
                                                                                 : p;
        CharacterInstance* m = r == ch ? p : ch;
        // Off a vehicle, the rider's own body is simulated again and the
        // vehicle's protection ends.
        Vehicle_ClearProtection(r);
        Vehicle_ClearProtection(m);
        r->tagHoldTime = m->tagHoldTime = 0.0f;
        Character_ResetControlFlags(r);
        Character_ResetControlFlags(m);
        // The link bits are read before the swap and crossed over after it, so each character ends
        // with the bits the other one had.
        const uint32_t linkR = r->stateFlags & kCharTakeOverLink;
        const uint32_t linkM = m->stateFlags & kCharTakeOverLink;
        TakeOver_Partner(r) = TakeOver_Partner(m) = nullptr;
        Character_SetAction(&r->typeBlock.action, -1);
        // The control links go back; the swap's take-over half is undone below.
        // A rider type never handed its control over.
        if (!r->riderType) {
            // The same exchange as in TakeOver_Link, run a second time, hands control back to the
            // rider.
            Character_SwapControl(r, m, 1, 1, 1);
            Character_ResetAIScript(m); // the mount is the game's again
            r->stateFlags = (r->stateFlags & ~kCharTakeOverLink) | linkM;
            m->stateFlags = (m->stateFlags & ~kCharTakeOverLink) | linkR;
        }
        if (mindControl) {
            // The controller stays where it stood.
            for (CharacterInstance* x : {r, m})
                if (SpellCharacter* link = SpellCharacter_Find(x); link && link->linkPartner)
                    MindControl_End(link);
            r->mindController = m->mindController = 0;
            TakeOver_Partner(r) = nullptr;
            Character_SetAction(&r->typeBlock.action, -1);
        } else {
            // The pointer is set only for this call, because TakeOver_PlaceRider finds the mount
            // through it. Without it the rider would not be lifted onto the mount point, where the
            // hop starts.
            TakeOver_Partner(r) = m;
            TakeOver_PlaceRider(r, nullptr);
            TakeOver_Partner(r) = nullptr;
            Character_SetAction(&r->typeBlock.action, -1);
            if (position) {
                float to[3] = {position[0], position[1], position[2]};
                Character_StartMoveTo(r, to, 0, 1.0f, 1.0f, 0, 0);
            } else {
                TakeOver_Partner(r) = m;
                TakeOver_EjectHop(r, m);
                TakeOver_Partner(r) = nullptr;
            }
        }
        // A rising mount loses half the rider's upward speed: 3.0 with a rider leaving at 1.4
        // becomes 2.3. A mount that stands or falls is left alone.
        if (m->velocity[1] > 0.0f)
            m->velocity[1] -= 0.5f * r->velocity[1];
        TakeOver_Partner(m) = nullptr;
        r->controlFlags &= ~kInputHighlight;
        m->controlFlags &= ~kInputHighlight;
        std::memcpy(m->savedPosition, m->position, sizeof m->savedPosition);
        // The camera is blended only when a player is involved, with the rider preferred if both
        // have a slot.
        if (HasSlot(r) || HasSlot(m))
            Blend(HasSlot(r) ? r : m, 0.3f);
        Script(r, "ReleasedTakeOver");
        Script(m, "ReleasedTakeOver");
        // This must wait until the mount's partner pointer is cleared, since TakeOver_Link refuses
        // a character that is still linked.
        if (relink)
            TakeOver_Link(relink, m, 0);
        EjectToLocator(r);
        return;
    }
    EjectToLocator(ch);
}

void TakeOver_ReleaseAllPlayers()
{
    // A slot can hold the mount, because the swap moves the slot onto it. TakeOver_Release works
    // out which of the pair is the rider, so the slot's character can be passed as it is.
    for (CharacterInstance* c : PlayerSlots)
        if (c)
            TakeOver_Release(c, nullptr);
}

// Returns the nearest mount the rider may take, or null. A candidate must be active, unslotted and
// unlinked, overlap the rider in height, lie in front of it and be within reach.
CharacterInstance* TakeOver_FindCandidate(CharacterInstance* r)
{
    CharacterInstance* best = nullptr;
    // This limit is compared with squared ground distances, so it is in squared units: a limit of
    // 4 would stand for a distance of 2.
    float bestDistance = kTakeOverReach;
    // A full turn is 65536 yaw units, and yaw 0 faces along +z. A yaw of 16384 gives fx 1 and fz
    // 0, so the rider faces +x.
    const float angle = float(r->yaw) * (6.28318530718f / 65536.0f);
    const float fx = std::sin(angle), fz = std::cos(angle);
    for (int32_t i = 0; gCharacterInstances && i < gCharacterCount; ++i) {
        CharacterInstance* c = &gCharacterInstances[i];
        if (c == r || !Active(c) || (c->stateFlags & 0xFF000000u) || HasSlot(c) || TakeOver_Partner(c) ||
            !CanBeTakenOver(c) || (c->takeOverState & kTakeOverNeverTag) || (ActionFlags(c) & kActionFlagDying))
            continue;
        // A tumbling bike has just thrown its rider off; nobody gets back on
        // until it is reset.
        if (Vehicles_IsWipedOut(c))
            continue;
        const CharacterParams* p = c->entry ? c->entry->params : nullptr;
        if (p && p->riderNeedsAction >= 0 && !TakeOver_HasAnim(r, p->riderNeedsAction))
            continue;
        // A mount coupled to a host is only taken while the host is ridden.
        CharacterInstance* host = Host(c);
        // Any mode 2 attachment whose host is missing or not ridden rules the candidate out.
        if (c->attachment.mode == 2 && c->attachment.partner && !(host && TakeOver_Partner(host)))
            continue;
        // With attachment flag bit 0 set, the height, direction and distance are measured on the
        // host, though the mount is still what gets returned.
        const CharacterInstance* body = host && (c->attachment.flags & 1) ? host : c;
        const float bottom = body->position[1], top = bottom + Height(body);
        // The two height ranges must meet. For a rider from 1.0 to 2.0, a mount whose top is at
        // 0.9 is out, while one ending at exactly 1.0 passes.
        if (top < r->position[1] || bottom > r->position[1] + Height(r))
            continue;
        const float dx = body->position[0] - r->position[0], dz = body->position[2] - r->position[2];
        // Only the half-plane ahead counts. A mount exactly beside the rider, or at the same
        // ground point, gives 0 and is skipped.
        if (dx * fx + dz * fz <= 0.0f)
            continue;
        const float d = dx * dx + dz * dz;
        // The mount's radius counts twice: 0.4 for the rider and 0.5 for the mount reach 1.4, so d
        // must be below 1.96.
        const float reach = r->scaledRadius + 2.0f * body->scaledRadius;
        if (d >= reach * reach || d >= bestDistance)
            continue;
        if ((TypeWord(body, kFlagWordC) & kTypeNeedsPaddling) && !(Character_GetAbilityMask(r) & kAbilityPaddle))
            continue;
        bestDistance = d;
        best = c;
    }
    return best;
}

namespace {

// Whether the rider may look for a mount at all this frame.
bool MaySearch(const CharacterInstance* r)
{
    if (!gTakeOver.proximityEnabled || gTakeOver.blocked || !(r->stateFlags & kCharPlayerControlled) ||
        (r->stateFlags & 0xFF000000u) || CannotTakeOver(r))
        return false;
    if (Builder_IsTestPlayMode(gCurrentWorld))
        return false;
    const int16_t action = r->typeBlock.action.id;
    if (action == kActionDoomed)
        return false;
    const bool checksAnims =
        (TypeWord(r, kFlagWordA) & kTypeExtraToggle) || (TypeWord(r, kFlagWordD) & kTypeAlwaysCheckAnims);
    // Types with either flag can ride only if their model has the "ride" animation; other types
    // are not asked.
    if (checksAnims && !TakeOver_HasAnim(r, CharAnim_FindActionByName("ride")))
        return false;
    const uint8_t phase = r->typeBlock.action.subState;
    // A search is allowed with no action, while floating or lighting up, and during a jump except
    // in its phases 3 and 4.
    return action < 0 || action == kActionFloat || action == kActionLightUp ||
           (action == kActionJump && phase != 3 && phase != 4);
}

} // namespace

// Runs one frame of the take-over for one character. The jump is handled first and returns by
// itself. Otherwise an unlinked character counts down its cooldown and looks for a mount, and a
// linked rider is held in place or released.
void TakeOver_Update(CharacterInstance* r, int32_t pressed)
{
    if (!r)
        return;
    CharActionBlock& a = r->typeBlock.action;
    if (a.id == kActionGetIn) {
        CharacterInstance* m = a.target;
        if (!m) {
            Character_SetAction(&a, -1);
            return;
        }
        a.timer += Game_FrameTime;
        if (a.timer < a.value) {
            const float t = a.timer / a.value;
            float goal[3];
            // The goal is read afresh each frame, so the jump still lands on a mount that moves.
            TakeOver_GetMountPoint(m, goal);
            float at[3];
            for (int32_t k = 0; k < 3; ++k)
                at[k] = a.point[k] + (goal[k] - a.point[k]) * t;
            // The sine adds nothing at the start and the end and the full arc height at half time,
            // on top of the straight line between the two points.
            at[1] += ArcHeight(r, m) * std::sin(3.14159265f * t);
            Character_SetPosition(r, at);
            // The yaw eases round to the mount's over the jump.
            const int16_t turn = int16_t(uint16_t(m->yaw - a.angles[0]));
            // The 16-bit turn picks the short way round: from 65000 to 1000 it is +1536, not
            // -64000. At half time half of it is applied, 65000 + 768, which wraps to 232.
            r->yaw = uint16_t(a.angles[0] + int32_t(float(turn) * (1.0f - std::cos(3.14159265f * t)) * 0.5f));
            if (!Character_YawLocked(r))
                r->targetYaw = r->yaw;
            return;
        }
        Character_PlayLandingSfx(r, 0);
        if (r->typeBlock.control && r->typeBlock.control->engineRecord)
            GamePad_RumbleSeconds(r->typeBlock.control->engineRecord, 0.1f);
        // The jump action is cleared before linking. If TakeOver_Link then refuses, the rider is
        // simply left without an action instead of being stuck in the jump.
        Character_SetAction(&a, -1);
        TakeOver_Link(r, m, 1);
        return;
    }
    if (r->takeOverDelay > 0.0f)
        r->takeOverDelay -= Game_FrameTime;
    // The mark lasts one frame; it is set again below while a mount is in reach.
    r->takeOverState &= ~kTakeOverAvailable;
    CharacterInstance* m = TakeOver_Partner(r);
    if (!m) {
        // The countdown must pass below zero before a search starts. Riding keeps setting it to
        // 1.0, so after getting off about a second goes by before another mount can be taken.
        if (r->takeOverCooldown >= 0.0f) {
            r->takeOverCooldown -= Game_FrameTime;
            return;
        }
        if (!MaySearch(r))
            return;
        // Any candidate may be taken: the game adds no permission of its own.
        CharacterInstance* c = TakeOver_FindCandidate(r);
        if (!c)
            return;
        // Without a press the mount is only marked and highlighted, and the jump waits for the
        // button.
        if (!pressed) {
            r->takeOverState |= kTakeOverAvailable;
            c->controlFlags |= kInputHighlight;
            return;
        }
        TakeOver_StartJump(r, c);
        return;
    }
    // Both partners reach this point, but only the one in the been-taken-over action is the rider.
    // Returning here keeps the ride from being run a second time from the mount's side.
    if (a.id != kActionBeenTakenOver)
        return;
    TakeOver_ChooseRideAnim(r, m);
    // The exit is judged on the host when the mount rides one.
    CharacterInstance* x = m;
    if (m->attachment.mode != 1 && m->attachment.partner && m->attachment.partner->attachment.mode == 1)
        x = m->attachment.partner;
    const uint32_t exitButton = gGameConfig.takeOverJumpToExit ? 0x40u : 0x10u;
    // The swap gave the pad to the mount, so the exit press is looked for there and not on the
    // rider.
    const GamePadState* pad = m->typeBlock.control;
    // "takeover_noexitwhilejumping" keeps a jumping mount's rider on only for a type flag that no type file gives.
    if (RiderStays(x) || !pad || !(pad->requested & exitButton)) {
        TakeOver_PlaceRider(r, nullptr);
        r->takeOverCooldown = 1.0f;
        return;
    }
    // A bucking pair is not released here. Both are marked as pending and the function returns;
    // when jumping is the exit button, not even the mark is set.
    if (kActionBuck >= 0 && (BuckRider(r) || BuckRider(m)) && TakeOver_HasAnim(BuckRider(r) ? r : m, CharAnim_FindActionByName("buck"))) {
        if (gGameConfig.takeOverJumpToExit)
            return;
        r->takeOverState |= kTakeOverSwapPending;
        m->takeOverState |= kTakeOverSwapPending;
        return;
    }
    if (r->takeOverDelay > 0.0f)
        return;
    if (FlyingVehicle(x) && x->typeBlock.action.id != kActionDeactivated) {
        // The bit must be set before the release ends the link. It lies in the top byte of the
        // state flags, so while it stays set the character can neither search for a mount nor be
        // taken as one.
        r->stateFlags |= kStateFlying;
        if (TakeOver_IsChained(m) && m->attachment.partner)
            if (CharacterInstance* controller = TakeOver_Partner(m->attachment.partner))
                controller->stateFlags |= kStateFlying;
    }
    // No player-change hook in this game: the release tells nobody.
    TakeOver_Release(r, nullptr);
}

// The play frame's take-over step: where the kept mounts are this frame.
void TakeOver_Step() { KeptTakeOvers_Snapshot(); }

// A negative id means no animation and answers false, so callers can pass the result of a name
// lookup straight in.
bool TakeOver_HasAnim(const CharacterInstance* c, int32_t anim)
{
    if (anim < 0)
        return false;
    return Character_ModelHasAnim(c, anim);
}
