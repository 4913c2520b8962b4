// Characters fire volleys from up to four gun locators, or from their muzzle.

#include "game/characters/BoltFiring.h"

#include "game/actions/Bolts.h"

#include "game/actions/BoltSupport.h"

#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterItemBolt.h"
#include "game/characters/CharacterPool.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/actions/FixedActionIds.h"
#include "game/basics/GameRandom.h"
#include "game/spells/SpellChoice.h"
#include "game/actions/TargetRecord.h"

#include "ry2api/rycore/ryrandom.h"

#include <cmath>
#include <cstring>

namespace {
// The "bolt_type" its character file names, as resolved for the level (-1 none).
int32_t DefinitionBolt(const CharacterInstance* c)
{
    const CharacterParams* p = c->entry ? c->entry->params : nullptr;
    return p ? p->boltType[1] : -1;
}
// Gun locator `gun` of the definition ("weapon_shoot_locator_n"), or its
// alternative ("weapon_locator_n") when the model lacks the first: its id and
// this frame's matrix.
int32_t GunLocator(CharacterInstance* c, int32_t gun, int32_t* id, float* matrix)
{
    const CharacterParams* p = c->entry ? c->entry->params : nullptr;
    if (!p || gun < 0 || gun > 3 || !(c->typeBlock.flags3804 & kCharLocatorsCached))
        return 0;
    for (const uint8_t locator : {p->weaponShootLocators[gun], p->weaponLocators[gun]})
        if (locator < 64 && Character_HasLocator(c, locator)) {
            *id = locator;
            std::memcpy(matrix, c->typeBlock.locators[locator], sizeof c->typeBlock.locators[locator]);
            return 1;
        }
    return 0;
}
// The aim point and its velocity while the character has an aim target.
int32_t AimTarget(CharacterInstance* c, float* point, float* velocity)
{
    if (!(c->rangedStatus & kHasTarget))
        return 0;
    std::memcpy(point, c->aimPoint, sizeof c->aimPoint);
    std::memcpy(velocity, c->aimVelocity, sizeof c->aimVelocity);
    return 1;
}
// Set up in the world: it has run at least one update.
bool Live(const CharacterInstance* c) { return c->framesAlive != 0; }
// The ammunition a script gave it replaces what it would shoot (-1 none).
int32_t BoltOverride(const CharacterInstance* c) { return c->ammoType == 0xFFFF ? -1 : int32_t(c->ammoType); }

constexpr float kAngleUnits = 32768.0f / 3.14159265358979f;

using bolt::Random16;
uint16_t YawOf(float x, float z) { return static_cast<uint16_t>(static_cast<int32_t>(std::atan2(x, z) * kAngleUnits)); }

bool FacesBackwards(const CharacterInstance* c)
{
    const CharacterParams* p = c->entry ? c->entry->params : nullptr;
    return p && (p->flagWords[kFlagWordC] & kFlagCFacesBackwards);
}
bool AimsByAimYaw(const CharacterInstance* c)
{
    const CharacterParams* p = c->entry ? c->entry->params : nullptr;
    return c->aimsByAimYaw || (p && p->aimsByAimYaw);
}
// A "Turn", or a "Float" in sub-mode 2, faces away until three quarters through.
bool TurnedBack(const CharacterInstance* c)
{
    const CharActionBlock& a = c->typeBlock.action;
    const bool turn = FixedAction_Is(a.id, gFixedActions.turn);
    const bool floating = FixedAction_Is(a.id, gFixedActions.floatAction);
    return (turn || (floating && a.subState == 2)) && a.progress <= 0.75f;
}

} // namespace

void Character_GetMuzzlePosition(CharacterInstance* c, float* out)
{
    out[0] = c->position[0];
    out[1] = 0.5f * (c->position[1] + c->boxMax[1]);
    out[2] = c->position[2];
    if (Character_TestStateBit20(c))
        for (int i = 0; i < 3; ++i)
            out[i] += c->velocity[i];
}

uint16_t Character_GetAimYaw(CharacterInstance* c, float* direction, const BoltType* type)
{
    float m[16];
    int32_t id = -1;
    if (type && (type->flags2 & kBolt2ShootAlongBarrel) && GunLocator(c, 0, &id, m)) {
        const float d[3] = {-m[8], -m[9], -m[10]};
        if (direction)
            std::memcpy(direction, d, sizeof d);
        return YawOf(d[0], d[2]);
    }
    if (c->aimMode == 4) {
        // The aim matrix looks back along its Z axis.
        const float* m = c->aimMatrix;
        if (direction)
            direction[0] = -m[8], direction[1] = m[9], direction[2] = -m[10];
        return c->aimYaw;
    }
    uint16_t yaw = c->yaw;
    if (AimsByAimYaw(c)) {
        yaw = c->aimYaw;
        if (c->aimLink && c->aimLinkMode == 2)
            yaw = static_cast<uint16_t>(yaw + c->aimLink->aimYaw);
        if (FacesBackwards(c))
            yaw = static_cast<uint16_t>(yaw + 32768);
        if (TurnedBack(c))
            yaw = static_cast<uint16_t>(yaw + 32768);
    }
    if (direction) {
        const float a = yaw / kAngleUnits;
        direction[0] = std::sin(a), direction[1] = 0.0f, direction[2] = std::cos(a);
    }
    return yaw;
}

