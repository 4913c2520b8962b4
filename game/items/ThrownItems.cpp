/*
 * Flies items as effect parts. A launch claims a record in a fixed table, creates a part with this
 * code's callbacks and stores the record's number in the part, so each callback can find its item
 * again. While the part lives, the move callbacks steer it, the update copies its position to the
 * item and looks for a catch, and the hit, bounce and rest callbacks deal with characters,
 * breakables and plugs. A flight ends either through the part's end callback, which sends the item
 * home, or through ThrownItem_KillPart, which does not.
 */
#include "game/items/ThrownItems.h"

#include "game/actions/ActionTypes.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/AreaPush.h"
#include "game/characters/CharacterHits.h"
#include "game/characters/CharacterPool.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/gizmos/GizmoBlowUp.h"
#include "game/items/GizItem.h"
#include "game/items/ItemHookTable.h"
#include "game/items/ItemUse.h"
#include "game/items/ItemSlot.h"
#include "game/items/ItemSlots.h"
#include "game/items/ItemWorld.h"
#include "game/levels/GameWorld.h"
#include "game/specials/FloatingBricks.h"
#include "game/specials/KuboSpecial.h"
#include "gameapi/scene/SceneObject.h"
#include "ry2api/ry3d/ryscenelitdraw.h"
#include "game/characters/ActionBlock.h"
#include "game/actions/ActionYaw.h"
#include "game/characters/BreakUpPieces.h"
#include "game/characters/CharacterPredicates.h"
#include "game/actions/FixedActionIds.h"
#include "game/basics/GameMaths.h"
#include "game/basics/GameRandom.h"
#include "gameapi/effects/objects/part/Parts.h"
#include "ry2api/rycore/ryangle.h"

#include <cmath>
#include <cstring>

