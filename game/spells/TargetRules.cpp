/*
 * Chooses what a cast or shot is aimed at and keeps the player's record of it. Two searches walk
 * the character list from ActionAsk_Characters: a cone search in world space, and a pick by
 * distance from an aim point on screen. Target_FindBasic chains the cone search with a gizmo
 * search and leaves its result in the character's current target record. The list functions then
 * insert, replace or drop entries according to whether a record is of a held kind. The three
 * service globals must be filled before the searches give useful results, since their defaults
 * mean no bolt, no aim point and no special type.
 */
#include "game/spells/TargetRules.h"

#include "game/app/DovanConfig.h"

#include "game/actions/ActionAsks.h"
#include "game/actions/ActionTypes.h"
#include "game/actions/BoltTypes.h"
#include "game/actions/Bolts.h"
#include "game/characters/BoltFiring.h"
#include "game/camera/CharacterCamera.h"
#include "game/camera/GameCamera.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/items/ItemSlots.h"
#include "game/characters/AbilityRules.h"
#include "game/basics/GameAngles.h"
#include "game/characters/GroundProbe.h"
#include "game/actions/RangedTargeting.h"
#include "game/gizmos/GizmoAimTarget.h"
#include "game/characters/CharacterRangedTargeting.h"
#include "game/spells/SpellChoice.h"
#include "game/spells/TargetHolds.h"
#include "game/actions/Targets.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/gizmos/GizmoBlowUp.h"
#include "game/gizmos/GizmoWorld.h"

#include <cmath>

namespace {

void ProjectPointsForCharacter(const CharacterInstance* c, const float* in, float* out, int32_t n)
{
    // Points are packed x, y, z triples on both sides, so point i starts at 3 * i. Callers may
    // read out only with that same stride.
    for (int32_t i = 0; i < n; ++i)
        Player_ProjectToScreen(c, in + 3 * i, out + 3 * i, nullptr);
}

// From the eye with the zone test, or, without it, from the camera the character is seen
// through (-1 without one).
int32_t PickViewClass(const CharacterInstance* c, const float eye[3], const TargetRecord* target, int32_t fromCamera)
{
    if (!fromCamera)
        return Target_TestLineOfSight(0, eye, target, 1);
    const GameCamera* camera = GameCam_ForCharacter(c);
    // The -1 for a missing camera differs from class 0, so the pick that asked treats it as no
    // clear view.
    return camera ? Target_TestLineOfSight(0, camera->eye, target, 0) : -1;
}

uint32_t CarriedItemAbilities(const CharacterInstance* c)
{
    return static_cast<uint32_t>(Character_GetAbilityMask(const_cast<CharacterInstance*>(c)));
}

// All eight top bits must be clear and both low bits set. A state of 0x00000007 masks to 3 and
// passes; 0x01000003 keeps its top bit and fails.
constexpr uint32_t kLiveMask = 0xFF000003u, kLive = 3u;
constexpr uint32_t kActionUntargetable = 0x8000u;
constexpr uint8_t kAttributeGhost = 0x80;

// Null when the character has no entry, so callers test the result before reading a field.
const CharacterParams* Params(const CharacterInstance* c) { return c->entry ? c->entry->params : nullptr; }
bool UntargetableAction(const CharacterInstance* c)
{
    return (ActionType_Get(c->typeBlock.action.id)->flags & kActionUntargetable) != 0;
}

// Not a ghost, not in an action nobody aims at.
int32_t Lockable(const CharacterInstance*, const CharacterInstance* candidate)
{
    // A candidate without parameters counts as no ghost and can still be locked on. Life, side and
    // visibility are not tested here; a caller that cares must check them first.
    const CharacterParams* p = Params(candidate);
    return !(p && (p->attributeP & kAttributeGhost)) && !UntargetableAction(candidate);
}

// In use, alive, not excluded from the party and not in an action nobody aims at.
int32_t CandidateOk(const CharacterInstance*, const CharacterInstance* candidate, int32_t, int32_t)
{
    return (candidate->stateFlags & kLiveMask) == kLive && !(candidate->exclusionWord & 1u) &&
           !UntargetableAction(candidate);
}

// An always-targetable type is aimed at by every side.
int32_t AllTeams(const CharacterInstance* candidate)
{
    // Without parameters the answer is 0, which leaves the candidate to the ordinary side tests.
    const CharacterParams* p = Params(candidate);
    return p && (p->traits & kTypeAlwaysTargetable);
}

// The special forms answer only the spell mode whose bolt is theirs.
int32_t NeededSpellMode(const CharacterInstance* caster, const CharacterInstance* candidate)
{
    // The result is the caster's required spellMode, with -1 meaning that no mode is required.
    switch (Spell_TargetRole(candidate)) {
    case kRoleSnarePlant:
        return 3;
    case kRolePixie:
        return 4;
    case kRoleWardrobeCreature:
        // A caster of the hero type is exempt from the mode 5 rule. A negative heroType switches
        // that exemption off, so everyone then needs mode 5.
        return gSpellServices.heroType >= 0 && caster->typeId == gSpellServices.heroType ? -1 : 5;
    case kRoleWraith:
        return 6;
    default:
        return -1;
    }
}

// A clear ray from the caster's chest to the candidate, or one that ends at it.
int32_t InSight(const CharacterInstance* caster, const CharacterInstance* candidate)
{
    float hit[3];
    intptr_t id = -1;
    // No hit at all means nothing stands between the two centres.
    if (!Target_CastSightRay(caster->centre, candidate->centre, hit, &id))
        return 1;
    // The hit point decides, not the id of what was hit: a hit inside the candidate's radius
    // counts as reaching it. With the 0.5 fallback, a hit 0.3 off in x and 0.3 in z gives 0.18,
    // under 0.25, so the candidate is in sight.
    const float r = candidate->scaledRadius > 0.0f ? candidate->scaledRadius : 0.5f;
    float d = 0.0f;
    for (int i = 0; i < 3; ++i)
        d += (hit[i] - candidate->centre[i]) * (hit[i] - candidate->centre[i]);
    return d <= r * r ? 1 : 0;
}

} // namespace

