/*
 * Checks whether the object in a character's use link can still be used, and finds the world point
 * of that object. The Character_GetUsed getters go through Guard, which compares the kind, applies
 * that kind's test and resets the record when the test fails; spell-its have a routine of their
 * own because other players matter there. Character_GetUseTargetPoint repeats the tests with its
 * own choice of kinds and then reads the point. Both change the same link record that the marker
 * update fades, so asking for a target can also end it.
 */
#include "game/characters/UseTargets.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/actions/Bolts.h"
#include "game/gizmos/GizmoBase.h"
#include "game/gizmos/GizmoBlowUp.h"
#include "game/gizmos/GizmoSpellIt.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoTechno.h"
#include "game/gizmos/GizmoUse.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/items/GizItem.h"
#include "game/levels/GameWorld.h"
#include "game/locomote/GizmoLocomote.h"
#include "gameapi/effects/objects/part/EffectParts.h"

#include <cstring>

int16_t gUseSpellItAction = -1;

namespace {

UseLinkRecord* Record(CharacterInstance* c) { return Character_UseLink(c); }

int32_t KindOf(uint32_t info)
{
    const int32_t type = UseInfo_Kind(info);
    return type < kUseKindCount ? kUseKinds[type].category : -1;
}

// Switches, technos and puzzles offer their gizmo handle; the other gizmo
// kinds offer the gizmo itself.
void* Gizmo(int32_t kind, void* object)
{
    // The stored pointer is a GizmoHead for these kinds, so it must be cast back to that type
    // first and then walked through GIZMO to GizmoBase. A direct cast from void* would skip any
    // pointer adjustment between the bases.
    if (kind == kUseSwitch || kind == kUseTechno || kind == kUsePuzzle)
        return static_cast<GizmoBase*>(static_cast<GIZMO*>(static_cast<GizmoHead*>(object)));
    return object;
}
GizmoBase* AsGizmo(int32_t kind, void* object) { return static_cast<GizmoBase*>(Gizmo(kind, object)); }
uint32_t Flags(int32_t kind, void* object) { return AsGizmo(kind, object)->flags; }
// Requires all the given bits, so ActiveShown fails as soon as either presence bit is missing.
bool Has(int32_t kind, void* object, uint32_t bits) { return (Flags(kind, object) & bits) == bits; }
bool ActiveShown(int32_t kind, void* object) { return Has(kind, object, kUseGizmoActiveBit | kUseGizmoShownBit); }
// The conditions the object records answer themselves.
bool KindUsable(int32_t kind, void* object, CharacterInstance*, uint32_t)
{
    switch (kind) {
    case kUseBlowUp: return !(static_cast<BlowUp*>(AsGizmo(kind, object))->state & kBlowUpBroken);
    case kUseItem:
        return !(static_cast<GizItem*>(AsGizmo(kind, object))->itemFlags & (kGizItemCarried | kGizItemInCarry));
    case kUseTechno:
        return GizmoTechno_IsTargetReady(gCurrentWorld, static_cast<GizmoTechno*>(AsGizmo(kind, object))) != 0;
    case kUseBolt: return (static_cast<Bolt*>(object)->state & kBoltLive) != 0;
    // Kinds without a condition of their own pass here; what else they need, such as a locomote's
    // slot, is tested by the callers.
    default: return true;
    }
}

bool Extra(int32_t kind, void* object, CharacterInstance* c, uint32_t info) { return KindUsable(kind, object, c, info); }

// A removed character's record is no longer in use.
bool LiveCharacter(const CharacterInstance* o)
{
    // Every bit of the mask must be set, and a death timer above zero already rules the character
    // out, although its record is still in use.
    return o && (o->stateFlags & kCharStateMask) == kCharStateMask && o->deathTimer <= 0.0f;
}

// Whether the kind's test accepts; kinds without a guard answer false.
bool Usable(int32_t kind, void* object, CharacterInstance* c, uint32_t info)
{
    switch (kind) {
    case kUseCharacter: return LiveCharacter(static_cast<CharacterInstance*>(object));
    // A mixer needs only the shown bit, so one that is shown but not active remains usable.
    case kUseMixer: return Has(kind, object, kUseGizmoShownBit);
    case kUsePullChain:
    case kUseTeleport: return Has(kind, object, kUseGizmoShownBit) && Extra(kind, object, c, info);
    case kUseMagicGizmo: return ActiveShown(kind, object);
    // A locomote is judged by its slot alone; the presence bits are not looked at.
    case kUseLocomote: return (info & kUseInfoHasIndex) && Extra(kind, object, c, info);
    case kUseBlowUp: case kUseTechno: case kUsePuzzle: case kUseDig: case kUseHatMachine: case kUseSwitch:
    case kUseItem: case kUsePlug:
        return ActiveShown(kind, object) && Extra(kind, object, c, info);
    default: return false;
    }
}

// A record of another kind is left untouched, so callers may try several getters in a row: with a
// switch as the current target, the pull chain getter returns null and the switch stays. Only when
// the kind matches and its test fails is the record reset, which drops the requested target as
// well.
void* Guard(CharacterInstance* c, int32_t kind)
{
    UseLinkRecord* r = Record(c);
    if (!r || !r->currentObject || KindOf(r->currentInfo) != kind)
        return nullptr;
    if (Usable(kind, r->currentObject, c, r->currentInfo))
        return r->currentObject;
    LinkRecord_Init(r);
    return nullptr;
}

// The current target only: object, its flag bits and its slot.
void ClearCurrent(UseLinkRecord* r)
{
    r->currentObject = nullptr;
    // Clears bits 8 to 12 and the slot byte but keeps the use type in the low byte: 0x051305
    // becomes 0x05.
    r->currentInfo &= ~(0x1F00u | 0xFF0000u);
}

// Kinds 8 and 26: the scratch words and the current target, then the tail.
void ClearKeepingPending(UseLinkRecord* r)
{
    std::memset(r->aimPoint, 0, sizeof r->aimPoint);
    ClearCurrent(r);
    // The requested object and its type stay, but its slot is dropped.
    r->requestedInfo &= ~0xFF0000u;
    // The glow has to be zero for the request to survive: the marker update resets the whole
    // record when it finds a glow without a current object, while at zero it takes the request
    // over.
    r->glowLevel = 0.0f;
    r->glowWord = 0;
    r->words[0] = r->words[1] = 0;
    // The marker update counts this down first, so the kept request becomes current only after 0.2
    // s.
    r->glowRate = 0.2f;
}

void Copy(float out[3], const float* from) { std::memcpy(out, from, 3 * sizeof(float)); }

// Where the marker stands: a character's centre, a part's or a bolt's
// position, a breakable's centre, an obstacle's use point of its kind, the
// point a locomote or spell-it gives for the slot, a techno's use point, a
// gizmo's position.
bool GamePoint(int32_t kind, void* object, uint32_t info, float out[3])
{
    switch (kind) {
    case kUseCharacter: Copy(out, static_cast<CharacterInstance*>(object)->centre); return true;
    case kUsePart: Copy(out, static_cast<EffectPart*>(object)->position); return true;
    case kUseBolt: Copy(out, static_cast<Bolt*>(object)->position); return true;
    case kUseBlowUp: Copy(out, static_cast<BlowUp*>(AsGizmo(kind, object))->centre); return true;
    case kUseObstacle: AsGizmo(kind, object)->GetUsePointA(out); return true;
    case kUseGizmoObstacle: AsGizmo(kind, object)->GetUsePointB(out); return true;
    case 13: AsGizmo(kind, object)->GetUsePointC(out, 0, 0); return true;
    case kUseSpellIt:
    // These two have a point for each slot, so the slot index from the info word is passed on; the
    // other kinds ignore the info.
    case kUseLocomote: AsGizmo(kind, object)->GetUsePointD(out, static_cast<int32_t>(UseInfo_Index(info))); return true;
    case kUseTechno: Copy(out, static_cast<GizmoTechno*>(AsGizmo(kind, object))->usePoint); return true;
    case kUseItem:
    case kUsePlug: case kUseMagicGizmo: case kUseMixer: case kUseGrapple: case kUseLightFocus:
        Copy(out, AsGizmo(kind, object)->position);
        return true;
    default: return false;
    }
}

// A world is loaded and the object is one of its spell-it manager's gizmos.
bool SpellItListed(void* object)
{
    WorldInfo* level = GizmoWorld_CurrentLevel();
    GizmoBase* g = AsGizmo(kUseSpellIt, object);
    // The null test on the manager matters: without it, a gizmo with no manager would match a
    // failed lookup.
    return level && g->manager && GizmoSys_GetManager(GizmoWorld_GizmoSys(level), g->typeIndex) == g->manager;
}

bool Point(int32_t kind, void* object, uint32_t info, float out[3]) { return GamePoint(kind, object, info, out); }

} // namespace

