/*
 * Builds spheres from locators of a character's model, shoves neighbours out of them and pushes
 * the character back from walls they reach. Character_UpdateAwkwardShapes gathers the sphere its
 * variant adds, if there is one, then the type's own spheres from Character_GetAwkwardShapes, and
 * applies the shove and the wall contact to each in turn. The spheres point straight into the
 * locator matrices, so the pose must be cached before the update runs.
 */
#include "game/characters/AwkwardShapes.h"

#include "game/characters/AreaPush.h"
#include "game/characters/CharacterBody.h"
#include "game/characters/CharPlatforms.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterServices.h"
#include "game/actions/FixedActionIds.h"
#include "game/basics/GameMaths.h"
#include "gameapi/framework/GameRoutines.h"
#include "gameapi/kine/CollisionQueries.h"
#include "game/characters/CharacterQueries.h"

#include <cmath>

namespace {

constexpr int32_t kMaxSpheres = 8;
constexpr int32_t kMaxExcluded = 3;
constexpr int32_t kTypeSpheres = 4;
constexpr float kHeadRadius = 0.075f;
constexpr uint32_t kCastCategories = 0xFF3F;
constexpr uint32_t kCastGroups = 0xFFDF;
constexpr uint32_t kWallPushOptions = kAreaPushVertical | kAreaPushUnpushable;
constexpr float kWallPushReach = 10.0f;
constexpr uint32_t kSchedWallContact = 0x8000; // bit 7 of +4541
constexpr uint8_t kUnlocatedSubState = 255;

struct Sphere {
    const float* position;
    float radius;
    uint32_t mode;
};

const CharacterParams* ParamsOf(const CharacterInstance* c) { return c && c->entry ? c->entry->params : nullptr; }

bool Cached(const CharacterInstance* c) { return c->typeBlock.flags3804 & kCharLocatorsCached; }

// Elements 12 to 14 of a locator matrix are its position. The result points into the character
// itself, so it stays valid only as long as the character does.
const float* LocatorOf(const CharacterInstance* c, uint8_t locator) { return &c->typeBlock.locators[locator][12]; }

float Length3(const float* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// Role 2 with a partner set sends the area push of a wall contact to the partner, and it turns
// wall contact on even for a character that is not a player.
bool HeldPartner(const CharacterInstance* c) { return c->typeBlock.pairingRole == 2 && c->typeBlock.partner; }


// Casts from the centre to the sphere's far side; on a wall pushes the
// character (or the partner it holds) back from it.
void WallContact(CharacterInstance* c, const CharacterParams* p, const Sphere& s, int32_t variant, bool selfPush,
                 float strength)
{
    float start[3] = {c->centre[0], c->centre[1], c->centre[2]};
    float d[3];
    float q = 0.0f;
    // Only this mode gives the cast a thickness, half the sphere's radius. The others cast a thin
    // ray.
    if (s.mode == kAwkwardModeTerrain) {
        q = s.radius * 0.5f;
        // With radius 0.3 at y = 1.0 the lowest point is 0.85, so ground at 0.86 ends the contact
        // and ground at 0.84 does not. An unknown ground height skips the test.
        if (c->groundHeight != kCollisionNoGround && s.position[1] - q < c->groundHeight)
            return;
    } else if (s.mode == kAwkwardModeTerrainXZLocator) {
        start[1] = s.position[1];
    }
    for (int32_t i = 0; i < 3; ++i)
        d[i] = s.position[i] - start[i];
    // Flattening makes the ray level: at the centre's height, or at the locator's where start was
    // raised above.
    if (s.mode != kAwkwardModeTerrain)
        d[1] = 0.0f;
    const float reach = Length3(d);
    // Lengthens the ray by the radius along its own direction: a locator 0.8 away with radius 0.3
    // gives 1.1. A locator straight above or below the centre leaves no level direction, so the
    // ray stays at zero length.
    if (reach > 0.0f)
        for (float& v : d)
            v += v / reach * s.radius;
    // Must be measured before the cast, which shortens d to the hit; the share of the ray beyond
    // the wall is worked out from both lengths.
    const float full = Length3(d);

    // The carried platform is out of the way of its own carrier's cast.
    BlockerBodiesOut blockerOut(c->blockerBody);
    const int32_t hit = Collision_CastRay(start, d, q, 1.0f, 0, kCastCategories, kCastGroups);
    if (hit) {
        float push = strength;
        bool ignored = false;
        if (variant == kAwkwardFloatingHead) {
            ignored = (gCharacterServices.ignoresSurface && gCharacterServices.ignoresSurface(c, Collision_GetLastHitSurface())) ;
            // The cast reports no loose object it hit: only ignored surfaces count.
            const float reference = Character_GetReferenceSpeed(c);
            // Replaces the caller's strength. A run speed of zero gives no push rather than a
            // division by zero.
            push = p->runSpeed > 0.0f ? reference / p->runSpeed * 1.25f : 0.0f;
        }
        CharacterInstance* target = HeldPartner(c) ? c->typeBlock.partner : c;
        if (!ignored && selfPush) {
            float n[3];
            Collision_GetLastHitNormal(n);
            // Only the horizontal part of the normal pushes. A normal pointing straight up is left
            // with zero length and is rejected below.
            n[1] = 0.0f;
            const float len = Length3(n);
            // Share of the ray beyond the wall. A locator at 0.95 with radius 0.125 gives a ray of
            // 1.075; a wall at 1.0 leaves about 0.07, which at strength 3 and run speed 1 aims for
            // a velocity change of about 0.21.
            const float along = full > 0.0f ? 1.0f - Length3(d) / full : 0.0f;
            if (len > 0.0f && along > 0.0f) {
                const float k = along * push * p->runSpeed / len;
                c->velocity[0] = Math_LerpFrameScaled(c->velocity[0], c->velocity[0] + n[0] * k, 10.0f);
                c->velocity[2] = Math_LerpFrameScaled(c->velocity[2], c->velocity[2] + n[2] * k, 10.0f);
            }
        } else if (!ignored) {
            const float at[3] = {start[0] + d[0], start[1] + d[1], start[2] + d[2]};
            Characters_ApplyAreaEffect(at, kWallPushReach, nullptr, nullptr, target, nullptr, 0, push,
                                       kWallPushOptions);
        }
    }
}

} // namespace

int32_t Character_GetAwkwardShapes(CharacterInstance* c, const float** positions, uint32_t* modes, float* radii,
                                   int32_t max)
{
    const CharacterParams* p = ParamsOf(c);
    if (!p || !p->terrainPlacement || !positions || max < 1)
        return 0;
    const CharAwkwardShapes& b = *p->terrainPlacement;
    int32_t n = 0;
    // The value 255 ends the list, while a locator the model lacks is only skipped. The slot and n
    // then drift apart, so the outputs stay packed without gaps.
    for (int32_t slot = 0; slot < kTypeSpheres && n < max && b.locators[slot] != 255; ++slot) {
        if (!Character_HasLocator(c, b.locators[slot]))
            continue;
        positions[n] = LocatorOf(c, b.locators[slot]);
        if (modes)
            modes[n] = b.modes[slot];
        if (radii)
            radii[n] = b.radii[slot];
        ++n;
    }
    return n;
}

void Character_UpdateAwkwardShapes(CharacterInstance* c, int32_t variant)
{
    const CharacterParams* p = ParamsOf(c);
    // ParamsOf gives null for a null character, so testing p first also protects the reads of c
    // that follow.
    if (!p || !c->boxLocatorOn || !Cached(c) || !c->visible)
        return;
    const int16_t action = c->typeBlock.action.id;
    if (FixedAction_Is(action, gFixedActions.loop) || FixedAction_Is(action, gFixedActions.turn))
        return;

    // The character comes first in its own exclusion list, as its spheres sit on its own model and
    // could otherwise shove it.
    CharacterInstance* excluded[kMaxExcluded] = {c};
    int32_t excludedCount = 1;
    Sphere spheres[kMaxSpheres];
    int32_t n = 0;
    bool selfPush = false;
    const bool player = c->stateFlags & kCharPlayerControlled;
    const bool floating = FixedAction_Is(action, gFixedActions.floatAction);
    const bool attacking = player && FixedAction_Is(action, gFixedActions.specialMoveAttacker) &&
                           c->typeBlock.action.subState != kUnlocatedSubState;
    if (variant == kAwkwardFloatingHead) {
        // Leaving here skips the type's own spheres too, not just the head.
        if (!player || !floating || !Character_HasLocator(c, p->namedLocators[kNamedLocatorHead]))
            return;
        spheres[n++] = {LocatorOf(c, p->namedLocators[kNamedLocatorHead]), kHeadRadius, kAwkwardModeTerrain};
    } else if (variant == kAwkwardSpecialMoveAttacker ||
               ((variant == kAwkwardOrdinary || variant == kAwkwardPlayerLocator) && attacking)) {
        CharacterInstance* partner = c->typeBlock.action.target;
        const CharacterParams* pp = ParamsOf(partner);
        if (partner) {
            excluded[excludedCount++] = partner;
            // The partner's head is treated as a sphere of the attacker, so the wall cast runs
            // from the attacker's centre to that head.
            if (pp && Cached(partner) && Character_HasLocator(partner, pp->namedLocators[kNamedLocatorHead]))
                spheres[n++] = {LocatorOf(partner, pp->namedLocators[kNamedLocatorHead]), kHeadRadius, kAwkwardModeTerrain};
        }
    } else if (variant == kAwkwardPlayerLocator) {
        if (!player || !Character_HasLocator(c, p->awkwardLocator))
            return;
        // The radius works out as half of halfWidth.
        spheres[n++] = {LocatorOf(c, p->awkwardLocator), c->halfWidth / 0.1f * 0.05f, kAwkwardModeTerrainXZ};
        selfPush = true;
    }
    if (c->typeBlock.pairingRole != 0 && c->typeBlock.partner && excludedCount < kMaxExcluded)
        excluded[excludedCount++] = c->typeBlock.partner;

    const float* positions[kTypeSpheres];
    uint32_t modes[kTypeSpheres];
    float radii[kTypeSpheres];
    const int32_t found = Character_GetAwkwardShapes(c, positions, modes, radii, kTypeSpheres);
    for (int32_t i = 0; i < found && n < kMaxSpheres; ++i)
        spheres[n++] = {positions[i], radii[i], modes[i]};

    const bool ghost = p->traits & kTypeGhost;
    const bool wallContact = player || (c->sched & kSchedWallContact) || (p->awkwardFlags & kAwkwardAITerrain) ||
                             HeldPartner(c);
    uint32_t shoveOptions = kAreaPushVertical;
    if (c->blockerBody && Character_HasLocator(c, p->platformLocator))
        shoveOptions |= kAreaPushUnindexedOnly;
    if (variant == kAwkwardPlayerLocator)
        shoveOptions |= kAreaPushSkipLight;
    for (int32_t i = 0; i < n; ++i) {
        const Sphere& s = spheres[i];
        // Floating in an ordinary update weakens both effects: the shove from 2 to 1 and the wall
        // push from 3 to 1. A self push weakens only the shove.
        const bool soft = variant == kAwkwardOrdinary && floating;
        if (!ghost)
            Characters_ApplyAreaEffect(s.position, s.radius, nullptr, nullptr, nullptr, excluded, excludedCount,
                                       soft || selfPush ? 1.0f : 2.0f, shoveOptions);
        // A sphere of mode 0 shoves neighbours but takes no part in wall contact.
        if (s.mode != 0 && wallContact)
            WallContact(c, p, s, variant, selfPush, soft ? 1.0f : 3.0f);
    }
}