TargetServices gTargetServices;

bool Target_ProjectedOnScreen(const float screen[2])
{
    return std::fabs(screen[0]) <= kScreenEdge && std::fabs(screen[1]) <= kScreenEdge;
}

int32_t Target_IsOnScreen(const CharacterInstance* character, const float targetPosition[3])
{
    float screen[2];
    // A missing position or a failed projection counts as off screen, so screen is read only after
    // it has been written.
    if (!targetPosition || !Player_ProjectToScreenXY(character, targetPosition, screen))
        return 0;
    return Target_ProjectedOnScreen(screen) ? 1 : 0;
}

int32_t Target_CanLockOn(const CharacterInstance* caster, const CharacterInstance* candidate)
{
    if (!caster || !candidate)
        return 0;
    if (!Lockable(caster, candidate))
        return 0;
    float d = 0.0f;
    for (int i = 0; i < 3; ++i) {
        // The distance runs between the position fields in all three axes and stays squared to
        // avoid a root. An offset of (2, 0, 1.5) gives exactly 6.25 and is refused, because the
        // limit itself is excluded.
        const float e = candidate->position[i] - caster->position[i];
        d += e * e;
    }
    return d < kLockOnDistanceSq ? 1 : 0;
}

ConeRanges Target_DefaultConeRanges(uint16_t coneAngle)
{
    ConeRanges r;
    // Only the close-range angle comes from the caller; the middle and far angles keep their
    // defaults. The ranges are squares, so 6.25 and 100 stand for 2.5 and 10 units.
    r.angles[0] = coneAngle;
    return r;
}