// The glow target is a float whose bits are kept in a plain word. They are copied with memcpy, not
// converted, so a fraction such as 0.1 survives, and a word cleared to 0 reads back as 0.0. The
// hold time and ring radius work the same way in words[1] and words[0].
float UseRecord_GlowTarget(const UseLinkRecord* r)
{
    float f;
    std::memcpy(&f, &r->glowWord, sizeof f);
    return f;
}
void UseRecord_SetGlowTarget(UseLinkRecord* r, float value) { std::memcpy(&r->glowWord, &value, sizeof value); }
float UseRecord_HoldTime(const UseLinkRecord* r)
{
    float f;
    std::memcpy(&f, &r->words[1], sizeof f);
    return f;
}
void UseRecord_SetHoldTime(UseLinkRecord* r, float value) { std::memcpy(&r->words[1], &value, sizeof value); }
float UseRecord_RingRadius(const UseLinkRecord* r)
{
    float f;
    std::memcpy(&f, &r->words[0], sizeof f);
    return f;
}

void* Character_GetUsedPullChain(CharacterInstance* c) { return Guard(c, kUsePullChain); }
void* Character_GetUsedMixer(CharacterInstance* c) { return Guard(c, kUseMixer); }
void* Character_GetUsedTeleport(CharacterInstance* c) { return Guard(c, kUseTeleport); }
void* Character_GetUsedMagicGizmo(CharacterInstance* c) { return Guard(c, kUseMagicGizmo); }
// For technos, puzzles and switches the result is the stored gizmo handle, not a GizmoBase
// pointer, so callers must cast it accordingly.
void* Character_GetUsedTechno(CharacterInstance* c) { return Guard(c, kUseTechno); }
void* Character_GetUsedPuzzle(CharacterInstance* c) { return Guard(c, kUsePuzzle); }
void* Character_GetUsedDig(CharacterInstance* c) { return Guard(c, kUseDig); }
void* Character_GetUsedHatMachine(CharacterInstance* c) { return Guard(c, kUseHatMachine); }
void* Character_GetUsedSwitch(CharacterInstance* c) { return Guard(c, kUseSwitch); }
void* Character_GetUsedItem(CharacterInstance* c) { return Guard(c, kUseItem); }
void* Character_GetUsedLocomote(CharacterInstance* c) { return Guard(c, kUseLocomote); }
void* Character_GetUsedBlowUp(CharacterInstance* c) { return Guard(c, kUseBlowUp); }
void* Character_GetUsedPlug(CharacterInstance* c) { return Guard(c, kUsePlug); }
CharacterInstance* Character_GetUsedCharacter(CharacterInstance* c)
{
    return static_cast<CharacterInstance*>(Guard(c, kUseCharacter));
}

