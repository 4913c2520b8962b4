/*
 * Keeps hit points under a maximum that depends on the extra-hearts extra, takes points away one
 * by one with HUD hearts and pad rumble, and answers the protection questions. The extras are read
 * on each query, but the maximum stored in a character changes only when Players_ApplyHeartLimit
 * runs. The stun and launch clocks charge in an update that finds their request bit in flags4564,
 * which that update clears, and drain otherwise. Character_TakeStunFinish empties a full stun
 * clock, whereas Character_LaunchReady only looks at the launch clock.
 */
#include "game/characters/HitPoints.h"

#include "game/extras/Extras.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterServices.h"
#include "game/characters/Players.h"
#include "game/actions/FixedActionIds.h"
#include "game/basics/GameAngles.h"
#include "game/controls/GamePads.h"
#include "game/hud/WorldText.h"

#include <cmath>

int32_t gNormalHeartMax = 4;
int32_t gExtraHeartMax = 6;
int32_t gExtraHeartsExtra = -1;
int32_t gShowPlayerHearts = 1;
CharacterInstance* gFollowedCharacter = nullptr;
uint8_t gHeartLayoutByte = 0;
float gHeartAspect = 1.0f;
int32_t gReducedHud = 0;

namespace {

constexpr float kStunFull = 4.5f;
constexpr float kLaunchFull = 3.0f;

bool ExtraHeartsOn()
{
    // The index is tested first, since -1 stands for no such extra and must not reach the row
    // lookup.
    return gExtraHeartsExtra >= 0 && Extras_RowIsOn(gExtraHeartsExtra);
}

int32_t CurrentHeartMax() { return ExtraHeartsOn() ? gExtraHeartMax : gNormalHeartMax; }

bool ExtrasFlag(uint32_t low, uint32_t high)
{
    return Extras_MaskFlags(low, high) != 0;
}

// The extras flag counts for a null character too; protection time left on the character stands in
// for any flag.
int32_t FlagOrProtected(const CharacterInstance* c, uint32_t low)
{
    if (ExtrasFlag(low, 0))
        return 1;
    return c && c->typeBlock.protectionTime > 0.0f ? 1 : 0;
}

// Reads the character unchecked, so callers test for null first. Bit 0x02000000 of immunityMask
// cancels the protection from flags4536 but not that of the timer.
bool ClockProtected(const CharacterInstance* c)
{
    return c->protectionTimer > 0.0f || ((c->flags4536 & 0x40000000u) && !(c->immunityMask & 0x02000000u));
}

} // namespace

void Character_SetHitPoints(CharacterInstance* c, int8_t hp)
{
    if (!c)
        return;
    const int32_t max = c->maxHitPoints;
    // Only the top is limited: with a maximum of 4, 9 becomes 4 but -3 is stored as it is. The
    // cast loses nothing, because max is used only when it is below an int8_t value.
    c->hitPoints = hp > max ? static_cast<int8_t>(max) : hp;
}

int32_t Character_GetMaxHitPoints(const CharacterInstance* c)
{
    // Index 255 marks a character that is no player; it keeps the normal maximum even while the
    // extra is on.
    if (!c || static_cast<uint8_t>(c->playerIndex) == 255)
        return gNormalHeartMax;
    return CurrentHeartMax();
}

int32_t Player_MaxHitPoints(const CharacterInstance* c) { return Character_GetMaxHitPoints(c); }

void Players_ApplyHeartLimit()
{
    const uint32_t newMax = static_cast<uint32_t>(CurrentHeartMax());
    for (CharacterInstance* c : PlayerSlots) {
        if (!c)
            continue;
        // The old maximum must be read before it is overwritten below. A rise scales the points,
        // so 2 of 4 becomes 2 * 6 / 4 = 3 of 6. A fall only caps them, so 3 of 6 becomes 3 of 4.
        // The signed casts keep a negative count from wrapping in unsigned arithmetic.
        const uint32_t oldMax = c->maxHitPoints;
        // A maximum of 0 has no share to scale.
        if (newMax > oldMax && oldMax)
            c->hitPoints = static_cast<int8_t>(static_cast<int32_t>(c->hitPoints) * static_cast<int32_t>(newMax) /
                                               static_cast<int32_t>(oldMax));
        c->maxHitPoints = static_cast<uint8_t>(newMax);
        if (c->hitPoints > static_cast<int32_t>(newMax))
            c->hitPoints = static_cast<int8_t>(newMax);
    }
}