CharacterInstance* Target_FindInCone(CharacterInstance* caster, const float origin[3], const float direction[3],
                                     float halfSize, float maxDistance, float minDistance, int32_t useFacing,
                                     int32_t mustBeVisible, int32_t bolt, uint16_t coneAngle, uint32_t flagsA,
                                     uint32_t flagsB, int32_t ignoreTeams)
{
    const TargetServices& s = gTargetServices;
    // The freeze ends the search for every caster before any candidate is looked at.
    if (s.frozen || !caster || !origin || !direction)
        return nullptr;
    const bool generic = bolt == -1;
    // The generic bolt may itself be -1. Then type stays null and the default ranges apply.
    if (generic)
        bolt = s.genericBolt;
    const BoltType* type = bolt >= 0 ? BoltType_Get(bolt) : nullptr;
    ConeRanges ranges = Target_DefaultConeRanges(coneAngle);
    // A bolt type replaces all three angles, including the one built from coneAngle, so the
    // caller's angle matters only when there is no type.
    if (type) {
        ranges.nearRange = type->nearRange;
        ranges.farRange = type->farRange;
        for (int i = 0; i < 3; ++i)
            ranges.angles[i] = type->angles[i];
    }
    float dir[3] = {direction[0], type && (type->flags & kBoltFlatAim) ? 0.0f : direction[1], direction[2]};
    const float dirH = std::sqrt(dir[0] * dir[0] + dir[2] * dir[2]);
    constexpr uint32_t kTeamBit = 0x100, kSideBits = 0x10001;
    int32_t count = 0;
    CharacterInstance** list = ActionAsk_Characters(&count);
    CharacterInstance* best = nullptr;
    // Starting at maxDistance lets one comparison serve as both the outer limit and the
    // nearest-so-far test.
    float bestDistance = maxDistance;
    for (int32_t i = 0; list && i < count; ++i) {
        CharacterInstance* t = list[i];
        if (!t || t == caster || (mustBeVisible && !t->visible))
            continue;
        // This bit must match in every case. The waivers for ignoreTeams and always-targetable
        // types come later and do not lift it.
        if ((t->sideFlags & kTeamBit) != (caster->sideFlags & kTeamBit))
            continue;
        if (!CandidateOk(caster, t, generic ? 1 : 0, bolt))
            continue;
        if (!ignoreTeams && !AllTeams(t)) {
            // With both flag words zero, the target must share the caster's two side bits: 0x101
            // matches 0x101, but 0x100 does not. Otherwise it needs at least one bit of flagsA and
            // none of flagsB, so a zero flagsA with a nonzero flagsB admits nobody.
            if (flagsA == 0 && flagsB == 0) {
                if ((t->sideFlags & kSideBits) != (caster->sideFlags & kSideBits))
                    continue;
            } else if (!(t->sideFlags & flagsA) || (t->sideFlags & flagsB)) {
                continue;
            }
        }
        // A player caster never gets another player from this search, whatever the flags say.
        if (caster->playerIndex >= 0 && t->playerIndex >= 0)
            continue;
        const int32_t mode = NeededSpellMode(caster, t);
        if (mode >= 0 && caster->spellMode != mode)
            continue;
        // The ray is cast for player casters only; other casters can be given a target that stands
        // behind something.
        if (caster->playerIndex >= 0 && !InSight(caster, t))
            continue;
        const float off[3] = {t->position[0] - origin[0], t->position[1] - origin[1], t->position[2] - origin[2]};
        // A square box around the origin in x and z; height is limited only by the distance test
        // that follows.
        if (std::fabs(off[0]) > halfSize || std::fabs(off[2]) > halfSize)
            continue;
        const float d2 = off[0] * off[0] + off[1] * off[1] + off[2] * off[2];
        const float d = std::sqrt(d2);
        // The lower limit is included and the upper one is not. Of two candidates at the same
        // distance, the earlier in the list stays.
        if (d < minDistance || d >= bestDistance)
            continue;
        // The angle depends on squared distance. With the default ranges, a target 2 units away
        // (4) uses angles[0], one at 5 units (25) angles[1] and one at 12 units (144) angles[2].
        // Without useFacing, the one at 2 units uses angles[1] as well.
        uint16_t angle = ranges.angles[2];
        if (useFacing && d2 < ranges.nearRange)
            angle = ranges.angles[0];
        else if (d2 < ranges.farRange)
            angle = ranges.angles[1];
        const float offH = std::sqrt(off[0] * off[0] + off[2] * off[2]);
        // The angle is measured in the ground plane only. A candidate straight above or below the
        // origin has no horizontal offset, and the 1.0 both avoids a division by zero and lets it
        // pass.
        const float cosine = dirH > 0.0f && offH > 0.0f ? (dir[0] * off[0] + dir[2] * off[2]) / (dirH * offH) : 1.0f;
        // Adding a quarter turn makes the sine a cosine. An angle of 0x2000 is 45 degrees, so the
        // cosine must be at least about 0.707; a wider angle lowers that bar.
        if (cosine < Angle_Sin16(static_cast<uint32_t>(angle) + 0x4000u))
            continue;
        best = t;
        bestDistance = d;
    }
    return best;
}