namespace {

// One record for each part the pool can hold. A record is free exactly when its part pointer is
// null.
constexpr int32_t kFlights = PART_POOL_SIZE;
constexpr uint32_t kPartStopped = 0x2;
constexpr uint32_t kPartContact = 0x4;
// Two type bits; either one makes the item a long one.
constexpr uint32_t kLongItem = 0x60;
constexpr float kTwoPi = 6.2831853f;

ItemFlight gFlights[kFlights];
float gHomingSpeed = kDefaultHomingSpeed;

// Clears the output first, so a caller that ignores the result still reads defaults instead of
// leftovers.
bool Info(const ItemFlight* f, ThrownItemInfo* out)
{
    *out = ThrownItemInfo{};
    return f && f->item && ThrownItems_ReadItem(f->item, out);
}

ItemFlight* FreeFlight()
{
    for (ItemFlight& f : gFlights)
        if (!f.part)
            return &f;
    return nullptr;
}


// A long item points along the direction and spins about its long axis.
void Orient(EffectPart* p, ItemFlight* f, const float dir[3], bool longItem, float age)
{
    if (!longItem) {
        // Two turns a second, in whole degrees: at an age of 0.25 s this is 180 degrees, or 32768
        // angle units.
        RyMtxSetRotateX(p->matrix, static_cast<int32_t>(age * 720.0f) * 65536 / 360);
        return;
    }
    // Turning the direction back by its own yaw leaves only height and forward distance, from
    // which the pitch follows.
    const uint16_t yaw = Action_YawTowards(dir[0], dir[2]);
    float turned[3];
    RyVecRotateY(turned, dir, -static_cast<int32_t>(yaw));
    uint16_t pitch;
    // Level flight skips the arctangent but agrees with it: forward gives a quarter turn (16384),
    // backward a half turn more (49152). A straight drop goes through the formula and gives 16384
    // + 16384 = 32768.
    if (turned[1] == 0.0f)
        pitch = turned[2] < 0.0f ? 49152 : 16384;
    else
        pitch = static_cast<uint16_t>(static_cast<int32_t>(std::atan2(-turned[1], turned[2]) * (65536.0f / kTwoPi)) +
                                      16384);
    // 131072 units a second are two turns; the 16-bit spin wraps round by itself.
    f->spin = static_cast<uint16_t>(f->spin + static_cast<int32_t>(Game_FrameTime * 131072.0f));
    RyMtxSetRotateX(p->matrix, pitch);
    RyMtxRotateY(p->matrix, yaw);
    // The spin is applied ahead of the pitch and yaw, in the item's own frame, so it turns about
    // the item's long axis and leaves its heading alone.
    RyMtxPreRotateY(p->matrix, f->spin);
}

// The position is held twice, in the part and in its matrix. Drawing uses the matrix while
// catching and the item's own position use the part's, so both must be written together. The moves
// call this after Orient, which rebuilds the matrix.
void SetPosition(EffectPart* p, const float at[3])
{
    std::memcpy(p->position, at, sizeof p->position);
    p->matrix[12] = at[0];
    p->matrix[13] = at[1];
    p->matrix[14] = at[2];
}

// The step is ignored because homing works the position out from the part's age and does not add
// up steps.
void HomingMove(EffectPart* p, float) { ThrownItem_HomingFlight(p); }

GizItem* Item(const ItemFlight* f) { return f ? static_cast<GizItem*>(f->item) : nullptr; }

// A flight sent to a plug is offered to it (1 when taken).
bool OfferToSocket(const ItemFlight* f)
{
    GizItem* item = Item(f);
    return f->targetKind == 7 && f->targetObject && item &&
           Character_PlugItem(static_cast<GizmoBase*>(f->targetObject), item->owner, nullptr, item, 2) != 0;
}
// The item hooks told of a bounce (the flooded check) and of each flight step (the carried effects).
void BounceNotice(GizItem* item)
{
    if (auto notice = reinterpret_cast<ItemHookCheckFloodedFn>(gItemHookSlots[kItemHookCheckFlooded]))
        notice(item);
}
void FlightNotice(GizItem* item, const EffectPart* part, float catchTime)
{
    if (auto notice = reinterpret_cast<ItemHookCarriedEffectsFn>(gItemHookSlots[kItemHookCarriedEffects]))
        notice(nullptr, nullptr, item, nullptr, part->position, catchTime, item->index);
}

bool KeepsThrownBit(const ThrownItemInfo& info) { return (info.flags1 & 0x4) || (info.flags3 & 0x1000000); }

// The breakable of the level whose scene object owns the touched body.
void* LevelBreakableOfObject(intptr_t hitObject)
{
    // Both -1 and 0 stand for no body, so neither may be turned into a pointer.
    if (hitObject == -1 || hitObject == 0)
        return nullptr;
    KuboSpecial* special = Special_OfEntity(reinterpret_cast<Entity*>(hitObject));
    GizmoManager* m = special ? BlowUp_ManagerOf(gCurrentWorld) : nullptr;
    for (GizmoBase* g = m ? m->gizmos.First() : nullptr; g; g = CSListHeader<GizmoBase>::Next(g))
        if (auto* b = dynamic_cast<BlowUp*>(g); b && b->special == special)
            return b;
    return nullptr;
}

void* BreakableOfObject(intptr_t hitObject) { return LevelBreakableOfObject(hitObject); }

// The item's special drawn lit at the matrix; false for an item with no model to draw.
bool DrawItem(void* item, const float matrix[16])
{
    const KuboSpecial* special = static_cast<GizItem*>(item)->special;
    if (!special || !special->object)
        return false;
    SceneInstance_DrawLit(&special->object->drawn, matrix, 0, nullptr, nullptr);
    return true;
}

EffectPart* CreatePart(const PartDesc* desc) { return Part_Create(desc, -1); }
void KillSilently(EffectPart* part) { Part_Kill(part, PART_KILL_SILENT); }

// The catcher's type has the "has_whip" game data flag (bit 9 of flag word C).
bool HasWhip(const CharacterInstance* c)
{
    const CharacterParams* p = CharList_Params(c->typeId);
    return p && (p->flagWords[kFlagWordC] & (1u << 9));
}

// Kind 5 is one of the level's breakables (its hit point), kind 7 a plug (its position).
bool TargetPoint(void* object, int32_t kind, float out[3])
{
    // The two kinds have different classes behind the same untyped pointer, so the kind must match
    // the object. Any other kind leaves the output untouched and returns false.
    const float* at = kind == kTargetDestroyable ? static_cast<const BlowUp*>(object)->centre
                      : kind == 7                ? static_cast<const GizmoBase*>(object)->position
                                                 : nullptr;
    if (at)
        std::memcpy(out, at, 3 * sizeof(float));
    return at != nullptr;
}

// Hook 8 first; without it, or when it leaves the item, the item's own return.
void GoHome(ItemFlight* f)
{
    if (!f || !f->item)
        return;
    // A non-zero answer from the hook means the item has been dealt with, and ReturnHome must not
    // run as well.
    if (auto end = reinterpret_cast<ItemHookDestroyFn>(gItemHookSlots[kItemHookDestroy]); end && end(Item(f)) != 0)
        return;
    GizItem::ReturnHome(Item(f));
}

} // namespace

