/*
 * Moves a walking capsule by casting it against the bodies it has agents for and sliding along
 * whatever stops it. Move runs in a fixed order: rest check, proxy update, ResolveBodies for
 * carrying and pushing, the slide by the velocity, a possible step up, and last the ground search.
 * ResolveBodies and the slide therefore see the ground found by the previous Move. Raw contact
 * normals point from the character to the body, so they are negated before slopes are judged.
 * Gravity is not added to the character's velocity here; the caller does that.
 */
#include "physics/Character.h"

#include "physics/Agent.h"
#include "physics/BroadPhase.h"
#include "physics/Geom.h"
#include "physics/KineScene.h"
#include "physics/Controller.h"
#include "physics/KineBodyState.h"
#include "physics/KineVecOps.h"

#include <cfloat>
#include <cmath>

using namespace kine;

namespace {

// The first five are bits of the character's flags: the default 15 sets four of them, and kSteep
// is written as a result of the ground search. kWalkableBit is tested against a geometry's group
// bits instead.
constexpr uint32_t kRideGround = 0x1;
constexpr uint32_t kPushOut = 0x2;
constexpr uint32_t kSnapToGround = 0x4;
constexpr uint32_t kStopAtWalkOnly = 0x8;
constexpr uint32_t kSteep = 0x10;
constexpr uint32_t kWalkableBit = 0x400;

inline KineVec4 Scaled(const KineVec4& v, float s) { return KineVec(v.x * s, v.y * s, v.z * s); }
inline KineVec4 Added(const KineVec4& a, const KineVec4& b)
{
    return KineVec(a.x + b.x, a.y + b.y, a.z + b.z);
}

// Normalised, or left zero when the vector has no length.
KineVec4 SafeNormalised(const KineVec4& v)
{
    float l = std::sqrt(Dot(v, v));
    if (l == 0.0f)
        return KineVec(0, 0, 0);
    return Scaled(v, 1.0f / l);
}

// v -= axis x (axis . v - pushOff), when axis . v <= 0.
void RemoveInto(KineVec4& v, const KineVec4& axis, float pushOff, bool strict)
{
    // With a unit axis, v ends with exactly pushOff along it: a dot product of -1 and a pushOff of
    // 0.05 leave +0.05. A zero axis changes nothing, so callers need not check for one.
    float d = Dot(axis, v);
    if (strict ? d < 0.0f : d <= 0.0f) {
        KineVec4 r = Scaled(axis, d - pushOff);
        v.x -= r.x;
        v.y -= r.y;
        v.z -= r.z;
    }
}

void AppendContact(KineContactList* list, const KineContact& c, const KineVec4& towardsCharacter)
{
    if (!list)
        return;
    if (KineContact* out = KineContactAdd(*list)) {
        *out = c;
        out->normal = KineVec(towardsCharacter.x, towardsCharacter.y, towardsCharacter.z, 1.0f);
    }
}

Entity* HitEntity(const KineContact& c) { return c.geomB ? c.geomB->owner : nullptr; }

}  // namespace


Character::Character() : Entity(ENTITY_CHARACTER)
{
    motion = MOTION_DYNAMIC;
}

Character::~Character()
{
    while (agents) {
        Agent* a = agents;
        // Unlinking moves the head on, which ends the loop, and has to come before the delete.
        KineListUnlink(agents, a);
        delete a;
    }
}

void Character::SetPosition(const KineVec4& position)
{
    KineMatrix m = matrix;
    m.row[3] = position;
    m.row[3].w = 1.0f;
    SetMatrix(m);
}

void Character::SetMatrix(const KineMatrix& m)
{
    matrix = m;
    supportHeight = m.row[3].y;
    RefreshProxy();
    // If the old ground stayed set, ResolveBodies could add the way back to the old ground point
    // to P and drag a teleported character towards it.
    ground = nullptr;
}

const char* Character::Describe() { return ""; }

void Character::SetVelocity(const KineVec4& v)
{
    velocity = KineVec(v.x, v.y, v.z, 1.0f);
}

void Character::GetFootPosition(KineVec4& out) const
{
    // The height comes from the smoothed supportHeight, so it can lag behind the capsule after a
    // step.
    out = KineVec(matrix.row[3].x, supportHeight + footOffset, matrix.row[3].z);
}

bool Character::IsTouchingAwakeBody() const
{
    for (Agent* a = agents; a; a = a->next) {
        Entity* e = a->geomB ? a->geomB->owner : nullptr;
        if (e && e->type == ENTITY_BODY && e->island && (e->island->flags & ISLAND_AWAKE))
            return true;
    }
    return false;
}

