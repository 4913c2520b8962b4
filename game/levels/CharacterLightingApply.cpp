#include "game/levels/CharacterLightingApply.h"

#include "game/characters/CharacterDraw.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelLights.h"
#include "game/extras/Extras.h"
#include "game/vehicles/VehicleRequests.h"
#include "gameapi/lights/RTLSearch.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kTypeWhiteFlash = 1u << 28; // flag word B, "white_flash"

const CharacterParams* TypeOf(const CharacterInstance* c) { return c->entry ? c->entry->params : nullptr; }

void Apply(const CharacterLightData& l)
{
    LightData data{};
    std::memcpy(data.directions, l.directions, sizeof data.directions);
    std::memcpy(data.colours, l.colours, sizeof data.colours);
    std::memcpy(data.ambient, l.ambient, sizeof data.ambient);
    LightData_Apply(&data);
}

const RTLBlock* LevelLightSet() { return gCurrentWorld ? gCurrentWorld->lightSet : nullptr; }

const CharacterLightSwitches kNoSwitches{};

} // namespace

CharacterLightSwitches* CharacterLighting_Switches(CharacterInstance* c)
{
    return c ? &c->lighting.switches : nullptr;
}

void CharacterLighting_ClearSwitches()
{
    for (int32_t i = 0; gCharacterInstances && i < gCharacterCount; ++i)
        gCharacterInstances[i].lighting.switches = CharacterLightSwitches{};
}

void CharacterLighting_SampleTarget(CharacterInstance* c, const float* position, const RTLBlock* source)
{
    if (!c)
        return;
    const CharacterLightSwitches* sw = CharacterLighting_Switches(c);
    LightData data{};
    if (sw && sw->realTimeLights)
        Lighting_FromRealTimeLights(position, &data, source);
    else
        Lighting_EvaluateAt(position, &data);
    CharacterLightData& t = c->lighting.target;
    std::memcpy(t.colours, data.colours, sizeof t.colours);
    std::memcpy(t.directions, data.directions, sizeof t.directions);
    std::memcpy(t.ambient, data.ambient, sizeof t.ambient);
}

void CharacterLighting_Update(CharacterInstance* c, const RTLBlock* source)
{
    if (!c)
        return;
    CharacterLighting_SampleTarget(c, c->position, source);
    const CharacterParams* type = TypeOf(c);
    CharacterLighting_Blend(&c->lighting,
                            Character_IsHighAboveGround(c->position[1], c->groundHeight, type ? type->flags : 0));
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
    const CharacterParams* type = TypeOf(c);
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
}

void CharacterLighting_SampleLevel(const float* position, CharacterInstance* c)
{
    CharacterLighting_SampleTarget(c, position, LevelLightSet());
}