bool Target_AimQualifies(float dx, float dy) { return std::fabs(dx) < 0.1f && std::fabs(dy) < 0.2f; }

namespace {

// Visible, live characters on the caster's team (a non-player without a side counts) that are in
// no action nobody aims at; a snare plant only while it stands in a flagged camera zone.
int32_t PickQualifies(const CharacterInstance* caster, const CharacterInstance* t)
{
    constexpr uint32_t kTeamBit = 0x100, kSideBits = 0x10001;
    if (!t->visible || !CandidateOk(caster, t, 0, -1))
        return 0;
    // A sideless non-player passes whatever the caster's team. Unlike the cone search, nothing
    // here stops a player from picking another player.
    const bool sideless = t->playerIndex < 0 && !(t->sideFlags & kSideBits);
    if (!sideless && (t->sideFlags & kTeamBit) != (caster->sideFlags & kTeamBit))
        return 0;
    if (Spell_TargetRole(t) == kRoleSnarePlant && !Character_InFlaggedZone(t))
        return 0;
    return 1;
}

// A character winner is a levitation-lesson target for a caster in spell mode 2 (no type of the
// game's is the forest spider, so that second case never arises).
int32_t PickLessonTarget(const CharacterInstance* caster, const CharacterInstance*) { return caster->spellMode == 2; }

} // namespace

// While aimPoint is null, Target_PickOnScreen returns 0 for everyone.
PickServices gPickServices;

namespace {

constexpr int32_t kPickBatch = 64;

struct PickBest {
    // Squared screen distance, lower is better. The start value lies far above the 0.05 that the
    // aim window can admit, so the first qualifying point always wins.
    float score = 10000.0f;
    // Stays null until a point qualifies, which is how the caller recognises an empty scan.
    CharacterInstance* character = nullptr;
    float point[3] = {};
};

// Projects the points in batches and keeps the one nearest the aim point inside the window.
template <typename PointOf, typename Take>
void ScanBatch(const CharacterInstance* caster, const float aim[2], int32_t n, PointOf pointOf, Take take,
               PickBest& best)
{
    // The buffers hold one batch of accepted points without gaps, and index leads from a slot back
    // to the list. If candidates 0 and 2 are accepted and 1 is not, slots 0 and 1 hold indices 0
    // and 2.
    float in[kPickBatch * 3];
    float out[kPickBatch * 3];
    int32_t index[kPickBatch];
    for (int32_t first = 0; first < n; first += kPickBatch) {
        int32_t m = 0;
        // The slot number m advances only on acceptance, so a rejected candidate's slot is reused
        // by the next one.
        for (int32_t i = first; i < n && i < first + kPickBatch; ++i)
            if (pointOf(i, in + 3 * m))
                index[m++] = i;
        if (m == 0)
            continue;
        ProjectPointsForCharacter(caster, in, out, m);
        for (int32_t k = 0; k < m; ++k) {
            const float dx = out[3 * k] - aim[0];
            const float dy = out[3 * k + 1] - aim[1];
            if (!Target_AimQualifies(dx, dy))
                continue;
            const float score = dx * dx + dy * dy;
            // The best score carries over between batches, and a tie keeps the earlier point.
            // World distance plays no part: offsets (0.05, 0.1) score 0.0125 and beat (0.09, 0.08)
            // at 0.0145, even if that second character stands closer.
            if (score < best.score) {
                best.score = score;
                take(index[k], in + 3 * k);
            }
        }
    }
}

} // namespace