bool Character::Sweep(const KineVec4& d, const KineVec4& other, KineContact& contact,
                      float& fraction)
{
    // On entry fraction is an upper bound. Starting at 1, hits at 0.6 and then 0.3 leave 0.3 with
    // the second contact; a hit at exactly 1 counts as a miss and leaves contact unwritten.
    float start = fraction;
    KineVec4 motion = KineVec(d.x, d.y, d.z, 0.0f);
    KineVec4 otherMotion = KineVec(other.x, other.y, other.z, 0.0f);
    for (Agent* a = agents; a; a = a->next) {
        if (a->flag || !a->geomB || !a->geomB->owner)
            continue;
        KineVec4 f = KineVec(fraction, 0, 0, 0);
        KineContact c;
        if (a->LinearCast(matrix, a->geomB->owner->matrix, motion, otherMotion, c, f) &&
            f.x < fraction) {
            fraction = f.x;
            contact = c;
        }
    }
    return fraction != start;
}

// Spends the time t in up to six casts, each along v * t. A hit at fraction f advances the
// position and keeps the rest of t, so 0.03 with f = 0.25 leaves 0.0225. Both v and t come back
// changed. True means that mode asked to stop at this surface, with time left to use.
bool Character::SlideMove(KineVec4& v, float& t, KineContactList* contacts, int mode)
{
    KineVec4 first;
    int hits = 0;
    for (int iter = 0; iter < 6; ++iter) {
        if (t <= FLT_EPSILON || Dot(v, v) <= FLT_EPSILON)
            return false;
        KineVec4 d = Scaled(v, t);
        float f = 1.0f;
        KineContact c;
        bool hit = Sweep(d, KineVec(0, 0, 0, 0), c, f);
        t *= 1.0f - f;
        KineVec4 pos = Along(matrix.row[3], d, f);
        matrix.row[3] = pos;
        if (!hit)
            return false;
        KineVec4 n = KineVec(-c.normal.x, -c.normal.y, -c.normal.z);
        Entity* hitEntity = HitEntity(c);
        if (KineCallBacks* l = KineGetCallBacks())
            l->OnCharacterHit(this, hitEntity, &c);
        AppendContact(contacts, c, n);
        bool walkOnly = (c.groupBitsB & kWalkableBit) != 0;
        bool walkable = walkOnly || n.y >= cosWalk;
        if (mode == 2 && walkable)
            return true;
        // Mode 1 stops at a surface marked walkable whose normal is too steep and which faces the
        // horizontal motion, such as the front of a stair. Move answers with a step up.
        if (mode == 1 && walkOnly && n.y < cosWalk) {
            KineVec4 h = SafeNormalised(KineVec(v.x, 0, v.z));
            if (Dot(n, h) < -1e-5f)
                return true;
        }
        ++hits;
        if (hits == 1) {
            first = n;
        } else if (hits == 2 && Dot(first, n) <= 0.0f) {
            // k is the up direction without its part along the crease, so v can still run along
            // the crease but no longer sinks into it.
            KineVec4 crease = Cross(first, n);
            KineVec4 k = SafeNormalised(Cross(Cross(crease, KineVec(0, 1, 0)), crease));
            RemoveInto(v, k, 0.05f, false);
        }
        if (n.y < 0.0f || n.y < cosWall) {
            // A steep wall or overhang first acts as if it were vertical, so that it does not turn
            // forward speed into a climb.
            KineVec4 h = SafeNormalised(KineVec(n.x, 0, n.z));
            RemoveInto(v, h, 0.05f, false);
        }
        if (walkable) {
            if (v.y < 0.0f)
                v.y = 0.0f;
            // side is horizontal and square to the motion. Without its share of n, the slope can
            // tilt the velocity up or down but does not turn the walker off its heading.
            KineVec4 side = SafeNormalised(KineVec(-v.z, 0, v.x));
            KineVec4 m = SafeNormalised(Added(n, Scaled(side, -Dot(side, n))));
            RemoveInto(v, m, 0.001f, true);
        } else {
            RemoveInto(v, n, 0.05f, false);
        }
        // Recovers a tenth of the overlap over the remaining time: a depth of 0.02 adds a speed
        // that covers 0.002 in t. The test on t guards the division.
        if (hitEntity && hitEntity->IsFixed() && c.depth > 0.0f && t > 0.0f)
            v = Added(v, Scaled(n, c.depth * 0.1f / t));
    }
    return false;
}

