/*
 * Runs one collision pass for a character's blade and reacts to what it touches. A pass takes the
 * segment between two locators, or a short one ahead of the character's centre while it sweeps,
 * then tries breakable objects first and flying parts second. The surroundings are reached through
 * the callbacks in gBladeServices, so a caller can swap single steps, and an unset callback counts
 * as a zero answer or a skipped step. The measured segment lives in one shared object that the
 * next pass overwrites, whichever character or blade that pass is for.
 */
#include "game/actions/BladeSweep.h"

#include "game/actions/ActionAsks.h"
#include "game/actions/ActionTypes.h"
#include "game/actions/Combo.h"
#include "game/actions/PartCallbacks.h"
#include "game/characters/CharacterAlert.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterSounds.h"
#include "game/gizmos/GizmoBlowUp.h"
#include "game/items/GizItem.h"
#include "game/items/ItemSlot.h"
#include "game/items/ItemSlots.h"
#include "game/items/ItemTypes.h"
#include "game/levels/GameWorld.h"
#include "game/levels/EffectSlots.h"
#include "game/actions/FixedActionIds.h"
#include "game/sound/GameSfx.h"
#include "gameapi/effects/objects/part/Parts.h"
#include "game/basics/GameAngles.h"

#include <cmath>
#include <initializer_list>

// The effects of the first four rows hold -1, meaning none, until BladeColours_Install fills them.
// The fifth row is never filled there.
BladeColour gBladeColours[5] = {
    {114, 237, {-1, -1, -1}, 255, 31, 0},
    {116, 235, {-1, -1, -1}, 30, 191, 15},
    {118, 239, {-1, -1, -1}, 0, 191, 255},
    {120, 241, {-1, -1, -1}, 200, 0, 255},
    {-1, -1, {-1, -1, -1}, 0, 0, 0},
};
namespace {

constexpr uint64_t kAbilityNoBlade = 1ull << 20;
constexpr uint32_t kItemMelee = 0x10;
constexpr int32_t kBlowUpHitBlade = 1;
constexpr uint32_t kBladePartKinds = 0x8000008;

bool In(const CharacterInstance* c, int16_t fixed) { return FixedAction_Is(c->typeBlock.action.id, fixed); }

// Can be null; hitAlongSegment tests for that before it uses the manager.
GizmoManager* Breakables() { return BlowUp_ManagerOf(gCurrentWorld); }

} // namespace

// Built once during static initialisation. The typeLocators, lungeHeight and bladeShown entries
// stay null here, so with this table a pass uses locator slots 0 and 1, sweeps at the height of
// the centre and takes a blade as not shown.
BladeServices gBladeServices = [] {
    BladeServices s;
    s.alwaysSweeps = [](const CharacterInstance* c) {
        const CharActionBlock& a = c->typeBlock.action;
        // The lookup runs on the first call rather than at start-up, and its result is kept for
        // the rest of the run.
        static const int16_t swipe = static_cast<int16_t>(ActionType_FindByName("Swipe"));
        return int32_t((a.id == kActionJump && (a.subState == 2 || a.subState == 4)) ||
                       In(c, gFixedActions.landComboJump) || In(c, swipe) || In(c, gFixedActions.landLunge) ||
                       In(c, gFixedActions.landSlam) || (In(c, gFixedActions.bigJump) && a.byte1 == 1));
    };
    s.itemForbids = [](const CharacterInstance* c) {
        CharacterInstance* m = const_cast<CharacterInstance*>(c);
        // Both are needed: an ability bit without a held item does not stop the blade.
        return int32_t(Character_GetHeldItem(m) && (Character_GetAbilityMask(m) & kAbilityNoBlade));
    };
    s.hasPlayerSlot = ActionAsk_HasPlayerSlot;
    // The blade power-up running (this game has no super-blade extra).
    s.superBlade = [](const CharacterInstance* c) { return int32_t(c->powerUpTimer > 0.0f); };
    s.drawnYaw = [](const CharacterInstance* c) { return c->yaw; };
    s.inSwipe = [](const CharacterInstance* c) {
        static const int16_t swipe = static_cast<int16_t>(ActionType_FindByName("Swipe"));
        return int32_t(In(c, swipe));
    };
    s.objectAttacker = Character_IsObjectAttacker;
    s.playerControlled = Character_IsPlayerControlled;
    s.targetObject = [](const CharacterInstance* c) { return c->targetObject; };
    s.takeHit = [](void* object, CharacterInstance*) {
        if (BlowUp* b = BlowUp_FromRecord(Breakables(), object))
            b->TakeHit(gCurrentWorld);
    };
    s.hitAlongSegment = [](CharacterInstance* c, const BladeSegment* seg, float radius) {
        GizmoManager* m = Breakables();
        // Without a manager the answer is 0, a miss, so the pass goes on to the flying parts.
        if (!m)
            return 0;
        // Both ends and the middle are laid out as three consecutive xyz triples, matching the
        // count of 3 passed below.
        const float points[9] = {seg->a[0], seg->a[1], seg->a[2], seg->b[0], seg->b[1],
                                 seg->b[2], seg->m[0], seg->m[1], seg->m[2]};
        return BlowUp_HitAlongSegment(m, gCurrentWorld, c, points, 3, radius, seg->boundsMin, seg->boundsMax, nullptr,
                                      kBlowUpHitBlade);
    };
    // The first live part of the batted kinds, not the character's own, touching A, B or M.
    s.findTouching = [](CharacterInstance* c, const BladeSegment* seg, float radius) {
        const float points[3][3] = {{seg->a[0], seg->a[1], seg->a[2]},
                                    {seg->b[0], seg->b[1], seg->b[2]},
                                    {seg->m[0], seg->m[1], seg->m[2]}};
        // The character's address serves as the owner id, which is how its own parts are told from
        // those of others.
        return Parts_FindTouching(reinterpret_cast<uintptr_t>(c), points, 3, radius, seg->boundsMin, seg->boundsMax,
                                  kBladePartKinds);
    };
    s.partDeflects = [](const EffectPart* p) { return int32_t((p->partFlags & 8u) != 0); };
    s.partRecordsOnly = [](const EffectPart* p) { return int32_t((p->flags & 16u) != 0); };
    s.deflect = Part_Deflect;
    s.kill = [](EffectPart* p) { Part_Kill(p, 0); };
    s.spawn = [](int32_t effect, const float* at) {
        // A negative effect id means no spark.
        if (effect >= 0)
            Effect_Spawn(effect, at, 0);
    };
    s.rumble = ActionAsk_Rumble;
    // The hit sound of its best melee item.
    s.hitSound = [](CharacterInstance* c) {
        const ItemSlot* slot = Character_FindBestItem(c, kItemMelee, 0, 0, 0, 0);
        const uint16_t sound = slot && slot->item && slot->item->type ? slot->item->type->sounds[kItemSfxBash] : kItemNone;
        // Both kItemNone and 0 stand for no sound.
        if (sound != kItemNone && sound != 0)
            GameSfx_PlaySoundDefault(sound, c->centre, Character_PlayerBit(c));
    };
    s.recordAttacker = [](CharacterInstance* c, const float* at) { Character_GetTeamSide(c, at, 1); };
    return s;
}();