int32_t Target_PickOnScreen(void* world, CharacterInstance* c, void*, TargetRecord* out)
{
    // A result of 0 does not mean out is empty. When the winner is too far away or not in view,
    // its record stays filled in along with its view class.
    if (!world || !c || !out)
        return 0;
    *out = TargetRecord{};
    float aim[2];
    if (!gPickServices.aimPoint || !gPickServices.aimPoint(c, aim))
        return 0;
    PickBest best;

    int32_t count = 0;
    CharacterInstance** list = ActionAsk_Characters(&count);
    if (list)
        ScanBatch(
            c, aim, count,
            [&](int32_t i, float* p) {
                const CharacterInstance* o = list[i];
                if (!o || o == c || !PickQualifies(c, o))
                    return false;
                // The characters keep no chest locator: the centre is the point.
                for (int k = 0; k < 3; ++k)
                    p[k] = o->centre[k];
                return true;
            },
            [&](int32_t i, const float* p) {
                best.character = list[i];
                for (int k = 0; k < 3; ++k)
                    best.point[k] = p[k];
            },
            best);

    // The obstacles, destroyables, lift targets and lesson pieces list no candidates of their
    // own: the characters are the only pass.
    if (!best.character)
        return 0;

    out->object = best.character;
    // Kind 2 marks a character. Assigning the whole word also clears the view class and flags,
    // which are set further down.
    out->word = 2;
    for (int k = 0; k < 3; ++k)
        out->position[k] = best.point[k];
    out->value = -1;
    // The default choice; it becomes the lesson bolt only for a caster in spell mode 2 whose
    // target is also within lock-on distance.
    out->bolt = kBoltAutomatic;
    // No plain-magic-only rule is kept for a character winner: its bolt stays automatic.
    if (PickLessonTarget(c, best.character) && Target_CanLockOn(c, best.character))
        out->bolt = kBoltLesson;

    // The eye: the centre's x and z at the mean of the centre and head heights.
    const float eye[3] = {c->centre[0], (c->centre[1] + c->topPoint[1]) * 0.5f, c->centre[2]};
    float d2 = 0.0f;
    for (int k = 0; k < 3; ++k)
        d2 += (out->position[k] - eye[k]) * (out->position[k] - eye[k]);
    // Replaces bits 4 and 5 and keeps the rest: word 2 with class 2 becomes 0x22. A class of -1 is
    // stored as 3.
    auto setClass = [&](int32_t cls) {
        out->word = (out->word & ~(3u << kTargetViewShift)) | (static_cast<uint32_t>(cls & 3) << kTargetViewShift);
    };
    // Beyond 20 units (400 squared) the target is refused as class 2 without a sight test.
    if (d2 > 400.0f) {
        setClass(2);
        return 0;
    }
    const int32_t cls = PickViewClass(c, eye, out, 0);
    setClass(cls);
    if (cls == 0)
        return 1;
    // Only class 1 gets a second chance from the camera; any other nonzero class ends the pick.
    if (cls != 1)
        return 0;
    const int32_t fromCamera = PickViewClass(c, eye, out, 1);
    if (fromCamera != 0)
        return 0;
    // The camera sees what the eye does not. The target becomes usable as class 0, and the extra
    // flag records how, giving a word of 0x2002.
    setClass(0);
    out->word |= kTargetFromCamera;
    return 1;
}

TargetList* Character_GetTargetList(const CharacterInstance* c) { return c ? c->targetList : nullptr; }
// Points into the character itself, so writing through it changes the current target at once.
TargetRecord* Character_GetCurrentTarget(CharacterInstance* c) { return c ? &c->targetRecord : nullptr; }

namespace {

uint32_t KindOf(uint32_t word) { return word & kTargetKindMask; }
bool MagicKind(uint32_t word) { return KindOf(word) >= 8 && KindOf(word) <= 11; }
// A character target counts as "full" unless the record says it is held by the lesson.
bool Replaceable(const TargetListEntry& e) { return KindOf(e.word) != 2 || !(e.word & kTargetHeld); }

} // namespace