void Character::FindGround(KineContactList* contacts, float dt)
{
    (void)contacts;
    ground = nullptr;
    KineVec4 probe = KineVec(0, (flags & kSnapToGround) ? -1.5f * dt : -0.001f, 0, 0);
    float f = 1.0f;
    KineContact c;
    if (!Sweep(probe, KineVec(0, 0, 0, 0), c, f)) {
        flags &= ~kSteep;
        return;
    }
    KineVec4 up = KineVec(-c.normal.x, -c.normal.y, -c.normal.z);
    if (up.y < 0.0f)
        up = Scaled(up, -1.0f);
    float slope = up.y;
    bool land;
    // Walkable surfaces are accepted anywhere along the probe. Steeper ones count only when
    // touched from the start (f is 0), so the character is not pulled down onto them.
    if ((c.groupBitsB & kWalkableBit) || slope >= cosWalk) {
        flags &= ~kSteep;
        land = true;
    } else if (slope <= cosWall) {
        flags &= ~kSteep;
        land = f == 0.0f;
    } else {
        flags |= kSteep;
        land = f == 0.0f;
    }
    if (!land)
        return;
    if (velocity.y < 0.0f)
        velocity.y = 0.0f;
    matrix.row[3] = Along(matrix.row[3], probe, f);
    groundNormal = KineVec(up.x, up.y, up.z, 1.0f);
    ground = HitEntity(c);
    if (c.geomB) {
        groundMaterial = (uint8_t)c.geomB->material;
        groundTag = c.geomB->surfaceTag;
        groundFlags = c.geomB->groupBits;
    }
}

void Character::ResolveBodies(float dt, KineContactList* contacts)
{
    KineVec4 P = KineVec(0, 0, 0);
    bool overlapped = false;
    float g = scene ? scene->gravity : -9.8f;
    for (Agent* a = agents; a; a = a->next) {
        Entity* e = a->geomB ? a->geomB->owner : nullptr;
        if (!e || e->type != ENTITY_BODY || e->IsFixed())
            continue;
        RigidBody* B = static_cast<RigidBody*>(e);
        if (B->IsSleeping() && (B->flags & BODY_NO_RESPONSE))
            continue;
        // groundFlags and groundNormal keep old values after the ground is lost, so they mean
        // something only together with the B == ground test.
        bool walkableGround = (groundFlags & kWalkableBit) || groundNormal.y >= cosWalk;
        if (B == ground && !B->IsDynamic() && walkableGround && (flags & kRideGround)) {
            KineVec4 foot = ToWorldPoint(groundPoint, B->matrix);
            KineVec4 here = KineVec(matrix.row[3].x, matrix.row[3].y + footOffset, matrix.row[3].z);
            P = Added(P, Sub(foot, here));
            continue;
        }
        KineContact storage[256];
        KineContactList local = {0, 256, storage};
        a->FindContact(matrix, B->matrix, local, KineVec(0.05f, 0, 0, 0));
        // Sweep skips flagged agents, so the casts that follow go through this body.
        a->flag = 0;
        if (passThrough) {
            if (local.count > 0) {
                a->flag = 1;
                overlapped = true;
            }
            continue;
        }
        for (int32_t i = 0; i < local.count; ++i) {
            KineContact& c = storage[i];
            KineVec4 n = KineVec(-c.normal.x, -c.normal.y, -c.normal.z);
            if (KineCallBacks* l = KineGetCallBacks())
                l->OnCharacterHit(this, B, &c);
            bool vehicle = B->owner && B->owner->GetType() == 6;
            if (!B->IsDynamic() || vehicle) {
                if (flags & kPushOut) {
                    // Adds only what P lacks along n, so contacts that share a normal do not add
                    // up: depths 0.02 and 0.03 shift P by 0.03, not 0.05.
                    float along = Dot(P, n);
                    if (-along < c.depth)
                        P = Sub(P, Scaled(n, c.depth + along));
                }
            } else if (B != ground) {
                // The body is pushed away from the character: along -n.
                KineVec4 away = Scaled(n, -1.0f);
                KineVec4 point = c.pointB;
                // The clamp keeps a deep overlap from throwing the body: a depth of 0.5 counts as
                // 0.1.
                float push = std::fmin(std::fmax(c.depth, 0.0f), 0.1f) * 0.2f * dt;
                KineVec4 other = Scaled(away, push);
                B->state->ResolveCollision(point, away, other, 0.0f, 0.0f, 1.0e9f);
                KineVec4 h = SafeNormalised(KineVec(away.x, 0, away.z));
                KineVec4 pushVel = Scaled(velocity, 1.1f);
                B->state->ResolveCollision(point, h, pushVel, 0.0f, 0.0f, 1.0e9f);
                tuning2 = 0.0f;
                if (c.depth > -FLT_EPSILON) {
                    // Acts as the character's weight. The vertical part is away.y squared times g,
                    // so a sideways contact adds nothing, while one straight down with inverse
                    // mass 1 and dt 1/30 adds about -0.33.
                    KineVec4 w = Scaled(away, B->state->inverseMass * dt * (away.y * g));
                    B->state->velocity = Added(B->state->velocity, w);
                }
                const KineVec4& lv = B->state->velocity;
                const KineVec4& av = B->state->angularVelocity;
                if (Dot(lv, lv) >= 0.001f || Dot(av, av) >= 0.001f)
                    B->Wake();
            }
            AppendContact(contacts, c, n);
        }
    }
    passThrough = overlapped ? 1 : 0;
    // With t = 1, P is read as a displacement. Sliding by it, instead of adding it to the
    // position, lets walls stop the push.
    float t = 1.0f;
    SlideMove(P, t, contacts, 0);
}

