/*
 * Runs the loose pickups that fly about as effect parts: studs, ghost coins, hearts and torpedoes.
 * A spawner chooses a loaded model, fills a part description, attaches callbacks and creates the
 * part; from then on the callbacks move it, sound its bounces, and settle or collect it. The model
 * id stored in ownerShort is what leads from a part back to its kind, so it has to be set on every
 * part made here. A stud that comes to rest is replaced by a runtime pickup, while
 * Pickups_TouchParts lets the two player characters collect parts still in flight. When
 * gPickupGravity is 0, studs and non-homing hearts use the float motion.
 */
#include "game/pickups/PickupParts.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/extras/Extras.h"
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/pickups/GizmoPickup.h"
#include "game/gizmos/GizmoGround.h"
#include "game/pickups/PickupHooks.h"
#include "game/app/GameDrawing.h"
#include "game/pickups/PickupKinds.h"
#include "game/pickups/PickupCollect.h"
#include "game/pickups/StudValues.h"
#include "game/basics/GameMaths.h"
#include "game/basics/GameRandom.h"
#include "game/app/GameRules.h"
#include "gameapi/effects/objects/part/Parts.h"
#include "ry2api/ry3d/ryscenequery.h"

#include <cmath>
#include <cstring>

namespace {

constexpr float kTwoPi = 6.28318530718f;
constexpr uint32_t kStudPartFlags = 86;
constexpr uint32_t kSparklePartFlags = 598;
constexpr uint32_t kHomingFlag = 0x400;
constexpr float kLaunchSpeed = 3.0f;
// The kinds a part's model is looked up in, in order.
constexpr int32_t kPartKinds[5] = {kPickupSilver, kPickupGold, kPickupBlue, kPickupPurple, kPickupGhost};

float Random01() { return static_cast<float>(Game_Random()) / 65536.0f; }

// The float time is kept as raw float bits in the part's first owner word, so it has to be read
// with a copy and not as an integer.
float FloatTime(const EffectPart* p)
{
    float t;
    std::memcpy(&t, &p->ownerWords[0], sizeof t);
    return t;
}

void SetFloatTime(EffectPart* p, float t)
{
    p->ownerWords[0] = 0;
    std::memcpy(&p->ownerWords[0], &t, sizeof t);
}

// The description keeps the position, velocity and handle as pointers, so they must stay valid
// until Part_Create has run. radius is the kind's own size and radius2 its collect reach, both
// already scaled: a purple stud at scale 2 gets 0.09 and 0.54.
PartDesc Describe(int32_t model, const RyHSpecial* handle, const float* position, const float* velocity,
                  const PickupKind& k, float scale, float floorHeight)
{
    PartDesc d = partModule.defaults;
    d.position = position;
    d.velocity = velocity;
    d.special = handle;
    d.modelIndex = -1;
    d.owner = kPickupPartOwner;
    d.ownerData = static_cast<uintptr_t>(model);
    d.radius = scale * k.radius;
    d.radius2 = scale * k.collectRadius;
    d.gravity = gPickupGravity;
    d.planeHeight = floorHeight;
    d.drawScale = scale;
    return d;
}

EffectPart* Make(const PartDesc& d, int32_t model, float floatTime)
{
    EffectPart* p = Part_Create(&d, 0);
    if (!p)
        return nullptr;
    p->ownerShort = static_cast<uint16_t>(model);
    // Pickups_HeartHoming measures its path from this point, so it must hold the spawn position
    // and not follow the part.
    for (int i = 0; i < 3; ++i)
        p->startPosition[i] = d.position[i];
    SetFloatTime(p, floatTime);
    return p;
}

void Sparkle(EffectPart* p, int32_t kind)
{
    const PickupKind* k = Pickups_Kind(kind);
    if (!p || !k || k->sparkleParticle < 0 || !(p->flags & PART_STATE_SEEN))
        return;
    const WorldInfo* level = gCurrentWorld;
    // In a bonus area that is not a super bonus the sparkles come at half the rate, 2.5 a second.
    const bool bonus = Pickups_AreaFlag(level, kAreaBonus) && !Pickups_AreaFlag(level, kAreaSuperBonus);
    Pickups_EmitSparkles(k->sparkleParticle, p->position, bonus ? 2.5f : 5.0f);
}

} // namespace

