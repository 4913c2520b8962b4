/*
 * Lets go of a carried object and flies it as an effect part until it rests, is sent home or ends.
 * The release works out a start point and velocity, and the launch ties the part to a slot in
 * gFlights that remembers the item. The part's callbacks look that slot up: follow copies the
 * part's position to the item, bounce and rest decide whether the object may stay, draw shows the
 * item at the part's place, and end frees the slot. A callback that finds no slot does nothing, so
 * emptying a slot detaches the item from its part.
 */
#include "game/actions/SuperCarry.h"

#include "game/characters/CharacterPredicates.h"
#include "game/actions/SuperCarryInternal.h"
#include "game/characters/AreaPush.h"
#include "game/levels/Terrain.h"
#include "gameapi/effects/objects/part/Parts.h"

using namespace supercarry;

namespace {

constexpr uint32_t kHazardFlags = 0x1011;
constexpr uint32_t kSlideFlags = 0x40450;
constexpr uint32_t kPartStopped = 0x2;
constexpr uint32_t kPartSlipping = 0x10;
constexpr uint32_t kPartSplashed = 0x8000;
// Stands for "no height"; real heights are recognised by being below it.
constexpr float kNone = 2000000.0f;

// One slot for each part the pool can hold. A slot is free while its part is null.
CarryFlight gFlights[PART_POOL_SIZE];

CarryFlight* FreeFlight()
{
    for (CarryFlight& f : gFlights)
        if (!f.part)
            return &f;
    return nullptr;
}

// An unknown surface such as -1 yields no flags, so it counts as neither hazard nor slide.
uint32_t SurfaceFlags(int32_t surface)
{
    return surface >= 0 && surface < kTerrainCount ? gTerrain[surface].flags : 0u;
}

bool Ray(const float from[3], const float to[3])
{
    intptr_t hit = -1;
    uint32_t flags = 0;
    return SuperCarry_CastRay(from, to, gSuperCarry.collisionMask | 0xFF1F, &hit, &flags);
}

void GoHome(CarryFlight* f, EffectPart* p) { SuperCarry_ReturnObject(f->item, p->position); }

} // namespace

// ownerData holds the slot index plus one, leaving 0 for "no flight". The slot must also point
// back at the same part, so a number left over from a slot since reused finds nothing.
CarryFlight* SuperCarry_Flight(const EffectPart* part)
{
    if (!part || part->ownerData == 0 || part->ownerData > static_cast<uintptr_t>(PART_POOL_SIZE))
        return nullptr;
    CarryFlight* f = &gFlights[part->ownerData - 1];
    return f->part == part ? f : nullptr;
}

// ---- release and drop ----