void HeartText_Rumble(uint8_t owner)
{
    if (owner <= 1) {
        Player_RumbleFrames(owner, 1);
    } else {
        GamePad_RumbleAllPlayers(0.0f, 0.0f, 1);
    }
}

namespace {

void RumbleFromText(WorldTextEntry* worldText)
{
    // The request's owner byte travels with the world text.
    HeartText_Rumble(worldText ? worldText->owner : 255);
}

} // namespace

// Finds once where the hearts appear, then takes one point per pass until the count or the points
// run out: 3 points with a count of 5 make three passes and end at 0.
void Character_LoseHitPoints(CharacterInstance* c, int32_t count)
{
    if (!c || count < 1 || (c->stateFlags & kCharNoHeartLoss))
        return;
    const float horizontal = gHeartLayoutByte == 1 ? 0.67f : 0.65f;
    bool effect = false;
    float position[2] = {};
    float size = 0.0f;
    int32_t mode = 0;
    uint8_t owner = 255;
    PlayerHudEffect* record = nullptr;
    for (int32_t slot = 0; slot < 2 && !effect; ++slot) {
        // A slot counts only while its character is player controlled. The two slots mirror each
        // other across the screen, and the slot number becomes the owner that picks the pad.
        if (PlayerSlots[slot] == c && (c->stateFlags & kCharPlayerControlled)) {
            effect = true;
            position[0] = slot == 0 ? -horizontal : horizontal;
            // With an aspect of 1 the angle is 16384, a quarter of a 16-bit turn, whose sine is 1:
            // 1.255 - 0.51 = 0.745, or 0.7 once the full HUD's offset is taken off.
            position[1] = Angle_Sin16(static_cast<uint32_t>(static_cast<int32_t>(16384.0f * gHeartAspect))) * -0.51f + 1.255f;
            if (!gReducedHud)
                position[1] -= 0.045f;
            size = 0.195f;
            mode = slot == 0 ? 2 : 8;
            owner = static_cast<uint8_t>(slot);
            record = &gPlayerHudEffects[slot];
        }
    }
    // The followed character is tried only when no slot matched. It has no HUD record, so its
    // request carries height 0 and icon 0, and owner 255 rumbles all players.
    if (!effect && c == gFollowedCharacter && (c->flags4564 & 0x2000u)) {
        effect = true;
        position[0] = c->typeBlock.screenPoint[0];
        position[1] = c->typeBlock.screenPoint[1];
        size = 0.2f;
        mode = 0;
        owner = 255;
    }
    const bool isPlayer = (c->stateFlags & kCharPlayerControlled) != 0;
    for (int32_t i = 0; count > 0 && c->hitPoints >= 1; ++i) {
        // The text is posted only if the effect start answers 2. The point is lost below whether
        // or not a heart is shown.
        if (effect && (gShowPlayerHearts || !isPlayer) && gCharacterServices.heartEffectStart &&
            gCharacterServices.heartEffectStart(position, size, 1.0f, mode, record) == 2) {
            HeartTextRequest request;
            request.effectRecord = record;
            request.height = record ? record->position[1] : 0.0f;
            request.scaledHeight = request.height * 4.0f;
            request.alpha = 128;
            request.flags = 0x1C020;
            request.spacing = 0.4f;
            // The index counts passes, so the texts follow each other by 0.1 s: 0, 0.1, 0.2.
            request.delay = 0.1f * static_cast<float>(i);
            request.icon = record ? record->index : 0;
            request.callback = RumbleFromText;
            request.owner = owner;
            void* text = gCharacterServices.worldTextAdd ? gCharacterServices.worldTextAdd(&request) : nullptr;
            // Only the first heart rumbles here, and only if its text was posted; the later ones
            // rumble through their callback.
            if (i == 0 && text)
                HeartText_Rumble(owner);
        }
        c->hitPoints = static_cast<int8_t>(c->hitPoints - 1);
        --count;
        // Each lost point restarts this protection, but the loop does not test it, so the rest of
        // the count is still taken.
        if (Character_TestStateBit20(c) && (c->flags4532 & 0x8u))
            c->protectionTimer = 2.5f;
        if (!FixedAction_Is(c->typeBlock.action.id, gFixedActions.doomed))
            c->hurtCooldown = 2.0f;
    }
}