void Parts_LaunchVector(float* out, const float* direction, float scale)
{
    const float yaw = Random01() * kTwoPi;
    if (!direction) {
        const float spread = Random01();
        out[0] = std::cos(yaw) * spread * kLaunchSpeed * 0.5f * scale;
        out[1] = (0.75f + 0.25f * Random01()) * kLaunchSpeed * scale;
        out[2] = std::sin(yaw) * spread * kLaunchSpeed * 0.5f * scale;
        return;
    }
    // A random direction within 30 degrees of the given one.
    float d[3] = {direction[0], direction[1], direction[2]};
    const float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // A zero direction can't be normalised, so it is treated as no direction at all.
    if (len <= 0.0f) {
        Parts_LaunchVector(out, nullptr, scale);
        return;
    }
    for (float& c : d)
        c /= len;
    // Picks a helper axis well away from d: the y axis, or the x axis when d is within about 26
    // degrees of vertical. A parallel axis would make the cross product zero and the division by
    // ul fail.
    const float a[3] = {std::fabs(d[1]) < 0.9f ? 0.0f : 1.0f, std::fabs(d[1]) < 0.9f ? 1.0f : 0.0f, 0.0f};
    float u[3] = {d[1] * a[2] - d[2] * a[1], d[2] * a[0] - d[0] * a[2], d[0] * a[1] - d[1] * a[0]};
    const float ul = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    for (float& c : u)
        c /= ul;
    const float v[3] = {d[1] * u[2] - d[2] * u[1], d[2] * u[0] - d[0] * u[2], d[0] * u[1] - d[1] * u[0]};
    // A twelfth of a turn is 30 degrees. The tilt is even in angle and not in area, so launches
    // gather towards the middle of the cone.
    const float tilt = Random01() * (kTwoPi / 12.0f);
    const float st = std::sin(tilt), ct = std::cos(tilt);
    // d, u and v are unit vectors at right angles, so the sum has length 1 and the speed needs no
    // further correction.
    for (int i = 0; i < 3; ++i)
        out[i] = (d[i] * ct + (u[i] * std::cos(yaw) + v[i] * std::sin(yaw)) * st) * kLaunchSpeed * scale;
}

int32_t Pickups_PartModel(const EffectPart* p)
{
    return p && p->owner == kPickupPartOwner ? static_cast<int32_t>(p->ownerShort) : -1;
}

void Pickups_KindFromModel(int32_t model, GizmoPickup* pickup)
{
    if (!pickup)
        return;
    // A model that matches no kind in the list leaves these values, so it reads as a plain silver
    // stud.
    int32_t kind = kPickupSilver, variant = 0;
    for (int32_t k : kPartKinds) {
        const PickupKind* r = Pickups_Kind(k);
        // Each listed kind covers four model ids in a row. Model 198 falls in blue's 196 to 199
        // and gives kind 2, variant 2.
        if (r && model >= r->modelId && model <= r->modelId + 3) {
            kind = k;
            variant = model - r->modelId;
            break;
        }
    }
    const PickupKind* r = Pickups_Kind(kind);
    const int32_t n = r ? r->variantCount : 0;
    pickup->kind = static_cast<uint8_t>(kind);
    pickup->kindCode = r ? r->letter : 's';
    pickup->variant = static_cast<uint8_t>(n > 0 ? variant % n : 0);
}