void SuperCarry_ReleaseObject(CharacterInstance* character, int32_t mode)
{
    CharacterInstance* c = character;
    if (!c)
        return;
    void* item = A(c).object;
    GizItem* v = Item(item);
    if (PlayerControlled(c) && mode == kReleaseThrow)
        Hint(gSuperCarryIds.throwHint);
    A(c).flags |= kCarryReleased;
    const uint16_t turn = CarryTurn(c);
    float m[16];
    SetMatrixRotateY(m, static_cast<uint32_t>(turn) + c->yaw);
    float P[3], B[3];
    SuperCarry_GetHoldPoints(c, P, B);
    // The carrier lets go even when the stored object turns out not to be an item.
    A(c).object = nullptr;
    if (!v)
        return;
    // The ray to the point ahead starts above or below the carrier's centre instead of at the
    // hands, so a wall between body and hands is noticed too.
    B[0] = c->centre[0];
    B[2] = c->centre[2];
    // Yaw runs over 65536 steps, so 32768 is a half turn. At other turns the box's x side lies
    // along the carry direction: a box 1 wide and 2 deep has depth 1 at turn 16384 and depth 2 at
    // turn 0.
    const bool quarter = turn != 0 && turn != 32768;
    float mn[3], mx[3];
    Box(v, mn, mx);
    const float depth = quarter ? mx[0] - mn[0] : mx[2] - mn[2];
    float ahead[3];
    SuperCarry_GetAnchor(c, ahead, 1.2f * depth);
    const bool blocked = Ray(B, ahead);
    float g = 0.0f;
    int32_t surface = -1, terrain = -1;
    // A hold point below the ground is lifted to 0.1 above it, so the flight does not begin
    // underground.
    if (SuperCarry_GroundHeight(P, 1.0f, &g, &surface, &terrain) && g > P[1])
        P[1] = g + 0.1f;
    v->owner = nullptr;
    v->state2 |= kCarryItemReleased;
    v->noPickUpTimer = 0.5f;
    // The thrown bit is cleared for every mode and set again just for a throw.
    // SuperCarry_FlightEnd reads it later to tell a throw from a plain release.
    ChangeState(v, kCarryItemFree, kCarryItemAtRest | kCarryItemCarried | kCarryItemThrown);
    float speed = 0.1f, up = 1.0f;
    const CharacterInstance* aim = mode == kReleaseAimed ? c->currentTarget : nullptr;
    if (mode == kReleaseThrow) {
        ChangeState(v, kCarryItemThrown, 0);
        speed = up = 3.0f;
    } else if (mode == kReleaseAimed) {
        speed = aim ? 5.0f : 0.1f;
        up = aim ? 1.0f : 3.0f;
    }
    const uint16_t h = c->targetYaw;
    // With something in the way the object starts against the carrier instead: depth 1 and radius
    // 1 put its centre 1.5 ahead. The negative speed makes it drift back towards the carrier.
    if (blocked) {
        const float reach = depth * 0.5f + c->scaledRadius;
        P[0] = B[0] + Angle_Sin16(h) * reach;
        P[1] = B[1];
        P[2] = B[2] + Angle_Cos16(h) * reach;
        speed = -0.3f;
    }
    float vel[3] = {Angle_Sin16(h) * speed, up, Angle_Cos16(h) * speed};
    if (aim) {
        const float d[3] = {aim->position[0] - c->position[0], aim->position[1] - c->position[1],
                            aim->position[2] - c->position[2]};
        // The direction is normalised in three dimensions but only x and z are used. A target 3
        // along and 4 up gives a horizontal speed of 3, while the upward speed stays 1. A target
        // at the same spot keeps the velocity from the yaw.
        const float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        if (len > 0.0f) {
            vel[0] = d[0] / len * 5.0f;
            vel[2] = d[2] / len * 5.0f;
        }
    }
    // The part flies at the item's origin plus its lift height; the follow, rest and draw
    // callbacks subtract the same amount again.
    P[1] += LiftHeight(v);
    m[12] = P[0], m[13] = P[1], m[14] = P[2];
    v->flight = SuperCarry_LaunchObject(item, m, vel, c, 0);
    SuperCarry_SetActive(item, 1);
    Sfx(152, c->centre);
}

void SuperCarry_ReturnObject(void* item, const float* position)
{
    GizItem* v = Item(item);
    if (!v || !position)
        return;
    v->owner = nullptr;
    SuperCarry_PlayTypeEffects(item, position);
    GizItem::ReturnHome(v);
}

// ---- the flight ----

EffectPart* SuperCarry_LaunchObject(void* item, const float* matrix, const float* velocity,
                                    CharacterInstance* owner, uint32_t options)
{
    GizItem* v = Item(item);
    if (!v || !matrix || !velocity)
        return nullptr;
    // The slot is looked up first but filled only after the part exists, so a failed creation
    // leaves it free.
    CarryFlight* f = FreeFlight();
    if (!f)
        return nullptr;
    PartDesc d = partModule.defaults;
    d.matrix = matrix;
    d.velocity = velocity;
    d.owner = reinterpret_cast<uintptr_t>(owner);
    d.radius = d.radius2 = v->radius;
    d.gravity = -6.0f;
    d.bounce = 0.5f;
    const bool quiet = options & 0x8;
    if (quiet)
        d.flags = 0x212;
    else
        d.flags = (gGameConfig.superCarryAlwaysThrow || !(CarryTypeFlags(v) & kCarryTypeFlag)) ? 0x8310 : 0x8210;
    d.callbacks = PartCallbacks{};
    d.callbacks.onWorldUpdate = SuperCarry_FlightFollow;
    d.callbacks.onEnd = SuperCarry_FlightEnd;
    d.callbacks.onDrawFilter = SuperCarry_FlightDraw;
    // A quiet launch gets no bounce or rest handling, so its object is never marked at rest by
    // this flight.
    if (!quiet) {
        d.callbacks.onHit = SuperCarry_FlightBounce;
        d.callbacks.onRest = SuperCarry_FlightRest;
    }
    d.ownerFlags = static_cast<uint8_t>(d.ownerFlags | 0x10);
    EffectPart* p = Part_Create(&d, -1);
    if (!p)
        return nullptr;
    *f = CarryFlight{};
    f->item = item;
    f->part = p;
    p->ownerData = static_cast<uintptr_t>(f - gFlights) + 1;
    p->collisionMask = Character_GetTargetFlags(owner);
    return p;
}

