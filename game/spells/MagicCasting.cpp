/*
 * Finds the nearest usable magic target in front of a character, then holds it with the action
 * "Magic" or flings it with "MagicThrow". The search leaves its result in the caster's
 * magicTarget, and both update functions take their target from there. actionId tells which action
 * runs, compared with the ids in gMagicCast. While "Magic" runs the search returns at once, so the
 * held target stays put. Line-of-sight results live in the caster's MagicBlock and build up over
 * many frames, so that block must last from search to search.
 */
#include "game/spells/MagicCasting.h"

#include "game/actions/MagicFacing.h"

#include "game/gizmos/GameAnimSet.h"
#include "game/gizmos/GizmoGameAnims.h"
#include "game/gizmos/GizmoMagic.h"
#include "game/specials/KuboSpecial.h"
#include "game/items/Ballistic.h"
#include "gameapi/effects/objects/part/Parts.h"
#include "gameapi/scene/SceneObject.h"
#include "game/basics/GameRandom.h"
#include "game/gizmos/GizmoMagicInterface.h"
#include "gameapi/effects/objects/part/EffectParts.h"
#include "game/app/GameHooks.h"
#include "game/app/GameModes.h"
#include "game/levels/GameWorld.h"
#include "game/controls/GamePads.h"
#include "game/sound/GameSfx.h"
#include "game/spells/MagicCharacter.h"

#include <cmath>
#include <cstring>
#include <vector>

// Both action ids start at -1, and the update functions do nothing for an action whose id is
// negative.
MagicCastHooks gMagicCast;