// The bolt matters only for characters: a kind 2 record is held with the lesson bolt and not with
// the automatic one.
bool Target_IsHoldKind(uint32_t word, uint8_t bolt) { return MagicKind(word) || (KindOf(word) == 2 && bolt == kBoltLesson); }

int32_t TargetList_MarkHeld(void*, TargetRecord* record)
{
    // A null record or one of another kind is left alone, and the result is 1 all the same.
    if (record && Target_IsHoldKind(record->word, record->bolt))
        record->word |= kTargetHeld;
    return 1;
}

int32_t TargetList_Add(CharacterInstance* c, TargetRecord* record, void*)
{
    if (!c || !record)
        return 0;
    const bool held = Target_IsHoldKind(record->word, record->bolt);
    // The caller's own record is changed, even when the character turns out to have no list. It
    // must happen before the entry is built so that Target_ListWord sees the new flags.
    if (held)
        record->word = (record->word | kTargetHeld) & ~kTargetReleased;
    TargetList* list = Character_GetTargetList(c);
    if (!list || !list->entries || list->capacity == 0)
        return 1;
    const TargetListEntry entry{record->object, Target_ListWord(*record), record->holdTime};
    if (list->count == 0) {
        list->entries[list->count++] = entry;
        return held ? 0 : 1;
    }
    if (held) {
        // Only the last entry is checked for the held flag; if it is set, the new held entry takes
        // its place and the count stays.
        TargetListEntry& last = list->entries[list->count - 1];
        if (last.word & kTargetHeld) {
            // Handing the replaced held entry back is not built: it is dropped.
            last = entry;
            return 1;
        }
        // A full list gives up its oldest entry. With capacity 3, adding held H to A, B, C drops A
        // and then places H before the last, giving B, H, C.
        if (list->count >= list->capacity) {
            for (int32_t i = 1; i < list->count; ++i)
                list->entries[i - 1] = list->entries[i];
            --list->count;
        }
        if (list->count == 0) { // a one-entry list: nothing stays to insert before
            list->entries[list->count++] = entry;
            return 0;
        }
        // Before the last entry.
        list->entries[list->count] = list->entries[list->count - 1];
        list->entries[list->count - 1] = entry;
        ++list->count;
        return 0;
    }
    // An ordinary record overwrites the first entry that is not a held character, so held magic
    // entries can be replaced too. It is appended only when every entry is a held character.
    for (int32_t i = 0; i < list->count; ++i)
        if (Replaceable(list->entries[i])) {
            list->entries[i] = entry;
            return 1;
        }
    // With no room left the record is dropped, and the caller still gets 1.
    if (list->count < list->capacity)
        list->entries[list->count++] = entry;
    return 1;
}

void TargetList_RemoveHeld(CharacterInstance* c)
{
    if (!c)
        return;
    // Reset before the switch is tested, so it happens with targeting off as well.
    c->hudSpell = 255;
    if (!gDovanMagic.masterSwitches[2]) // the targeting switch
        return;
    TargetList* list = Character_GetTargetList(c);
    if (list && list->entries) {
        // Compacts in place and keeps the order: kinds 2, 9, 5 become 2, 5. Only kinds 8 to 11 go;
        // a character held by the lesson stays in the list.
        int32_t kept = 0;
        for (int32_t i = 0; i < list->count; ++i)
            if (!MagicKind(list->entries[i].word))
                list->entries[kept++] = list->entries[i];
        list->count = static_cast<uint8_t>(kept);
        // With a list present, the current target record is not touched; it is cleaned only for
        // characters without one.
        return;
    }
    TargetRecord* current = Character_GetCurrentTarget(c);
    if (current && MagicKind(current->word))
        *current = TargetRecord{};
}

namespace {

// The bolt's origin and direction: the muzzle and the aim of the generic spell.
int32_t BoltAim(const CharacterInstance* character, float origin[3], float direction[3])
{
    auto* c = const_cast<CharacterInstance*>(character);
    Character_GetMuzzlePosition(c, origin);
    // The aim follows the generic bolt's type even when Target_FindBasic has switched to the
    // crossbow bolt.
    Character_GetAimYaw(c, direction, BoltType_Get(gTargetServices.genericBolt));
    return 1;
}

} // namespace