// The flight's view of the item: the type's three flag words (its ability
// words, then its behaviour word), strength, guard kinds, the put-down sound
// as the bounce, and the item's people.
bool ThrownItems_ReadItem(const void* p, ThrownItemInfo* out)
{
    *out = ThrownItemInfo{};
    const auto* item = static_cast<const GizItem*>(p);
    const ItemType* t = item ? item->type : nullptr;
    if (!t)
        return false;
    // The 64 ability bits are split into a low and a high word, so flags2 bit 0 is ability bit 32.
    out->flags1 = static_cast<uint32_t>(t->abilities);
    out->flags2 = static_cast<uint32_t>(t->abilities >> 32);
    out->flags3 = static_cast<uint32_t>(t->behaviour);
    out->hitStrength = t->damage;
    out->guardMask = t->hitKinds;
    const uint16_t bounce = t->sounds[kItemSfxPutdown];
    // Both 0 and kItemNone mean no sound and become -1, the value the players of this sound test
    // for.
    out->bounceSound = bounce != 0 && bounce != kItemNone ? static_cast<int16_t>(bounce) : -1;
    out->radius = item->radius;
    out->holdHeight = item->centreHeight;
    out->lifetime = t->lifetime;
    out->pickupTime = t->pickupTime;
    out->typeIndex = t->typeId;
    out->thrower = item->owner;
    // The catcher counts only while the item is marked as going to it; a pointer left in the item
    // without that mark is ignored.
    out->catcher = (item->flags2 & kGizItemToCatcher) ? item->catcher : nullptr;
    return true;
}

ItemFlight* ThrownItem_Flight(const EffectPart* part)
{
    // ownerData is the record's index plus one, so 0 means the part has no flight.
    if (!part || part->ownerData == 0 || part->ownerData > static_cast<uintptr_t>(kFlights))
        return nullptr;
    ItemFlight* f = &gFlights[part->ownerData - 1];
    // The record must point back at the part. A part whose record was emptied or given to another
    // flight gets null here, and the callbacks then do nothing.
    return f->part == part ? f : nullptr;
}

// Any negative speed restores the default.
void ThrownItem_SetHomingSpeed(float speed) { gHomingSpeed = speed < 0.0f ? kDefaultHomingSpeed : speed; }
float ThrownItem_HomingSpeed() { return gHomingSpeed; }