namespace {
const MagicCastHooks& C() { return gMagicCast; }

// The caster's pad, when a player's.
void Rumble(const MagicCaster* c, float amount)
{
    if (c)
        Character_RumblePattern(c->character, amount, 0);
}

// Bits 16 to 18 of a set's flag word; StackBlocks reacts when at least one of them is set.
constexpr uint32_t kMagicSetMovingWord = 0x70000;
constexpr uint32_t kMagicCastPadFlag = 0x10000000;
constexpr int32_t kThrowSound = 226;
constexpr uint32_t kEveryPlayer = 0xFFFFFFFFu;
constexpr float kMagicStickCancel = 0.85f;

// The stick does not cancel casts in the game's current special level.
bool StickIgnoredLevel()
{
    // The null test matters: without it, an unset special level would equal a world that has no
    // level record.
    const LevelRecord* special = gGameHookState.specialLevelA;
    return special && gCurrentWorld && gCurrentWorld->level == special;
}

struct Candidate {
    GizmoMagic* target;
    int32_t object; // -1 for the whole target
    float distance2;
    int32_t index;  // -1: without objects, no line-of-sight round
    float point[3];
};

// Squared, to spare the root: compare it only with other squares, as the search does with
// targetRange * targetRange.
float Distance2(const float* a, const float* b)
{
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return dx * dx + dy * dy + dz * dz;
}

// A target without a set counts as having no objects, so loops over them simply do not run.
int32_t Objects(GizmoMagic* t)
{
    return t->animSet ? GizmoMagic_SetObjectCount(t->animSet) : 0;
}

intptr_t ObjectId(GizmoMagic* t, int32_t i)
{
    return t->animSet ? GizmoMagic_EngineObject(t->animSet, i) : -1;
}

// No extra or debug permission allows all magic: casts follow the targets' answers.
bool MayCast(MagicCaster* c, GizmoMagic* t)
{
    GizmoMagicInterface* answers = gGizmoMagicInterface;
    if (!answers)
        return false;
    // A dark target asks only the dark-magic answer; the ordinary permission is neither needed nor
    // enough.
    return (t->magicFlags & kMagicDark) ? answers->CanUseDarkMagic(c->character) != 0
                                        : answers->CanUseMagic(c->character) != 0;
}

// A tagged target whose objects carry the caster's tag, or the special character's.
bool CarriesTag(MagicCaster* c, GizmoMagic* t)
{
    if (!(t->magicState & kMagicTagged))
        return false;
    // The level mode names no special character: only the caster's own tag counts.
    for (int32_t i = 0; i < Objects(t); ++i) {
        const intptr_t id = ObjectId(t, i);
        // -1 means no engine object, and ownerTag is -1 for a caster without one. Without this
        // skip those two would match as if the tag were carried.
        if (id == -1)
            continue;
        if (id == c->ownerTag)
            return true;
    }
    return false;
}

// The last member of a group is its top and is not blocked here, nor is a target without a group.
// A lower member is open only while the group has not moved, the member is not at its end, and the
// top is neither in use nor flagged by kMagicSetMovingWord.
bool StackBlocks(GizmoMagic* t)
{
    GizmoMagicGroup* g = t->group;
    if (!g || g->count == 0)
        return false;
    GizmoMagic* top = g->members[g->count - 1];
    if (!top || top == t)
        return false;
    if ((g->flags & kMagicGroupMoved) || t->AtEnd())
        return true;
    const uint32_t word = top->animSet ? GizmoMagic_SetFlagWord(top->animSet) : 0;
    return (word & kMagicSetMovingWord) || top->user;
}

// Both halves count: a target at its end that is still holding keeps the cast going.
bool Finished(GizmoMagic* t) { return !t->Holding() && t->AtEnd(); }

// The round's check of one candidate: one ray to the point; its own object may be hit.
void Check(MagicCaster* c, const Candidate& k)
{
    MagicBlock* b = c->magicBlock;
    // Splits the index into a word and a bit: index 35 is bit 3 of word 1. The index must stay
    // below kMagicCandidates.
    const uint32_t bit = 1u << (k.index & 31);
    uint32_t& word = b->valid[k.index >> 5];
    if (!(k.target->magicFlags & kMagicLineOfSight)) {
        word |= bit;
        return;
    }
    // Cleared before the ray, so the candidate stays hidden unless a path below proves it visible.
    word &= ~bit;
    intptr_t hit = -1;
    if (!MagicCaster_CastRay(c->centre, k.point, &hit)) {
        word |= bit;
        return;
    }
    // A fixed object (-1) is never the target's own, though an object without an
    // engine object of its own has -1 for its id too.
    bool own = false;
    // A per-object candidate accepts only a hit on that very object. A whole target accepts a hit
    // on one of its objects, but only when it is tagged; otherwise whatever the ray hits hides it.
    if (hit != -1 && k.object >= 0)
        own = ObjectId(k.target, k.object) == hit;
    else if (hit != -1 && (k.target->magicState & kMagicTagged))
        for (int32_t i = 0; i < Objects(k.target) && !own; ++i)
            own = ObjectId(k.target, i) == hit;
    if (own)
        word |= bit;
}

// Resets the caster's side only. The target's user, the victim, the projectile and actionTime keep
// their last values.
void Stop(MagicCaster* c)
{
    c->actionAnim = -1;
    c->actionId = -1;
    c->magicTarget = nullptr;
    c->magicTargetObject = -1;
}

int32_t Anim(MagicCaster* c, const char* name) { return MagicCaster_FindAnim(c, name); }

// Gives -1 when the character has neither animation; the action still runs then.
int32_t CastAnim(MagicCaster* c)
{
    const int32_t force2 = Anim(c, "force2");
    return force2 >= 0 ? force2 : Anim(c, "force");
}
} // namespace

// Afterwards every bit is off, so a candidate that has an index stays hidden until its own turn
// for a ray.
void Character_ClearMagicBlock(MagicBlock* block)
{
    if (block)
        *block = MagicBlock{};
}

void Character_FindMagicTarget(WorldInfo* level, MagicCaster* c)
{
    // The test for a negative id is needed: an idle caster has actionId -1, which would equal an
    // uninstalled magicAction and stop the search for good.
    if (!c || (C().magicAction >= 0 && c->actionId == C().magicAction))
        return;
    Character_FindMagicTargetIn(GizmoMagic_GetManager(level), c);
}

