/*
 * Connects the lighting record inside each character to the level's lights. A sample fills the
 * record's target, from real-time lights or from the scene's lights as the character's switch
 * says; Update then blends the current lighting towards that target.
 */
#include "game/levels/CharacterLightingApply.h"

#include "game/characters/CharacterTint.h"

#include "game/characters/CharacterDraw.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelLights.h"
#include "gameapi/lights/RTLSearch.h"

#include <algorithm>
#include <cstring>

namespace {

const CharacterParams* TypeOf(const CharacterInstance* c) { return c->entry ? c->entry->params : nullptr; }

// Null when no world is loaded; the sampler then receives a null source.
const RTLBlock* LevelLightSet() { return gCurrentWorld ? gCurrentWorld->lightSet : nullptr; }

} // namespace

CharacterLightSwitches* CharacterLighting_Switches(CharacterInstance* c)
{
    return c ? &c->lighting.switches : nullptr;
}

void CharacterLighting_ClearSwitches()
{
    // The pool pointer is tested in the condition, so a missing pool ends the loop before its
    // first pass.
    for (int32_t i = 0; gCharacterInstances && i < gCharacterCount; ++i)
        gCharacterInstances[i].lighting.switches = CharacterLightSwitches{};
}

void CharacterLighting_SampleTarget(CharacterInstance* c, const float* position, const RTLBlock* source)
{
    if (!c)
        return;
    const CharacterLightSwitches* sw = CharacterLighting_Switches(c);
    LightData data{};
    // The source matters only with the real-time switch on; the other path ignores it.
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
    // The sample has to come before the blend, or the blend would follow the previous target.
    CharacterLighting_SampleTarget(c, c->position, source);
    // A character without an entry has no type, and its height test then runs with no flags set.
    const CharacterParams* type = TypeOf(c);
    CharacterLighting_Blend(&c->lighting,
                            Character_IsHighAboveGround(c->position[1], c->groundHeight, type ? type->flags : 0));
}

// Writes the target only; the current lighting and the snap flag stay as they were until a blend.
void CharacterLighting_SampleLevel(const float* position, CharacterInstance* c)
{
    CharacterLighting_SampleTarget(c, position, LevelLightSet());
}