EffectPart* Pickups_SpawnStudPart(int32_t kind, const float* position, const float* velocity, float floorHeight,
                                  float scale)
{
    const PickupKind* k = Pickups_Kind(kind);
    if (!k || !position || !velocity)
        return nullptr;
    const int32_t n = k->variantCount;
    // With four variants the divisor is 65535 / 4 + 1 = 16384, which maps a 16-bit random number
    // to 0 to 3. Without the + 1, the value 65535 would give 4 or more and pick a model outside
    // the kind.
    const int32_t model = k->modelId + (n > 0 ? static_cast<int32_t>(Game_Random() / (65535 / n + 1)) : 0);
    const RyHSpecial* handle = Game_ThingObject(nullptr, model);
    if (!handle)
        return nullptr;
    PartDesc d = Describe(model, handle, position, velocity, *k, scale, floorHeight);
    d.flags = (k->kindFlags & kPickupSparkleParts) ? kSparklePartFlags : kStudPartFlags;
    if (kind == kPickupBlue)
        d.callbacks.onUpdate = Pickups_SparkleBlue;
    else if (kind == kPickupPurple)
        d.callbacks.onUpdate = Pickups_SparklePurple;
    if (kind == kPickupSilver || kind == kPickupGold)
        d.callbacks.spare1 = Pickups_StudPartCollected;
    d.callbacks.onHit = Pickups_StudBounce;
    d.callbacks.onRest = Pickups_StudPartRest;
    d.life = 30.0f;
    float floatTime = 0.0f;
    // Without gravity a stud would not fall to a rest, so it drifts for a random 4 to 5 seconds
    // and FloatMotion then settles it.
    if (gPickupGravity == 0.0f) {
        d.callbacks.onMove = Pickups_FloatMotion;
        floatTime = 4.0f + static_cast<float>(Game_Random()) * 1.5259022e-5f;
    }
    return Make(d, model, floatTime);
}

EffectPart* Pickups_SpawnTorpedoPart(const float* position, const float* velocity, float floorHeight, float scale)
{
    const PickupKind* k = Pickups_Kind(kPickupTorpedo);
    if (!k || !position || !velocity)
        return nullptr;
    const RyHSpecial* handle = Game_ThingObject(nullptr, k->modelId);
    if (!handle)
        return nullptr;
    PartDesc d = Describe(k->modelId, handle, position, velocity, *k, scale, floorHeight);
    d.flags = kStudPartFlags;
    d.callbacks.onHit = Pickups_StudBounce;
    d.life = 30.0f;
    return Make(d, k->modelId, 0.0f);
}

EffectPart* Pickups_SpawnOne(const float* position, int32_t kind, float scale)
{
    static const float kAtRest[3] = {};
    // The stud's own height serves as its floor, and its velocity starts at zero.
    return position ? Pickups_SpawnStudPart(kind, position, kAtRest, position[1], scale) : nullptr;
}

EffectPart* Pickups_SpawnGhostPart(const float* position, const float* velocity, float floorHeight, float scale)
{
    const PickupKind* k = Pickups_Kind(kPickupGhost);
    if (!k || !position || !velocity)
        return nullptr;
    const int32_t model = k->modelId + static_cast<int32_t>(Game_Random() / (65535 / 4 + 1));
    const RyHSpecial* handle = Game_ThingObject(nullptr, model);
    if (!handle)
        return nullptr;
    PartDesc d = Describe(model, handle, position, velocity, *k, scale, floorHeight);
    d.flags = kSparklePartFlags;
    d.callbacks.onMove = Pickups_FloatMotion;
    d.life = 0.0f;
    // The float time of 0 makes FloatMotion treat the coin as resting from its first call, so that
    // routine never shifts it.
    return Make(d, model, 0.0f);
}