void Character_FindMagicTargetIn(GizmoMagicManager* m, MagicCaster* c)
{
    if (!m || !c || (C().magicAction >= 0 && c->actionId == C().magicAction))
        return;
    // Cleared first, so a search that finds nothing leaves no stale target behind.
    c->magicTarget = nullptr;
    c->magicTargetObject = -1;
    // The 16-bit yaw puts half a turn at 32768. Yaw 0 faces +z; yaw 16384 is 90 degrees, giving sy
    // = 1 and cy = 0, which faces +x.
    const float a = static_cast<float>(c->yaw) * (3.14159265f / 32768.0f);
    const float sy = std::sin(a), cy = std::cos(a);

    // Kept from search to search: the list is rebuilt every frame for every caster.
    static thread_local std::vector<Candidate> candidates;
    candidates.clear();
    auto offer = [&](GizmoMagic* t, int32_t object, int32_t index, const float* point) {
        const float dx = point[0] - c->centre[0], dz = point[2] - c->centre[2];
        // The sign of the dot product with the facing, height ignored. At yaw 0 a point at x 3, z
        // 0 gives 0 and passes as beside; one at z -0.01 is behind and dropped.
        if (sy * dx + cy * dz < 0.0f)
            return;
        Candidate k{t, object, Distance2(point, c->centre), index, {point[0], point[1], point[2]}};
        candidates.push_back(k);
    };
    for (GizmoMagic* t : m->visible) {
        if (t->user || t->claim)
            continue;
        // The index is limited to 0 to 7 before it is used as a shift. Player 1 needs bit 0x2 of
        // viewMask; casters that are not players skip the view test.
        if (c->player && (c->playerIndex < 0 || c->playerIndex > 7 || !(t->viewMask & (1u << c->playerIndex))))
            continue;
        if (!MayCast(c, t))
            continue;
        if (StackBlocks(t))
            continue;
        // A lone target that has finished is passed over unless it carries kMagicReleaseAtOnce.
        // Grouped targets were judged by StackBlocks just above.
        if (!t->group && !(t->magicFlags & kMagicReleaseAtOnce) && !t->Holding() && t->AtEnd())
            continue;
        if (CarriesTag(c, t))
            continue;
        // The range belongs to the target and is measured to its centre, even when its objects are
        // offered one by one. A distance equal to the range still counts.
        if (Distance2(t->centre, c->centre) > t->targetRange * t->targetRange)
            continue;
        const int32_t n = Objects(t);
        if ((t->magicFlags & kMagicPerObject) && n > 0) {
            // Capped because i becomes the index into the block's stamps and valid bits.
            for (int32_t i = 0; i < n && i < kMagicCandidates; ++i) {
                float at[3];
                if (GizmoMagic_ObjectPosition(t->animSet, i, at))
                    offer(t, i, i, at);
            }
        } else {
            offer(t, -1, n > 0 ? 0 : -1, t->centre);
        }
    }
    if (candidates.empty())
        return;

    const Candidate* winner = nullptr;
    // Without a block no ray is cast and sight does not matter: the nearest wins, and at equal
    // distance the earlier in the list.
    if (!c->magicBlock) {
        for (const Candidate& k : candidates)
            if (!winner || k.distance2 < winner->distance2)
                winner = &k;
    } else {
        // The oldest stamp takes this frame's ray (stamps compare by difference, through the wrap).
        const uint32_t now = Game_EngineFrame();
        const Candidate* oldest = nullptr;
        uint32_t oldestAge = 0;
        for (const Candidate& k : candidates) {
            if (k.index < 0)
                continue;
            // Unsigned subtraction survives the counter's wrap: with now = 1 and a stamp of
            // 0xFFFFFFFE the age is 3. At equal age the earlier candidate goes first.
            const uint32_t age = now - c->magicBlock->stamps[k.index];
            if (!oldest || age > oldestAge) {
                oldest = &k;
                oldestAge = age;
            }
        }
        if (oldest) {
            // Stamped whatever the ray finds, so a hidden candidate cannot keep the turn from the
            // others.
            c->magicBlock->stamps[oldest->index] = now;
            Check(c, *oldest);
        }
        for (const Candidate& k : candidates) {
            // Bits of candidates not checked this frame come from earlier rounds, so a change in
            // sight shows only at the candidate's next turn. This runs after Check so that the
            // fresh result counts at once.
            const bool valid = k.index < 0 || (c->magicBlock->valid[k.index >> 5] >> (k.index & 31) & 1);
            if (valid && (!winner || k.distance2 < winner->distance2))
                winner = &k;
        }
    }
    if (winner) {
        c->magicTarget = winner->target;
        c->magicTargetObject = winner->object;
    }
}

