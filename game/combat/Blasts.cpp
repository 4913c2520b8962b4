/*
 * Steps the ring of blasts once a frame and applies each running one to the characters, breakables
 * and flying parts within its current radius. Blast_Add fills the next slot; Blasts_Update ages it
 * and hands it to Resolve, which filters characters through Eligible and Reached before Push and
 * Damage act on them. The hit masks in the Blast carry over from frame to frame and keep a
 * character from being damaged twice. The ring and its next index are shared, unlocked state, and
 * they hold the character pointers of the sources. Game_Explosion adds the show around a blast
 * that has no source.
 */
#include "game/combat/Blasts.h"
#include "game/combat/Detonators.h"

#include "game/actions/ActionAsks.h"
#include "game/actions/ActionTypes.h"
#include "game/actions/Bolts.h"
#include "game/camera/GameCamera.h"
#include "game/characters/CharacterHits.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/chartypes/CharText.h"
#include "game/gizmos/GizmoBlowUp.h"
#include "game/levels/GameWorld.h"
#include "game/characters/HitPoints.h"
#include "game/characters/CharacterPredicates.h"
#include "game/levels/EffectSlots.h"
#include "game/basics/GameMaths.h"
#include "game/controls/GamePads.h"
#include "game/basics/GameRandom.h"
#include "game/sound/GameSfx.h"
#include "game/levels/LevelParticles.h"
#include "ry2api/rycore/ryangle.h"

#include <algorithm>
#include <cmath>
#include <cstring>