EffectPart* Pickups_SpawnHeartPart(CharacterInstance* collector, const float* position, const float* velocity,
                                   float scale, float floorHeight, void (*rest)(EffectPart*))
{
    const PickupKind* k = Pickups_Kind(kPickupHeart);
    if (!gGameConfig.heartsCollect || !k || !collector || !position || !velocity)
        return nullptr;
    const RyHSpecial* handle = Game_ThingObject(nullptr, k->modelId);
    if (!handle)
        return nullptr;
    const WorldInfo* level = gCurrentWorld;
    // A homing heart flies to the collector and needs direct awards; in a super-bonus area it also
    // needs to be a vehicle area. Other hearts move freely and end with the caller's rest routine.
    const bool homing = Pickups_AwardsDirectly(level) &&
                        (Pickups_VehicleArea(level) || !Pickups_AreaFlag(level, kAreaSuperBonus));
    PartDesc d = Describe(k->modelId, handle, position, velocity, *k, scale, floorHeight);
    d.flags = kSparklePartFlags | (homing ? kHomingFlag : 0u);
    d.callbacks.onHit = Pickups_HeartBounce;
    d.callbacks.onPostUpdate = Pickups_HeartSpin;
    if (homing) {
        d.callbacks.onMove = Pickups_HeartHoming;
        // Pickups_HeartHoming divides the remaining life by the same 2 seconds, so the two values
        // have to change together.
        d.life = 2.0f;
    } else {
        d.callbacks.onRest = rest;
        if (gPickupGravity == 0.0f)
            d.callbacks.onMove = Pickups_FloatMotion;
    }
    EffectPart* p = Make(d, k->modelId, 0.0f);
    if (p) {
        // The part holds a bare pointer to the character, which has to stay valid for as long as
        // the heart is homing.
        p->ownerWord = homing ? reinterpret_cast<uintptr_t>(collector) : 0;
        // A random starting angle keeps hearts spawned together from turning in step.
        p->ownerWords[1] = Game_Random();
    }
    return p;
}

void Pickups_FloatMotion(EffectPart* p, float time)
{
    if (!p)
        return;
    const float floatTime = FloatTime(p);
    if (p->age >= floatTime) {
        // The rest flag lets onRest run only once, though this routine may be called again for the
        // same part.
        if (!(p->flags & PART_STATE_REST)) {
            p->flags |= PART_STATE_REST;
            if (p->callbacks.onRest)
                p->callbacks.onRest(p);
        }
        return;
    }
    // The drift slows evenly to a stop: with a float time of 4, age 2 gives half speed. A float
    // time of 0 has already returned above, so the division is never by zero.
    const float f = 1.0f - p->age / floatTime;
    {
        float normal[3];
        const float ground = Gizmo_GroundBelow(p->position, 5.0f, normal);
        // Steers the vertical speed towards three times the gap to the ground: one unit above it
        // aims for -3, and the pull fades as the stud gets near. With no ground found, the
        // vertical speed is left alone.
        if (ground < kPickupNoGround)
            p->velocity[1] = Math_LerpFrameScaled(p->velocity[1], 3.0f * (ground - p->position[1]), 0.1f);
    }
    for (int i = 0; i < 3; ++i)
        p->position[i] += f * p->velocity[i] * time;
}

void Pickups_StudBounce(EffectPart* p)
{
    if (!p)
        return;
    const float v = std::sqrt(p->velocity[0] * p->velocity[0] + p->velocity[1] * p->velocity[1] +
                              p->velocity[2] * p->velocity[2]);
    // A stud that hits without moving stays silent; otherwise one of two sounds is played with
    // equal chance.
    if (v > 0.0f)
        Pickups_PlaySound(Game_Random() < 32768 ? 237 : 238, p->position);
}

// Set as a heart's onHit, so hearts touch the ground without the stud sounds.
void Pickups_HeartBounce(EffectPart*) {}

