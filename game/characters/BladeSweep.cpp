/*
 * Runs one pass of a melee blade: it places a segment, tests it against breakables when the blade
 * is sweeping, and then against flying parts, which are deflected, killed or left in place with
 * the blow recorded. The character's bladeFlags decide how far a pass goes and carry over from one
 * pass to the next. The segment is a single shared object that the next working pass overwrites.
 * Spark effects come from a colour table whose effect ids stay -1 until BladeColours_Install fills
 * them.
 */
#include "game/characters/BladeSweep.h"

#include "game/actions/ActionAsks.h"
#include "game/actions/ActionTypes.h"
#include "game/actions/Combo.h"
#include "game/characters/AttackTargets.h"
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

// The last row is never filled by BladeColours_Install, so its effects stay -1.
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

GizmoManager* Breakables() { return BlowUp_ManagerOf(gCurrentWorld); }

} // namespace

namespace {

int16_t SwipeAction()
{
    // The lookup runs once and its answer is kept for the whole run, so the action types must be
    // loaded before the first blade pass gets this far.
    static const int16_t swipe = static_cast<int16_t>(ActionType_FindByName("Swipe"));
    return swipe;
}

// Jump 2/4, the landing and swipe actions.
bool AlwaysSweeps(const CharacterInstance* c)
{
    const CharActionBlock& a = c->typeBlock.action;
    // The jump counts in two sub-states and the big jump while byte1 is 1; the other actions count
    // from start to end.
    return (a.id == kActionJump && (a.subState == 2 || a.subState == 4)) || In(c, gFixedActions.landComboJump) ||
           In(c, SwipeAction()) || In(c, gFixedActions.landLunge) || In(c, gFixedActions.landSlam) ||
           (In(c, gFixedActions.bigJump) && a.byte1 == 1);
}

// Ability bit 20 of the current item.
bool ItemForbids(const CharacterInstance* c)
{
    CharacterInstance* m = const_cast<CharacterInstance*>(c);
    // The mask is asked for only when an item is held, so empty hands forbid nothing.
    return Character_GetHeldItem(m) && (Character_GetAbilityMask(m) & kAbilityNoBlade);
}

void TakeHit(void* object)
{
    // An object that has no breakable record gives null here and is passed over.
    if (BlowUp* b = BlowUp_FromRecord(Breakables(), object))
        b->TakeHit(gCurrentWorld);
}

// 0: none hit, or no breakables.
int32_t HitAlongSegment(CharacterInstance* c, const BladeSegment* seg, float radius)
{
    GizmoManager* m = Breakables();
    if (!m)
        return 0;
    const float points[9] = {seg->a[0], seg->a[1], seg->a[2], seg->b[0], seg->b[1],
                             seg->b[2], seg->m[0], seg->m[1], seg->m[2]};
    return BlowUp_HitAlongSegment(m, gCurrentWorld, c, points, 3, radius, seg->boundsMin, seg->boundsMax, nullptr,
                                  kBlowUpHitBlade);
}

// The first live part of the batted kinds, not the character's own, touching A, B or M.
EffectPart* FindTouching(CharacterInstance* c, const BladeSegment* seg, float radius)
{
    const float points[3][3] = {{seg->a[0], seg->a[1], seg->a[2]},
                                {seg->b[0], seg->b[1], seg->b[2]},
                                {seg->m[0], seg->m[1], seg->m[2]}};
    return Parts_FindTouching(reinterpret_cast<uintptr_t>(c), points, 3, radius, seg->boundsMin, seg->boundsMax,
                              kBladePartKinds);
}

void Spawn(int32_t effect, const float* at)
{
    if (effect >= 0)
        Effect_Spawn(effect, at, 0);
}

// The hit sound of its best melee item.
void HitSound(CharacterInstance* c)
{
    const ItemSlot* slot = Character_FindBestItem(c, kItemMelee, 0, 0, 0, 0);
    const uint16_t sound = slot && slot->item && slot->item->type ? slot->item->type->sounds[kItemSfxBash] : kItemNone;
    // A missing slot, item or type ends as kItemNone; that and sound 0 both mean silence.
    if (sound != kItemNone && sound != 0)
        GameSfx_PlaySoundDefault(sound, c->centre, Character_PlayerBit(c));
}

// Called for its side effect, and the answer is dropped: it notes the character and the point as
// the latest blow, which the tests read from gCurrentAlert.
void RecordAttacker(CharacterInstance* c, const float* at) { Character_GetTeamSide(c, at, 1); }

} // namespace

int32_t Character_HasSuperBlade(const CharacterInstance* c) { return int32_t(c->powerUpTimer > 0.0f); }

namespace {

BladeSegment gSegment;

// Derives length, middle, bounds and radius from a and b, so it must run again whenever either end
// moves. The bounds reach 1.5 lengths from the middle on each axis: a blade from y = 0 to y = 2
// gets -2 to 4.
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
    // A quarter of the length makes the spheres at the two ends and the middle meet without a gap.
    // With length 2 the radius is 0.5, and they cover 0 to 0.5, 0.5 to 1.5 and 1.5 to 2.
    c->bladeRadius = 0.25f * s.length;
}