bool Character_StartMagicAction(MagicCaster* c, GizmoMagic* t, int32_t speedUp, int32_t rumble)
{
    if (!c || !t)
        return false;
    speedUp = (t->magicState & kMagicSpeedBoost) ? 1 : 0;
    // Asked before anything is written: a refusal leaves the action and the target's user as they
    // were.
    if (gGizmoMagicInterface && gGizmoMagicInterface->RefusesTarget(c->character, t)) {
        MagicCaster_PlayAnimOnce(c, "magic_fail");
        return false;
    }
    if (speedUp && gGizmoMagicSettings.speedUp && !gGizmoMagicSettings.holdBack)
        return false; // the target plays by itself
    c->magicTarget = t;
    c->actionId = C().magicAction;
    c->actionTime = kMagicActionTime;
    t->user = c->character;
    c->facing = Magic_YawTo(c->position, t->centre);
    // Stays -1 out of water or when the swimming animation is missing, and then the force
    // animations are tried.
    int32_t anim = -1;
    if (MagicCaster_InWater(c))
        anim = Anim(c, "Swim_Spellit");
    // No dark-cast animation is named: dark targets take the force animations too.
    if (anim < 0)
        anim = CastAnim(c);
    c->actionAnim = anim;
    if (C().padFlag && rumble)
        c->actionFlags |= kMagicCastPadFlag;
    Rumble(c, 0.6f);
    Magic_EaseCamera(c->character, 0.5f);
    t->magicState &= ~(kMagicSpringBack | kMagicForcedBack);
    return true;
}

void Character_UpdateMagicAction(WorldInfo* level, MagicCaster* c, bool pressed, bool held)
{
    if (!c || C().magicAction < 0)
        return;
    GizmoMagicInterface* answers = gGizmoMagicInterface;
    // In the hold-back mode a player's cast follows the magic buttons themselves.
    if (gGizmoMagicSettings.holdBack && c->player) {
        // Replaces both arguments, so what the caller passed does not matter for a player in this
        // mode.
        pressed = (c->padPressed & C().magicButtons) != 0;
        held = (c->padHeld & C().magicButtons) != 0;
    }
    if (c->actionId == C().magicAction) {
        GizmoMagic* t = c->magicTarget;
        const bool cancelled = (c->padPressed & C().cancelButtons) != 0;
        // Letting go ends the cast, except for a player whose target has kMagicSpeedBoost: that
        // one goes on until a cancel button is pressed. A cancel press does nothing while the cast
        // is still held. Without an installed answers object the cast stops too.
        bool stop = !t || (!held && (!c->player || !(t->magicState & kMagicSpeedBoost) || cancelled)) ||
                    !(answers && answers->AcknowledgeAct(c->character));
        // Only a press takes a target out of its own play: the game keeps no release flag.
        if (!stop && (t->magicState & kMagicSpeedBoost) && pressed)
            t->magicState &= ~kMagicSpeedBoost;
        // The short circuit protects the calls: a null target has already set stop, so neither is
        // reached with it.
        stop = stop || Finished(t) || CarriesTag(c, t);
        // A player pushing the stick well forward or back walks out of the cast.
        if (!stop && c->player && c->stickAmount > 0.0f && std::fabs(c->stickForward) > kMagicStickCancel &&
            !StickIgnoredLevel())
            stop = true;
        if (stop) {
            Stop(c);
            Magic_EaseCamera(c->character, 0.5f);
            return;
        }
        t->user = c->character;
        c->facing = Magic_YawTo(c->position, t->centre);
        return;
    }
    // A running throw still needs its magicTarget until launch; the search below would replace it.
    if (C().throwAction >= 0 && c->actionId == C().throwAction)
        return;
    // A player's target is refreshed every idle frame, but the cast waits for a press; other
    // casters start as soon as one is found.
    Character_FindMagicTarget(level, c);
    if (c->magicTarget && (!c->player || pressed))
        Character_StartMagicAction(c, c->magicTarget, 0, 0);
}

void GizmoMagic_Throw(MagicCaster* c, GizmoMagic* t, float speed, float gravity)
{
    if (!c || !t)
        return;
    const float* at = c->victim ? c->victim->centre : c->centre;
    // The target's first object flies, in its own model, from where it stands.
    KuboSpecial* s = t->animSet ? GizmoMagic_ObjectSpecial(t->animSet, 0) : nullptr;
    // Null when the set has no drawable first object or no part was made. The rumble, the sound
    // and the destroyed state follow all the same.
    c->projectile = s && s->object ? MagicThrow_LaunchPart(c->character, &s->object->drawn.special, s->GetPosition(),
                                                           at, speed, gravity)
                                   : nullptr;
    Rumble(c, 0.5f);
    GameSfx_Play(kThrowSound, c->centre, kEveryPlayer);
    if (t->animSet)
        GameAnimSet_ForEachObjectCall(t->animSet, 0);
    t->magicState |= kMagicDestroyed;
}