float SuperCarry_ProbeGround(EffectPart* part, int32_t* surface, int32_t* terrain, float* height)
{
    int32_t s = -1, t = -1;
    float h = kNone;
    if (part) {
        float g = 0.0f;
        int32_t qs = -1, qt = -1;
        if (SuperCarry_GroundHeight(part->position, 5.0f, &g, &qs, &qt))
            s = qs, t = qt, h = g;
        // Repeats the query with a smaller range. A hit always replaces the surface, but terrain
        // and height change only for terrain 1 to 16; a miss keeps the earlier answer.
        auto again = [&](float range) {
            if (SuperCarry_GroundHeight(part->position, range, &g, &qs, &qt)) {
                s = qs;
                if (qt >= 1 && qt <= 16)
                    t = qt, h = g;
            }
        };
        if (t == 7 || t == 16)
            again(0.5f);
        // This tests the terrain as the repeat above left it, so a 7 that became 1 is asked about
        // a third time.
        if (t == 1 || t == 9)
            again(0.1f);
    }
    if (surface)
        *surface = s;
    if (terrain)
        *terrain = t;
    if (height)
        *height = h;
    return h;
}

void SuperCarry_FlightFollow(EffectPart* p)
{
    CarryFlight* f = SuperCarry_Flight(p);
    GizItem* v = f ? Item(f->item) : nullptr;
    if (!v || (v->state2 & kCarryItemNoFollow) || (p->flags & kPartStopped))
        return;
    v->current[0] = p->position[0];
    v->current[1] = p->position[1] - LiftHeight(v);
    v->current[2] = p->position[2];
    // Leaves a floor for the next draw, which uses it up.
    f->drawFloor = v->current[1];
    int32_t surface, terrain;
    float ground;
    SuperCarry_ProbeGround(p, &surface, &terrain, &ground);
    // Splashing is noted once, when the part is at or below ground of a fitting terrain. The next
    // bounce then sends the object home.
    if (!f->splashed && f->drawFloor < kNone && ground < kNone && terrain >= 0 && terrain <= 16 &&
        p->position[1] <= ground &&
        ((terrain < kLayerCount && (gLayers[terrain].flags & 0x1)) || terrain == 1 || terrain == 9)) {
        f->splashed = true;
        p->flags |= kPartSplashed;
    }
    Characters_ApplyAreaEffect(v->current, p->radius, nullptr, nullptr, nullptr, nullptr, 0, 3.0f, 5);
    if (p->age >= 6.0f)
        GoHome(f, p);
}

void SuperCarry_FlightBounce(EffectPart* p)
{
    CarryFlight* f = SuperCarry_Flight(p);
    GizItem* v = f ? Item(f->item) : nullptr;
    if (!v || (v->state2 & kCarryItemNoFollow))
        return;
    Sfx(158, p->position);
    // After an age of 3, only a contact whose normal points mostly upward ends the flight; hitting
    // a wall does not.
    if (f->splashed || (p->age >= 3.0f && p->contactNormal[1] > 0.5f)) {
        GoHome(f, p);
        return;
    }
    // Taken before the slide push below, so the jolt matches the speed at contact.
    const float speed =
        std::sqrt(p->velocity[0] * p->velocity[0] + p->velocity[1] * p->velocity[1] + p->velocity[2] * p->velocity[2]);
    if (CarryTypeFlags(v) & kCarryTypeFlag) {
        int32_t surface, terrain;
        SuperCarry_ProbeGround(p, &surface, &terrain, nullptr);
        const uint32_t flags = SurfaceFlags(surface) | SurfaceFlags(p->contactSurface);
        if (flags & kHazardFlags) {
            GoHome(f, p);
            return;
        }
        if (((p->flags & kPartSlipping) || (flags & kSlideFlags)) && f->bounces < 5.0f) {
            const float len = std::sqrt(p->velocity[0] * p->velocity[0] + p->velocity[2] * p->velocity[2]);
            if (len > 0.0f) {
                // Adds 0.5 to the horizontal speed on the first sliding bounce, then 0.4, 0.3, 0.2
                // and 0.1. A speed of 2 gives k = 0.25 and becomes 2.5. The fifth such bounce
                // brings the count to 5 and sends the object home.
                const float k = (5.0f - f->bounces) * 0.1f / len;
                p->velocity[0] += p->velocity[0] * k;
                p->velocity[2] += p->velocity[2] * k;
            }
            f->bounces += 1.0f;
        }
        if (f->bounces >= 5.0f) {
            GoHome(f, p);
            return;
        }
    }
    // The jolt grows with speed up to 0.3: a speed of 2 gives 0.15, and 4 or more gives the full
    // amount.
    float amplitude = speed >= 4.0f ? 0.3f : speed * 0.25f * 0.3f;
    if (amplitude > 0.0f) {
        const int32_t r = SuperCarry_Random();
        SuperCarry_Jolt(amplitude, r > 32767 ? 2 : 0, p->position);
    }
}