void Rumble(CharacterInstance* c, float strength) { ActionAsk_Rumble(c, strength); }

} // namespace

void BladeColours_Install(const int16_t* ids, int32_t count)
{
    for (int32_t row = 0; row < 4; ++row)
        for (int32_t k = 0; k < 3; ++k) {
            // Row 1, effect 1 reads entry 184 + 2 + 8 = 194. A null table, or one too short for
            // the entry, leaves -1.
            const int32_t entry = 184 + 2 * row + 8 * k;
            gBladeColours[row].effects[k] = ids && entry < count ? ids[entry] : int16_t(-1);
        }
}

// Read it straight after the pass of interest. A pass that stops before Measure has already moved
// a and b, while the other fields still belong to an earlier pass.
const BladeSegment& Blade_LastSegment() { return gSegment; }

void Character_BladeUpdate(CharacterInstance* c, int32_t blade, int32_t effect)
{
    // Leaves before anything is changed, so a strike flag waits until the blade is at full
    // intensity.
    if (!c || c->bladeIntensity < 1.0f)
        return;
    blade = blade ? 1 : 0;
    // Sets the part flag and not the sweeping one: these actions bat parts but do not test
    // breakables by themselves. Nothing in this pass clears the flag again.
    if (AlwaysSweeps(c))
        c->bladeFlags |= kBladeTouchesParts;
    if (!c->bladeFlags)
        return;

    BladeSegment& seg = gSegment;
    // No type data names blade locators of its own: the blade runs from locator slot 0 to 1.
    const float* base = c->typeBlock.locators[0];
    const float* tip = c->typeBlock.locators[1];
    for (int i = 0; i < 3; ++i) {
        // Floats 12 to 14 of a locator matrix hold its position.
        seg.a[i] = base[12 + i];
        seg.b[i] = tip[12 + i];
    }
    c->bladeColour[blade] = kBladeNoColour;
    // The strike bit goes before the flags are copied, so a strike alone (1) becomes 0 and ends
    // the pass below, while 3 becomes 2 and goes on. Colour and strike are reset even when the
    // held item forbids the blade.
    c->bladeFlags &= static_cast<uint8_t>(~kBladeStruck);
    const uint8_t flags = c->bladeFlags;
    if (ItemForbids(c) || !(flags & (kBladeStruck | kBladeTouchesParts | kBladeSweeping)))
        return;

    // A player's blade sparks purple with super blades (this game's extras list has no
    // blade-colour extra that would force the red row).
    if (ActionAsk_HasPlayerSlot(c) && Character_HasSuperBlade(c))
        effect = gBladeColours[3].effects[0];
    Measure(seg, c);

    if (flags & kBladeSweeping) {
        uint16_t yaw = c->yaw;
        if (In(c, SwipeAction()))
            yaw = static_cast<uint16_t>(yaw + 0x8000);
        const float d[3] = {Angle_Sin16(yaw), 0.0f, Angle_Cos16(yaw)};
        for (int i = 0; i < 3; ++i) {
            // The sweep replaces the locator segment with one from 0.2 to 0.5 along the facing
            // direction, so its length is 0.3 and its radius 0.075. At yaw 0 it points along +z.
            seg.a[i] = c->centre[i] + 0.2f * d[i];
            seg.b[i] = c->centre[i] + 0.5f * d[i];
        }
        // The lunge's reference heights are not given: a lunge sweeps at the centre's height.
        Measure(seg, c);

        const bool player = Character_IsPlayerControlled(c) != 0;
        // A sweeping character that is neither falls through to the part search with this segment.
        if (player || Character_IsObjectAttacker(c)) {
            // The blade-shown byte is not given: a computer attacker always strikes its target object.
            if (!player) {
                if (void* target = c->targetObject) {
                    TakeHit(target);
                    HitSound(c);
                }
                RecordAttacker(c, seg.a);
                return;
            }
            // A broken object uses up the pass, so no part is searched for and no attacker is
            // recorded here.
            if (HitAlongSegment(c, &seg, c->bladeRadius)) {
                for (const float* at : {seg.a, seg.b, seg.m})
                    Spawn(effect, at);
                Rumble(c, 0.75f);
                HitSound(c);
                return;
            }
        }
    }

    if (!(flags & (kBladeTouchesParts | kBladeSweeping)))
        return;
    // At most one part is handled in a pass.
    EffectPart* part = FindTouching(c, &seg, c->bladeRadius);
    if (!part)
        return;
    // Deflection is tested first, so a part carrying both marks is deflected. Deflected and killed
    // parts record the blow at the blade's middle, a recording part at its base.
    if (part->partFlags & 8u) {
        Part_Deflect(part, c, effect);
        Rumble(c, 0.75f);
    } else if (part->flags & 16u) { // a part that only records its attacker
        RecordAttacker(c, seg.a);
        return;
    } else {
        Part_Kill(part, 0);
    }
    RecordAttacker(c, seg.m);
}
