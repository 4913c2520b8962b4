/*
 * Decides whether a flying bolt part strikes a character and carries out what follows.
 * Bolt_HitCharacters walks the character array in index order, lets Bolt_MayHitCharacter make the
 * cheap rejections and stops at the first character struck. A busy character leads to
 * Bolt_Deflect, which kills the old part and may make a new one from a copy of it. Questions about
 * characters beyond their record go through gPartBoltServices, where an empty entry is passed
 * over.
 */
#include "game/actions/PartBolts.h"

#include "game/actions/ActionAsks.h"
#include "game/characters/CharacterPathTurn.h"
#include "game/actions/ActionTypes.h"
#include "game/camera/GameCamera.h"
#include "game/characters/CharacterHits.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterSteps.h"
#include "game/chartypes/CharList.h"
#include "game/basics/GameMaths.h"
#include "game/basics/GameRandom.h"
#include "game/basics/PathGeometry.h"
#include "gameapi/effects/objects/part/Parts.h"
#include "ry2api/rycore/ryangle.h"

#include <cmath>

namespace {

// The low two bits must both be set and the top byte clear: 0x01000003 keeps its high bit under
// the mask, so it differs from 3 and is refused.
constexpr uint32_t kCharActiveVisibleMask = 0xFF000003u, kCharActiveVisible = 3u;
// Bit 2 or a top-byte bit, as they stand after the hit, spares a character the push though not the
// damage.
constexpr uint32_t kCharUnpushedMask = 0xFF000004u;
constexpr int16_t kNeverHitActions[] = {58, 141, 56, 59, 47};
constexpr float kHitJolt = 0.2f, kDeflectJolt = -0.2f, kDeflectRumble = 0.75f, kBlockRumble = 0.5f;

const PartBoltServices& S() { return gPartBoltServices; }
int32_t Test(int32_t (*test)(const CharacterInstance*), const CharacterInstance* c) { return test && test(c); }

uintptr_t Word(const EffectPart* bolt, int32_t slot) { return bolt->ownerWords[slot]; }
CharacterInstance* Owner(const EffectPart* bolt) { return reinterpret_cast<CharacterInstance*>(bolt->owner); }

bool Overlap(float a, float ar, float b, float br) { return std::fabs(a - b) <= ar + br; }

} // namespace

PartBoltServices PartBoltServices_Defaults()
{
    return PartBoltServices{};
}
PartBoltServices gPartBoltServices = PartBoltServices_Defaults();

int32_t Bolt_MayHitCharacter(const EffectPart* bolt, const CharacterInstance* c, int32_t verticalTest)
{
    if (!bolt || !c)
        return 0;
    if (bolt->kind != kBoltPartKind && !(bolt->flags & kBoltPartSpecial))
        return 0;
    if ((c->stateFlags & kCharActiveVisibleMask) != kCharActiveVisible)
        return 0;
    if (ActionType_Get(c->typeBlock.action.id)->flags & kActionTypeBoltProof)
        return 0;
    if (Test(S().ghosted, c))
        return 0;
    // An empty target word is 0 and matches no character, so such a bolt gives everyone the
    // shorter delay.
    const bool ownTarget = reinterpret_cast<const CharacterInstance*>(Word(bolt, kBoltPartTarget)) == c;
    if (bolt->age < (ownTarget ? kBoltOwnTargetDelay : kBoltOtherDelay))
        return 0;
    for (int16_t action : kNeverHitActions)
        if (c->typeBlock.action.id == action)
            return 0;
    // A team below 0 means none, so a character without a team is not spared, whatever the bolt's
    // team word holds.
    if ((bolt->flags & kBoltPartSparesTeam) && S().team && S().team(c) >= 0 &&
        S().team(c) == static_cast<int32_t>(Word(bolt, kBoltPartTeam)))
        return 0;
    if ((bolt->flags & kBoltPartOnlyMarked) && !(c->entry && (c->entry->kindFlags & kCharMarkedForBolts)))
        return 0;
    // Box tests on x and z: radii of 0.25 and 0.5 reach 0.75, so a bolt 0.8 to the side is refused
    // here, while one 0.6 off on both axes passes and is left to the ellipsoid test.
    const float r = c->scaledRadius;
    if (!Overlap(bolt->position[0], bolt->radius, c->position[0], r) ||
        !Overlap(bolt->position[2], bolt->radius, c->position[2], r))
        return 0;
    const bool skipVertical = Test(S().flies, c) && (bolt->flags & kBoltPartHigh);
    if (verticalTest && !skipVertical && !Overlap(bolt->position[1], bolt->radius, c->position[1], c->halfHeight))
        return 0;
    return 1;
}