// Returns null on missing input, a full table or a failed part creation, and no record is taken in
// those cases. The item's own flight pointer is not set here.
EffectPart* ThrownItem_Launch(CharacterInstance* thrower, const float* matrix, const float* velocity, void* item,
                              uint32_t throwFlags, const TargetRecord* target, float catchTime)
{
    if (!item || !matrix || !velocity)
        return nullptr;
    ItemFlight* f = FreeFlight();
    if (!f)
        return nullptr;
    ThrownItemInfo info;
    ThrownItems_ReadItem(item, &info);
    uint32_t options = 0x290;
    // Bit 0x4 of throwFlags marks a real throw as opposed to a release; it also widens the
    // collision mask further down.
    if (throwFlags & 0x4)
        options = ((info.flags1 & 0x4) || (info.flags3 & 0x1000000)) ? 0x393 : 0x292;
    if (info.flags1 & 0x200000)
        options |= 0x800A;
    const bool longItem = (info.flags1 & kLongItem) != 0;
    if (longItem)
        options |= 0x100;
    int32_t kind = kTargetNone;
    float point[3] = {};
    void* object = nullptr;
    if (target && target->object) {
        const int32_t k = Target_Kind(target->word);
        if (k == kTargetCharacter) {
            const auto* c = static_cast<const CharacterInstance*>(target->object);
            std::memcpy(point, c->centre, sizeof point);
            const float top = ThrownItems_TopHeight(c);
            // Aims halfway between the character's centre and its top: a centre at 1.0 and a top
            // at 2.0 give 1.5. The point is copied once, so the flight does not follow a target
            // that moves on.
            point[1] = (c->centre[1] + top) * 0.5f;
            kind = k;
            if (c->flags4548 & 0x10000u)
                options |= 0x400;
        } else if ((k == kTargetDestroyable || k == 7) && TargetPoint(target->object, k, point)) {
            kind = k;
        }
        // The object is kept only when its kind was accepted; otherwise the launch goes on as an
        // untargeted one.
        if (kind != kTargetNone)
            object = target->object;
    }
    PartDesc d = partModule.defaults;
    d.matrix = matrix;
    d.velocity = velocity;
    d.owner = reinterpret_cast<uintptr_t>(thrower);
    // Types with this bit fly with three quarters of their radius: 0.4 becomes 0.3.
    d.radius = d.radius2 = (info.flags1 & 0x40) ? info.radius * 0.75f : info.radius;
    d.gravity = -5.0f;
    d.flags = options;
    d.callbacks.onEnd = ThrownItem_OnEnd;
    d.callbacks.onHit = ThrownItem_OnBounce;
    d.callbacks.onCheck = Part_HitCharactersOn;
    d.callbacks.onWorldUpdate = ThrownItem_Update;
    d.callbacks.onRest = ThrownItem_OnRest;
    d.callbacks.onDrawFilter = ThrownItem_Draw;
    // A target takes precedence: a long item sent to one homes first and changes to the spin move
    // on arrival. With neither, the part gets no move callback.
    d.callbacks.onMove = kind != kTargetNone ? HomingMove : (longItem ? ThrownItem_SpinFlight : nullptr);
    EffectPart* p = CreatePart(&d);
    // The record is filled only after the part exists, so a failure here leaves it free for the
    // next launch.
    if (!p)
        return nullptr;
    *f = ItemFlight{};
    f->item = item;
    f->part = p;
    f->catchTime = catchTime;
    f->targetKind = kind;
    std::memcpy(f->targetPoint, point, sizeof point);
    f->targetObject = object;
    // Elements 12 to 14 of the matrix are its translation, the point the homing path is measured
    // from.
    std::memcpy(f->start, matrix + 12, sizeof f->start);
    std::memcpy(f->previous, f->start, sizeof f->previous);
    f->collisionMask = Character_GetTargetFlags(thrower);
    if (info.flags3 & 0x200000)
        f->collisionMask |= 0x10000u;
    if (throwFlags & 0x4)
        f->collisionMask |= 0x20000u;
    // From here on ThrownItem_Flight can find the record from the part.
    p->ownerData = static_cast<uintptr_t>(f - gFlights) + 1;
    if (kind == kTargetDestroyable || kind == 7) {
        // Sent to a breakable or a socket: nobody picks it out of the air on the way.
        GizItem* i = Item(f);
        i->noPickUpTimer = 0.0f;
        i->state2 |= kGizItemNoPickUp;
    }
    return p;
}