// Failure has three outcomes. A spell-it that the level's manager does not list loses only its
// place as current target; one that another living player is casting at gives null but keeps the
// record, so it is returned again once that player stops; one in state 3, hidden or inactive, or
// asked for while the action id is unset, resets the whole record.
void* Character_GetUsedSpellIt(CharacterInstance* character)
{
    UseLinkRecord* r = Record(character);
    if (!r || !r->currentObject || KindOf(r->currentInfo) != kUseSpellIt)
        return nullptr;
    void* object = r->currentObject;
    if (!SpellItListed(object)) {
        ClearCurrent(r);
        return nullptr;
    }
    const int32_t state = static_cast<int32_t>(static_cast<GizmoSpellIt*>(AsGizmo(kUseSpellIt, object))->state);
    if (gUseSpellItAction >= 0 && ActiveShown(kUseSpellIt, object) && state != 3) {
        for (CharacterInstance* p : PlayerSlots) {
            if (p && p != character && p->deathTimer <= 0.0f && p->typeBlock.action.id == gUseSpellItAction &&
                p->typeBlock.action.object == object)
                return nullptr; // another player is casting at it
        }
        return object;
    }
    LinkRecord_Init(r);
    return nullptr;
}

int32_t Character_GetUseTargetPoint(CharacterInstance* character, float out[3])
{
    // Zeroed before any test, so that each early return leaves the zero vector.
    out[0] = out[1] = out[2] = 0.0f;
    UseLinkRecord* r = Record(character);
    if (!r || !r->currentObject)
        return 0;
    void* o = r->currentObject;
    const uint32_t info = r->currentInfo;
    const int32_t kind = KindOf(info);
    bool valid;
    switch (kind) {
    case kUseCharacter: valid = LiveCharacter(static_cast<CharacterInstance*>(o)); break;
    // Of these three only a bolt can fail, when it is no longer live.
    case kUsePart: case kUseBolt: case kUseGrapple: valid = Extra(kind, o, character, info); break;
    case kUseMagicGizmo: valid = ActiveShown(kind, o); break;
    case kUseMagicObject: valid = true; break;
    case kUseMixer: valid = Has(kind, o, kUseGizmoShownBit); break;
    case kUseBlowUp: case kUseObstacle: case kUseGizmoObstacle: case 13: case kUseTechno: case kUseItem:
    case kUseLightFocus: case kUsePlug:
        valid = ActiveShown(kind, o) && Extra(kind, o, character, info);
        break;
    case kUseSpellIt:
    case kUseLocomote:
        // Not accepted: no point, and the record stays.
        if (!(info & kUseInfoHasIndex) || !Extra(kind, o, character, info))
            return 0;
        return Point(kind, o, info, out) ? 1 : 0;
    default: return 0; // other kinds have no point; the record is left alone
    }
    // The target was of a kind with a point but failed its test. A plug keeps its pending request,
    // while an item or breakable, for example, loses the whole record.
    if (!valid) {
        if (kind == kUsePlug || kind == kUseGrapple)
            ClearKeepingPending(r);
        else
            LinkRecord_Init(r);
        return 0;
    }
    // A valid target can still have no point: kUseMagicObject passes the switch above, but
    // GamePoint has no case for it, so the answer is 0 and the record stays as it is.
    if (!Point(kind, o, info, out)) {
        out[0] = out[1] = out[2] = 0.0f;
        return 0;
    }
    return 1;
}