namespace {

// Blast_Add and Blasts_Get hand out pointers into this array, so a kept pointer describes a
// different blast once its slot comes round again. A slot is idle when its age has reached its
// duration, which makes a zeroed slot idle too.
Blast gRing[kBlastRing];
int32_t gNext = 0;

constexpr int32_t kSlotDetonate[3] = {73, 74, 75};
constexpr uint32_t kTypeFlagSpared = 0x10; // spared by blasts with kBlastSpareTypeFlag
constexpr uint32_t kImmunityOn = 0x40000000;
constexpr uint32_t kBlastGetsThrough = 0x200;

void DefaultRumblePad(CharacterInstance* c, float strength, float seconds)
{
    if (!c || !c->typeBlock.control || !c->typeBlock.control->engineRecord)
        return;
    // A strength of zero leaves the pad's strength alone and sets only the time; HitRumble relies
    // on this for the source's pad.
    if (strength > 0.0f)
        GamePad_RumbleStrength(c->typeBlock.control->engineRecord, strength);
    GamePad_RumbleSeconds(c->typeBlock.control->engineRecord, seconds);
}

bool Live(const CharacterInstance* c) { return (c->stateFlags & 0x3u) == 0x3u && (c->stateFlags >> 24) == 0; }

bool IsPlayers(const CharacterInstance* c) { return (c->stateFlags & kCharPlayerControlled) != 0; }

uint32_t MaskA(const CharacterInstance* c) { return static_cast<uint32_t>(c->identity); }
uint32_t MaskB(const CharacterInstance* c) { return static_cast<uint32_t>(c->identity >> 32); }

// Whether the blast may touch the character at all this frame.
bool Eligible(const Blast& b, const CharacterInstance* c)
{
    if (!Live(c))
        return false;
    if (const ActionType* t = ActionType_Get(c->typeBlock.action.id))
        if (t->flags & (0x8000u | 0x20000000u))
            return false;
    if (CharText_HasFlag(c->entry, "ghost"))
        return false;
    if ((b.options & kBlastSpareTypeFlag) && c->entry && (c->entry->kindFlags & kTypeFlagSpared))
        return false;
    if ((b.options & kBlastNonPlayersOnly) && IsPlayers(c))
        return false;
    // A character without a detonator type (negative) is still hit. With kind 3, only characters
    // of type 3 are spared.
    if (b.options & kBlastSpareOwnKind) {
        // The detonator ability is the type's detonator_type: no separate ability record lacks it.
        const int32_t type = Detonator_CharacterType(c);
        if (!(type < 0 || type != b.kind))
            return false;
    }
    // A pushing blast keeps characters it has already damaged eligible, so the push goes on every
    // frame; Damage tests the masks again for that reason.
    const bool hitBefore = (MaskA(c) & b.hitMaskA) || (MaskB(c) & b.hitMaskB);
    return (b.options & kBlastPush) || !hitBefore;
}

bool Reached(const Blast& b, const CharacterInstance* c, float r, const float min[3], const float max[3])
{
    if (Character_TestStateBit20(c)) {
        // The state's own measure: the distance between the centres, up to its limit of 7.5.
        const float dx = c->centre[0] - b.centre[0], dy = c->centre[1] - b.centre[1], dz = c->centre[2] - b.centre[2];
        const float d = std::min(std::sqrt(dx * dx + dy * dy + dz * dz), 7.5f);
        // The reach here is twice the radius but at most 1: r = 0.2 reaches 0.4, and from r = 0.5
        // on it stays at 1.
        return d < std::min(2.0f * r, 1.0f);
    }
    // The boxes rule out distant characters before the costlier ellipsoid test; boxes that merely
    // touch still pass.
    for (int i = 0; i < 3; ++i)
        if (c->boxMax[i] < min[i] || c->boxMin[i] > max[i])
            return false;
    return Math_EllipsoidsOverlap(c->centre, c->scaledRadius, c->halfHeight, b.centre, r, r) != 0;
}

void Push(const Blast& b, CharacterInstance* c)
{
    float dx = c->centre[0] - b.centre[0], dz = c->centre[2] - b.centre[2];
    // A character exactly at the centre has no outward direction, so a random one is drawn;
    // without it the division by the length below would be by zero.
    if (dx == 0.0f && dz == 0.0f) {
        dx = static_cast<float>(Game_Random() & 0xFFFF) / 65535.0f - 0.5f;
        dz = static_cast<float>(Game_Random() & 0xFFFF) / 65535.0f - 0.5f;
    }
    const float l = std::sqrt(dx * dx + dz * dz);
    if (l <= 0.0f)
        return;
    // The horizontal push has length 2 at any distance: an offset of (3, 4) gives (1.2, 1.6). It
    // is assigned, not added, so the last blast in the ring to push wins, and the height component
    // is untouched.
    c->push[0] = 2.0f * dx / l;
    c->push[2] = 2.0f * dz / l;
}

void HitRumble(const Blast& b)
{
    if (b.options & kBlastRumble) {
        GamePad_RumbleAllPlayers(0.5f, 0.1f, 0);
        GameCam_JoltSmall(gGameCamDefault);
    } else if (b.source) {
        DefaultRumblePad(b.source, 0.0f, 0.1f);
    }
}

// True when the hit must be dropped because both are on one side. It applies between two
// non-players, or between two players unless the target's shield is exactly 1. The source itself
// is never covered, so its own blast can hurt it.
bool FriendlyFire(const Blast& b, const CharacterInstance* c)
{
    const CharacterInstance* s = b.source;
    if (!s || s == c)
        return false;
    const bool sp = IsPlayers(s), cp = IsPlayers(c);
    const bool applies = (!sp && !cp) || (sp && cp && c->typeBlock.shield != 1.0f);
    if (!applies)
        return false;
    return (s->sideFlags & kCharSideBaddie) == (c->sideFlags & kCharSideBaddie);
}

// Damages the character; true when it counts as damaged this frame.
bool Damage(Blast& b, CharacterInstance* c)
{
    if ((MaskA(c) & b.hitMaskA) || (MaskB(c) & b.hitMaskB))
        return false;
    // These refusals come before the masks are set, so a character spared now can still be damaged
    // on a later frame, once its timer has run out.
    if (c->protectionTimer > 0.0f || Blast_Protected(c))
        return false;
    if (IsPlayers(c) && c->regenBlockTimer > 0.0f && !(b.options & kBlastInvulnerableToo))
        return false;
    if (FriendlyFire(b, c))
        return false;
    // Marked before the shield and the exemption are looked at: a blast absorbed by either is
    // spent on this character and also uses up the frame's one hit.
    b.hitMaskA |= MaskA(c);
    b.hitMaskB |= MaskB(c);
    if (c->typeBlock.shield >= 0.99f) {
        Character_ShieldHit(b.source, c, c->typeBlock.shieldHitPoints);
        if (!(b.options & kBlastPierce))
            return true;
    }
    if (Character_TestExemptFlag(c))
        return true;
    // Special status (the bit that also lets a non-player run the detonator control): a killing
    // blast only damages the character.
    const bool special = (c->flags4556 & kCharSpecialStatus) != 0;
    // An amount of -1 takes all the points. No-harm wins over killing, and special status keeps
    // the plain damage: with damage 1, kBlastKill gives -1 normally, 1 for a special character and
    // 0 together with kBlastNoHarm.
    int32_t amount = b.damage;
    if ((IsPlayers(c) && Character_IsInvulnerable(c) != 0) || (b.options & kBlastNoHarm))
        amount = 0;
    else if ((b.options & kBlastKill) && !special)
        amount = -1;
    else if ((b.options & kBlastPierce) &&
             !((IsPlayers(c) && Character_TestStateBit20(c)) || special || c->hitPoints < 1))
        amount = -1;
    CharacterInstance* attacker = b.source;
    // Without a source, a playerIndex of 0 or 1 credits the hit to that player slot; the default
    // 255 leaves it without an attacker.
    if (!attacker && b.playerIndex <= 1)
        attacker = ActionAsk_PlayerSlot(b.playerIndex);
    // The flags stored when the blast was added still count after its source has been dropped; the
    // attacker's present flags are added to them.
    uint32_t flags = b.targetFlags | 0x200u | (attacker ? Character_GetTargetFlags(attacker) : 0u);
    if (b.options & kBlastHitFlag4000)
        flags |= 0x4000u;
    if (b.options & kBlastNoHarm)
        flags |= 0xC0000u;
    const int32_t result = Character_TakeHit(attacker, c, amount, flags, 0);
    if (result == 2) {
        if (attacker)
            DefaultRumblePad(attacker, 0.5f, 0.1f);
        ++b.hitCount;
    }
    HitRumble(b);
    return true;
}

// The level's destroyables in the box, hit as an attack of the blast's kind.
int32_t HitBreakables(CharacterInstance* source, const float centre[3], float radius, const float min[3],
                      const float max[3], int32_t kind)
{
    GizmoManager* manager = BlowUp_ManagerOf(gCurrentWorld);
    return manager ? BlowUp_HitAlongSegment(manager, gCurrentWorld, source, centre, 1, radius, min, max, nullptr, kind)
                   : 0;
}

// Flying parts in the box meet a stand-in bolt of type 1 fired by the source at the centre;
// the first part it reaches is killed.
int32_t HitParts(CharacterInstance* source, const float centre[3], const float min[3], const float max[3])
{
    const BoltType* type = BoltType_Get(1);
    if (!type)
        return 0;
    Bolt b{};
    b.type = type;
    b.typeId = 1;
    b.owner = source;
    b.flags = kBoltSingle;
    b.state = kBoltLive;
    b.hitObject = -1;
    b.hitSurface = 255;
    b.trailHandle = b.traceHandle = -1;
    b.shadowHeight = b.reflectionHeight = kBoltNoHeight;
    b.radius = b.halfLength = max[0] - centre[0];
    std::memcpy(b.position, centre, sizeof b.position);
    // Every point of the path is the centre, so the bolt stands still and its radius alone gives
    // the reach.
    for (auto& point : b.points.p)
        std::memcpy(point, centre, sizeof point);
    std::memcpy(b.box, min, 3 * sizeof(float));
    std::memcpy(b.box + 3, max, 3 * sizeof(float));
    return Bolt_TestParts(&b, &b.points, b.radius, 3) ? 1 : 0;
}

// The first matching option decides, so the order matters: sparks together with kBlastHitFlag4000
// gives 7, not 3.
int32_t BreakableKind(uint32_t options)
{
    if (options & kBlastNoCharacters)
        return 6;
    if (options & kBlastHitFlag4000)
        return 7;
    if (options & kBlastBreakKind8)
        return 8;
    if (options & kBlastSparks)
        return 3;
    return 2;
}

void Resolve(Blast& b)
{
    // Blasts_Update passes only blasts whose age is below their duration, so the division is sound
    // and t stays under 1. A radius of 3 over 1 second gives r = 0.05 after one frame of 1/60.
    const float t = b.age / b.duration;
    const float r = t * b.radius;
    const float min[3] = {b.centre[0] - r, b.centre[1] - r, b.centre[2] - r};
    const float max[3] = {b.centre[0] + r, b.centre[1] + r, b.centre[2] + r};
    if ((b.options & kBlastSparks) && b.sparkEffect >= 0) {
        for (int32_t k = 0; k < 5; ++k) {
            // 0x3333 is a fifth of the 16-bit circle, which spaces the five emitters evenly on the
            // rim; the cast wraps the angle past a full turn.
            const int32_t a = static_cast<uint16_t>(b.sparkAngle + k * 0x3333);
            const float at[3] = {b.centre[0] + r * RySinAngle(a), b.centre[1] + t * 0.1f,
                                 b.centre[2] + r * RyCosAngle(a)};
            const int32_t n = Rand_RateCount(40.0f, Game_FrameTime);
            if (n > 0)
                Effect_EmitAngled(b.sparkEffect, at, n, 0, 0);
        }
    }
    bool damaged = false;
    if (!(b.options & kBlastNoCharacters)) {
        int32_t count = 0;
        CharacterInstance** list = ActionAsk_Characters(&count);
        for (int32_t i = 0; list && i < count; ++i) {
            CharacterInstance* c = list[i];
            if (!c || !Eligible(b, c) || !Reached(b, c, r, min, max))
                continue;
            if (b.options & kBlastPush)
                Push(b, c);
            // One character is damaged per frame, the first in list order that takes it; the
            // others follow on later frames. The loop still runs to the end so that everyone in
            // reach is pushed.
            if ((b.options & kBlastDamage) && !damaged)
                damaged = Damage(b, c);
        }
    }
    // Breakables wait for a frame in which no character was damaged, and hitting one ends the
    // frame before the parts are tried. No mask covers them, so they are tested again on each such
    // frame.
    if ((b.options & kBlastBreakables) && !damaged &&
        HitBreakables(b.source, b.centre, r, min, max, BreakableKind(b.options))) {
        HitRumble(b);
        return;
    }
    if ((b.options & kBlastParts) && !(b.options & kBlastNoCharacters) && HitParts(b.source, b.centre, min, max))
        HitRumble(b);
}

} // namespace