bool Character::Move(float dt, KineContactList* contacts)
{
    float horizontal = velocity.x * velocity.x + velocity.z * velocity.z;
    // Six such moves in a row are still carried out; the next one returns early. Downward speed
    // alone does not prevent rest, so a caller may keep adding gravity.
    if (ground && velocity.y <= FLT_EPSILON && horizontal < FLT_EPSILON &&
        !IsTouchingAwakeBody()) {
        if (restCounter > 5) {
            velocity = KineVec(0, 0, 0, 1);
            return false;
        }
        ++restCounter;
    } else {
        restCounter = 0;
    }
    flags &= ~kSteep;
    // Sweep sees only bodies with an agent, so the proxy has to cover the whole path before
    // anything is cast.
    UpdateSweptBounds(dt);
    ResolveBodies(dt, contacts);
    if (ground && velocity.y < 0.0f)
        velocity.y = 0.0f;
    float t = dt;
    int mode = ((flags & kStopAtWalkOnly) && ground) ? 1 : 0;
    KineVec4 v = velocity;
    bool hit = SlideMove(v, t, contacts, mode);
    velocity = KineVec(v.x, v.y, v.z, 1.0f);
    if (hit && t > 0.0f) {
        float f = 1.0f;
        KineContact c;
        // Rises as far as the space above allows, then slides forward while coming down by the
        // same height in the time left: 0.05 in 0.01 seconds needs a speed of -5. The stored
        // velocity is not touched by this second slide.
        Sweep(KineVec(0, stepHeight, 0, 0), KineVec(0, 0, 0, 0), c, f);
        matrix.row[3].y += f * stepHeight;
        KineVec4 down = KineVec(velocity.x, -(stepHeight * f) / t, velocity.z);
        SlideMove(down, t, contacts, 0);
    }
    FindGround(contacts, dt);
    if (ground && ground->motion == MOTION_DYNAMIC) {
        KineVec4 foot = KineVec(matrix.row[3].x, matrix.row[3].y + footOffset, matrix.row[3].z);
        groundPoint = ToLocalPoint(foot, ground->matrix);
        supportHeight = matrix.row[3].y;
    } else {
        // Halves the gap on each move, so a rise of 0.05 shows as 0.025 and then 0.0375.
        supportHeight += (matrix.row[3].y - supportHeight) * 0.5f;
    }
    return true;
}

void Character::RemoveAgent(Geom* a, Geom* b)
{
    for (Agent* agent = agents; agent; agent = agent->next) {
        if (agent->geomA == a && agent->geomB == b) {
            KineListUnlink(agents, agent);
            delete agent;
            // The loop must end here, because its next step would read the deleted agent.
            return;
        }
    }
}

void Character::UpdateSweptBounds(float dt)
{
    if (!geom)
        return;
    KineVec4 displacement = KineVec(dt * velocity.x, dt * velocity.y, dt * velocity.z, 0.0f);
    KineVec4 min, max;
    geom->GetSweptBounds(matrix, min, max, displacement, KineVec(0.005f, 0.005f, 0.005f));
    min.w = max.w = 1.0f;
    if (scene && scene->broadPhase && proxy)
        scene->broadPhase->UpdateProxy(proxy, min, max);
}