EffectPart* MagicThrow_LaunchPart(CharacterInstance* thrower, const RyHSpecial* model, const float* from,
                                  const float* to, float speed, float gravity)
{
    if (!model || !from || !to)
        return nullptr;
    float velocity[3];
    Ballistic_Aim(velocity, from, to, nullptr, speed, gravity);
    // Works on a copy of the defaults, so fields not set here keep their default values.
    PartDesc d = partModule.defaults;
    d.position = from;
    d.velocity = velocity;
    d.owner = reinterpret_cast<uintptr_t>(thrower);
    d.radius = d.radius2 = kMagicThrowPartSize;
    // Must be the same gravity that Ballistic_Aim was given, or the part would leave the arc it
    // was aimed along.
    d.gravity = gravity;
    d.special = model;
    d.callbacks.onHit = MagicThrow_OnHit;
    return Part_Create(&d, -1);
}

// The scene object flies as a part in its own model and is hidden meanwhile.
void MagicGizmo_Throw(CharacterInstance* thrower, const float* at, KuboSpecial* object, float speed,
                      const float* offset)
{
    if (!at || !object || !object->object)
        return;
    float from[3];
    // Copied so that the offset shifts only the start of the flight, not the object itself.
    std::memcpy(from, object->GetPosition(), sizeof from);
    if (offset)
        for (int i = 0; i < 3; ++i)
            from[i] += offset[i];
    // Hidden only once a part exists; if none is made, the object stays in view.
    if (MagicThrow_LaunchPart(thrower, &object->object->drawn.special, from, at, speed, kMagicThrowPartGravity))
        object->SetVisible(0);
}

void Character_UpdateMagicThrow(WorldInfo* level, MagicCaster* c, bool pressed, float dt)
{
    if (!c || C().throwAction < 0)
        return;
    if (c->actionId == C().throwAction) {
        if (c->victim && c->victim->active)
            c->facing = Magic_YawTo(c->position, c->victim->centre);
        // Keeping the old time makes the launch happen once, on the step that crosses 1.0. In
        // steps of 0.25 that is 1.25 to 1.0; the next step starts at 1.0 and no longer qualifies.
        // A single long step across the mark still launches.
        const float before = c->actionTime;
        c->actionTime -= dt;
        if (before > kMagicThrowLaunch && c->actionTime <= kMagicThrowLaunch && c->magicTarget)
            GizmoMagic_Throw(c, c->magicTarget, kMagicThrowSpeed, kMagicThrowGravity);
        else
            Rumble(c, static_cast<float>(Game_Random() & 0xFFFF) / 65536.0f * 0.5f);
        // Must come after the launch, because Stop clears magicTarget and one long step can reach
        // both.
        if (c->actionTime <= 0.0f)
            Stop(c);
        return;
    }
    if (!pressed)
        return;
    // Other casters use the magicTarget they already have. For a player in "Magic" the search
    // changes nothing, so a press can turn that cast into a throw of the held target.
    if (c->player)
        Character_FindMagicTarget(level, c);
    GizmoMagic* t = c->magicTarget;
    if (!t || !(t->magicFlags & kMagicThrowable))
        return;
    // The victim: the nearest active, visible other character of the player slots
    // (an AI caster prefers one that is not a player).
    MagicCaster* victim = nullptr;
    // The second pass runs only if the first found nobody; it then lets a caster that is not a
    // player pick a player.
    for (int32_t pass = 0; pass < 2 && !victim; ++pass) {
        float best = 0.0f;
        for (int32_t s = 0; s < 8; ++s) {
            MagicCaster* v = MagicCaster_OfPlayerSlot(s);
            // The slots' records are copies: the caster is told by its character.
            if (!v || v == c || (v->character && v->character == c->character) || !v->active || !v->visible)
                continue;
            if (pass == 0 && !c->player && v->player)
                continue;
            const float d = Distance2(v->centre, c->centre);
            if (!victim || d < best) {
                victim = v;
                best = d;
            }
        }
    }
    // May be null: the throw starts even when no slot holds a suitable character.
    c->victim = victim;
    c->actionId = C().throwAction;
    c->actionTime = kMagicThrowTime;
    c->actionAnim = CastAnim(c);
    Rumble(c, 0.6f);
    t->user = c->character;
    Magic_EaseCamera(c->character, 0.5f);
}

// Hands on only the position, so the impact is given neither thrower nor victim.
void MagicThrow_OnHit(EffectPart* part)
{
    if (part)
        GizmoMagic_ThrowImpact(part->position);
}