bool Blast_Protected(const CharacterInstance* c)
{
    return (c->flags4536 & kImmunityOn) && !(c->immunityMask & kBlastGetsThrough);
}

Blast* Blast_Add(const float centre[3], float radius, float duration, CharacterInstance* source,
                 int32_t sparkEffect, uint32_t options, int32_t kind)
{
    Blast& b = gRing[gNext];
    // Clears the hit masks of the slot's previous blast and restores damage 1 and playerIndex 255;
    // a caller wanting other values sets them through the returned pointer. A null centre leaves
    // the blast at the origin.
    b = Blast{};
    b.source = source;
    if (centre)
        std::memcpy(b.centre, centre, sizeof b.centre);
    b.radius = radius;
    b.duration = duration;
    b.options = options;
    b.targetFlags = source ? Character_GetTargetFlags(source) : 0u;
    b.sparkAngle = static_cast<uint16_t>(Game_Random());
    b.sparkEffect = static_cast<int16_t>(sparkEffect);
    // Narrowed to a byte, so -1 becomes 255, the value for no detonator type.
    b.kind = static_cast<uint8_t>(kind);
    gNext = (gNext + 1) % kBlastRing;
    return &b;
}

void Blasts_Clear()
{
    // Zero bytes differ from the struct's defaults, but a zero duration keeps the slots idle, and
    // Blast_Add restores the defaults before one is used.
    std::memset(static_cast<void*>(gRing), 0, sizeof gRing);
    gNext = 0;
}