// Ends a flight without sending its item home. The record is emptied and the end callback removed
// before the kill, so ThrownItem_OnEnd has nothing to act on. The item's flight pointer is not
// touched, so a caller that keeps the item must clear it.
void ThrownItem_KillPart(EffectPart* part)
{
    ItemFlight* f = ThrownItem_Flight(part);
    if (f)
        *f = ItemFlight{};
    if (!part)
        return;
    part->callbacks.onEnd = nullptr;
    KillSilently(part);
}

void ThrownItems_EndFlights()
{
    const EffectPartPool& pool = effectParts;
    for (ItemFlight& f : gFlights) {
        EffectPart* part = f.part;
        // A part outside the pool in use went with an earlier pool: only the flight is forgotten.
        const bool inPool = part && pool.parts && part >= pool.parts && part < pool.parts + pool.count;
        // The part must also still lead back to this record; a pool slot reused for something else
        // is not killed.
        if (inPool && ThrownItem_Flight(part) == &f)
            ThrownItem_KillPart(part);
        f = ItemFlight{};
    }
}

// Places the item along a straight line from start to target with an arc on top, both taken from
// the part's age. At speed 6, a target 12 units away takes T = 2 s; after 1 s the item is 6 units
// along and 1 unit above the line.
void ThrownItem_HomingFlight(EffectPart* p)
{
    ItemFlight* f = ThrownItem_Flight(p);
    if (!f || (p->flags & kPartStopped))
        return;
    ThrownItemInfo info;
    Info(f, &info);
    const bool longItem = (info.flags1 & kLongItem) != 0;
    const float d[3] = {f->targetPoint[0] - f->start[0], f->targetPoint[1] - f->start[1],
                        f->targetPoint[2] - f->start[2]};
    const float T = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) / gHomingSpeed;
    const float a = p->age;
    // Past the travel time the item has arrived: a plug gets the first offer, then a targeted
    // breakable takes its hit.
    if (T < a) {
        if (!f->item)
            return;
        if (OfferToSocket(f))
            return;
        if (f->targetKind == kTargetDestroyable && f->targetObject) {
            BlowUp_HitWithItem(static_cast<BlowUp*>(f->targetObject), Item(f)->owner, nullptr, Item(f), kItemHitThrown);
            if ((info.flags1 & 0x4) || (info.flags3 & 0x2000000)) {
                GoHome(f);
                return;
            }
        }
        // Not taken and not sent home, the item flies on from its last velocity. Leaving the
        // homing move in place would repeat the arrival on every step.
        p->callbacks.onMove = longItem ? ThrownItem_SpinFlight : nullptr;
        return;
    }
    float o[3] = {d[0] * a / T, d[1] * a / T, d[2] * a / T};
    // Half a sine wave, zero at both ends and highest, at T / 2 units, midway. Types with this bit
    // fly the straight line.
    if (!(info.flags1 & 0x400000))
        o[1] += T * 0.5f * RySinAngle(static_cast<int32_t>((1.0f - a / T) * 32768.0f));
    Orient(p, f, o, longItem, a);
    // Halved only after Orient, so the item still points along the full offset while its position
    // rises half as much.
    if (info.flags3 & 0x400000)
        o[1] *= 0.5f;
    const float at[3] = {f->start[0] + o[0], f->start[1] + o[1], f->start[2] + o[2]};
    std::memcpy(f->previous, p->position, sizeof f->previous);
    SetPosition(p, at);
    const float dt = Game_FrameTime;
    // The velocity is worked back from the distance moved, because bounces, character hits and the
    // flight after arrival start from it. A frame time of 0 gives 0 instead of a division by zero.
    for (int k = 0; k < 3; ++k)
        p->velocity[k] = dt != 0.0f ? (at[k] - f->previous[k]) / dt : 0.0f;
    if (info.flags3 & 0x400000)
        p->velocity[1] *= 0.5f;
}

void ThrownItem_SpinFlight(EffectPart* p, float step)
{
    ItemFlight* f = ThrownItem_Flight(p);
    if (!f || (p->flags & kPartStopped))
        return;
    Orient(p, f, p->velocity, true, p->age);
    // Moves with the old velocity and applies gravity afterwards: rising at 2 with a gravity of
    // -5, a step of 0.1 lifts the item 0.2 and leaves a speed of 1.5.
    const float at[3] = {p->position[0] + step * p->velocity[0], p->position[1] + step * p->velocity[1],
                         p->position[2] + step * p->velocity[2]};
    SetPosition(p, at);
    p->velocity[1] += step * p->gravity;
}