void Pickups_HeartSpin(EffectPart* p)
{
    if (!p)
        return;
    // 65536 units make a full turn, so 16384 a second is a quarter turn. The cast to 16 bits wraps
    // the angle by itself.
    const uint16_t spin = static_cast<uint16_t>(p->ownerWords[1] + static_cast<uint32_t>(16384.0f * Game_FrameTime));
    p->ownerWords[1] = spin;
    const float a = static_cast<float>(spin) * (kTwoPi / 65536.0f);
    const float c = std::cos(a), s = std::sin(a);
    const float m[12] = {c, 0.0f, -s, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, s, 0.0f, c, 0.0f};
    std::memcpy(p->matrix, m, sizeof m);
    // The copy above fills only the first twelve values, so the position has to be written
    // separately for the heart to be drawn where it now is.
    p->matrix[12] = p->position[0];
    p->matrix[13] = p->position[1];
    p->matrix[14] = p->position[2];
}

void Pickups_HeartHoming(EffectPart* p, float)
{
    const auto* target = p ? reinterpret_cast<const CharacterInstance*>(p->ownerWord) : nullptr;
    if (!target)
        return;
    // Runs from 0 at launch to 1 as the life ends. The path is blended towards the target's
    // present centre, so the heart still arrives when the character moves.
    const float f = 1.0f - p->lifeLeft / 2.0f;
    for (int i = 0; i < 3; ++i)
        p->position[i] = p->startPosition[i] + (target->centre[i] - p->startPosition[i]) * f;
    // Adds an arc that is zero at both ends: with 1 second left f is 0.5 and the heart is lifted
    // by the full 2 units.
    p->position[1] += 2.0f * std::sin(f * (kTwoPi / 2.0f));
}

void Pickups_SparkleBlue(EffectPart* p) { Sparkle(p, kPickupBlue); }

void Pickups_SparklePurple(EffectPart* p) { Sparkle(p, kPickupPurple); }

void Pickups_StudPartCollected(EffectPart* p)
{
    if (!p || !(p->flags & PART_STATE_SEEN))
        return;
    const bool a = Pickups_InPlay(PlayerSlots[0]), b = Pickups_InPlay(PlayerSlots[1]);
    if (!a && !b)
        return;
    // With both players in play, each has an even chance of getting the stud, as the division
    // gives 0 or 1.
    CharacterInstance* c = a && b ? PlayerSlots[Game_Random() / 32768] : PlayerSlots[a ? 0 : 1];
    // A scratch pickup that only carries the kind and variant decoded from the model.
    GizmoPickup probe;
    Pickups_KindFromModel(Pickups_PartModel(p), &probe);
    Pickups_CollectCoin(gCurrentWorld, p->position, probe.kind, probe.variant, c);
}

void Pickups_StudPartRest(EffectPart* part)
{
    WorldInfo* level = gCurrentWorld;
    GizmoPickupManager* m = level && level->loaded ? Pickups_GetManager(level) : nullptr;
    GizmoPickup* p = m ? Pickups_CreateRuntime(m) : nullptr;
    // With no loaded level or no runtime pickup to be had, the part is left as it is.
    if (!p)
        return;
    Pickups_KindFromModel(Pickups_PartModel(part), p);
    p->stateBits |= kPickupLive;
    for (int i = 0; i < 3; ++i)
        p->position[i] = part->position[i];
    gPickupSuppressAppear = 1;
    p->SetActive(1);
    p->SetVisible(1);
    p->SetState(kPickupCollected, false);
    p->SetState(kPickupDrawn, true);
    p->spin = 0;
    const int32_t z = level->levelScene ? RySceneFindZone(level->levelScene, p->position) : -1;
    // The zone is stored in a byte and 255 stands for none, so a zone number too large for it also
    // becomes 255.
    p->zone = z >= 0 && z < 255 ? static_cast<uint8_t>(z) : 255;
    p->groundHeight = kPickupNoGround;
    p->groundAngleA = p->groundAngleB = 0;
    p->lifetime = 5.0f;
    p->stateBits = static_cast<uint16_t>((p->stateBits & ~kPickupOwnedBits) | kPickupShown);
    p->drawFade = 1.0f;
    // Comes last because the model and position are still read from the part above; from here the
    // runtime pickup stands in for it.
    Part_Kill(part, PART_KILL_SILENT);
}