namespace {

BladeSegment gSegment;

// Calls a service, or gives the zero value of its return type when it is not set: 0 for a number,
// null for a pointer. Optional questions therefore need no null test at each use.
template <typename F, typename... A> auto Ask(F f, A... a) -> decltype(f(a...))
{
    return f ? f(a...) : decltype(f(a...))();
}

// Derives the rest of the segment from its ends and stores the hit radius on the character. Ends
// (1,0,0) and (1,2,0) give length 2, middle (1,1,0), radius 0.5 and y bounds from -2 to 4. The
// bounds form a cube around the middle, so they hold the segment in any direction. It must run
// again whenever the ends change.
void Measure(BladeSegment& s, CharacterInstance* c)
{
    float d[3];
    for (int i = 0; i < 3; ++i)
        d[i] = s.b[i] - s.a[i];
    s.length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    for (int i = 0; i < 3; ++i) {
        s.m[i] = 0.5f * (s.a[i] + s.b[i]);
        s.boundsMin[i] = s.m[i] - 1.5f * s.length;
        s.boundsMax[i] = s.m[i] + 1.5f * s.length;
    }
    c->bladeRadius = 0.25f * s.length;
}

void Rumble(CharacterInstance* c, float strength)
{
    if (gBladeServices.rumble)
        gBladeServices.rumble(c, strength);
}

} // namespace

void BladeColours_Install(const int16_t* ids, int32_t count)
{
    for (int32_t row = 0; row < 4; ++row)
        for (int32_t k = 0; k < 3; ++k) {
            // Each row is two entries apart and each effect of a row eight: row 1, effect 1 reads
            // 184 + 2 + 8 = 194, and the last one read is 206. A null or too short table leaves -1
            // in the rows it cannot fill.
            const int32_t entry = 184 + 2 * row + 8 * k;
            gBladeColours[row].effects[k] = ids && entry < count ? ids[entry] : int16_t(-1);
        }
}

// The reference names the shared segment, so its contents change with the next pass.
const BladeSegment& Blade_LastSegment() { return gSegment; }