CharacterInstance* Bolt_HitCharacters(EffectPart* bolt, int32_t verticalTest)
{
    if (!bolt)
        return nullptr;
    const PartBoltServices& s = S();
    for (int32_t i = 0; gCharacterInstances && i < gCharacterCount; ++i) {
        CharacterInstance* c = &gCharacterInstances[i];
        if (!Bolt_MayHitCharacter(bolt, c, verticalTest))
            continue;
        // These bolts hit on the boxes alone. They return before the immunity, ellipsoid and busy
        // tests, and nothing here kills the part or deals damage, so that is up to specialHit.
        if (bolt->flags & (kBoltPartSpecial | kBoltPartOnlyMarked | kBoltPartHigh)) {
            if (s.specialHit)
                s.specialHit(bolt, c);
            return c;
        }
        if (Test(s.boltImmune, c))
            continue;
        if (!Math_EllipsoidsOverlap(bolt->position, bolt->radius, bolt->radius, c->position, c->scaledRadius,
                                    c->halfHeight))
            continue;
        // Taken before the bolt is killed or deflected, because the attacker and the push are
        // worked out afterwards.
        CharacterInstance* owner = Owner(bolt);
        const float direction[3] = {bolt->velocity[0], bolt->velocity[1], bolt->velocity[2]};
        // A deflected bolt still reports the character as hit, but skips the damage, the push and
        // the hit jolt.
        if (Character_IsBusyAction(c)) {
            Bolt_Deflect(bolt, c, nullptr, nullptr, s.deflectAllow, s.deflectSlot);
            return c;
        }
        if (!Word(bolt, kBoltPartKeep))
            Part_Kill(bolt, 0);
        GameCam_Jolt(gGameCamDefault, kHitJolt, 0, nullptr);
        const float stun = c->typeBlock.shield; // the stun value the hit carries
        CharacterInstance* attacker = Word(bolt, kBoltPartAnonymous) ? nullptr : owner;
        const int32_t damage = static_cast<int32_t>(static_cast<uint16_t>(Word(bolt, kBoltPartDamage)));
        if (stun < 1.0f) {
            if (Test(s.blocks, c)) {
                ActionAsk_Rumble(c, kBlockRumble);
                ActionAsk_Rumble(owner, kBlockRumble);
            } else {
                Character_TakeHit(attacker, c, damage, static_cast<uint32_t>(Word(bolt, kBoltPartHitKind)), 0);
            }
        } else {
            Character_ShieldHit(attacker, c, damage);
        }
        if (!(c->stateFlags & kCharUnpushedMask) && s.push) {
            const float len = std::sqrt(direction[0] * direction[0] + direction[1] * direction[1] +
                                        direction[2] * direction[2]);
            if (len > 0.0f) {
                // Scales the push to the character's radius whatever the bolt's speed: velocity 8,
                // 0, 0 and radius 0.5 push by 0.5, 0, 0. A bolt at rest has no direction and
                // pushes nobody.
                const float k = c->scaledRadius / len;
                const float by[3] = {direction[0] * k, direction[1] * k, direction[2] * k};
                s.push(c, by);
            }
        }
        return c;
    }
    return nullptr;
}

// No deflection count is kept, so the count slot is not read.
EffectPart* Bolt_Deflect(EffectPart* bolt, CharacterInstance* character, float* directionOut,
                         const float* position, int32_t allow, int32_t /*slot*/)
{
    if (!bolt)
        return nullptr;
    const PartBoltServices& s = S();
    // What the new part takes over before the old one goes.
    const EffectPart old = *bolt;
    // The old bolt ends even when no new one may follow, so a refused deflection still stops it.
    Part_Kill(bolt, 0);
    EffectPart* made = nullptr;
    if (allow && old.owner) {
        const float speed = std::sqrt(old.velocity[0] * old.velocity[0] + old.velocity[1] * old.velocity[1] +
                                      old.velocity[2] * old.velocity[2]);
        float velocity[3];
        // No playable character's deflect record is given: a bolt goes back roughly the way the character
        // faces, up to a sixth of a turn either side.
        const float forward[3] = {0.0f, 0.0f, 1.0f};
        float pitched[3];
        const int32_t heading = character ? character->yaw : 0;
        // Angles count 65536 to a turn. The pitch falls between 0 and -5461 and the yaw within
        // 5461 of the heading, so a heading of 0x8000 gives yaws from 27307 to 38228.
        const int32_t pitch = static_cast<int32_t>((Game_Random() & 0xFFFF) / 65536.0f * -5461.0f);
        const int32_t yaw = static_cast<int32_t>((Game_Random() & 0xFFFF) / 65536.0f * 10922.0f) + (heading - 5461);
        RyVecRotateX(pitched, forward, pitch);
        RyVecRotateY(velocity, pitched, yaw);
        for (float& v : velocity)
            v *= speed;
        float direction[3] = {velocity[0], velocity[1], velocity[2]};
        const float length = std::sqrt(direction[0] * direction[0] + direction[1] * direction[1] +
                                       direction[2] * direction[2]);
        if (length > 0.0f)
            for (float& v : direction)
                v /= length;
        // Filled before the part is made, so the caller gets a direction even if creation fails; a
        // motionless bolt gives zeros.
        if (directionOut)
            for (int i = 0; i < 3; ++i)
                directionOut[i] = direction[i];
        PartDesc d = partModule.defaults;
        d.position = position ? position : old.position;
        d.velocity = velocity;
        d.owner = reinterpret_cast<uintptr_t>(character);
        d.radius = old.radius;
        d.gravity = old.gravity;
        d.flags = old.flags;
        d.callbacks = old.callbacks;
        d.life = old.lifeLeft;
        made = Part_Create(&d, 0);
        if (made) {
            made->kind = old.kind;
            // Keeping the age means the hit delays do not start again: a bolt already past 0.5 can
            // strike at once.
            made->age = old.age;
            // The target and team stay those of the old bolt, though the owner is now the
            // deflecting character.
            for (int32_t w : {kBoltPartTarget, kBoltPartTeam, kBoltPartDamage, kBoltPartHitKind, kBoltPartKeep,
                              kBoltPartAnonymous})
                made->ownerWords[w] = old.ownerWords[w];
            if (s.created)
                s.created(made);
        }
    }
    // Runs whether or not a new bolt was made.
    if (character) {
        ActionAsk_Rumble(character, kDeflectRumble);
        GameCam_Jolt(gGameCamDefault, kDeflectJolt, 0, nullptr);
    }
    return made;
}