namespace {

// Ghost coins count for a ghost character, or for anyone while the ghost extra is on.
bool CollectsGhosts(const CharacterInstance* c)
{
    const CharacterParams* p = c->entry ? c->entry->params : nullptr;
    // A character without an entry or parameters can still collect ghost coins through the extra.
    return (p && (p->traits & kTypeGhost)) || Extras_IsOn("CHEAT_COLLECTGHOSTSTUDS");
}

// The kind whose models a pickup part shows: a stud kind, the ghost coin or
// the heart; -1 for other parts (torpedoes and the rest).
int32_t TouchableKind(const EffectPart* p)
{
    const int32_t model = Pickups_PartModel(p);
    if (model < 0)
        return -1;
    // The heart has a single model and is matched exactly. Its id, 200, comes right after blue's
    // last one, 199, so a wider range for the coins would take hearts for studs.
    if (const PickupKind* heart = Pickups_Kind(kPickupHeart); heart && model == heart->modelId)
        return kPickupHeart;
    for (int32_t kind : kPartKinds)
        if (const PickupKind* k = Pickups_Kind(kind); k && model >= k->modelId && model <= k->modelId + 3)
            return kind;
    return -1;
}

} // namespace

void Game_PartTouched(CharacterInstance* c, EffectPart* p)
{
    const int32_t kind = TouchableKind(p);
    // A null part is covered too, since its model reads as -1 and so does its kind.
    if (!c || kind < 0)
        return;
    const PickupKind* k = Pickups_Kind(kind);
    if (kind == kPickupHeart) {
        // For its first half second a heart can't be picked up, which gives it time to leave the
        // spot where it appeared.
        if (p->age <= 0.5f)
            return;
        const bool hurt = c->hitPoints > 0 && c->hitPoints < c->maxHitPoints;
        // Outside vehicle areas a character at full health, or with no hit points left, leaves the
        // heart for later.
        if (!Pickups_VehicleArea(gCurrentWorld) && !hurt)
            return;
        Pickups_HeartPickedUp(c, p->position, 1, 0);
        Part_Kill(p, PART_KILL_SILENT);
        return;
    }
    if (kind == kPickupGhost && !CollectsGhosts(c)) {
        Pickups_PlayNamed(k->collectSample, p->position); // heard, not counted
    } else {
        GizmoPickup probe;
        Pickups_KindFromModel(Pickups_PartModel(p), &probe);
        Pickups_CollectCoin(gCurrentWorld, p->position, probe.kind, probe.variant, c);
    }
    // Reached by refused ghost coins as well, so they vanish with their sound but add nothing.
    Part_Kill(p, PART_KILL_SILENT);
}

void Pickups_TouchParts(CharacterInstance* c)
{
    // Only characters in the two player slots collect parts by touch.
    if (!c || (c != PlayerSlots[0] && c != PlayerSlots[1]))
        return;
    for (int32_t i = 0; i < effectParts.count; ++i) {
        EffectPart* p = &effectParts.parts[i];
        if (!(p->flags & PART_STATE_LIVE) || p->owner != kPickupPartOwner)
            continue;
        const int32_t kind = TouchableKind(p);
        const PickupKind* k = kind >= 0 ? Pickups_Kind(kind) : nullptr;
        if (!k)
            continue;
        // radius2 was scaled when the part was made, but the half height comes straight from the
        // kind and is scaled here. A gold stud at scale 2 reaches 0.9 both ways.
        const float h = p->drawScale * k->collectHalfHeight;
        if (Math_EllipsoidsOverlap(p->position, p->radius2, h, c->centre, c->scaledRadius, c->halfHeight))
            Game_PartTouched(c, p);
    }
}