int32_t Character_GetBoltType(CharacterInstance* c)
{
    if (!c)
        return -1;
    const int32_t forced = BoltOverride(c);
    if (forced != -1)
        return forced;
    const int32_t item = Character_ItemBolt(c);
    if (item != -1)
        return item;
    return DefinitionBolt(c);
}

float Character_RandomSpread(const CharacterInstance* c)
{
    const float spread = c ? c->spread : 0.0f;
    return Random16() * (2.0f * spread / 65535.0f) - spread;
}

int32_t Character_ShootBolts(CharacterInstance* character, int32_t typeId, int32_t gunMode)
{
    // No carried character is fired through, and none keeps a debris ramp.
    CharacterInstance* shooter = character;
    const BoltType* type = BoltType_Get(typeId);
    if (!character || !type)
        return 0;

    float muzzle[3];
    Character_GetMuzzlePosition(shooter, muzzle);
    float aimDirection[3] = {0, 0, 1};
    // Weapons add no turn of their own.
    const uint16_t yaw = Character_GetAimYaw(shooter, aimDirection, type);
    const bool aimMode4 = shooter->aimMode == 4;

    float aim[3] = {}, aimVelocity[3] = {};
    const bool hasAim = AimTarget(character, aim, aimVelocity) != 0;
    float aimDistance = 0.0f;
    if (hasAim) {
        const float d[3] = {aim[0] - muzzle[0], aim[1] - muzzle[1], aim[2] - muzzle[2]};
        aimDistance = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    }
    // Homing types fly along the yaw and turn later.
    const bool towards = hasAim && !(type->flags2 & kBolt2Homing);

    Bolt* fired[5] = {};
    int32_t count = 0;
    int32_t usedLocators[4] = {-1, -1, -1, -1};
    int32_t soundCount = 0;
    int32_t sounds[8];
    float soundAt[8][3];
    for (int32_t gun = 0; gun <= 4; ++gun) {
        if ((gun == 0 && gunMode == 2) || (gun == 1 && gunMode == 1))
            continue;
        float start[3];
        float locator[16];
        bool fromLocator = false;
        if (gun < 4) {
            if (!Live(shooter))
                continue;
            // Items keep no muzzle point: item holders fire from their gun locators too.
            int32_t id = -1;
            if (!GunLocator(shooter, gun, &id, locator))
                continue;
            bool used = false;
            for (int32_t u : usedLocators)
                used |= u == id;
            if (used)
                continue;
            usedLocators[gun] = id;
            start[0] = locator[12], start[1] = locator[13], start[2] = locator[14];
            fromLocator = true;
        } else {
            if (count > 0)
                break;
            std::memcpy(start, muzzle, sizeof start);
        }

        uint16_t pitch = 0, boltYaw = yaw;
        if (type->flags & (kBoltFlung10 | kBoltFlung20)) {
            // No locked-on distance is kept, so the adjusted fling angle stays full.
            const float full = (type->flags & kBoltFlung20) ? -3640.0f : -1820.0f;
            pitch = static_cast<uint16_t>(static_cast<int32_t>(full));
            if (towards)
                boltYaw = YawOf(aim[0] - start[0], aim[2] - start[2]);
        } else if (towards) {
            // No character keeps a lead bit: shots go at the aim point, not ahead of it.
            const float to[3] = {aim[0] - start[0], aim[1] - start[1], aim[2] - start[2]};
            Bolt_AnglesOf(to, &pitch, &boltYaw);
        } else if ((type->flags2 & kBolt2ShootAlongBarrel) && fromLocator) {
            const float d[3] = {-locator[8], -locator[9], -locator[10]};
            Bolt_AnglesOf(d, &pitch, &boltYaw);
        } else if (aimMode4)
            Bolt_AnglesOf(aimDirection, &pitch, &boltYaw);
        if (const uint8_t inaccuracy = character->shootInaccuracy) {
            const float r = RyRandFloat();
            boltYaw = static_cast<uint16_t>(boltYaw + static_cast<int32_t>((inaccuracy / 255.0f) * (2.0f * r - 1.0f) *
                                                                         30.0f * 182.04445f));
        }
        float orientation[16];
        Bolt_PitchYawMatrix(orientation, pitch, boltYaw);
        gBoltNextMute = 1;
        Bolt* b = Bolt_Fire(character, start, orientation, typeId, 0, 0);
        character->targetRecord = TargetRecord{};
        if (!b)
            continue;
        fired[count++] = b;
        if (soundCount < 8 && gBoltHooks.lastShootSound != -1) {
            sounds[soundCount] = gBoltHooks.lastShootSound;
            std::memcpy(soundAt[soundCount++], start, sizeof start);
        }
        // Characters keep no muzzle-flash timers nor a fired-this-frame bit: a shot shows no flash.
    }
    if (soundCount) {
        const int32_t pick = soundCount == 1 ? 0 : int32_t(Random16() / (65535u / uint32_t(soundCount) + 1u));
        Bolt_PlaySample(sounds[pick], soundAt[pick]);
    }
    // An aimed volley converges: every bolt ends at the aim distance.
    if (hasAim && count > 1 && aimDistance > 0.0f)
        for (int32_t i = 0; i < count; ++i) {
            Bolt* b = fired[i];
            const float converge = aimDistance / (b->speed * b->endTime) * type->duration;
            b->endTime = std::fmin(b->endTime, converge);
        }
    return count;
}
