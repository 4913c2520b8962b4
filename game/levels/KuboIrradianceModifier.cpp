/*
 * Lights objects from the level's own real-time lights. A level hands over its light set, the
 * refresh captures that set at the camera and sets the intensity terms, and the modifier then
 * rewrites each lighting record passed to it. The two sides meet in the modifier's stored rows: 0
 * to 2 are directions, 3 to 5 colours and 6 the ambient.
 */
#include "game/levels/KuboIrradianceModifier.h"

#include "game/levels/GameWorld.h"
#include "game/levels/LevelLights.h"
#include "gameapi/lights/RTLLights.h"
#include "game/app/KuboGameFramework.h"
#include "ry2api/ry3d/PC/ryrndr_pc.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/rycore/ryglobals.h"

#include <cstring>

void KuboIrradianceModifier::Modify(void*, RyObjectLighting* record)
{
    if (!record)
        return;
    switch (mode) {
    case 0:
        break;
    case 1:
        std::memcpy(record->directions, stored[0], sizeof record->directions);
        std::memcpy(record->colours, stored[3], sizeof record->colours);
        std::memcpy(record->ambient, stored[6], sizeof record->ambient);
        break;
    case 2: {
        // The scale has to be worked out before the copies below, which overwrite the record's
        // directions, colours and ambient that it is read from.
        float scale[4];
        std::memcpy(scale, RyEngineState.irradiance.colourScale, sizeof scale);
        if (record->lit) {
            std::memcpy(scale, record->ambient, sizeof scale);
            // Without the flag the record's upward light adds to its ambient.
            if (!enabled)
                for (int i = 0; i < 3; ++i) {
                    // Only light with a positive y direction counts: y 0.5 with a colour of 0.4
                    // adds 0.2 to that channel, while y -0.5 adds nothing.
                    const float up = record->directions[i][1] > 0.0f ? record->directions[i][1] : 0.0f;
                    for (int c = 0; c < 4; ++c)
                        scale[c] += up * record->colours[i][c];
                }
        }
        std::memcpy(record->directions, stored[0], sizeof record->directions);
        for (int i = 0; i < 3; ++i)
            for (int c = 0; c < 4; ++c)
                record->colours[i][c] = stored[3 + i][c] * scale[c];
        for (int c = 0; c < 4; ++c)
            record->ambient[c] = stored[6][c] * scale[c];
        break;
    }
    default:
        // An unknown mode returns here so that the record is not marked lit.
        return;
    }
    record->lit = 1;
}

void KuboIrradianceModifier_Update(KuboIrradianceModifier* modifier)
{
    if (!modifier || !modifier->enabled)
        return;
    if (modifier->lightSource) {
        const float* camera = ryFrameState.currentCamera.world;
        // Elements 12 to 14 of the camera's world matrix are its translation, so the capture is
        // made where the camera stands.
        const float position[3] = {camera[12], camera[13], camera[14]};
        IrradianceModifier_CaptureFromLights(modifier, position);
    }
    float a = 1.0f;
    float b = 0.65f;
    if (gCurrentWorld && gCurrentWorld->level) {
        a = gCurrentWorld->level->lighting[0];
        b = gCurrentWorld->level->lighting[1];
        // A cutscene replaces only the first value, and only when its own is above zero; the tint
        // stays the level's.
        if (gCutscenePlaying && gCutsceneLighting > 0.0f)
            a = gCutsceneLighting;
    }
    for (float& f : modifier->ambient)
        f = a;
    for (int i = 0; i < 3; ++i)
        modifier->tint[i] = b;
    modifier->tint[3] = 0.0f;
}

void Framework_SetLevelLightSet(KuboGameFramework* framework, RTLBlock* lightSet)
{
    if (framework && framework->irradianceModifier) {
        framework->irradianceModifier->lightSource = lightSet;
        // The level's lights at once: what it draws before its first frame's
        // update (and keeps that light while it rests) is lit by them, not by
        // what the last level left stored.
        if (lightSet)
            RTLBlock_UpdateColours(lightSet, gLevelLightTime);
        // This comes after the colour update because it captures from those lights. With a null
        // set nothing is captured and the stored rows stay as they were.
        KuboIrradianceModifier_Update(framework->irradianceModifier);
    }
}

void Framework_ClearLevelLightSet(KuboGameFramework* framework, const RTLBlock* lightSet)
{
    KuboIrradianceModifier* modifier = framework ? framework->irradianceModifier : nullptr;
    // Comparing first keeps a set that has since replaced this one from being dropped by the old
    // level's clean-up.
    if (modifier && modifier->lightSource == lightSet)
        modifier->lightSource = nullptr;
}