void ThrownItem_OnBounce(EffectPart* p)
{
    ItemFlight* f = ThrownItem_Flight(p);
    if (!f || !f->item)
        return;
    ThrownItemInfo info;
    Info(f, &info);
    if (OfferToSocket(f))
        return;
    if (p->flags & kPartContact) {
        // The breakable it touched, else a breakable it was sent to when it lies close enough.
        GizItem* i = Item(f);
        // The item's position must be brought up to date first, because GizItem_NearBreakable
        // measures from it.
        std::memcpy(i->current, p->position, sizeof i->current);
        void* hit = p->hitObject != -1 ? BreakableOfObject(p->hitObject) : nullptr;
        if (!hit && f->targetKind == kTargetDestroyable && f->targetObject &&
            GizItem_NearBreakable(static_cast<const BlowUp*>(f->targetObject), i))
            hit = f->targetObject;
        if (hit)
            BlowUp_HitWithItem(static_cast<BlowUp*>(hit), i->owner, nullptr, i, kItemHitThrown);
    }
    BounceNotice(Item(f));
    // A contact with no object behind it ends homing or spinning; otherwise the next homing step
    // would pull the part back onto its planned path.
    if ((p->flags & kPartContact) && p->hitObject == -1)
        p->callbacks.onMove = nullptr;
    // This type only has its upward speed capped at 0.6. Other long items keep a fifth of their
    // speed in every direction, so 5 becomes 1.
    if (info.flags3 & 0x40000) {
        if (p->velocity[1] > 0.6f)
            p->velocity[1] = 0.6f;
    } else if (info.flags1 & kLongItem) {
        for (float& v : p->velocity)
            v *= 0.2f;
    }
    if (info.bounceSound >= 0)
        ThrownItems_PlaySound(info.bounceSound, p->position);
}

void ThrownItem_OnRest(EffectPart* p)
{
    ItemFlight* f = ThrownItem_Flight(p);
    if (!f || !f->item)
        return;
    GizItem* i = Item(f);
    i->itemFlags |= kGizItemAtRest;
    // With either bit set, coming to rest is handled as one more bounce, and none of the settling
    // below takes place.
    if ((p->partFlags & 0x1) || (p->flags & 0x10)) {
        ThrownItem_OnBounce(p);
        return;
    }
    ThrownItemInfo info;
    Info(f, &info);
    if (!KeepsThrownBit(info))
        i->itemFlags &= ~kGizItemThrown;
    if (info.lifetime == 0.0f) {
        // A free item, or one waiting for its catcher, lies for its pick-up time; any other goes soon.
        const bool waits = (i->itemFlags & kGizItemAvailable) || (i->flags2 & kGizItemToCatcher);
        // Set before the trim below, which skips flights without remaining life and compares the
        // others by it. A pick-up time of 0 falls back to 6 s.
        p->lifeLeft = waits ? (info.pickupTime > 0.0f ? info.pickupTime : 6.0f) : 1.0f;
    }
    if (!(i->state3 & kGizItemNotLoose))
        GizItem_LimitLooseItems(i);
    // An item lying still no longer hits characters.
    p->callbacks.onCheck = nullptr;
}

void ThrownItem_OnEnd(EffectPart* p, int32_t)
{
    ItemFlight* f = ThrownItem_Flight(p);
    if (!f)
        return;
    // The part is ending already: the item going home has no flight left to end.
    if (GizItem* item = Item(f); item && item->flight == p)
        item->flight = nullptr;
    // GoHome reads the item from the record, so the record is emptied only afterwards.
    GoHome(f);
    *f = ItemFlight{};
}