void Character_BladeUpdate(CharacterInstance* c, int32_t blade, int32_t effect)
{
    const BladeServices& s = gBladeServices;
    // Below full intensity the pass leaves before it changes flags, colour or segment.
    if (!c || c->bladeIntensity < 1.0f)
        return;
    // Folds any non-zero value to 1, since it indexes bladeColour below.
    blade = blade ? 1 : 0;
    if (Ask(s.alwaysSweeps, static_cast<const CharacterInstance*>(c)))
        c->bladeFlags |= kBladeTouchesParts;
    if (!c->bladeFlags)
        return;

    BladeSegment& seg = gSegment;
    const float* base = nullptr;
    const float* tip = nullptr;
    // The type's own locators count only if the service succeeds and both pointers are set; a
    // single one is not mixed with a fallback slot.
    if (!(s.typeLocators && s.typeLocators(c, blade, &base, &tip) && base && tip)) {
        base = c->typeBlock.locators[0];
        tip = c->typeBlock.locators[1];
    }
    for (int i = 0; i < 3; ++i) {
        // Elements 12 to 14 of a locator matrix are its position.
        seg.a[i] = base[12 + i];
        seg.b[i] = tip[12 + i];
    }
    c->bladeColour[blade] = kBladeNoColour;
    // The strike flag is cleared before the flags are copied, so a pass with nothing but a strike
    // clears it, resets the colour and ends at the next test.
    c->bladeFlags &= static_cast<uint8_t>(~kBladeStruck);
    const uint8_t flags = c->bladeFlags;
    if (Ask(s.itemForbids, static_cast<const CharacterInstance*>(c)) ||
        !(flags & (kBladeStruck | kBladeTouchesParts | kBladeSweeping)))
        return;

    // A player's blade sparks purple with super blades (this game's extras list has no
    // blade-colour extra that would force the red row).
    if (Ask(s.hasPlayerSlot, static_cast<const CharacterInstance*>(c)) &&
        Ask(s.superBlade, static_cast<const CharacterInstance*>(c)))
        effect = gBladeColours[3].effects[0];
    // Measured here for a blade that only touches parts; a sweep replaces the ends and measures
    // again.
    Measure(seg, c);

    if (flags & kBladeSweeping) {
        uint16_t yaw = Ask(s.drawnYaw, static_cast<const CharacterInstance*>(c));
        if (Ask(s.inSwipe, static_cast<const CharacterInstance*>(c)))
            yaw = static_cast<uint16_t>(yaw + 0x8000);
        const float d[3] = {Angle_Sin16(yaw), 0.0f, Angle_Cos16(yaw)};
        for (int i = 0; i < 3; ++i) {
            // The sweep reaches from 0.2 to 0.5 ahead of the centre, giving length 0.3 and radius
            // 0.075. Yaw 0 points along +z.
            seg.a[i] = c->centre[i] + 0.2f * d[i];
            seg.b[i] = c->centre[i] + 0.5f * d[i];
        }
        if (float h; s.lungeHeight && s.lungeHeight(c, &h))
            seg.a[1] = seg.b[1] = h;
        Measure(seg, c);

        const bool player = Ask(s.playerControlled, static_cast<const CharacterInstance*>(c)) != 0;
        // A character that is neither a player nor an object attacker breaks nothing and goes
        // straight to the parts.
        if (player || Ask(s.objectAttacker, static_cast<const CharacterInstance*>(c))) {
            // An object attacker without a shown blade hits its chosen target directly, with no
            // segment test. The pass ends here even when it has no target.
            if (!player && !Ask(s.bladeShown, static_cast<const CharacterInstance*>(c))) {
                if (void* target = Ask(s.targetObject, static_cast<const CharacterInstance*>(c))) {
                    if (s.takeHit)
                        s.takeHit(target, c);
                    if (s.hitSound)
                        s.hitSound(c);
                }
                if (s.recordAttacker)
                    s.recordAttacker(c, seg.a);
                return;
            }
            // A breakable hit ends the pass, so no part is batted in the same pass; a miss falls
            // through to the parts.
            if (s.hitAlongSegment && s.hitAlongSegment(c, &seg, c->bladeRadius)) {
                if (s.spawn)
                    for (const float* at : {seg.a, seg.b, seg.m})
                        s.spawn(effect, at);
                Rumble(c, 0.75f);
                if (s.hitSound)
                    s.hitSound(c);
                return;
            }
        }
    }

    if (!(flags & (kBladeTouchesParts | kBladeSweeping)) || !s.findTouching)
        return;
    // At most one part is handled per pass.
    EffectPart* part = s.findTouching(c, &seg, c->bladeRadius);
    if (!part)
        return;
    // The order decides for a part that answers yes to both questions: deflecting wins. A part
    // that only records is left alone and reported at the segment's base.
    if (Ask(s.partDeflects, static_cast<const EffectPart*>(part))) {
        if (s.deflect)
            s.deflect(part, c, effect);
        Rumble(c, 0.75f);
    } else if (Ask(s.partRecordsOnly, static_cast<const EffectPart*>(part))) {
        if (s.recordAttacker)
            s.recordAttacker(c, seg.a);
        return;
    } else if (s.kill)
        s.kill(part);
    // Reached after a deflection or a kill, and reported at the middle of the segment instead of
    // its base.
    if (s.recordAttacker)
        s.recordAttacker(c, seg.m);
}
