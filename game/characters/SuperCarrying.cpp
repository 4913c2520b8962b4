/*
 * Starts and ends a character's carry of an object and answers what it is holding. The character's
 * action block holds the object, the phase and the in-hands flag, while the item has its own
 * carried, free and at-rest bits, so starting and dropping must change both sides together.
 * Starting leads either into a timed pickup or straight to standing with the object.
 */
#include "game/characters/SuperCarrying.h"
#include "game/actions/ActionYaw.h"

#include "game/actions/SuperCarryInternal.h"
#include "game/actions/Barrel.h"

using namespace supercarry;

// The carry action is tested first, since a phase number has its carry meaning only while that
// action runs. Landing gives 0 here, although a drop treats it as held.
int32_t Character_IsSuperCarryHolding(const CharacterInstance* character)
{
    if (!InCarry(character))
        return 0;
    const uint8_t p = Phase(character);
    return p == kCarryStand || p == kCarryWalk || p == kCarryJump ? 1 : 0;
}

// Types are compared by address. An object counts from the pickup phase on, before it is in the
// hands, but no longer once it is being thrown or put down.
void* Character_GetSuperCarriedOfType(const CharacterInstance* character, const void* itemType)
{
    if (!itemType || !InCarry(character))
        return nullptr;
    GizItem* item = Item(A(character).object);
    if (!item || item->type != itemType)
        return nullptr;
    const uint8_t p = Phase(character);
    return p == kCarryThrow || p == kCarryPutDown ? nullptr : item;
}

namespace {

// The hook is optional; without it nobody levitates.
bool Levitates(const CharacterInstance* c) { return S().levitateCarry && S().levitateCarry(c); }

constexpr uint32_t kNotUsingItemSystem = 1u << 31;   // flag word C: "furniture", "not_using_item_sys"

constexpr uint32_t kCharKindNoItemSystem = 0x2000; // of the type's class flags

bool NoItemSystem(const CharacterInstance* c)
{
    const CharacterParams* p = c->entry ? c->entry->params : nullptr;
    return (p && (p->flagWords[kFlagWordC] & kNotUsingItemSystem)) ||
           (c->entry && (c->entry->kindFlags & kCharKindNoItemSystem));
}

} // namespace

void Character_BeginSuperCarry(CharacterInstance* character, void* item, const float* matrix, int32_t skip)
{
    CharacterInstance* c = character;
    GizItem* g = Item(item);
    if (!c || !g || CarryId() < 0)
        return;
    if (NoItemSystem(c) && !(CarryTypeFlags(g) & kCarryTypeLiftBits))
        return;
    A(c).flags &= ~kCarryReleased;
    // An object that can't be shared is refused if the other player is already carrying it; the
    // return leaves the whole function before any carry is set up.
    if (!(CarryTypeFlags(g) & kCarryTypeShared)) {
        for (int which = 0; which < 2; ++which) {
            const CharacterInstance* other = ActionAsk_PlayerSlot(which);
            if (other && other != c && InCarry(other) && A(other).object == item)
                return;
        }
    }
    // A barrel is climbed into instead of being carried.
    if (Barrel_Enter(c, static_cast<GizItem*>(item)))
        return;
    float m[16];
    if (matrix) {
        std::memcpy(m, matrix, sizeof m);
        // Elements 12 to 14 are the matrix's translation, so the item's position follows the given
        // matrix.
        std::memcpy(g->current, matrix + 12, sizeof g->current);
        SuperCarry_SetSpecialMatrix(item, matrix);
    } else {
        Matrix(g, m);
    }
    const uint16_t objectYaw = Action_YawTowards(m[8], m[10]);
    const bool levitates = Levitates(c);
    if (levitates)
        SuperCarry_SelectBestItem(c, 0x100000);
    Character_SetAction(&A(c), CarryId());
    Hint(gSuperCarryIds.carryHint);
    uint16_t turn = 0;
    const uint16_t yaw = SuperCarry_ChooseCarryTurn(c, item, objectYaw, FirstOffset(c), SecondOffset(c), &turn);
    A(c).angles[1] = turn;
    // The subtraction wraps within 16 bits: yaw 0x1000 less turn 0x4000 faces 0xD000.
    FaceTo(c, static_cast<uint16_t>(yaw - turn));
    A(c).flags2 &= ~kCarryPickupDone;
    A(c).target = nullptr;
    A(c).flags &= ~(kCarryInHands | 0x400000u);
    A(c).mode = 0;
    A(c).object = item;
    ChangeState(g, kCarryItemCarried, kCarryItemFree);
    const int32_t pickup = SwimZone(c) ? gSuperCarryIds.swimPickup : gSuperCarryIds.pickup;
    if (skip == 0 && HasAnim(c, pickup)) {
        A(c).subState = kCarryPickUp;
        A(c).animation = static_cast<int16_t>(pickup);
        const float length = AnimTime(c, pickup, false);
        A(c).timer = length;
        SetScratch(c, 5, length);
        // A key frame below 1 means the animation has no such key, and its full length stands in
        // for the time.
        auto keyTime = [&](int32_t which) {
            return KeyFrame(c, pickup, which) >= 1 ? KeyFrameTime(c, pickup, which) : length;
        };
        if (levitates) {
            SetScratch(c, 3, 0.0f);
            A(c).flags |= kCarryGrabAtOnce;
        } else {
            SetScratch(c, 3, keyTime(0));
        }
        SetScratch(c, 4, keyTime(1));
        // Replaces the facing set earlier: during a pickup the character looks from its centre to
        // the object.
        FaceTo(c, Action_YawTowards(g->current[0] - c->centre[0], g->current[2] - c->centre[2]));
    } else {
        A(c).subState = kCarryStand;
        A(c).animation = static_cast<int16_t>(SwimZone(c) ? gSuperCarryIds.swimIdle : gSuperCarryIds.idle);
        A(c).timer = 0.0f;
        // With skip set, or for a shared type, the character stands in the carry without grabbing
        // here.
        if (skip == 0 && !(CarryTypeFlags(g) & kCarryTypeShared))
            SuperCarry_GrabObject(c);
    }
    const float rate = SuperCarry_TurnRate(c);
    // A negative rate means none is given and becomes 0.5; a rate of 0 is kept.
    A(c).value = rate >= 0.0f ? rate : 0.5f;
}

void Character_DropCarriedItem(CharacterInstance* character)
{
    CharacterInstance* c = character;
    if (!InCarry(c))
        return;
    void* item = A(c).object;
    if (!item) {
        EndAction(c);
        return;
    }
    const uint8_t p = Phase(c);
    const bool inHands = (A(c).flags & kCarryInHands) != 0;
    // The in-hands flag reads differently by phase: a pickup holds the object once it is set,
    // whereas putting down and bashing hold it while it is clear. A throw also counts as held when
    // the release flag is set.
    const bool held = p == kCarryStand || p == kCarryWalk || p == kCarryJump || p == kCarryLand ||
                      (p == kCarryPickUp && inHands) || ((p == kCarryPutDown || p == kCarryBash) && !inHands) ||
                      (p == kCarryThrow && (!inHands || (c->flags4536 & kCarryThrowRelease)));
    if (held) {
        SuperCarry_ReleaseObject(c, kReleaseDrop);
    } else {
        // Not yet taken up, so nothing is released: the item just goes back to free and at rest.
        if (GizItem* v = Item(item))
            ChangeState(v, kCarryItemFree | kCarryItemAtRest, kCarryItemCarried);
        A(c).object = nullptr;
    }
    EndAction(c);
}