int32_t Target_FindGizmoTarget(CharacterInstance* c, int32_t bolt, float range, TargetRecord* out, uint32_t* typeFlags)
{
    float origin[3], direction[3];
    BoltAim(c, origin, direction);
    // On failure typeFlags is not written, so the caller has to initialise it.
    if (!Gizmos_FindAimTarget(GizmoWorld_GizmoSys(GizmoWorld_CurrentLevel()), c, origin, direction, range, bolt, out))
        return 0;
    // The object may be read as a BlowUp only for kind 5. For other kinds, or without data, the
    // flags come out as 0.
    const BlowUp* breakable = (out->word & kTargetKindMask) == 5 ? static_cast<const BlowUp*>(out->object) : nullptr;
    if (typeFlags)
        *typeFlags = breakable && breakable->data ? breakable->data->typeFlags : 0;
    return 1;
}

TargetSearchServices gTargetSearch;

int32_t Target_FindBasic(CharacterInstance* c, int32_t screenCheck, uint16_t, float range)
{
    if (!c)
        return 0;
    const TargetSearchServices& s = gTargetSearch;
    int32_t bolt = gTargetServices.genericBolt;
    const uint32_t items = CarriedItemAbilities(c);
    // The crossbow bolt needs all of these at once: a known groundskeeper type, a caster of that
    // type, bit 19 in its ability mask and a spell mode other than 2.
    if (s.groundskeeper >= 0 && c->typeId == s.groundskeeper && (items & (1u << 19)) && c->spellMode != 2)
        bolt = s.crossbowBolt;
    const BoltType* type = bolt >= 0 ? BoltType_Get(bolt) : nullptr;
    // This exit leaves the current target as it was, unlike the failed search at the end, which
    // clears it.
    if (type && (type->flags & kBoltNeedsNoTarget))
        return 0;
    float origin[3] = {c->position[0], c->position[1], c->position[2]};
    float direction[3] = {c->facing[0], c->facing[1], c->facing[2]};
    BoltAim(c, origin, direction);
    TargetRecord* current = Character_GetCurrentTarget(c);
    auto take = [&](CharacterInstance* found) {
        Character_SetTargetCharacter(c, found);
        return 1;
    };
    // First pass, with the close-range angle in force. The range serves as box size and distance
    // limit alike, and the zero flag words demand the caster's own side.
    if (CharacterInstance* found =
            Target_FindInCone(c, origin, direction, range, range, 0.0f, 1, 1, bolt, 0x1555, 0, 0, 0))
        return take(found);
    // The gizmo goes into a local record first, so a find that is rejected below does not
    // overwrite the current target.
    TargetRecord gizmo;
    uint32_t typeFlags = 0;
    // Bit 0x10 in the bolt type's second flag word skips gizmos altogether. The search itself uses
    // the generic bolt, not the one chosen above.
    if (!(type && (type->flags2 & 0x10)) &&
        Target_FindGizmoTarget(c, gTargetServices.genericBolt, range, &gizmo, &typeFlags)) {
        const uint32_t kind = gizmo.word & kTargetKindMask;
        // Other kinds are ignored even when found: a kind 9 gizmo, or a breakable with type flag
        // 0x100, sends control on to the second cone pass.
        const bool counts = (kind == 5 && !(typeFlags & 0x100)) || kind == 6 || kind == 11;
        if (counts && (!screenCheck || Target_IsOnScreen(c, gizmo.position))) {
            if (current)
                *current = gizmo;
            return 1;
        }
    }
    // The same search without useFacing. A close target that failed angles[0] in the first pass is
    // now measured against angles[1], given the default ranges.
    if (CharacterInstance* found =
            Target_FindInCone(c, origin, direction, range, range, 0.0f, 0, 1, bolt, 0x1555, 0, 0, 0))
        return take(found);
    // Nothing was found, so the record is reset; otherwise the target of an earlier search would
    // remain in place.
    if (current)
        *current = TargetRecord{};
    return 0;
}