void ThrownItem_Update(EffectPart* p)
{
    ItemFlight* f = ThrownItem_Flight(p);
    if (!f || !f->item || !(p->flags & PART_FLAG_ACTIVE))
        return;
    GizItem* item = Item(f);
    // The item's own position follows the part on each update; searches and distance tests
    // elsewhere read it from the item.
    std::memcpy(item->current, p->position, sizeof item->current);
    // A flight falls out of the level a unit below the level's kill height.
    if (p->position[1] < CharacterLevel_FloorHeight()) {
        GoHome(f);
        return;
    }
    ThrownItemInfo info;
    Info(f, &info);
    if (item->state2 & kGizItemNoPickUp) {
        // When the time is up, the item's mark and the part's matching bit are cleared together.
        item->noPickUpTimer -= Game_FrameTime;
        if (item->noPickUpTimer <= 0.0f) {
            item->noPickUpTimer = 0.0f;
            item->state2 &= ~kGizItemNoPickUp;
            p->partFlags &= ~0x400u;
        }
    }
    // A catchTime of 0 from the start means no limit. When a running one expires, the part keeps 1
    // s of life, or the item goes home at once for types with this bit.
    if (f->catchTime > 0.0f) {
        f->catchTime -= Game_FrameTime;
        if (f->catchTime <= 0.0f) {
            f->catchTime = 0.0f;
            p->lifeLeft = 1.0f;
            if (info.flags2 & 0x1) {
                GoHome(f);
                return;
            }
        }
    }
    // A thrown copy of its thrower's default item: the thrower may not throw another of the type meanwhile.
    if (info.thrower && (item->itemFlags & kGizItemDefault) && info.typeIndex < 64)
        info.thrower->typeBlock.items.thrownTypes |= uint64_t{1} << info.typeIndex;
    FlightNotice(Item(f), p, f->catchTime);
    // A pushing type, once stopped, shoves the players it lies against.
    if ((p->flags & kPartStopped) && (info.flags3 & 0x4))
        Characters_ApplyAreaEffect(p->position, 0.6f * info.radius, nullptr, nullptr, nullptr, nullptr, 0, 5.0f,
                                   kAreaPushVertical | kAreaPushPlayersOnly);
    CharacterInstance* catcher = info.catcher;
    // The catcher needs both low state bits set and the whole top byte clear. A stopped item is no
    // longer caught here.
    if (!(p->flags & kPartStopped) && catcher && (catcher->stateFlags & 0xFF000003u) == 3u) {
        // Not while it is picking an item up, and a whip item only while the whip is out.
        const CharActionBlock& a = catcher->typeBlock.action;
        const int32_t gizItemAction = ActionType_FindByName("GizItem");
        const bool pickingUp = gizItemAction >= 0 && a.id == gizItemAction && a.subState == 1;
        // Only types with bit 0x80 are held back, and only for a catcher that has a whip; a
        // catcher without one takes them freely.
        const bool whipAllows = !(info.flags1 & 0x80) || !HasWhip(catcher) ||
                                (catcher->statusBits2 & 0x40000000u);
        const float dx = catcher->centre[0] - p->position[0], dz = catcher->centre[2] - p->position[2];
        const float reach = catcher->scaledRadius + p->radius + 0.1f;
        ItemSlot* slot = nullptr;
        // The distance is level only, so height is ignored. A character radius of 0.4 and a part
        // radius of 0.2 give a reach of 0.7. The remaining catchTime passes on to the slot.
        if (!pickingUp && whipAllows && dx * dx + dz * dz < reach * reach)
            slot = Character_AddItem(catcher, item, 1, 1, 0, f->catchTime, 1);
        if (slot) {
            if (slot->item)
                slot->item->status |= kGizItemInHands;
            // The item now belongs to the slot, so the part goes without sending it home, and the
            // flight pointer is cleared to keep it from naming a dead part.
            ThrownItem_KillPart(p);
            item->flight = nullptr;
            // The reference a reads the catcher's action as it stands after Character_AddItem, not
            // as it was before the catch.
            if (FixedAction_Is(a.id, gFixedActions.throwTargeting))
                Character_SetAction(&catcher->typeBlock.action, -1);
        }
    }
}