Blast* Blasts_Get(int32_t index) { return index >= 0 && index < kBlastRing ? &gRing[index] : nullptr; }

int32_t Blasts_NextIndex() { return gNext; }

void Blasts_Update()
{
    for (Blast& b : gRing) {
        if (!(b.duration > b.age))
            continue;
        b.age += Game_FrameTime;
        // The frame that reaches the duration resolves nothing, so the full radius is never
        // tested: at 1/60 a blast of 0.5 seconds last acts at about 29/30 of it.
        if (b.age >= b.duration) {
            b.age = b.duration;
            continue;
        }
        // A source no longer in use is dropped before Resolve can read it; the blast runs on
        // without one.
        if (b.source && !(b.source->stateFlags & 0x1u))
            b.source = nullptr;
        Resolve(b);
    }
}

Blast* Game_Explosion(const float position[3], uint32_t options, float radius)
{
    for (int32_t slot : kSlotDetonate)
        Effect_SpawnRef(gEffectSlots[slot], position, 0);
    // The level effect whose index is the slot's particle type.
    if (gCurrentWorld)
        ObjTable_StartEffectByIndex(gCurrentWorld->effectTable, gEffectSlots[kSlotDetonate[0]].index, position);
    GamePad_RumbleAllPlayers(0.5f, 0.0f, 2);
    GameSfx_Play(kSoundExplosion, position, 0);
    const bool big = (options & kBlastBig) != 0;
    if (big) {
        // The duration grows by the same 1.75 (0.5 to 0.875), so a big blast spreads at the same
        // speed: radius 4 becomes 7.
        radius *= 1.75f;
        GameCam_Jolt(gGameCamDefault, (Game_Random() & 0xFFFF) < 32768 ? 2.0f : -2.0f, 2, position);
        GameCam_SetShake(gGameCamDefault, 2.0f, 1.0f, 1.0f, 0);
        GameSfx_Play(kSoundExplosion, position, 0);
    } else {
        GameCam_SetShake(gGameCamDefault, 1.0f, 1.0f, 1.0f, 0);
    }
    // Effects, sound and shake have already happened by now, so a radius of zero gives an
    // explosion for show and a null result that callers must expect.
    if (!(radius > 0.0f))
        return nullptr;
    return Blast_Add(position, radius, big ? 0.875f : 0.5f, nullptr, -1, options | kBlastRumble, 255);
}