void SuperCarry_FlightRest(EffectPart* p)
{
    CarryFlight* f = SuperCarry_Flight(p);
    GizItem* v = f ? Item(f->item) : nullptr;
    if (!v)
        return;
    ChangeState(v, kCarryItemFree | kCarryItemAtRest, 0);
    int32_t surface, terrain;
    float ground;
    SuperCarry_ProbeGround(p, &surface, &terrain, &ground);
    if ((p->flags & kPartSlipping) || ((SurfaceFlags(surface) | SurfaceFlags(p->contactSurface)) & kSlideFlags)) {
        GoHome(f, p);
        return;
    }
    if (!v->special)
        return;
    float m[16];
    std::memcpy(m, p->matrix, sizeof m);
    // On found ground the part is set one radius above it. With ground 0, radius 1 and lift 0.4,
    // the part ends at 1.0 and the item at 0.6. Position and matrix of the part are changed
    // together so they stay equal.
    if (ground < kNone) {
        m[13] = ground + v->radius - LiftHeight(v);
        p->position[1] = p->matrix[13] = ground + v->radius;
    } else {
        m[13] = p->position[1] - LiftHeight(v);
    }
    std::memcpy(v->current, m + 12, sizeof v->current);
    SuperCarry_SetSpecialMatrix(f->item, m);
    HandOver(v, true);
}

void SuperCarry_FlightEnd(EffectPart* p, int32_t)
{
    CarryFlight* f = SuperCarry_Flight(p);
    if (!f)
        return;
    void* item = f->item;
    GizItem* v = Item(item);
    // Saved first because the slot is emptied next, before any return, so it is freed on every
    // path.
    const bool splashed = f->splashed;
    *f = CarryFlight{};
    if (!v)
        return;
    // Another flight may have been stored in the item since, and that one must be kept.
    if (v->flight == p)
        v->flight = nullptr;
    int32_t surface, terrain;
    SuperCarry_ProbeGround(p, &surface, &terrain, nullptr);
    const bool safe = !(p->flags & kPartSlipping) && !(SurfaceFlags(surface) & kHazardFlags) && terrain != 3 &&
                      terrain != 6;
    if (safe) {
        const bool always = gGameConfig.superCarryAlwaysThrow != 0;
        // An object of a type with lift bits that was let go without a throw goes home without the
        // type's effects.
        if (!always && (CarryTypeFlags(v) & kCarryTypeLiftBits) && !(State(v) & kCarryItemThrown)) {
            GizItem::ReturnHome(v);
            return;
        }
        // Otherwise an object that stayed dry remains where it is, unless the always-throw rule is
        // on; the rest go home with their effects.
        if (!splashed && !always)
            return;
    }
    SuperCarry_ReturnObject(item, p->position);
}

int32_t SuperCarry_FlightDraw(EffectPart* p)
{
    CarryFlight* f = SuperCarry_Flight(p);
    GizItem* v = f ? Item(f->item) : nullptr;
    if (!v || !v->special || !SuperCarry_PartShown(p))
        return 0;
    float m[16];
    std::memcpy(m, p->matrix, sizeof m);
    if (!(p->flags & kPartStopped) && f->drawFloor < kNone) {
        // With the part at 2, lift 0.5 and radius 1, the floor is 1.5, so the height rises to 2.5
        // and the item is drawn at 2.0. Resetting the floor means this applies again only after
        // another follow update.
        if (m[13] < f->drawFloor + v->radius)
            m[13] = f->drawFloor + v->radius;
        f->drawFloor = kNone;
    }
    m[13] -= LiftHeight(v);
    SuperCarry_DrawItem(f->item, m);
    return 0;
}