int32_t ThrownItem_HitCharacter(EffectPart* p, CharacterInstance* c)
{
    ItemFlight* f = ThrownItem_Flight(p);
    if (!f || !f->item || !c)
        return 1;
    ThrownItemInfo info;
    Info(f, &info);
    const bool goesHome = (info.flags1 & 0x4) || (info.flags3 & 0x3000000);
    if ((info.catcher && info.catcher == c) || (info.flags2 & 0x1)) {
        // Never hurts its catcher; harmless types pass through. Only the types that go
        // home on touching a character finish the contact.
        if (!goesHome)
            return 0;
        GoHome(f);
        return 1;
    }
    // Types with this bit finish the contact without hurting or bouncing.
    if (info.flags3 & 0x20000)
        return 1;
    const auto guard = static_cast<uint16_t>(c->immunityMask);
    // One guard bit in common is enough to prevent the damage, but the item still bounces or goes
    // home.
    if (!(guard & info.guardMask)) {
        uint32_t mask = f->collisionMask | ((info.flags3 & 0x80000) ? 0xC0000u : 0u);
        const bool player = (c->stateFlags & kCharPlayerControlled) != 0;
        // Any damage counts as 1 against a player: a strength of 3 stays 3 for others, and 0 stays
        // harmless to both.
        const int32_t strength = player ? (info.hitStrength ? 1 : 0) : info.hitStrength;
        if (strength != 0 && !(ThrownItems_ProtectedFrom(c, mask))) {
            const int32_t r = Character_TakeHit(reinterpret_cast<CharacterInstance*>(p->owner), c, strength, mask, 0);
            if (r == 1)
                ThrownItems_DropItems(c);
            c->stateFlags |= 0x40u;
        }
    }
    if (goesHome) {
        GoHome(f);
        return 1;
    }
    if (info.bounceSound >= 0)
        ThrownItems_PlaySound(info.bounceSound, p->position);
    // Back within 45 degrees of straight back, a quarter as fast across, always upwards.
    const int32_t turn = static_cast<int16_t>(40960 - static_cast<int32_t>((Game_Random() & 0xFFFF) / 4));
    const float s = RySinAngle(turn), co = RyCosAngle(turn);
    // Both speeds are saved first, since the second formula needs the old x after it has been
    // overwritten.
    const float vx = p->velocity[0], vz = p->velocity[2];
    p->velocity[0] = (vx * co + vz * s) * 0.25f;
    p->velocity[2] = (vz * co - vx * s) * 0.25f;
    p->velocity[1] = std::fabs(p->velocity[1]);
    if (!(info.flags1 & kLongItem))
        p->partFlags |= 0x80u;
    // After this bounce the flight can hit no second character, and without its move callback
    // homing cannot undo the new velocity.
    p->callbacks.onCheck = nullptr;
    p->callbacks.onMove = nullptr;
    return 0;
}

int32_t ThrownItem_Draw(EffectPart* p)
{
    ItemFlight* f = ThrownItem_Flight(p);
    // The item's model is drawn whether or not the game listens for the draw: a flight
    // with no draw notice would otherwise fly unseen.
    if (!f || !f->item || !Part_IsShown(p))
        return 0;
    ThrownItemInfo info;
    Info(f, &info);
    float m[16];
    std::memcpy(m, p->matrix, sizeof m);
    // The part flies at the item's centre, so the model is lowered by the centre height along the
    // item's own up axis, not the world's. It thus turns about its middle.
    for (int k = 0; k < 3; ++k)
        m[12 + k] -= info.holdHeight * m[4 + k];
    if (!DrawItem(f->item, m))
        return 0;
    // The notice receives the lowered matrix, the one the model was drawn with, and is skipped
    // when nothing was drawn.
    if (auto notice = reinterpret_cast<ItemHookDrawNoticeFn>(gItemHookSlots[kItemHookDrawNotice]))
        notice(nullptr, nullptr, Item(f), nullptr, m, f->catchTime, Item(f)->index);
    return 0;
}