int32_t Character_IsFastFixOrProtected(const CharacterInstance* c) { return FlagOrProtected(c, 0x20000000u); }
int32_t Character_IsFastDigOrProtected(const CharacterInstance* c) { return FlagOrProtected(c, 0x10000000u); }
int32_t Character_IsExtraFlag800OrProtected(const CharacterInstance* c) { return FlagOrProtected(c, 0x800u); }

int32_t Character_IsFastBuildOrProtected(const CharacterInstance* c)
{
    if (FlagOrProtected(c, 0x8000u))
        return 1;
    // Bit 0 of the type's parameters also grants fast building; a null character or entry simply
    // has no parameters to ask.
    const CharacterParams* p = c && c->entry ? c->entry->params : nullptr;
    return p && (p->flags168 & 0x1u) ? 1 : 0;
}

int32_t Character_HasFastBuild(const CharacterInstance* c) { return Character_IsFastBuildOrProtected(c); }

int32_t Character_IsInvulnerable(const CharacterInstance* c)
{
    if (ExtrasFlag(0x100u, 0))
        return 1;
    // Unlike in the other protection tests, state bit 20 makes protection time count for nothing
    // here.
    return c && c->typeBlock.protectionTime > 0.0f && !Character_TestStateBit20(c) ? 1 : 0;
}

int32_t Bolt_OwnerIsProtected(uint32_t owner)
{
    // Bit 0 wins when both are set, so owner 3 asks about slot 0 alone. An empty slot leaves only
    // the extras flag to answer.
    const CharacterInstance* c = (owner & 1u) ? PlayerSlots[0] : (owner & 2u) ? PlayerSlots[1] : nullptr;
    if (!(owner & 3u))
        return 0;
    return FlagOrProtected(c, 0x2u);
}

void Character_SetHurtCooldown(CharacterInstance* c, float seconds)
{
    if (!c)
        return;
    c->hurtCooldown = seconds;
    c->typeBlock.flags3804 &= ~0x1C000000u;
}

void Character_UpdateStunClock(CharacterInstance* c, float dt)
{
    if (!c)
        return;
    // The request bit is used up here, so it must be set again before each update to keep
    // charging. Without it the clock drains three times as fast as it fills: a full 4.5 is gone in
    // 1.5 s.
    if (c->flags4564 & 0x10u) {
        c->stunClock = std::fmin(c->stunClock + dt, kStunFull);
        c->flags4564 &= ~0x10u;
    } else if (c->stunClock > 0.0f) {
        c->stunClock = std::fmax(c->stunClock - 3.0f * dt, 0.0f);
    }
}

void Character_UpdateLaunchClock(CharacterInstance* c, float dt)
{
    if (!c)
        return;
    // While bit 0x80000 of flags4544 is set, the request is neither honoured nor cleared and the
    // clock drains. At 0.6 per second a full 3.0 lasts 5 s.
    if ((c->flags4564 & 0x20u) && !(c->flags4544 & 0x80000u)) {
        c->launchClock = std::fmin(c->launchClock + dt, kLaunchFull);
        c->flags4564 &= ~0x20u;
    } else if (c->launchClock > 0.0f) {
        c->launchClock = std::fmax(c->launchClock - 0.6f * dt, 0.0f);
    }
}

int32_t Character_TakeStunFinish(CharacterInstance* c)
{
    if (!c || c->stunClock < kStunFull)
        return 0;
    // Bit 0x80 of flags4532 lets the finish through protection. A refusal leaves the clock as it
    // was, so a later call can still succeed.
    if (ClockProtected(c) && !(c->flags4532 & 0x80u))
        return 0;
    // Emptying the clock makes a second call straight after answer 0. The result is the
    // character's current hit points, not a plain yes.
    c->stunClock = 0.0f;
    return c->hitPoints;
}

int32_t Character_LaunchReady(const CharacterInstance* c)
{
    if (!c || c->launchClock < kLaunchFull)
        return 0;
    if (!ClockProtected(c))
        return 1;
    return (c->flags4532 >> 7) & 1;
}

float Character_GetStunFraction(const CharacterInstance* c)
{
    return c && c->stunClock > 0.0f ? c->stunClock / kStunFull : 0.0f;
}

float Character_GetLaunchFraction(const CharacterInstance* c)
{
    return c && c->launchClock > 0.0f ? c->launchClock / kLaunchFull : 0.0f;
}
