/*
 * Picks the lighting a character's model is drawn with and makes it current: flat, the target
 * lighting as it stands, or the current lighting multiplied by a tint for each colour channel.
 * Character_ApplyLighting runs before the draw and Character_EndTint after it; they share gTinted,
 * which remembers whose tint is still in force. The hit flash functions only move the hitTime
 * switch, which the next Character_ApplyLighting reads as one of its tint inputs.
 */
#include "game/characters/CharacterTint.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/extras/Extras.h"
#include "game/levels/CharacterLightingApply.h"
#include "game/levels/LevelLights.h"
#include "game/vehicles/VehicleRequests.h"
#include "gameapi/lights/RTLSearch.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kTypeWhiteFlash = 1u << 28; // flag word B, "white_flash"

// Used for a character without switches of its own, so the code below can read them with no null
// checks.
const CharacterLightSwitches kNoSwitches{};

// The character last drawn with a tint, whose untinted lighting the draws
// after it get back.
const CharacterInstance* gTinted = nullptr;

void Apply(const CharacterLightData& l)
{
    // Zeroed first, so whatever LightData holds beyond the three copied arrays has a defined
    // value.
    LightData data{};
    std::memcpy(data.directions, l.directions, sizeof data.directions);
    std::memcpy(data.colours, l.colours, sizeof data.colours);
    std::memcpy(data.ambient, l.ambient, sizeof data.ambient);
    LightData_Apply(&data);
}

} // namespace

int32_t Character_IsHighAboveGround(float height, float lastGroundHeight, uint32_t typeFlags)
{
    // The comparison is strict: 10.75 over a ground height of 10.0 is exactly 0.75 and gives 0.
    return (height - lastGroundHeight > 0.75f && (typeFlags & (1u << 14))) ? 1 : 0;
}

void Character_ApplyLighting(CharacterInstance* c)
{
    if (!c)
        return;
    const CharacterLightSwitches* found = CharacterLighting_Switches(c);
    const CharacterLightSwitches& sw = found ? *found : kNoSwitches;
    if ((Extras_MaskFlags(1u, 0u) & 1u) || sw.unlit) {
        Lighting_SetFlat();
        return;
    }
    if (sw.fixedLighting) {
        Apply(c->lighting.target);
        return;
    }
    const CharacterParams* type = c->entry ? c->entry->params : nullptr;
    CharacterTintInputs in;
    in.player = (c->stateFlags & kCharPlayerControlled) != 0;
    in.playerIndex = c->playerIndex;
    in.hitTime = sw.hitTime;
    in.blinkTime = sw.blinkTime;
    in.glowStrength = sw.glowStrength;
    in.glowTime = c->glowTime;
    in.pulseMode = sw.pulseMode;
    in.pulseCount = sw.pulseCount;
    in.whiteFlash = type && (type->flagWords[kFlagWordB] & kTypeWhiteFlash);
    in.lightFactor = type && type->lightFactor;
    in.blue = sw.blue != 0;
    // A time of 4.5 gives a full flash of 1.0 and 2.25 gives 0.5.
    in.redFlash = sw.redFlashTime > 0.0f ? sw.redFlashTime / 4.5f : 0.0f;
    // A player whose vehicle is stuck (state bit 20), or the partner of one,
    // flashes at least as much as the stuck pulse (its pulse amount).
    const auto stuckPlayer = [](const CharacterInstance* p) {
        return p && p->playerIndex >= 0 && Character_TestStateBit20(p);
    };
    if (stuckPlayer(c))
        in.redFlash = std::max(in.redFlash, Vehicles_GetStuckPulse(c));
    else if (stuckPlayer(c->typeBlock.partnerLink))
        in.redFlash = std::max(in.redFlash, Vehicles_GetStuckPulse(c->typeBlock.partnerLink));
    float m[3];
    CharacterLighting_Multipliers(in, c, m);
    CharacterLightData tinted{};
    CharacterLighting_Tinted(c->lighting, m, &tinted);
    Apply(tinted);
    // Only a tint that differs from 1.0 in some channel has to be undone after the draw.
    gTinted = m[0] != 1.0f || m[1] != 1.0f || m[2] != 1.0f ? c : nullptr;
}

void Character_EndTint(const CharacterInstance* c)
{
    // A call for another character, or a second call for the same one, changes nothing.
    if (!c || c != gTinted)
        return;
    gTinted = nullptr;
    const float none[3] = {1.0f, 1.0f, 1.0f};
    CharacterLightData plain{};
    CharacterLighting_Tinted(c->lighting, none, &plain);
    Apply(plain);
}

void Character_StartHitFlash(CharacterInstance* c)
{
    if (CharacterLightSwitches* sw = CharacterLighting_Switches(c))
        sw->hitTime = kCharacterHitFlashTime;
}

void Character_StepHitFlash(CharacterInstance* c, float dt)
{
    CharacterLightSwitches* sw = CharacterLighting_Switches(c);
    // Stopping at 0 matters: 0.01 less a dt of 0.016 would be -0.006, which reads as a hit pulse.
    if (sw && sw->hitTime > 0.0f)
        sw->hitTime = std::max(0.0f, sw->hitTime - dt);
}
